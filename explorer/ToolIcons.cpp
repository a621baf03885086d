/*
 * Builds the tool bar's button pictures from the icon theme at each button's exact icon size.
 * themed tries every name in the preferred form first (monochrome at 16 pixels or less, full
 * colour above), then in the other form, and turns the first match into an icon with a disabled
 * picture of its own. exactPixmap picks and scales the source picture, tinted paints a monochrome
 * shape in a palette colour, and greyed fades a colour picture. apply looks each named button up
 * in the tool bar's window and hands it the result.
 */
#include "explorer/ToolIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The theme's picture at exactly `size`: the smallest one at least that large, scaled down
// (scaling a smaller one up would blur it).
QPixmap exactPixmap(const QIcon& icon, const QSize& size)
{
    // Starting at the requested size means that when the theme lists no size at least as wide, the
    // requested size itself is asked of the icon.
    QSize source = size;
    for (const QSize& available : icon.availableSizes()) {
        // A wide-enough size replaces the request the first time, and after that only a narrower
        // one does: for 22 with sizes 16, 48, 32, the 48 is taken and then the 32.
        if (available.width() >= size.width() &&
            (source == size || available.width() < source.width()))
            source = available;
    }
    QPixmap pixmap = icon.pixmap(source);
    // The icon may still return another size than the one asked for, so any mismatch is scaled
    // here.
    if (pixmap.size() != size)
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Keeping the aspect ratio can leave one side short, such as 32×24 for 32×32; that picture is
    // centred on a transparent square, here (32 - 24) / 2 = 4 pixels down.
    if (pixmap.size() == size) return pixmap;
    QPixmap centred(size);
    centred.fill(Qt::transparent);
    QPainter painter(&centred);
    painter.drawPixmap((size.width() - pixmap.width()) / 2, (size.height() - pixmap.height()) / 2,
                       pixmap);
    return centred;
}

// A monochrome picture in one colour: its shape (alpha) filled with `colour`.
QPixmap tinted(const QPixmap& shape, const QColor& colour)
{
    QPixmap out(shape.size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, shape);
    // SourceIn keeps the alpha already drawn and replaces every colour with the fill, so the
    // shape's soft edges survive while its own colours vanish.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    return out;
}

// A colour picture made grey and faint.
QPixmap greyed(const QPixmap& picture)
{
    // Converted to 32-bit ARGB so that each scan line can be walked as QRgb values.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grey is squeezed into 128..213 (255 / 3 is 85), flattening contrast toward mid grey,
            // and alpha drops to two fifths: 255 becomes 102.
            const int grey = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QIcon ToolIcons::themed(std::initializer_list<const char16_t*> names, const QSize& size,
                        const QPalette& palette)
{
    // For a 24-pixel button with names a and b the order tried is a, b, a-symbolic, b-symbolic, so
    // the form outranks the order of the names.
    const bool small = size.width() <= 16;
    for (const bool symbolic : {small, !small}) {
        for (const char16_t* name : names) {
            const QString themeName =
                QString::fromUtf16(name) + (symbolic ? u"-symbolic"_s : QString());
            const QIcon source = QIcon::fromTheme(themeName);
            if (source.isNull()) continue;
            const QPixmap picture = exactPixmap(source, size);
            QIcon icon;
            // Only the Normal and Disabled modes get pictures; the enabled tint is the active
            // button-text colour.
            if (symbolic) {
                icon.addPixmap(
                    tinted(picture, palette.color(QPalette::Active, QPalette::ButtonText)));
                icon.addPixmap(
                    tinted(picture, palette.color(QPalette::Disabled, QPalette::ButtonText)),
                    QIcon::Disabled);
            } else {
                icon.addPixmap(picture);
                icon.addPixmap(greyed(picture), QIcon::Disabled);
            }
            return icon;
        }
    }
    return QIcon();
}

void ToolIcons::apply(QWidget* toolBar)
{
    // Pairs a button's object name with its theme names in order of preference.
    struct Picture
    {
        const char* button;
        std::initializer_list<const char16_t*> names;
    };
    // Large icons show few big tiles, small icons many small ones.
    const Picture pictures[] = {
        {"ExplorerButton3", {u"document-new", u"text-x-generic"}},
        {"ExplorerButton1", {u"document-open", u"folder-open"}},
        {"ExplorerButton4", {u"list-add", u"archive-insert"}},
        {"ExplorerButton5", {u"edit-delete", u"user-trash"}},
        {"ExplorerButton8", {u"document-print-preview", u"text-x-preview"}},
        {"ExplorerButton2", {u"folder-download", u"archive-extract"}},
        {"ExplorerButton6", {u"security-high", u"system-search"}},
        {"ExplorerButton7", {u"system-software-install", u"package-x-generic"}},
        {"UpBtn", {u"go-up"}},
        {"ClipCutBtn", {u"edit-cut"}},
        {"ClipCopyBtn", {u"edit-copy"}},
        {"ClipPasteBtn", {u"edit-paste"}},
        {"CopyBtn", {u"document-save-as", u"edit-copy"}},
        {"MoveBtn", {u"go-jump", u"mail-forward", u"go-next"}},
        {"RenameBtn", {u"document-edit", u"edit-rename"}},
        {"DeleteBtn", {u"user-trash", u"edit-delete"}},
        {"PropertiesBtn", {u"document-properties"}},
        {"LargeBtn", {u"view-grid", u"view-list-icons"}},
        {"SmallBtn", {u"view-app-grid", u"view-list-icons"}},
        {"ListBtn", {u"view-list-bullet", u"view-list-text"}},
        {"DetailsBtn", {u"view-list", u"view-list-details"}},
        {"AbortBtn", {u"process-stop"}},
    };
    for (const Picture& picture : pictures) {
        // Buttons are found by object name anywhere in the tool bar's window, not only among the
        // tool bar's own children; a name that is not there is skipped.
        auto* button =
            toolBar->window()->findChild<QToolButton*>(QString::fromLatin1(picture.button));
        if (button == nullptr) continue;
        // A null result from themed also replaces any icon the button had before.
        button->setIcon(themed(picture.names, button->iconSize(), button->palette()));
        // The caption is cleared only when there is a picture to show in its place; a button left
        // without one keeps its text.
        if (!button->icon().isNull() && button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            button->setText(QString());
    }
}
