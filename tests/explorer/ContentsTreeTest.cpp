// The contents model and folder tree: how listed entries are filed into folders, what survives
// a re-listing, how listing failures, damaged comments and unfileable entries are handled.

#include "ExplorerFixture.h"
#include "explorer/FolderBoxModel.h"
#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/TDetailListView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>

using platform::BoxButtons;
using platform::BoxKind;
using testsupport::ArchiveFile;
using testsupport::ShownBox;
using namespace Qt::StringLiterals;

namespace {

// -z prints the archive comment and -qq keeps unzip's own lines out of the output; trimmed drops
// the trailing newline, so an archive with no comment gives an empty string.
QString archiveComment(const QString& archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-z"), QStringLiteral("-qq"), archive});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput()).trimmed();
}

// Tests that need to write archives skip themselves when lib<name>.so has not been built in the
// zip library folder.
bool libraryBuilt(const char* name)
{
    return QFile::exists(QStringLiteral(WINTARN_ZIPLIB_DIR "/lib") + QLatin1String(name) +
                         QStringLiteral(".so"));
}

} // namespace

class ContentsTreeTest : public ExplorerFixture
{
};

TEST_F(ContentsTreeTest, StoredPathsBecomeASortedFolderTree)
{
    // tree is the expected dump, rootLines whether the root is decorated, and folders the expected
    // count, which also decides UsePaths.
    struct Case
    {
        const char* label;
        QList<ArchiveFile> files;
        QString tree;
        bool rootLines;
        qint64 folders;
        qint64 fileCount;
    };
    // In "example" the folders are DOCS, DOCS/SUB and EMPTY (3), and the files are A, B and C (3),
    // since EMPTY/ is a folder entry. In "folders met again" B appears three times but counts
    // once: A, B, B/1 and B/2 make 4.
    const QList<Case> cases{
        {"example",
         {{u"A.TXT"_s, "a"}, {u"DOCS/B.TXT"_s, "b"}, {u"DOCS/SUB/C.TXT"_s, "c"}, {u"EMPTY/"_s, {}}},
         u"CASE.ZIP\n  DOCS\n    SUB\n  EMPTY\n"_s,
         true,
         3,
         3},
        {"no folders", {{u"A.TXT"_s, "a"}, {u"B.TXT"_s, "b"}}, u"CASE.ZIP\n"_s, false, 0, 2},
        {"names differing in case only, sorted by locale",
         {{u"docs/x"_s, "x"}, {u"ZETA/z"_s, "z"}, {u"DOCS/y"_s, "y"}, {u"alpha/a"_s, "a"}},
         u"CASE.ZIP\n  alpha\n  docs\n  DOCS\n  ZETA\n"_s,
         true,
         4,
         4},
        {"folders met again deeper down",
         {{u"B/2/x"_s, "x"}, {u"A/y"_s, "y"}, {u"B/1/z"_s, "z"}, {u"B/2/w"_s, "w"}},
         u"CASE.ZIP\n  A\n  B\n    1\n    2\n"_s,
         true,
         4,
         4},
        {"a backslash is part of a name made on Unix",
         {{u"d/back\\slash"_s, "x"}, {u"a\\b/c"_s, "c"}},
         u"CASE.ZIP\n  a\\b\n  d\n"_s,
         true,
         2,
         2},
    };
    // Each case rewrites case.zip and opens it in a new window, so no state carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openArchive(makeArchive(QStringLiteral("case.zip"), c.files));
        EXPECT_EQ(treeDump(), c.tree);
        EXPECT_EQ(tree().rootIsDecorated(), c.rootLines);
        EXPECT_EQ(form().engine().UsePaths(), c.folders > 0);
        EXPECT_EQ(form().Totals().FolderCount, c.folders);
        EXPECT_EQ(form().Totals().FileCount, c.fileCount);
        EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    }
}

TEST_F(ContentsTreeTest, ArchiveNodeListsFoldersThenFilesAndTotals)
{
    openArchive(makeExampleArchive());
    // Folders come before files, each in name order; 6 is the 1 + 2 + 3 bytes of A.TXT, B.TXT and
    // C.TXT in the example archive.
    EXPECT_EQ(captions(), (QStringList{u"DOCS"_s, u"EMPTY"_s, u"A.TXT"_s}));
    EXPECT_EQ(form().Totals().TotalSize, 6u);
    EXPECT_EQ(form().ArchiveDir(), folder());
    // In absolute order node 0 is the archive, 1 DOCS, 2 DOCS/SUB and 3 EMPTY; the folder SUB,
    // listed first, has no details.
    selectNode(1);
    EXPECT_EQ(captions(), (QStringList{u"SUB"_s, u"B.TXT"_s}));
    EXPECT_EQ(listModel().item(1).detail(FileListItem::dtFullName), u"DOCS/B.TXT"_s);
    EXPECT_TRUE(listModel().item(0).details().isEmpty());
}

TEST_F(ContentsTreeTest, ModelsStayConsistentThroughListingSortingAndClosing)
{
    TExploreForm& window = newForm();
    auto* folderBox = control<QComboBox>("ComboBox1");
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // In Fatal mode any breach of the model contract during the later listing, sorting or closing
    // aborts the test where it happens.
    QAbstractItemModelTester treeTester(tree().model(), Mode::Fatal);
    QAbstractItemModelTester boxTester(folderBox->model(), Mode::Fatal);
    QAbstractItemModelTester listTester(&list().model(), Mode::Fatal);

    window.SetArchive(makeArchive(QStringLiteral("models.zip"), {{u"Z/a.txt"_s, "1"},
                                                                 {u"A/b.txt"_s, "22"},
                                                                 {u"A/Q/c.txt"_s, "333"},
                                                                 {u"top.txt"_s, "4444"},
                                                                 {u"M/"_s, {}}}));
    window.RefreshContents();
    EXPECT_EQ(treeDump(), u"MODELS.ZIP\n  A\n    Q\n  M\n  Z\n"_s);
    // The folder box mirrors the tree in its absolute order, one level deeper per level.
    ASSERT_EQ(folderBox->count(), 5);
    QStringList lines;
    // Each line is prefixed with one dot per level, so the expected list shows nesting: the root
    // has none, A and M one, and Q two.
    for (int line = 0; line < folderBox->count(); ++line) {
        const QModelIndex index = folderBox->model()->index(line, 0);
        lines << QString(index.data(FolderBoxModel::LevelRole).toInt(), u'.') +
                     index.data().toString();
    }
    EXPECT_EQ(lines, (QStringList{u"MODELS.ZIP"_s, u".A"_s, u"..Q"_s, u".M"_s, u".Z"_s}));

    window.byName1Click();
    window.ListView1ColumnClick(FileListModel::colName);
    selectNode(2);
    window.ComboBox1Change(4);
    EXPECT_EQ(window.selectedNode()->Text, u"Z"_s);
    EXPECT_EQ(folderBox->currentIndex(), 4);
    window.CloseArchive1Click();
    EXPECT_EQ(tree().model()->rowCount(), 0);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(ContentsTreeTest, ReListingReselectsByIndexNotByFolder)
{
    // The same file is remade in place and re-listed, so the selection is carried over by absolute
    // index alone.
    const QString archive = makeExampleArchive(QStringLiteral("moving.zip"));
    TExploreForm& window = openArchive(archive);
    selectNode(2); // DOCS/SUB
    window.RefreshContents();
    EXPECT_EQ(window.selectedNode()->Text, u"SUB"_s);
    EXPECT_EQ(captions(), QStringList{u"C.TXT"_s});

    // A folder sorting before DOCS appears: index 2 is now DOCS.
    makeArchive(
        QStringLiteral("moving.zip"),
        {{u"A.TXT"_s, "a"}, {u"AAA/"_s, {}}, {u"DOCS/B.TXT"_s, "b"}, {u"DOCS/SUB/C.TXT"_s, "c"}});
    // New order: 0 MOVING.ZIP, 1 AAA, 2 DOCS, 3 DOCS/SUB; index 2 now lands on DOCS.
    window.RefreshContents();
    EXPECT_EQ(window.selectedNode()->Text, u"DOCS"_s);

    // Three nodes or fewer: back to the archive node.
    selectNode(3);
    // Only the root, X and Y remain, so index 3 no longer exists and the selection falls back to
    // index 0.
    makeArchive(QStringLiteral("moving.zip"), {{u"A.TXT"_s, "a"}, {u"X/"_s, {}}, {u"Y/"_s, {}}});
    window.RefreshContents();
    EXPECT_EQ(window.selectedNode()->Text, u"MOVING.ZIP"_s);
}

TEST_F(ContentsTreeTest, MissingArchiveShowsEmptyWithoutAMessage)
{
    // A missing file lists as an empty archive with no message, and the engine still keeps its
    // name.
    TExploreForm& window = openArchive(path(QStringLiteral("gone.zip")));
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());
    EXPECT_EQ(treeDump(), u"GONE.ZIP\n"_s);
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(window.engine().ZipFileName(), path(QStringLiteral("gone.zip")));
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
}

TEST_F(ContentsTreeTest, ListingFailureIsReportedWithItsOperation)
{
    const QString notZip = path(QStringLiteral("notzip.zip"));
    QFile file(notZip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 300 bytes of 'x' with no zip structure make the listing fail with the corrupted-archive
    // message.
    file.write(QByteArray(300, 'x'));
    file.close();
    openArchive(notZip);
    EXPECT_EQ(
        m_dialogs.boxes(),
        (QList<ShownBox>{{BoxKind::Error, BoxButtons::Ok, u"Win Tarn"_s,
                          u"The archive file is corrupted. Try using the Fix option on it."_s}}));
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
}

TEST_F(ContentsTreeTest, CommentIsShownAndACorruptedOneRemoved)
{
    const QString good =
        makeArchive(QStringLiteral("good.zip"), {{u"A.TXT"_s, "a"}}, QStringLiteral("Hello there"));
    openArchive(good);
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(), u"Hello there"_s);
    EXPECT_TRUE(m_dialogs.boxes().isEmpty());

    // A NUL byte inside the stored comment.
    const QString bad =
        makeArchive(QStringLiteral("bad.zip"), {{u"A.TXT"_s, "a"}}, QStringLiteral("Hello there"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The comment sits at the end of the file and the entry data does not contain "there", so the
    // last match is inside the comment.
    const qsizetype at = bytes.lastIndexOf("there");
    ASSERT_GT(at, 0);
    bytes[at] = '\0';
    file.seek(0);
    file.write(bytes);
    file.close();

    openArchive(bad);
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"Zip comment is corrupted. It has been removed."_s});
    EXPECT_EQ(m_dialogs.boxes().value(0).kind, BoxKind::Error);
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    EXPECT_EQ(list().count(), 1);
    // Removing the comment from the file needs the zip library, so only this last check is skipped
    // when it is absent.
    if (!libraryBuilt("tarnzip")) GTEST_SKIP() << "libtarnzip.so is not built: cannot write";
    EXPECT_EQ(archiveComment(bad), QString());
}

TEST_F(ContentsTreeTest, EntryThatCannotBeFiledIsReportedAndListingGoesOn)
{
    // Folders nested deeper than any file system holds.
    QString deep;
    // 300 levels give a folder path of 600 characters; that entry fails alone, and its folders are
    // left out of the tree.
    for (int level = 0; level < 300; ++level)
        deep += u"d/"_s;
    openArchive(makeArchive(QStringLiteral("deep.zip"),
                            {{u"A.TXT"_s, "a"}, {deep + u"X.TXT"_s, "x"}, {u"Z.TXT"_s, "z"}}));
    EXPECT_EQ(m_dialogs.boxes(), (QList<ShownBox>{{BoxKind::Error, BoxButtons::Ok, u"Win Tarn"_s,
                                                   u"error adding item"_s}}));
    EXPECT_EQ(captions(), (QStringList{u"A.TXT"_s, u"Z.TXT"_s}));
    EXPECT_EQ(treeDump(), u"DEEP.ZIP\n"_s);
    EXPECT_EQ(form().Totals().FileCount, 2);
}

TEST_F(ContentsTreeTest, UpExpandCollapseAndFolderBoxMoveThroughTheTree)
{
    TExploreForm& window = openArchive(makeExampleArchive());
    selectNode(2);
    window.UpBtnClick();
    EXPECT_EQ(window.selectedNode()->Text, u"DOCS"_s);
    window.UpBtnClick();
    // UpBtnClick at the root stays there, so the selection remains at absolute index 0.
    window.UpBtnClick(); // the archive node has no parent to go to
    EXPECT_EQ(window.selectedNode()->AbsoluteIndex, 0);

    selectNode(1);
    const QModelIndex docs = tree().currentIndex();
    window.Collapse1Click();
    EXPECT_FALSE(tree().isExpanded(docs));
    window.Expand1Click();
    EXPECT_TRUE(tree().isExpanded(docs));

    window.ComboBox1Change(3);
    EXPECT_EQ(window.selectedNode()->Text, u"EMPTY"_s);
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentIndex(), 3);
}
