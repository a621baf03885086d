#pragma once
// A tree of folders built from a list of '\'-separated paths ("Backups\Weekly"): every part
// becomes a node below the root, captions normalized ("my backups" shows as "My Backups"), all
// nodes sorted by caption. A path with a '.' anywhere is a file path: only its folder is shown.

#include <QStringList>
#include <QTreeWidget>

class TPathTreeView : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList Paths READ Paths WRITE setPaths)
    Q_PROPERTY(QString RootName READ RootName WRITE setRootName)

public:
    explicit TPathTreeView(QWidget* parent = nullptr);

    const QStringList& Paths() const { return m_paths; }
    void setPaths(const QStringList& paths) { m_paths = paths; }
    const QString& RootName() const { return m_rootName; }
    void setRootName(const QString& name) { m_rootName = name; }

    // Clears the tree and shows the root and every path again.
    void BuildTree();
    // Adds the folders of one path below the root (reusing nodes of the same caption).
    void AddPath(const QString& path);
    QTreeWidgetItem* root() const { return topLevelItem(0); }

    // Lower case; unless the text holds a '.' or '@', the first letter and every letter after
    // a space upper case.
    static QString NormalizeName(const QString& text);
    // The captions from below the root down to the node, joined with '\'; empty for the root.
    static QString NodePath(const QTreeWidgetItem* node);

private:
    QStringList m_paths;
    QString m_rootName;
};
