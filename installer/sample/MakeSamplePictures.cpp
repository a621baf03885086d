// Paints the sample product's three pictures (splash, side logo, backdrop picture) into the
// folder given as the only argument.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// Fills the area with sky above a lake, the water starting at 55% of the height, with two
// grey-green mountains standing on that line.
void Lake(QPainter& p, const QRect& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(0.55, QColor(170, 200, 230));
    // The jump between stops 0.55 and 0.56 draws a hard waterline instead of a soft blend.
    sky.setColorAt(0.56, QColor(20, 70, 90));
    sky.setColorAt(1, QColor(0, 30, 40));
    p.fillRect(area, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 80, 70));
    // Integer arithmetic: for the 120 by 240 logo the waterline lies at y = 132 and the peaks at y
    // = 60 and y = 40.
    const int w = area.width(), h = area.height();
    p.drawPolygon(
        QPolygon({QPoint(0, h * 55 / 100), QPoint(w / 4, h / 4), QPoint(w / 2, h * 55 / 100)}));
    p.setBrush(QColor(90, 110, 95));
    p.drawPolygon(
        QPolygon({QPoint(w / 3, h * 55 / 100), QPoint(w * 2 / 3, h / 6), QPoint(w, h * 55 / 100)}));
}

void Caption(QPainter& p, const QRect& area, const QString& text, int size)
{
    QFont font(QStringLiteral("DejaVu Sans"), size, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::black);
    // The black copy, offset 2 pixels right and down, is drawn first so the white text sits on its
    // own shadow.
    p.drawText(area.translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Any other number of arguments exits with 2 before anything is painted.
    if (argc != 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QImage splash(400, 220, QImage::Format_RGB32);
    {
        QPainter p(&splash);
        Lake(p, splash.rect());
        Caption(p, splash.rect().adjusted(0, 0, 0, -90), QStringLiteral("Tarn Notes"), 28);
    }
    QImage logo(120, 240, QImage::Format_RGB32);
    {
        QPainter p(&logo);
        Lake(p, logo.rect());
        Caption(p, QRect(0, 160, 120, 70), QStringLiteral("Tarn\nNotes"), 14);
    }
    QImage background(308, 178, QImage::Format_RGB32);
    {
        QPainter p(&background);
        Lake(p, background.rect());
        Caption(p, background.rect().adjusted(0, 0, 0, -60), QStringLiteral("Tarn Notes 1.0"), 20);
    }
    // && stops at the first failed save, so later pictures are not written; the exit code is then
    // 1, and 0 when all three are saved.
    const bool saved = splash.save(folder + QStringLiteral("/splash.bmp"), "BMP") &&
                       logo.save(folder + QStringLiteral("/logo.bmp"), "BMP") &&
                       background.save(folder + QStringLiteral("/background.bmp"), "BMP");
    return saved ? 0 : 1;
}
