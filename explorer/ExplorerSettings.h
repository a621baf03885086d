#pragma once
// The explorer's preferences as they are kept in the registry store, under LocalMachine
// "SOFTWARE\<program name>" with the subkeys "Defaults" and "Scanner". The program name is the
// program file's name without its extension, so a renamed program keeps its own preferences.
//
// Read() gives the defaults below for every value (or key) that is missing; Write() creates the
// keys it needs. Neither touches "Current Version" or "Status", which the main window handles
// around them (first run, the instance's temporary folder).

#include "explorer/ExplorerServices.h"
#include "platform/Registry.h"

#include <QByteArray>
#include <QRect>
#include <QString>

// The version text the program writes as "Current Version" and shows in its about box.
inline const QString ProgramVersion = QStringLiteral(" 1 . 2");
// The question of the first run (an empty "Current Version").
inline const QString FirstRunQuestion =
    QStringLiteral("Win Tarn will now prepare your system for first time run.\n\n"
                   "Win Tarn can associate itself with zip archives. This \n"
                   "enables several features that interact with the windows \n"
                   "explorer and desktop. This also can be set in the options.\n\n"
                   "Do you wish to associate Win Tarn with zip archives now");

struct ExplorerSettings
{
    int Left = 50;
    int Top = 110;
    int Width = 546;
    int Height = 311;
    int Splitter = 207;  // width of the tree panel
    int WindowState = 0; // 0 normal, 1 maximised, 2 minimised; other values change nothing
    QString FontName = QStringLiteral("MS Sans Serif"); // the file list's font
    int FontSize = 8;                                   // points
    int FontBold = 0; // 1: bold; saved as 1 when the font has any style
    bool Comments = false;
    bool Toolbar = true;
    bool Statusline = true;
    bool SaveOnExit = true;
    bool StayOnTop = false;
    bool DesendingOrder = false;
    int DisplaySort = 0; // sort key 0..6
    bool UseTempFile = true;
    bool OnlyFloppies = false;
    int DisplayType = 1; // 1 large icons, 2 small icons, 3 list, 4 details
    QString ArchiveDirectory;
    QByteArray ListColumns; // widths and order of the details columns (QHeaderView state)
    ScannerSettings Scanner;

    // The window's bounds moved and shrunk as little as needed to lie within `available` (the
    // screen's free area): bounds saved at another scale factor or on a screen since removed
    // would otherwise open the window partly or wholly out of reach.
    QRect Bounds(const QRect& available) const;
    // The same within the free area of the screen the bounds lie most on (or the first one).
    QRect Bounds() const;

    // "SOFTWARE\wintarn" for ".../bin/wintarn" (and for "wintarn.bin").
    static QString KeyFor(const QString& programFile);
    static QString DefaultsKey(const QString& key) { return key + QStringLiteral("\\Defaults"); }
    static QString ScannerKey(const QString& key) { return key + QStringLiteral("\\Scanner"); }

    // Values are read in the order the window applies them.
    static ExplorerSettings Read(const platform::Registry& registry, const QString& key);
    void Write(const platform::Registry& registry, const QString& key) const;
};
