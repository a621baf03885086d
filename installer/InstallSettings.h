#pragma once
// What one run of the installer knows about the product it installs: the setup script's values,
// what the pages change (destination, group, setup type) and the script's file lists.
//
// Before the script is read the values are the built-in ones below; a script without a key gives
// the empty text for it (so a script without [Product] Name gives an empty Name).

#include <QString>
#include <QStringList>

struct TBootFlags
{
    bool License = false;
    bool ReadMe = false;
    bool Splash = false;
    bool Logo = false;
    bool Background = false;
};

struct TInstallSettings
{
    QString Name = QStringLiteral("A Win Tarn product");
    QString Version = QStringLiteral("1.0");
    QString Vendor = QStringLiteral("Win Tarn");
    QString Author;
    QString MainEXE;   // as the script has it; only its file-name part is looked for
    QString ProgGroup; // the program group, empty for none
    QString DestDir;   // the destination folder, a path of this system
    // Set when the script's proposal was a path of another system (a drive letter or '\'):
    // what it said, for the directory page's note. Empty otherwise.
    QString ForeignDestDir;
    QString SplashBitmap;
    QString LogoBitmap;
    QString BackgroundBitmap;
    QString LicenseText;
    QString ReadmeText;
    TBootFlags BootFlags;
    QString SetupType = QStringLiteral("Installation"); // becomes "Update", never back
    QString WizardVersion = QStringLiteral("1.3");

    // File entries: "name in install.lib[,shortcut description[,third field]]".
    QStringList InstallFiles;
    QStringList WindowsFiles;
    QStringList SystemFiles;
    // Read from [LocalKey] and [CurrentKey] and kept; nothing applies them.
    QStringList LocalKeys;
    QStringList CurrentKeys;
};

// Field n (1-based) of a comma-separated file entry: the text between the (n-1)-th and n-th
// comma, the last field running to the end; empty when missing.
QString EntryField(const QString& entry, int n);

// The file-name part of MainEXE, which a script may write with '\' or '/' between folders.
QString MainProgramName(const QString& mainExe);
