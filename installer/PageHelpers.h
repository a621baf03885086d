#pragma once
// The installer's pages: each a .ui layout and a thin class that fills it from the install
// settings when it is made and writes back what the person changed. The run (TNimbiWizard)
// makes each page, shows it through the dialog service and reads its result:
// Next/Yes/Install/Exit answer QDialog::Accepted, Cancel/No QDialog::Rejected and Back
// mrBack. What the pages share is kept here.

#include <QPixmap>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class TInstallEngine;
class TLabel3D;

// The Back result (the old retry value).
constexpr int mrBack = 4;

// The side picture a page shows when the script names no logo.
QPixmap BuiltInSidePicture();

// A path of at most `max` characters unchanged; a longer one keeps its root "/" and loses whole
// leading folders to "..." until the rest fits: "/.../Very Long Folder/Product". A last name
// longer than `max` alone is kept whole after "/.../".
QString ShortenPath(const QString& path, int max);

// The steps the pages build themselves with.

QString InWorkFolder(const TInstallEngine& engine, const QString& name);

// Dialog border without border icons; every page but the directory page and the status
// window stays on top.
void SetPageWindow(QDialog& page, bool onTop = true);

void ShowSidePicture(const TInstallEngine& engine, QLabel* image);

// The text file line by line; a missing or unreadable file shows nothing.
QString LoadText(const TInstallEngine& engine, const QString& name);

void Connect(QPushButton* button, QDialog* page, int result);

void SetTitles(TLabel3D* title, TLabel3D* type, const QString& text, const TInstallEngine& engine);
