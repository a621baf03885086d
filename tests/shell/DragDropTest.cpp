// Drag and drop of the main window without a window system: when the commands and the drop
// targets are on, what a drop on the tree or the list does, and the drag's files made only
// when the target asks for them.

#include "ShellFixture.h"
#include "explorer/TDetailListView.h"
#include "shell/DropFilesData.h"
#include "shell/FileListFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using shell::ExplorerDragDrop;

namespace {

class DragDropTest : public ShellFixture
{
};

} // namespace

// Cut and Copy need a selection whose focused item is a file; Paste files on the clipboard; no
// drop is taken while the window is busy, and none on the tree in multi-disk mode.
TEST_F(DragDropTest, WhatIsEnabled)
{
    struct Case
    {
        const char* name;
        QStringList selected; // the last one has the focus
        bool filesOnClipboard;
        bool busy;
        bool multidisk;
        bool cutCopy, paste, treeTakes, listTakes;
    };
    const Case cases[] = {
        {"no selection", {}, true, false, false, false, true, true, true},
        {"folder items only", {u"DOCS"_s}, false, false, false, false, false, true, true},
        {"a file focused", {u"DOCS"_s, u"A.TXT"_s}, true, false, false, true, true, true, true},
        {"a folder focused", {u"A.TXT"_s, u"DOCS"_s}, true, false, false, false, true, true, true},
        {"busy", {u"A.TXT"_s}, true, true, false, false, false, false, false},
        {"multi-disk", {u"A.TXT"_s}, true, false, true, true, true, false, true},
    };
    QMimeData files;
    files.setData(shell::UriListFormat, shell::UriListBytes({path(u"shell.zip"_s)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(m_archive);
        list().UnselectAll();
        const QStringList shown = captions();
        for (const QString& caption : c.selected)
            list().selectRow(int(shown.indexOf(caption)));
        if (!c.selected.isEmpty())
            list().selectionModel()->setCurrentIndex(
                list().model().index(int(shown.indexOf(c.selected.last())), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (c.filesOnClipboard)
            QGuiApplication::clipboard()->setMimeData(shell::NewFileListData({m_archive}, false));
        else
            QGuiApplication::clipboard()->setText(u"just text"_s);
        form().engine().setMultidiskMode(c.multidisk);
        if (c.busy) form().SetBusy(false);
        form().IdleUpdate();
        EXPECT_EQ(control<QToolButton>("ClipCutBtn")->isEnabled(), c.cutCopy);
        EXPECT_EQ(control<QToolButton>("ClipCopyBtn")->isEnabled(), c.cutCopy);
        EXPECT_EQ(control<QToolButton>("ClipPasteBtn")->isEnabled(), c.paste);
        EXPECT_EQ(takesDrag(tree(), files), c.treeTakes);
        EXPECT_EQ(takesDrag(list(), files), c.listTakes);
        if (c.busy) form().SetBusy(true);
    }
    QMimeData text;
    text.setText(u"no files here"_s);
    EXPECT_FALSE(takesDrag(list(), text));
}

TEST_F(DragDropTest, DropsOnTheTreeAndTheList)
{
    const QString other = makeArchive(u"other.zip"_s, {{u"O.TXT"_s, "o"}});
    const QString empty = path(u"empty.zip"_s);
    const QByteArray emptyBytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    writeFile(empty, emptyBytes);
    // As small as an empty archive, but a damaged one: someone's data all the same.
    const QString small = path(u"small.zip"_s);
    const QByteArray smallBytes = QByteArray("PK\x03\x04", 4) + QByteArray(24, 'x');
    writeFile(small, smallBytes);
    writeFile(path(u"plain.txt"_s), "plain");
    struct Case
    {
        const char* name;
        bool onTree;
        QString file;
        QString openAfter;   // the archive open afterwards (null: not looked at)
        QString dialogClass; // the window shown, empty for none
    };
    const Case cases[] = {
        {"a zip on the list is offered for adding", false, other, m_archive, u"shell::TDropForm"_s},
        {"a file on the list", false, path(u"plain.txt"_s), m_archive, u"shell::TDropForm"_s},
        {"a zip on the tree is opened", true, other, other, {}},
        {"a file on the tree", true, path(u"plain.txt"_s), m_archive, u"shell::TDropForm"_s},
        {"a folder on the tree does nothing", true, path(u"DOCS-folder"_s), m_archive, {}},
        // An empty archive is opened as it is, and the Add command offered for it.
        {"an empty zip on the tree", true, empty, empty, u"operations::TAddFilesDialog"_s},
        {"a small damaged zip on the tree", true, small, {}, {}},
    };
    QDir().mkpath(path(u"DOCS-folder"_s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(m_archive);
        m_dialogs = {};
        drop(c.onTree ? static_cast<QWidget&>(tree()) : static_cast<QWidget&>(list()), {c.file});
        if (!c.openAfter.isNull()) EXPECT_EQ(form().engine().ZipFileName(), c.openAfter);
        EXPECT_EQ(m_dialogs.dialogs().value(0).className, c.dialogClass);
        EXPECT_FALSE(form().ForceAdd());
    }
    // Neither small file was deleted or changed (Add was cancelled on the empty archive).
    EXPECT_EQ(readFile(empty), emptyBytes);
    EXPECT_EQ(readFile(small), smallBytes);
}

TEST_F(DragDropTest, DragDistance)
{
    const QPoint down(100, 100);
    EXPECT_FALSE(ExplorerDragDrop::BeyondDragDistance(down, {119, 119}));
    EXPECT_FALSE(ExplorerDragDrop::BeyondDragDistance(down, {81, 81}));
    EXPECT_TRUE(ExplorerDragDrop::BeyondDragDistance(down, {120, 100}));
    EXPECT_TRUE(ExplorerDragDrop::BeyondDragDistance(down, {100, 80}));
}

// The selected files are offered as files of the private folder that do not exist yet; they are
// extracted, flat and whole, when the target asks for them, and the window is idle afterwards.
TEST_F(DragDropTest, FilesAreExtractedWhenTheTargetAsksForThem)
{
    selectItems({u"A.TXT"_s, u"DOCS"_s, u"X.TXT"_s});
    ExplorerDragDrop& handlers = dragDrop();
    ASSERT_TRUE(handlers.PrepareDrag());
    const QStringList offered{tempFile(u"A.TXT"_s), tempFile(u"X.TXT"_s)};
    EXPECT_EQ(handlers.DragFilesSrc1.Files(), offered);
    EXPECT_EQ(handlers.DragFilesSrc1.DropEffect, shell::deMove);
    shell::DropFilesData data(offered, handlers.DragFilesSrc1.OnDropping);
    EXPECT_FALSE(QFile::exists(offered[0]));
    EXPECT_EQ(data.urls(),
              (QList<QUrl>{QUrl::fromLocalFile(offered[0]), QUrl::fromLocalFile(offered[1])}));
    EXPECT_EQ(readFile(offered[0]), A);
    EXPECT_EQ(readFile(offered[1]), X);
    EXPECT_FALSE(form().Busy());
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());

    // A right-button move over the list: the next drop extracts nothing.
    QFile::remove(offered[0]);
    selectItems({u"A.TXT"_s});
    ASSERT_TRUE(handlers.PrepareDrag());
    handlers.ListView1MouseMove(Qt::RightButton, {3, 3}, nullptr);
    shell::DropFilesData skipped(handlers.DragFilesSrc1.Files(), handlers.DragFilesSrc1.OnDropping);
    skipped.urls();
    EXPECT_FALSE(QFile::exists(offered[0]));

    // Folder items only: nothing to drag.
    selectItems({u"DOCS"_s});
    EXPECT_FALSE(handlers.PrepareDrag());
}
