// The tree of stored paths: captions, sorting, file paths, and the path of a node.

#include "widgets/TPathTreeView.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one line per node from its column-0 text, indented two spaces per level, parent before
// its children in child order, so a whole tree compares as one string: the root gives
// "Templates\n" and a child under it "  A\n".
QString dumpTree(const QTreeWidgetItem* node, int level = 0)
{
    QString out = QString(level * 2, u' ') + node->text(0) + u'\n';
    for (int i = 0; i < node->childCount(); ++i)
        out += dumpTree(node->child(i), level + 1);
    return out;
}

} // namespace

TEST(PathTreeTest, NormalizeName)
{
    // The cases expect captions without '.' or '@' to have each word capitalised and the rest
    // lowercased, with spacing kept ("daily  run" gives "Daily  Run"). Captions with '.' or '@'
    // come out all lowercase, and an empty string stays empty.
    const std::pair<QString, QString> cases[] = {
        {u"my backups"_s, u"My Backups"_s},
        {u"MY BACKUPS"_s, u"My Backups"_s},
        {u"weekly"_s, u"Weekly"_s},
        {u"daily  run"_s, u"Daily  Run"_s},
        {u" lead"_s, u" Lead"_s},
        {u"2nd copy"_s, u"2nd Copy"_s},
        {u"Notes.TXT"_s, u"notes.txt"_s},
        {u"Mail@Home Box"_s, u"mail@home box"_s},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TPathTreeView::NormalizeName(text), expected) << text.toStdString();
}

TEST(PathTreeTest, BuildsSortedFoldersAndLeavesFilePathsOut)
{
    TPathTreeView tree;
    tree.setRootName(u"templates"_s);
    tree.BuildTree();
    EXPECT_EQ(dumpTree(tree.root()), u"Templates\n"_s);
    EXPECT_EQ(tree.root()->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // In the dump expected below, "work\\notes.v2" gives only "Work", "lonely" and "\\rooted" give
    // no node, and "Backups\\archive" joins "backups\\..." under one "Backups" node.
    tree.setPaths({u"backups\\weekly"_s, u"backups\\daily run"_s, u"work\\notes.v2"_s, u"lonely"_s,
                   u"\\rooted"_s, u"Backups\\archive"_s, u"a\\b\\c"_s});
    tree.BuildTree();
    EXPECT_EQ(dumpTree(tree.root()), u"Templates\n"
                                     "  A\n"
                                     "    B\n"
                                     "      C\n"
                                     "  Backups\n"
                                     "    Archive\n"
                                     "    Daily Run\n"
                                     "    Weekly\n"
                                     "  Work\n"_s);
    EXPECT_TRUE(tree.root()->isExpanded());
    EXPECT_EQ(tree.root()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // With the sorted order above, child(1) of the root is Backups, and its child(2) is Weekly,
    // after Archive and Daily Run.
    const QTreeWidgetItem* weekly = tree.root()->child(1)->child(2);
    EXPECT_EQ(TPathTreeView::NodePath(weekly), u"Backups\\Weekly"_s);
    EXPECT_EQ(TPathTreeView::NodePath(tree.root()->child(0)->child(0)->child(0)), u"A\\B\\C"_s);
    // The root's own caption is not part of any node path, so the root's path is empty.
    EXPECT_EQ(TPathTreeView::NodePath(tree.root()), QString());

    TPathTreeView unnamed;
    EXPECT_EQ(unnamed.root()->text(0), u"Virtual Desktop"_s);
}
