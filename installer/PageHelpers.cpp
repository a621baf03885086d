/*
 * Helpers the installer's pages share: the window flags, the side picture, the texts the script
 * names, the button wiring and the titles. Every file the script names (logo, license, read-me) is
 * looked for in the engine's work folder, where UnpackSetupLibrary places setup.lib's contents.
 * ShortenPath trims long destination paths for display.
 */
#include "installer/PageHelpers.h"

#include "installer/InstallEngine.h"
#include "widgets/TLabel3D.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

QString InWorkFolder(const TInstallEngine& engine, const QString& name)
{
    // The name is taken as the script gives it, relative to the work folder; a name holding '/'
    // reaches into a sub-folder there.
    return engine.WorkFolder() + u'/' + name;
}

// Dialog border without border icons; every page but the directory page and the status
// window stays on top.
void SetPageWindow(QDialog& page, bool onTop)
{
    // CustomizeWindowHint with only the title hint leaves out the close, minimize and maximize
    // buttons.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    page.setWindowFlags(flags);
}

void ShowSidePicture(const TInstallEngine& engine, QLabel* image)
{
    QPixmap picture;
    // A logo is tried only when its boot flag is set and a name is given; a file that fails to
    // load leaves the picture null, so the built-in one is shown instead.
    if (engine.Settings.BootFlags.Logo && !engine.Settings.LogoBitmap.isEmpty())
        picture.load(InWorkFolder(engine, engine.Settings.LogoBitmap));
    image->setPixmap(picture.isNull() ? BuiltInSidePicture() : picture);
}

// The text file line by line; a missing or unreadable file shows nothing.
QString LoadText(const TInstallEngine& engine, const QString& name)
{
    if (name.isEmpty()) return QString();
    QFile file(InWorkFolder(engine, name));
    // Text mode turns CRLF line ends into LF; the contents are read as UTF-8.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return QString::fromUtf8(file.readAll());
}

void Connect(QPushButton* button, QDialog* page, int result)
{
    // done() closes the page with this code, for example mrBack (4) for a Back button, which the
    // run then reads as the page's result.
    QObject::connect(button, &QPushButton::clicked, page, [page, result] { page->done(result); });
}

void SetTitles(TLabel3D* title, TLabel3D* type, const QString& text, const TInstallEngine& engine)
{
    title->setText(text);
    // The second label always shows the setup type, "Installation" or, once a previous
    // installation was found, "Update".
    type->setText(engine.Settings.SetupType);
}

QPixmap BuiltInSidePicture()
{
    // A 120 by 240 picture, shaded from teal at the top to dark blue at the bottom.
    QPixmap picture(120, 240);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 240);
    gradient.setColorAt(0, QColor(0, 128, 128));
    gradient.setColorAt(1, QColor(0, 0, 64));
    painter.fillRect(picture.rect(), gradient);
    // A parcel: the product on its way to the disk.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 24, 0), 2));
    painter.setBrush(QColor(200, 150, 70));
    painter.drawRect(30, 100, 60, 48);
    painter.setBrush(QColor(230, 180, 100));
    painter.drawPolygon(
        QPolygon({QPoint(30, 100), QPoint(45, 84), QPoint(105, 84), QPoint(90, 100)}));
    painter.setBrush(QColor(170, 120, 50));
    painter.drawPolygon(
        QPolygon({QPoint(90, 100), QPoint(105, 84), QPoint(105, 132), QPoint(90, 148)}));
    painter.setPen(QPen(QColor(255, 255, 255), 3));
    painter.drawLine(60, 100, 60, 148);
    return picture;
}

QString ShortenPath(const QString& path, int max)
{
    if (path.size() <= max) return path;
    const QString root = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    QString rest = path.mid(root.size());
    // Only the rest is measured against max, not the "/.../" put before it: "/home/user/Very Long
    // Folder/Product" with max 30 drops "home/" (rest 34 to 29) and gives "/.../user/Very Long
    // Folder/Product", 34 characters.
    while (rest.size() > max) {
        const qsizetype cut = rest.indexOf(u'/');
        // No '/' left: the last name stays whole even when it is longer than max.
        if (cut < 0) break;
        rest = rest.mid(cut + 1);
    }
    return root + QStringLiteral(".../") + rest;
}
