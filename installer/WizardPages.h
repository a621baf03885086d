#pragma once
// The installer's pages: each a .ui layout and a thin class that fills it from the install
// settings when it is made and writes back what the person changed. The run (TNimbiWizard)
// makes each page, shows it through the dialog service and reads its result:
// Next/Yes/Install/Exit answer QDialog::Accepted, Cancel/No QDialog::Rejected and Back
// mrBack. The pages are kept together here because each is only a few lines over its layout.

#include <QDialog>
#include <QPixmap>
#include <memory>

class TInstallEngine;
struct TInstallProgress;

namespace Ui {
class TLogoDlg;
class TWelcomeDlg;
class TLicenseDlg;
class TReadmeDlg;
class TWizard;
class TSummery;
class TStatusForm;
class TFinnishedForm;
class TExitDlg;
} // namespace Ui

// The Back result (the old retry value).
constexpr int mrBack = 4;

// The side picture a page shows when the script names no logo.
QPixmap BuiltInSidePicture();

// A path of at most `max` characters unchanged; a longer one keeps its root "/" and loses whole
// leading folders to "..." until the rest fits: "/.../Very Long Folder/Product". A last name
// longer than `max` alone is kept whole after "/.../".
QString ShortenPath(const QString& path, int max);

class TLogoDlg : public QDialog
{
    Q_OBJECT
public:
    TLogoDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TLogoDlg() override;

private:
    std::unique_ptr<Ui::TLogoDlg> ui;
};

class TWelcomeDlg : public QDialog
{
    Q_OBJECT
public:
    TWelcomeDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TWelcomeDlg() override;

private:
    std::unique_ptr<Ui::TWelcomeDlg> ui;
};

class TLicenseDlg : public QDialog
{
    Q_OBJECT
public:
    TLicenseDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TLicenseDlg() override;

private:
    std::unique_ptr<Ui::TLicenseDlg> ui;
};

class TReadmeDlg : public QDialog
{
    Q_OBJECT
public:
    TReadmeDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TReadmeDlg() override;

private:
    std::unique_ptr<Ui::TReadmeDlg> ui;
};

// The destination and program group page.
class TWizard : public QDialog
{
    Q_OBJECT
public:
    TWizard(TInstallEngine& engine, const QStringList& groups, QWidget* parent = nullptr);
    ~TWizard() override;

    void InstallEditChange(const QString& text);
    void GroupEditChange(const QString& text);
    void Button1Click();

protected:
    void done(int result) override; // FormCloseQuery: keeps what the page holds

private:
    void ShowUpdate();

    TInstallEngine& m_engine;
    std::unique_ptr<Ui::TWizard> ui;
};

class TSummery : public QDialog
{
    Q_OBJECT
public:
    TSummery(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TSummery() override;

private:
    std::unique_ptr<Ui::TSummery> ui;
};

// Shown without being modal while files are extracted.
class TStatusForm : public QDialog
{
    Q_OBJECT
public:
    TStatusForm(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TStatusForm() override;

    void ShowProgress(const TInstallProgress& progress);

private:
    std::unique_ptr<Ui::TStatusForm> ui;
};

class TFinnishedForm : public QDialog
{
    Q_OBJECT
public:
    TFinnishedForm(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TFinnishedForm() override;

    void Button2Click(); // Run

private:
    TInstallEngine& m_engine;
    std::unique_ptr<Ui::TFinnishedForm> ui;
};

class TExitDlg : public QDialog
{
    Q_OBJECT
public:
    TExitDlg(TInstallEngine& engine, QWidget* parent = nullptr);
    ~TExitDlg() override;

private:
    std::unique_ptr<Ui::TExitDlg> ui;
};
