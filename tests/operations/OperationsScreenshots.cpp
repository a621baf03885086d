// Not a test: writes pictures of the operations' dialogs for the documentation: the Extract
// Files dialog, the two password dialogs, the replace question, the Add Files dialog with its
// options, the two pickers by type, the archive properties (with and without a comment), the
// folder picker and the New Archive dialog.
//
//   operations_screenshots OUTPUT_FOLDER
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, with a scratch registry
// store (the user's is not touched).

#include "ScreenshotTool.h"
#include "operations/TAddByTypeForm.h"
#include "operations/TAddByWildForm.h"
#include "operations/TAddFilesDialog.h"
#include "operations/TExtractForm.h"
#include "operations/TPassQueryForm.h"
#include "operations/TPasswordForm.h"
#include "operations/TPropForm.h"
#include "platform/Registry.h"
#include "widgets/TPickDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // Offscreen is only a default, so a platform set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString out =
        testsupport::prepareScreenshotRun(argc, argv, "operations_screenshots", scratch);
    // Exit code 2 for an unusable start, apart from 1 for a picture that failed.
    if (out.isEmpty()) return 2;

    // Results are combined with &=, so every picture is still attempted after one fails.
    bool ok = true;
    {
        // Each picture has its own block, so its dialog is destroyed before the next one is built.
        const platform::Registry store;
        const QString key = u"SOFTWARE\\wintarn\\Extract"_s;
        const QString projects = scratch.filePath(u"projects"_s);
        const QString downloads = scratch.filePath(u"downloads"_s);
        QDir().mkpath(projects);
        QDir().mkpath(downloads);
        // The values are written under the key before the form reads that key, including two
        // remembered folders that exist in the scratch folder.
        store.writeDefault(platform::RegistryRoot::LocalMachine, key, u"2"_s);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"Dir1"_s, projects);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"Dir2"_s, downloads);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"LastDir"_s, u"/usr/share"_s);
        operations::TExtractForm form(store, key);
        form.SelBtnClick();
        form.findChild<QLineEdit*>(u"MaskEdit"_s)->setText(u"*.txt"_s);
        form.resize(560, 400);

        ok &= testsupport::shoot(form, out + u"/extract-dialog.png"_s, 800);
    }
    {
        operations::TPasswordForm form;
        form.setPassword(u"secret"_s);
        ok &= testsupport::shoot(form, out + u"/password-dialog.png"_s);
    }
    {
        operations::TPassQueryForm form;
        form.setPrompt(u"The file \"docs/budget.xls\" requires a different password than the one "
                       "set in the options."_s);
        form.setPassword(u"secret"_s);
        ok &= testsupport::shoot(form, out + u"/password-query-dialog.png"_s);
    }
    {
        QMessageBox box(QMessageBox::Question, u"Win Tarn"_s,
                        u"The file \"docs/readme.txt\" already exists. Do you want to replace "
                        "this file?"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        ok &= testsupport::shoot(box, out + u"/replace-question.png"_s);
    }
    {
        const QString work = scratch.filePath(u"project"_s);
        QDir().mkpath(work + u"/src"_s);
        // The files are written into the scratch folder so the dialog has real entries to list;
        // two of them are then selected.
        for (const char* name : {"README.TXT", "main.cpp", "notes.txt", "logo.png"}) {
            QFile file(work + u'/' + QString::fromLatin1(name));
            if (file.open(QIODevice::WriteOnly)) file.write("sample\n");
        }
        operations::TAddFilesDialog dialog;
        dialog.setTitle(u"Add Files to PROJECT.ZIP"_s);
        dialog.setFilter(operations::TAddFilesDialog::ExplorerFilter);
        dialog.setAddAction(operations::taaIncludePaths | operations::taaRecurse);
        dialog.setCompressLevel(operations::TCompressLevel::tclNormal);
        // An empty callback is still passed, because the dialog is given a help action here.
        dialog.setShowHelp([] {});
        dialog.selectFiles(work, {u"README.TXT"_s, u"notes.txt"_s});
        dialog.resize(720, 480);
        ok &= testsupport::shoot(dialog, out + u"/add-dialog.png"_s, 800);
    }
    {
        operations::TAddByTypeForm picker;
        // Selects only when the list has more than two entries; otherwise the picture shows
        // nothing selected. ListBox1Click then runs the form's click handler on the new selection,
        // as a click on the list would.
        if (auto* list = picker.findChild<QListWidget*>(u"ListBox1"_s); list && list->count() > 2) {
            list->item(1)->setSelected(true);
            list->setCurrentRow(2, QItemSelectionModel::Select);
            picker.ListBox1Click();
        }
        ok &= testsupport::shoot(picker, out + u"/add-by-association.png"_s);
    }
    {
        operations::TAddByWildForm picker(QDir::tempPath());
        picker.findChild<QPlainTextEdit*>(u"Memo1"_s)
            ->setPlainText(QDir::tempPath() + u"/*.TXT\n"_s + QDir::tempPath() + u"/*.INI"_s);
        ok &= testsupport::shoot(picker, out + u"/add-by-type.png"_s);
    }
    // The same form is drawn twice, with a comment and with an empty one, into two files.
    for (const bool comment : {true, false}) {
        operations::TPropForm form;
        form.setFolder(u"/home/robin/projects/customers/2024/archive/spring"_s);
        form.setText("Namelabel", u"orders.zip"_s);
        form.setText("Sizelabel", u"412KB"_s);
        form.setText("Fileslabel", u"37"_s);
        form.setText("Complabel", u"64%"_s);
        form.setText("Datelabel", u"3/14/24   9:26 AM"_s);
        form.setText("UnCompLabel", u"1MG"_s);
        form.setText("DirLabel", u"5"_s);
        form.setIcon(QIcon::fromTheme(u"package-x-generic"_s));
        form.setComment(comment ? u"Orders of the spring season, as sent to the customers."_s
                                : QString());
        ok &= testsupport::shoot(
            form, out + (comment ? u"/properties-comment.png"_s : u"/properties.png"_s));
    }
    {
        TPickDir picker;
        picker.setPrompt(u"Select destination to copy archive to."_s);
        picker.selectFolder(u"/boot"_s);
        ok &= testsupport::shoot(picker, out + u"/folder-picker.png"_s, 800);
    }
    {
        QFileDialog dialog(nullptr, u"New Archive"_s, scratch.path(),
                           u"Zip file (*.zip *.ZIP);;All files (*)"_s);
        // Without this option the platform's own dialog could be used instead of a Qt widget.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(u"new archive.zip"_s);
        dialog.resize(620, 400);
        ok &= testsupport::shoot(dialog, out + u"/new-archive-dialog.png"_s, 800);
    }
    // 0 only when every picture succeeded.
    return ok ? 0 : 1;
}
