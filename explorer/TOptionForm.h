#pragma once
// The Configuration dialog: temporary files, the virus scanner and the association of zip
// archives. It takes the current choices and hands back what the person chose; the command
// that opens it applies them.
//
// The scanner's program text is always "(NONE)" or the path of an existing file: picking a
// scanner from the list asks for the folder it is in, and a path that names no file falls back
// to "(NONE)" when the box is left. OK is refused (with a message) while the text names no
// file, and asks before temporary files are turned off.

#include "explorer/ExplorerServices.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TOptionForm;
}

struct ConfigurationChoices
{
    bool UseTempFile = true;   // the engine works on a temporary copy when adding and deleting
    bool OnlyFloppies = false; // ... but only for archives on removable drives
    bool Associated = false;   // zip archives open with this program
    ScannerSettings Scanner;
};

class TOptionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionForm(const ConfigurationChoices& choices, QWidget* parent = nullptr);
    ~TOptionForm() override;

    // The check boxes as they stand, and the scanner as stored when OK was accepted (the one
    // given before that).
    ConfigurationChoices choices() const;

    // One line of the scanner list: what it shows, the program file it stands for and the
    // parameters it sets. Line 0 is "(NONE)".
    struct ScannerPreset
    {
        QString caption;
        QString programName;
        QString parameters;
    };
    static const QList<ScannerPreset>& ScannerPresets();
    static const QString NoScanner;

public Q_SLOTS:
    void FloppyboxClick(bool checked);
    // A line of the scanner list was picked.
    void ScanBoxClick(int line);
    // The focus left the scanner box.
    void ScanBoxExit();
    // OK: refuses to close while the scanner path names no file, or when the person does not
    // confirm going without temporary files.
    void accept() override;

Q_SIGNALS:
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString programText() const;
    void setProgramText(const QString& text);
    void fallBackToNone();
    void updateScannerControls();
    static bool namesExistingFile(const QString& path);

    std::unique_ptr<Ui::TOptionForm> ui;
    ScannerSettings m_scanner;
    bool m_centred = false;
};
