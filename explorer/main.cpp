// The explorer program: one main window over the archive named on the command line.
//
//   wintarn [archive [/WT_EXTRACT|/WT_ADDFILES|/WT_TEST|/WT_FIX|/WT_UPDATEDATE]]
//   wintarn files... /WT_DROP
//   wintarn --screenshot out.png [--view large|small|list|details] archive
// A switch runs that one action without showing the window and quits with its verdict as the
// exit status (shell/CommandLine.h). The last form writes a picture of the window once the
// archive is shown, and quits. It reads the settings but saves none: nobody answered the
// questions it may have met.
//
// WINTARN_UNATTENDED=1 in the environment answers every message box and dialog without a person
// (UnattendedDialogHandler.h), for scripts and tests that run the program.

#include "explorer/TDetailListView.h"
#include "explorer/TExploreForm.h"
#include "explorer/UnattendedDialogHandler.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct StartOptions
{
    QStringList parameters;
    QString screenshot;
    std::optional<TDetailListView::ViewStyle> view;
    QString error;
};

std::optional<TDetailListView::ViewStyle> viewNamed(const QString& name)
{
    if (name == u"large") return TDetailListView::vsIcon;
    if (name == u"small") return TDetailListView::vsSmallIcon;
    if (name == u"list") return TDetailListView::vsList;
    if (name == u"details") return TDetailListView::vsReport;
    return std::nullopt;
}

StartOptions parseArguments(const QStringList& arguments)
{
    StartOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--screenshot") {
            if (!hasValue)
                options.error = u"--screenshot needs a file name"_s;
            else
                options.screenshot = QFileInfo(arguments[++i]).absoluteFilePath();
        } else if (argument == u"--view") {
            options.view = hasValue ? viewNamed(arguments[++i]) : std::nullopt;
            if (!options.view) options.error = u"--view takes large, small, list or details"_s;
        } else {
            options.parameters << argument;
        }
    }
    // The window makes the root its current folder: names given relative to where the program
    // was started are made absolute first.
    if (!options.parameters.isEmpty())
        options.parameters[0] = QFileInfo(options.parameters[0]).absoluteFilePath();
    return options;
}

// With TZ unset, the C library reads /etc/localtime again for every time it converts; listing
// an archive converts each entry's date several times. Naming the zone file once makes it read
// once (a zone change while the program runs then goes unnoticed, which does not matter here).
void readTimeZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(u"/etc/localtime"_s))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace

int main(int argc, char* argv[])
{
    readTimeZoneOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"wintarn"_s);
    QApplication::setApplicationDisplayName(u"Win Tarn"_s);

    const StartOptions options = parseArguments(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "wintarn: %s\n", qPrintable(options.error));
        return 2;
    }

    UnattendedDialogHandler unattended;
    if (!options.screenshot.isEmpty() || qEnvironmentVariableIsSet("WINTARN_UNATTENDED"))
        platform::Dialogs::setHandler(&unattended);
    TExploreForm form;
    form.setCommandLine(options.parameters);
    if (options.view) form.setViewStyle(*options.view);
    if (!options.screenshot.isEmpty()) {
        form.setSaveSettingsOnExit(false);
        QObject::connect(&form, &TExploreForm::commandLineHandled, &form, [&form, &options] {
            // Let the window lay itself out and paint once before it is taken.
            QTimer::singleShot(50, &form, [&form, &options] {
                const bool saved = form.grab().save(options.screenshot, "PNG");
                if (!saved)
                    std::fprintf(stderr, "wintarn: cannot write %s\n",
                                 qPrintable(options.screenshot));
                QCoreApplication::exit(saved ? 0 : 1);
            });
        });
    }
    form.Start();
    return app.exec();
}
