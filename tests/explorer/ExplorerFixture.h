#pragma once
// A main window in a sandbox: home, configuration, desktop data, registry store and temporary
// folders in a test folder, the dialog service answered by a RecordingDialogHandler, the engine
// loading the real zip libraries of this build, and US English number, date and sort formats.
// The store starts as one the test program has already saved settings in (so no first-run
// question) with "Save Settings on Exit" off, unless a window is made for another program file.

#include "ArchiveMaker.h"
#include "RecordingDialogHandler.h"
#include "ScopedDialogHandler.h"
#include "ScopedEnvironment.h"
#include "explorer/TExploreForm.h"

#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class FileListModel;
class QAbstractItemModel;
class TDetailListView;

class ExplorerFixture : public ::testing::Test
{
protected:
    ExplorerFixture();
    ~ExplorerFixture() override;

    // The test folder (no trailing separator) and a path inside it.
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Makes an archive in the test folder and returns its path.
    QString makeArchive(const QString& name, const QList<testsupport::ArchiveFile>& files,
                        const QString& comment = QString());
    // The archive A.TXT, DOCS/B.TXT, DOCS/SUB/C.TXT, EMPTY/.
    QString makeExampleArchive(const QString& name = QStringLiteral("example.zip"));

    // A new window (the previous one is closed first); programFile names the program it runs
    // as (empty: the test program).
    TExploreForm& newForm(const QString& programFile = QString());
    // Closes the window (which saves its settings when it is set to).
    void closeForm() { m_form.reset(); }
    // A new window showing the archive.
    TExploreForm& openArchive(const QString& archive);
    TExploreForm& form() { return *m_form; }

    template <typename T> T* control(const char* name) const
    {
        T* widget = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTreeView& tree() const { return *control<QTreeView>("TreeView1"); }
    TDetailListView& list() const;
    const FileListModel& listModel() const;
    // The captions of the file list, in its order.
    QStringList captions() const;
    // The tree as indented text, one node per line, two spaces per level.
    QString treeDump() const;
    static QString dump(const QAbstractItemModel& model);
    // Selects the node with this absolute index.
    void selectNode(int absoluteIndex);

    testsupport::RecordingDialogHandler m_dialogs;

private:
    QTemporaryDir m_dir;
    std::optional<testsupport::ScopedEnvironment> m_home, m_config, m_data, m_registry, m_temp;
    std::optional<testsupport::ScopedDialogHandler> m_handler;
    QLocale m_savedLocale;
    std::unique_ptr<TExploreForm> m_form;
};
