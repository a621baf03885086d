/*
 * Builds the path tree. BuildTree clears the widget, adds one root item and feeds each stored path
 * to AddPath, which walks down from the root and creates missing nodes. BuildTree then sorts every
 * level recursively. NodePath reverses the walk to rebuild a path from a node. Paths and RootName
 * only take effect on the next BuildTree.
 */
#include "widgets/TPathTreeView.h"

#include "platform/SystemIcons.h"
#include "platform/TextOrder.h"

#include <QApplication>
#include <QHeaderView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void sortChildren(QTreeWidgetItem* node)
{
    // stable_sort keeps captions that compare equal in the order they were added.
    QList<QTreeWidgetItem*> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return TextOrder::compare(a->text(0), b->text(0)) < 0;
                     });
    node->addChildren(children);
    for (QTreeWidgetItem* child : children)
        sortChildren(child);
}

} // namespace

TPathTreeView::TPathTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    BuildTree();
}

void TPathTreeView::BuildTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clear();
    const QString caption = m_rootName.isEmpty() ? u"Virtual Desktop"_s : NormalizeName(m_rootName);
    auto* rootNode = new QTreeWidgetItem(this, {caption});
    rootNode->setIcon(0, SystemIcons::folderIconWithOpenSelected());
    for (const QString& path : std::as_const(m_paths))
        AddPath(path);
    sortChildren(rootNode);
    const bool grown = rootNode->childCount() > 0;
    rootNode->setChildIndicatorPolicy(grown ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicator);
    if (grown) rootNode->setExpanded(true);
    QApplication::restoreOverrideCursor();
}

void TPathTreeView::AddPath(const QString& path)
{
    const qsizetype lastSeparator = path.lastIndexOf(u'\\');
    // A path with no separator, or with only a leading one, adds nothing: "Backups" and "\Backups"
    // are both skipped.
    if (lastSeparator <= 0) return;
    // With a '.' the last part is dropped, so "Backups\Weekly\list.txt" adds Backups and Weekly.
    const QString shown = path.contains(u'.') ? path.left(lastSeparator) : path;
    QTreeWidgetItem* node = root();
    const QIcon icons = SystemIcons::folderIconWithOpenSelected();
    for (const QString& part : shown.split(u'\\')) {
        // Matching compares normalized captions, so "BACKUPS" and "backups" land on the same node.
        const QString caption = NormalizeName(part);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && next == nullptr; ++i)
            if (node->child(i)->text(0) == caption) next = node->child(i);
        if (next == nullptr) {
            next = new QTreeWidgetItem(node, {caption});
            next->setIcon(0, icons);
        }
        node = next;
    }
}

QString TPathTreeView::NormalizeName(const QString& text)
{
    QString name = text.toLower();
    if (name.contains(u'.') || name.contains(u'@')) return name;
    bool startOfWord = true;
    for (QChar& c : name) {
        if (startOfWord && c.isLetter()) c = c.toUpper();
        // Only a letter right after a space (or at the start) is raised; after a digit or '-' it
        // stays lower, so "my-backups 2" becomes "My-backups 2".
        startOfWord = c == u' ';
    }
    return name;
}

QString TPathTreeView::NodePath(const QTreeWidgetItem* node)
{
    QStringList parts;
    for (; node != nullptr && node->parent() != nullptr; node = node->parent())
        parts.prepend(node->text(0));
    return parts.join(u'\\');
}
