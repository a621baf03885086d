/*
 * Gives each explorer test its own temporary folder and points HOME, the XDG folders, the registry
 * store and the temp folder into it through the holders set in the constructor. The constructor
 * then registers the test binary's version, turns off saving on exit and fixes an English locale.
 * The destructor undoes these after the window is gone. The helpers build archives under the test
 * folder, open a single window at a time, and read the tree and list back as plain text for
 * comparison.
 */
#include "ExplorerFixture.h"

#include "explorer/ExplorerSettings.h"
#include "explorer/FolderNode.h"
#include "explorer/FolderTreeModel.h"
#include "explorer/TDetailListView.h"

#include <QCoreApplication>
#include <QDir>

using testsupport::ArchiveFile;

namespace {

QString testFolderTemplate()
{
    // WINTARN_TEST_TMP, when set, chooses where test folders go; the trailing XXXXXX is the part
    // of the folder name template that gets replaced.
    const QString base = qEnvironmentVariableIsSet("WINTARN_TEST_TMP")
                             ? qEnvironmentVariable("WINTARN_TEST_TMP")
                             : QDir::tempPath();
    QDir().mkpath(base);
    return base + QStringLiteral("/explorer-XXXXXX");
}

// Depth-first, two spaces per level: an archive with DOCS/SUB dumps as "CASE.ZIP", "  DOCS", "
// SUB", one per line.
void dumpRows(const QAbstractItemModel& model, const QModelIndex& parent, int level, QString& out)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        out += QString(level * 2, u' ') + index.data().toString() + u'\n';
        dumpRows(model, index, level + 1, out);
    }
}

} // namespace

ExplorerFixture::ExplorerFixture() : m_dir(testFolderTemplate())
{
    m_home.emplace("HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
    m_config.emplace("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    m_data.emplace("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_registry.emplace("WINTARN_REGISTRY", m_dir.filePath(QStringLiteral("registry.db")).toUtf8());
    m_temp.emplace("WINTARN_TEMP_DIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
    // The environment holders are set first, so the registry writes below and the forms the tests
    // create use the test folder's store and paths.
    m_handler.emplace(m_dialogs);
    // Saving at every window's end would carry one window's settings into the next and
    // costs a store transaction per value; the settings tests turn it on where they need it.
    const platform::Registry store;
    const QString key = ExplorerSettings::KeyFor(QCoreApplication::applicationFilePath());
    store.writeString(platform::RegistryRoot::LocalMachine, key, QStringLiteral("Current Version"),
                      ProgramVersion);
    store.writeBool(platform::RegistryRoot::LocalMachine, ExplorerSettings::DefaultsKey(key),
                    QStringLiteral("SaveOnExit"), false);
    TCustomZipEngine::setLibraryDirectory(QStringLiteral(WINTARN_ZIPLIB_DIR));
    m_savedLocale = QLocale();
    // English (United States) makes locale-sorted names and formatted numbers the same on any
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

ExplorerFixture::~ExplorerFixture()
{
    // The window is destroyed first, while the locale and zip library folder it was made with are
    // still in place.
    m_form.reset();
    QLocale::setDefault(m_savedLocale);
    TCustomZipEngine::setLibraryDirectory(QString());
}

QString ExplorerFixture::makeArchive(const QString& name, const QList<ArchiveFile>& files,
                                     const QString& comment)
{
    const QString archive = path(name);
    // Files are staged in the test folder's staging subfolder, which ArchiveMaker wipes on each
    // call.
    testsupport::ArchiveMaker(path(QStringLiteral("staging"))).make(archive, files, comment);
    return archive;
}

QString ExplorerFixture::makeExampleArchive(const QString& name)
{
    return makeArchive(name, {{QStringLiteral("A.TXT"), "a"},
                              {QStringLiteral("DOCS/B.TXT"), "bb"},
                              {QStringLiteral("DOCS/SUB/C.TXT"), "ccc"},
                              {QStringLiteral("EMPTY/"), {}}});
}

TExploreForm& ExplorerFixture::newForm(const QString& programFile)
{
    // The old window is destroyed before the new one is built, so only one window exists at a
    // time.
    m_form.reset();
    m_form = std::make_unique<TExploreForm>(nullptr, programFile);
    return *m_form;
}

TExploreForm& ExplorerFixture::openArchive(const QString& archive)
{
    TExploreForm& window = newForm();
    window.SetArchive(archive);
    // SetArchive only names the file; RefreshContents does the listing that the tests then
    // inspect.
    window.RefreshContents();
    return window;
}

TDetailListView& ExplorerFixture::list() const
{
    return *control<TDetailListView>("ListView1");
}

const FileListModel& ExplorerFixture::listModel() const
{
    return list().model();
}

QStringList ExplorerFixture::captions() const
{
    QStringList texts;
    for (int row = 0; row < listModel().count(); ++row)
        texts << listModel().item(row).caption;
    return texts;
}

QString ExplorerFixture::dump(const QAbstractItemModel& model)
{
    QString out;
    dumpRows(model, QModelIndex(), 0, out);
    return out;
}

QString ExplorerFixture::treeDump() const
{
    return dump(*tree().model());
}

void ExplorerFixture::selectNode(int absoluteIndex)
{
    // Absolute indexes count the archive node as 0, then the folders in depth-first tree order.
    auto* model = static_cast<FolderTreeModel*>(tree().model());
    m_form->selectNode(model->nodeAt(absoluteIndex));
}
