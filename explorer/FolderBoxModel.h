#pragma once
// The lines of the folder box: one per tree node, in the tree's absolute order, following the
// tree model (refilled whenever the tree is replaced or sorted).

#include <QAbstractListModel>
#include <QIcon>

class FolderTreeModel;

class FolderBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { LevelRole = Qt::UserRole + 1 };

    explicit FolderBoxModel(FolderTreeModel& tree, QObject* parent = nullptr);

    // Lines with this text show the opened folder (the text of the selected node).
    void setSelectedText(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QIcon lineIcon(int line, const QString& text) const;

    FolderTreeModel& m_tree;
    QString m_selectedText;
};
