/*
 * Builds the folder browser. A file system model rooted at the file system root feeds a one-column
 * tree. Each change of the tree's current item runs SelChanged, which shows the path, decides
 * through the optional check whether OK is enabled, and emits selectionChanged. setSelectedFolder
 * and setSelectionCheck both lead back into that same path, so the status line and OK follow the
 * current folder.
 */
#include "widgets/TBrowseDirectoryDlg.h"

#include "platform/Paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBrowseDirectoryDlg::TBrowseDirectoryDlg(QWidget* parent)
    : QDialog(parent), m_title(new QLabel(this)), m_model(new QFileSystemModel(this)),
      m_tree(new QTreeView(this)), m_status(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"BrowseDirectoryDlg1"_s);
    setWindowTitle(u"Browse for Folder"_s);
    m_title->setObjectName(u"Title"_s);
    m_title->setWordWrap(true);
    m_tree->setObjectName(u"FolderTree"_s);
    m_status->setObjectName(u"StatusLine"_s);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);

    // Only folders and drives are listed, not files. Without QDir::Hidden, hidden folders stay out
    // of the tree.
    m_model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_tree->setModel(m_model);
    // setRootPath starts the model loading from the root, and the index it returns becomes the
    // tree's top.
    m_tree->setRootIndex(m_model->setRootPath(QDir::rootPath()));
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TBrowseDirectoryDlg::SelChanged);

    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);
    resize(360, 420);
}

void TBrowseDirectoryDlg::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TBrowseDirectoryDlg::title() const
{
    return m_title->text();
}

void TBrowseDirectoryDlg::setSelectionCheck(SelectionCheck check)
{
    m_check = std::move(check);
    // Reruns the selection logic at once, so the new check applies to the folder that is already
    // selected.
    SelChanged();
}

void TBrowseDirectoryDlg::setSelectedFolder(const QString& folder)
{
    // Paths that are not existing folders are ignored. cleanPath normalizes separators and '.'
    // parts before the model lookup.
    if (!QFileInfo(folder).isDir()) return;
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (!index.isValid()) return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

QString TBrowseDirectoryDlg::selectedFolder() const
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid()) return QString();
    return platform::RemoveTrailingSeparator(m_model->filePath(index));
}

bool TBrowseDirectoryDlg::okEnabled() const
{
    return m_buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TBrowseDirectoryDlg::SelChanged()
{
    const QString folder = selectedFolder();
    m_status->setText(folder);
    // An empty folder (no current item) disables OK. Otherwise the check, when one is set, has the
    // final say.
    const bool acceptable = !folder.isEmpty() && (!m_check || m_check(folder));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
    Q_EMIT selectionChanged(folder);
}
