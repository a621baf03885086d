/*
 * Maps the explorer's preferences to and from registry values, and fits the saved window bounds
 * onto a screen. Read and Write use the same two subkeys of one program key, all under
 * LocalMachine. The defaults key holds the window, font, view and sort values; the scanner key
 * holds the scanner's three values. KeyFor builds the program key from the program file, and
 * Bounds clamps the stored rectangle to a screen's free area.
 */
#include "explorer/ExplorerSettings.h"

#include "platform/Paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryRoot;

namespace {

constexpr auto LocalMachine = RegistryRoot::LocalMachine;

} // namespace

QString ExplorerSettings::KeyFor(const QString& programFile)
{
    const QString name = platform::ChangeExtension(platform::FileNamePart(programFile), QString());
    return u"SOFTWARE\\"_s + name;
}

QRect ExplorerSettings::Bounds(const QRect& available) const
{
    // With no valid free area the saved bounds come back unchanged.
    if (!available.isValid()) return QRect(Left, Top, Width, Height);
    // The size is clamped first, to at least one pixel and at most the free area, so the position
    // ranges below never have a lower end above their upper end.
    const int width = std::clamp(Width, 1, available.width());
    const int height = std::clamp(Height, 1, available.height());
    // Example: a free area 1920 wide from x 0, Width 546 and Left 1800 gives left 1920 - 546 =
    // 1374, so the window ends at the right edge; a Left of -200 becomes 0.
    const int left = std::clamp(Left, available.left(), available.right() + 1 - width);
    const int top = std::clamp(Top, available.top(), available.bottom() + 1 - height);
    return QRect(left, top, width, height);
}

QRect ExplorerSettings::Bounds() const
{
    // The screen is picked by the centre of the saved bounds; when the centre lies on no screen
    // the primary one is used.
    const QScreen* screen = QGuiApplication::screenAt(QRect(Left, Top, Width, Height).center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return Bounds(screen != nullptr ? screen->availableGeometry() : QRect());
}

ExplorerSettings ExplorerSettings::Read(const Registry& registry, const QString& key)
{
    // Each fallback is taken from a default-constructed object, so a missing value gets the
    // member's initialiser.
    const ExplorerSettings d; // the defaults
    ExplorerSettings s;
    const QString defaults = DefaultsKey(key);
    auto integer = [&](const char16_t* name, int fallback) {
        return registry.readInteger(LocalMachine, defaults, QString::fromUtf16(name), fallback);
    };
    auto boolean = [&](const char16_t* name, bool fallback) {
        return registry.readBool(LocalMachine, defaults, QString::fromUtf16(name), fallback);
    };
    s.Left = integer(u"Left", d.Left);
    s.Height = integer(u"Height", d.Height);
    s.Top = integer(u"Top", d.Top);
    s.Width = integer(u"Width", d.Width);
    s.Splitter = integer(u"Splitter", d.Splitter);
    s.WindowState = integer(u"WindowState", d.WindowState);
    s.FontName = registry.readString(LocalMachine, defaults, u"FontName"_s, d.FontName);
    s.FontSize = integer(u"FontSize", d.FontSize);
    s.FontBold = integer(u"FontBold", d.FontBold);
    s.Comments = boolean(u"Comments", d.Comments);
    s.Toolbar = boolean(u"Toolbar", d.Toolbar);
    s.Statusline = boolean(u"Statusline", d.Statusline);
    s.SaveOnExit = boolean(u"SaveOnExit", d.SaveOnExit);
    s.StayOnTop = boolean(u"StayOnTop", d.StayOnTop);
    s.DesendingOrder = boolean(u"DesendingOrder", d.DesendingOrder);
    s.DisplaySort = integer(u"DisplaySort", d.DisplaySort);
    s.UseTempFile = boolean(u"UseTempFile", d.UseTempFile);
    s.OnlyFloppies = boolean(u"OnlyFloppies", d.OnlyFloppies);
    s.DisplayType = integer(u"DisplayType", d.DisplayType);
    s.ArchiveDirectory =
        registry.readString(LocalMachine, defaults, u"ArchiveDirectory"_s, d.ArchiveDirectory);
    // The column state is kept as base64 text; an empty text decodes to an empty array.
    s.ListColumns = QByteArray::fromBase64(
        registry.readString(LocalMachine, defaults, u"ListColumns"_s).toLatin1());

    const QString scanner = ScannerKey(key);
    s.Scanner.Program = registry.readString(LocalMachine, scanner, u"Program"_s);
    s.Scanner.Parameters = registry.readString(LocalMachine, scanner, u"Parameters"_s);
    s.Scanner.Minimized = registry.readBool(LocalMachine, scanner, u"Minimized"_s, false);
    return s;
}

// The engine setting goes out as "UsetempFile": value names ignore case, so it is the value
// read back as "UseTempFile".
void ExplorerSettings::Write(const Registry& registry, const QString& key) const
{
    // Values go out under the names Read uses, apart from the one noted above; Read does not
    // depend on the order of the writes.
    const QString defaults = DefaultsKey(key);
    auto integer = [&](const char16_t* name, int value) {
        registry.writeInteger(LocalMachine, defaults, QString::fromUtf16(name), value);
    };
    auto boolean = [&](const char16_t* name, bool value) {
        registry.writeBool(LocalMachine, defaults, QString::fromUtf16(name), value);
    };
    integer(u"Top", Top);
    integer(u"Left", Left);
    integer(u"Height", Height);
    integer(u"Width", Width);
    integer(u"Splitter", Splitter);
    integer(u"WindowState", WindowState);
    registry.writeString(LocalMachine, defaults, u"FontName"_s, FontName);
    integer(u"FontSize", FontSize);
    integer(u"FontBold", FontBold);
    boolean(u"Comments", Comments);
    boolean(u"Toolbar", Toolbar);
    boolean(u"Statusline", Statusline);
    boolean(u"SaveOnExit", SaveOnExit);
    boolean(u"StayOnTop", StayOnTop);
    boolean(u"DesendingOrder", DesendingOrder);
    integer(u"DisplaySort", DisplaySort);
    boolean(u"UsetempFile", UseTempFile);
    boolean(u"OnlyFloppies", OnlyFloppies);
    integer(u"DisplayType", DisplayType);
    registry.writeString(LocalMachine, defaults, u"ArchiveDirectory"_s, ArchiveDirectory);
    // Base64 turns the binary header state into Latin-1 text, so it can be stored as a string
    // value.
    registry.writeString(LocalMachine, defaults, u"ListColumns"_s,
                         QString::fromLatin1(ListColumns.toBase64()));

    const QString scanner = ScannerKey(key);
    registry.writeString(LocalMachine, scanner, u"Program"_s, Scanner.Program);
    registry.writeString(LocalMachine, scanner, u"Parameters"_s, Scanner.Parameters);
    registry.writeBool(LocalMachine, scanner, u"Minimized"_s, Scanner.Minimized);
}
