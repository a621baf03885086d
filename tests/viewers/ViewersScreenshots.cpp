// Not a test: writes pictures of the viewers' windows for the documentation: the View dialog,
// the ASCII text viewer with a found word selected, and its Find dialog.
//
//   viewers_screenshots OUTPUT_FOLDER
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, with a scratch registry
// store (the user's is not touched).

#include "ScreenshotTool.h"
#include "platform/Registry.h"
#include "viewers/TASCIIViewer.h"
#include "viewers/TFindDialog.h"
#include "viewers/TViewForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Writes three PNG pictures into the folder named on the command line: the View dialog filled from
// a seeded program list, the text viewer with a sample readme and a selected match, and the Find
// dialog with a preset search. When prepareScreenshotRun returns an empty folder name, the run
// ends with 2. A load that never finishes ends it with 1 at once, while a failed picture only sets
// the result to 1 and the remaining pictures are still taken.
const char* const kReadme = "WIN TARN SAMPLE PRODUCT\n"
                            "=======================\n"
                            "\n"
                            "Thank you for trying the sample product. This file lists what is new\n"
                            "in this release and how to install it.\n"
                            "\n"
                            "Installing\n"
                            "----------\n"
                            "Open the archive in Win Tarn and choose Edit > Install. The setup\n"
                            "program starts from a private temporary folder and asks where to\n"
                            "install the product.\n"
                            "\n"
                            "What is new\n"
                            "-----------\n"
                            "  * Faster extraction of large archives.\n"
                            "  * The text viewer finds whole words and prints.\n"
                            "  * Virus Scan runs ClamAV on the files of an archive.\n";

} // namespace

int main(int argc, char** argv)
{
    // The platform has to be set before QApplication is built, because the plugin is chosen when
    // it is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString out =
        testsupport::prepareScreenshotRun(argc, argv, "viewers_screenshots", scratch);
    if (out.isEmpty()) return 2;
    const platform::Registry store;
    const QString settings = u"SOFTWARE\\wintarn"_s;

    bool ok = true;
    {
        const QString key = settings + u"\\Viewers"_s;
        // A count of "1" means two entries, Viewer0 and Viewer1.
        store.writeDefault(platform::RegistryRoot::LocalMachine, key, u"1"_s);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"Viewer0"_s, u"/bin/less"_s);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"Viewer1"_s, u"/bin/more"_s);
        store.writeString(platform::RegistryRoot::LocalMachine, key, u"Current"_s, u"/bin/less"_s);
        viewers::TViewForm form(store, key);
        form.setWindowTitle(u"View readme.txt"_s);
        form.setAssociatedName(u"GEDIT"_s);
        form.setHelpButtonVisible(false);
        // The form lives in its own block, so it is gone before the viewer is built.
        ok &= testsupport::shoot(form, out + u"/view-dialog.png"_s);
    }
    const QString readme = scratch.filePath(u"readme.txt"_s);
    {
        // The file closes at the end of the block, so its bytes are written before the viewer
        // loads it.
        QFile file(readme);
        file.open(QIODevice::WriteOnly);
        file.write(kReadme);
    }
    {
        viewers::TASCIIViewer viewer(store, settings + u"\\Internal Viewer"_s);
        viewer.setWindowTitle(viewer.windowTitle() + u" : readme.txt"_s);
        viewer.resize(620, 380);
        viewer.LoadFromFile(readme);
        // qWaitFor gives up after its default of five seconds.
        if (!QTest::qWaitFor([&] { return viewer.Loaded(); })) return 1;
        auto* memo = viewer.findChild<QPlainTextEdit*>(u"Memo1"_s);
        viewer.show();
        memo->setFocus();
        // find searches forward from the cursor and selects the match, so the picture shows a
        // selection.
        memo->find(u"Install"_s);
        ok &= testsupport::shoot(viewer, out + u"/text-viewer.png"_s);
    }
    {
        // The search is "install", ignoring case, whole word only, searching down.
        viewers::TFindDialog dialog({u"install"_s, false, true, false});
        ok &= testsupport::shoot(dialog, out + u"/find-dialog.png"_s);
    }
    return ok ? 0 : 1;
}
