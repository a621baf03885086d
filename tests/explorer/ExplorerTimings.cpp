// Times the explorer's own work on a large archive, apart from the zip library and program
// start-up, and shows what the contents model costs in memory:
//
//   explorer_timings ARCHIVE [FOLDER]
//
// Prints the time of listing the archive (RefreshContents), the heap the contents model keeps
// per entry afterwards, and, for FOLDER (a path of folder names, "big" or "a/b"), the time of
// selecting that folder, of each sort key in both directions (with the re-listing the sort
// commands do, and the sort of the list alone) and of switching view styles, each followed by
// a paint of the window. Not a test: performance is measured, never asserted.

#include "explorer/ExplorerSettings.h"
#include "explorer/FileListModel.h"
#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/TDetailListView.h"
#include "explorer/TExploreForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Runs `work`, then paints the window as the screen would see it.
template <typename Work> double timed(QWidget& window, Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    window.repaint();
    QCoreApplication::processEvents();
    return milliseconds(timer);
}

FolderNode* findFolder(FolderNode* node, const QString& path)
{
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        node = TExploreForm::FindChildNode(part, node);
        if (node == nullptr) return nullptr;
    }
    return node;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: explorer_timings ARCHIVE [FOLDER]\n");
        return 2;
    }
    // Settings in a scratch store: no first-run question, the report view the window is laid
    // out with, and nothing written to the user's store.
    QTemporaryDir scratch;
    qputenv("WINTARN_REGISTRY", scratch.filePath(u"registry.db"_s).toUtf8());
    const platform::Registry store;
    const QString key = ExplorerSettings::KeyFor(QCoreApplication::applicationFilePath());
    store.writeString(platform::RegistryRoot::LocalMachine, key, u"Current Version"_s,
                      ProgramVersion);
    store.writeInteger(platform::RegistryRoot::LocalMachine, ExplorerSettings::DefaultsKey(key),
                       u"DisplayType"_s, 4);
    TExploreForm window;
    window.setSaveSettingsOnExit(false);
    window.resize(900, 600);
    window.show();
    QCoreApplication::processEvents();

    const size_t before = heapInUse();
    window.SetArchive(arguments[1]);
    const double listing = timed(window, [&] { window.RefreshContents(); });
    const size_t after = heapInUse();
    const qint64 entries = window.Totals().FileCount;
    std::printf("listing %lld entries in %lld folders: %.0f ms\n", static_cast<long long>(entries),
                static_cast<long long>(window.Totals().FolderCount), listing);
    if (entries > 0)
        std::printf("heap kept by the contents model: %.0f bytes per entry\n",
                    static_cast<double>(after - before) / static_cast<double>(entries));
    if (arguments.size() < 3) return 0;

    auto* tree = window.findChild<QTreeView*>(u"TreeView1"_s);
    auto* list = window.findChild<TDetailListView*>(u"ListView1"_s);
    const auto* model = static_cast<const FolderTreeModel*>(tree->model());
    FolderNode* folder = findFolder(model->archiveNode(), arguments[2]);
    if (folder == nullptr) {
        std::fprintf(stderr, "no folder %s in the archive\n", qPrintable(arguments[2]));
        return 1;
    }
    const double shown = timed(window, [&] { window.selectNode(folder); });
    std::printf("showing %s (%d items): %.1f ms\n", qPrintable(arguments[2]), list->count(), shown);
    const double back = timed(window, [&] { window.selectNode(model->archiveNode()); });
    std::printf("back to the archive node: %.1f ms\n", back);
    window.selectNode(findFolder(model->archiveNode(), arguments[2]));

    const char* const keys[] = {"none", "name", "size", "type", "packed", "ratio", "modified"};
    for (int key = 1; key <= 6; ++key) {
        for (bool descending : {false, true}) {
            if (window.SortDescending() != descending) window.Desending1Click();
            const double command = timed(window, [&] { window.SetSortKey(key); });
            const double alone = timed(window, [&] { list->model().sortItems(key, descending); });
            std::printf(
                "sort by %-8s %-4s: command (re-list and refill) %.1f ms, list alone %.1f ms\n",
                keys[key], descending ? "down" : "up", command, alone);
        }
    }
    const char* const styles[] = {"large icons", "small icons", "list", "details"};
    for (int style : {TDetailListView::vsIcon, TDetailListView::vsSmallIcon,
                      TDetailListView::vsList, TDetailListView::vsReport}) {
        const double switched = timed(window, [&] { window.setViewStyle(style); });
        std::printf("view style %-11s: %.1f ms\n", styles[style], switched);
    }
    const double selectAll = timed(window, [&] { window.Selectall1Click(); });
    const double idle = timed(window, [&] { window.IdleUpdate(); });
    std::printf("select all: %.1f ms, status update with all selected: %.1f ms\n", selectAll, idle);
    return 0;
}
