// The installer's engine against the real reading library: a whole install of files into a
// private home, the failures that must stop it cleanly, the destination and disk-space checks,
// and the progress arithmetic on 64-bit sizes.

#include "installer/InstallEngine.h"

#include "InstallerFixture.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdlib>
#include <limits>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

using platform::BoxKind;
using namespace Qt::StringLiterals;
using testsupport::ArchiveFile;
using testsupport::ShownBox;

namespace {

// kProgram is 20 bytes, kHelp 70003 and kLibrary 14, so the product totals 70037 bytes.
const QByteArray kProgram = QByteArray("#!/bin/sh\necho tool\n");
const QByteArray kHelp = QByteArray(70000, 'h') + "end";
// The literal is split so that \x7f does not take the following E as another hex digit. The length
// 14 keeps only the first 14 bytes.
const QByteArray kLibrary = QByteArray("\x7f"
                                       "ELF not really",
                                       14);

// Mounts a tmpfs for the life of the object, when this process may (root in CI); skip() says
// why not.
class ScopedTmpfs
{
public:
    // The folder is made first because mount needs an existing directory. m_mounted stays false
    // when mounting is refused, and tests use that to skip.
    ScopedTmpfs(const QString& at, const char* options) : m_at(at)
    {
        QDir().mkpath(at);
        m_mounted = ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
    }
    // MNT_DETACH unmounts lazily, so files still open under the mount do not stop it.
    ~ScopedTmpfs()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // MS_REMOUNT changes only the flags of the existing mount, here to read-only, and its files
    // stay in place.
    void remountReadOnly()
    {
        ::mount(nullptr, QFile::encodeName(m_at).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                nullptr);
    }

private:
    QString m_at;
    bool m_mounted = false;
};

} // namespace

class InstallEngineTest : public InstallerFixture
{
protected:
    void makeProduct()
    {
        // Three files in the install library: two are listed under InstallFiles and go to the
        // destination, and one is listed under SystemFiles and goes to the system folder.
        makeInstallLibrary({{QStringLiteral("bin/tool"), kProgram},
                            {QStringLiteral("docs/help.txt"), kHelp},
                            {QStringLiteral("libtool.so"), kLibrary}});
        makeSetupLibrary({{QStringLiteral("license.txt"), "You may.\n"}});
        // License=1 under Boot refers to the license text in the setup library. DestDir is a
        // foreign drive path that the engine maps into the private home.
        writeFile(setupFolder() + QStringLiteral("/setup.inf"),
                  "[Boot]\nLicense=1\n[Product]\nName=Tool\nVersion=2.0\nVendor=Acme\n"
                  "MainEXE=tool\nProgGroup=Tools\nDestDir=C:\\Apps\\Tool\n"
                  "[TextFiles]\nLicense=license.txt\n"
                  "[InstallFiles]\nFile0=bin/tool,Tool\nFile1=docs/help.txt\n"
                  "[SystemFiles]\nFile0=libtool.so\n");
    }
    // Where the engine places DestDir C:\Apps\Tool: under the home's .local/opt, named after the
    // product.
    QString destination() const { return home() + QStringLiteral("/.local/opt/Tool"); }
};

TEST_F(InstallEngineTest, InstallsTheProductsFilesWithProgressAndCleansUp)
{
    makeProduct();
    TInstallEngine engine(setupFolder());
    QList<TInstallProgress> progress;
    engine.OnProgress = [&](const TInstallProgress& p) { progress.append(p); };

    // Steps run in this order because each reads what the earlier ones set: the work folder,
    // Settings, and then InstallSize for the checks and progress.
    ASSERT_TRUE(engine.PrepareWorkFolder());
    EXPECT_TRUE(engine.WorkFolder().startsWith(root() + QStringLiteral("/tmp/qsdwiz.tmp")));
    engine.UnpackSetupLibrary();
    EXPECT_EQ(readFile(engine.WorkFolder() + QStringLiteral("/license.txt")), "You may.\n");
    ASSERT_TRUE(engine.ReadSetupScript());
    EXPECT_EQ(engine.Settings.DestDir, destination());
    // The script's own path is kept aside as ForeignDestDir.
    EXPECT_EQ(engine.Settings.ForeignDestDir, QStringLiteral("C:\\Apps\\Tool"));
    engine.DetectPreviousInstallation();
    EXPECT_EQ(engine.Settings.SetupType, QStringLiteral("Installation"));

    ASSERT_TRUE(engine.ListInstallLibrary());
    EXPECT_EQ(engine.EntryCount, 3);
    // 20 + 70003 + 14 = 70037 bytes.
    EXPECT_EQ(engine.InstallSize, kProgram.size() + kHelp.size() + kLibrary.size());
    // 0 means accepted, and the folder is created on the way.
    ASSERT_EQ(engine.CheckDestination(), 0);
    EXPECT_TRUE(QFileInfo(destination()).isDir());
    const TDiskSpaceCheck space = engine.CheckDiskSpace();
    // 70037 / 1024 is 68 in integer division, hence 68 Kb.
    EXPECT_EQ(space.Requirement, QStringLiteral("Installation reguires 68 Kb of disk space."));
    EXPECT_TRUE(space.Enough);

    engine.ExtractFiles();
    // bin/tool and docs/help.txt land flat in the destination, under their base names only.
    EXPECT_EQ(tree(destination()), (QStringList{u"help.txt"_s, u"tool"_s}));
    EXPECT_EQ(readFile(destination() + QStringLiteral("/tool")), kProgram);
    EXPECT_EQ(readFile(destination() + QStringLiteral("/help.txt")), kHelp);
    EXPECT_EQ(readFile(engine.SystemFolder() + QStringLiteral("/libtool.so")), kLibrary);
    EXPECT_EQ(engine.SystemFolder(), home() + QStringLiteral("/.local/lib"));

    ASSERT_FALSE(progress.isEmpty());
    // The first progress report names the entry by its base name.
    EXPECT_EQ(progress.first().CurrentFile, QStringLiteral("Installing \"tool\"."));
    EXPECT_EQ(progress.last().Complete, 100);
    EXPECT_EQ(progress.last().Status, 100);
    EXPECT_EQ(engine.DoneBytes, engine.InstallSize);
    // Complete never goes back between reports.
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].Complete, progress[i - 1].Complete);
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty()) << m_dialogs.boxTexts().join(u'|').toStdString();

    // Finished is set before CleanUp, so the installed destination is kept and only the work
    // folder goes.
    engine.Finished = true;
    engine.CleanUp();
    EXPECT_FALSE(QFileInfo::exists(engine.WorkFolder()));
    EXPECT_TRUE(QFileInfo(destination()).isDir());
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
}

TEST_F(InstallEngineTest, AFailedCountShowsItsTextAndLeavesNothingBehind)
{
    // The order of the rows matters for the reason given in the first row's comment.
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        ShownBox box;
    } cases[] = {
        // First: a library once loaded under a path stays loaded for the whole test program.
        {"libtarnunzip.so missing",
         [this] { QFile::remove(setupFolder() + QStringLiteral("/libtarnunzip.so")); },
         {BoxKind::Error,
          {},
          {},
          QStringLiteral("The TARNUNZIP library file could not be found.\r\n\r\nSetup requires "
                         "this file to be in the same directory")}},
        {"install.lib missing",
         [this] { QFile::remove(setupFolder() + QStringLiteral("/install.lib")); },
         {BoxKind::Error,
          {},
          {},
          QStringLiteral("Required installation file INSTALL.LIB not found")}},
        {"install.lib damaged",
         [this] {
             // Reads the whole library, empties the file, then writes back all but its last 30
             // bytes.
             QFile lib(setupFolder() + QStringLiteral("/install.lib"));
             ASSERT_TRUE(lib.open(QIODevice::ReadWrite));
             const QByteArray bytes = lib.readAll();
             lib.resize(0);
             lib.seek(0);
             lib.write(bytes.left(bytes.size() - 30)); // the end of the central directory lost
         },
         {BoxKind::Error, {}, {}, QStringLiteral("A Error occurred while reading INSTALL.LIB")}},
    };
    // Each case rebuilds the product and starts a fresh box recorder, so nothing carries over but
    // the library link restored at the end of the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeProduct();
        c.prepare();
        // Taken after prepare and before the engine runs, so the engine may add nothing to home.
        const QStringList homeBefore = tree(home());
        m_dialogs = testsupport::RecordingDialogHandler();
        {
            TInstallEngine engine(setupFolder());
            ASSERT_TRUE(engine.PrepareWorkFolder());
            // Its result is not checked; ListInstallLibrary is the step under test.
            engine.ReadSetupScript();
            EXPECT_FALSE(engine.ListInstallLibrary());
            ASSERT_EQ(m_dialogs.boxes().size(), 1);
            EXPECT_EQ(m_dialogs.boxes().first().kind, c.box.kind);
            EXPECT_EQ(m_dialogs.boxes().first().text, c.box.text);
            engine.CleanUp(); // the exit page's Exit
        }
        // Nothing is left in home, and the temp folder is empty, so the work folder went too.
        EXPECT_EQ(tree(home()), homeBefore);
        EXPECT_EQ(tree(root() + QStringLiteral("/tmp")), QStringList());
        // Puts back a library link pointing at the copy beside the test program, replacing the one
        // the first case removed.
        QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/libtarnunzip.so"),
                    setupFolder() + QStringLiteral("/libtarnunzip.so"));
    }
}

TEST_F(InstallEngineTest, DestinationChecks)
{
    writeFile(root() + QStringLiteral("/afile"), "x");
    // The setup folder itself, written with a trailing slash, is refused with the temporary-folder
    // text.
    const QString setupUpper = setupFolder() + QStringLiteral("/");
    const struct
    {
        QString destination;
        int result;
        QStringList texts;
    } cases[] = {
        {QString(), 1, {QStringLiteral("You must enter a valid directory path")}},
        {QStringLiteral("C:\\Apps"), 1, {QStringLiteral("You must enter a valid directory path")}},
        {QStringLiteral("relative/folder"),
         1,
         {QStringLiteral("You must enter a valid directory path")}},
        {setupUpper,
         1,
         {QStringLiteral(
             "This temporary directory will be removed when installation is complete.")}},
        {root() + QStringLiteral("/afile/sub/deeper"),
         2,
         {QStringLiteral("Could not create directory ") + root() + QStringLiteral("/afile"),
          QStringLiteral("Cannot create directory. Please check syntax") + root() +
              QStringLiteral("/afile")}},
        {root() + QStringLiteral("/a/b/c/d/e/f/g"), 0, {}},
    };
    // Result 1 comes with one box and the folder is refused; 2 comes with two boxes after creation
    // failed; 0 means accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        m_dialogs = testsupport::RecordingDialogHandler();
        TInstallEngine engine(setupFolder());
        engine.Settings.DestDir = c.destination;
        EXPECT_EQ(engine.CheckDestination(), c.result);
        EXPECT_EQ(m_dialogs.boxTexts(), c.texts);
        if (c.result == 0) {
            EXPECT_TRUE(QFileInfo(c.destination).isDir());
            // Without Finished, CleanUp removes every folder CheckDestination made, up to and
            // including root/a.
            engine.CleanUp(); // not installed: the folders it made go again
            EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/a")));
        }
    }
    // The failed case made nothing under the regular file afile.
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/afile/sub")));
}

TEST_F(InstallEngineTest, ReadOnlyDestinationIsRefusedBeforeAnythingIsWritten)
{
    // Permission bits do not stop root, a read-only mount does.
    ScopedTmpfs mount(root() + QStringLiteral("/ro"), "size=1m");
    if (!mount.mounted()) GTEST_SKIP() << "mounting a tmpfs needs CAP_SYS_ADMIN";
    // The folder is made before the remount, so the existing-folder case has something to find.
    QDir().mkdir(root() + QStringLiteral("/ro/existing"));
    mount.remountReadOnly();
    // An existing folder and one that would have to be created both return 2 with two boxes.
    for (const QString& destination :
         {root() + QStringLiteral("/ro/existing"), root() + QStringLiteral("/ro/new/Tool")}) {
        m_dialogs = testsupport::RecordingDialogHandler();
        TInstallEngine engine(setupFolder());
        engine.Settings.DestDir = destination;
        EXPECT_EQ(engine.CheckDestination(), 2) << destination.toStdString();
        ASSERT_EQ(m_dialogs.boxes().size(), 2);
        EXPECT_EQ(m_dialogs.boxes().first().kind, BoxKind::Error);
    }
}

TEST_F(InstallEngineTest, DiskSpaceOfTheDestinationsFileSystem)
{
    ScopedTmpfs mount(root() + QStringLiteral("/small"), "size=256k");
    if (!mount.mounted()) GTEST_SKIP() << "mounting a tmpfs needs CAP_SYS_ADMIN";
    TInstallEngine engine(setupFolder());
    // The destination does not exist yet, yet FreeBytes must match the 256k tmpfs that would hold
    // it.
    engine.Settings.DestDir = root() + QStringLiteral("/small/not/yet/made");
    struct statvfs info = {};
    ASSERT_EQ(::statvfs(QFile::encodeName(root() + QStringLiteral("/small")).constData(), &info),
              0);
    // f_bavail counts blocks available to unprivileged users. Both values are widened before
    // multiplying, so the byte count cannot overflow.
    const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);

    engine.InstallSize = free;
    TDiskSpaceCheck check = engine.CheckDiskSpace();
    EXPECT_TRUE(check.Enough); // equal is enough
    EXPECT_EQ(check.FreeBytes, free);
    // The free-space text shows whole kilobytes, free / 1024, with the digits grouped.
    EXPECT_EQ(check.FreeSpace, QStringLiteral("There is ") +
                                   TInstallEngine::GroupDigits(free / 1024) +
                                   QStringLiteral(" Kb of free disk space."));

    engine.InstallSize = free + 1;
    EXPECT_FALSE(engine.CheckDiskSpace().Enough);
    // 5 << 30 is 5368709120 bytes; divided by 1024 that is 5242880, shown as 5,242,880 Kb.
    engine.InstallSize = qint64(5) << 30; // a product of 5 GiB
    check = engine.CheckDiskSpace();
    EXPECT_FALSE(check.Enough);
    EXPECT_EQ(check.Requirement,
              QStringLiteral("Installation reguires 5,242,880 Kb of disk space."));
}

TEST_F(InstallEngineTest, AProductOfMoreThan2GiBInstallsWithItsGaugesRight)
{
    // 2.5 GiB of zeros, sparse on the disk, zipped small.
    const qint64 size = (qint64(5) << 30) / 2;
    const QString big = root() + QStringLiteral("/big.bin");
    QFile file(big);
    // resize extends the file without writing, which leaves zeros the file system can store
    // sparsely.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();
    // -q is quiet, -1 the fastest compression, and -j drops folder names, so the entry is named
    // big.bin.
    const QString zip = QStringLiteral(TARNZIP_PROGRAM " -q -1 -j '%1' '%2'")
                            .arg(setupFolder() + QStringLiteral("/install.lib"), big);
    ASSERT_EQ(std::system(zip.toLocal8Bit().constData()), 0);
    // The source is removed so the only copy lives in the install library.
    QFile::remove(big);
    makeSetupLibrary({{QStringLiteral("license.txt"), "You may.\n"}});
    writeFile(setupFolder() + QStringLiteral("/setup.inf"),
              "[Product]\nName=Big\nVersion=1\nVendor=Acme\nDestDir=C:\\Big\n"
              "[InstallFiles]\nFile0=big.bin\n");

    TInstallEngine engine(setupFolder());
    QList<TInstallProgress> progress;
    engine.OnProgress = [&](const TInstallProgress& p) { progress.append(p); };
    ASSERT_TRUE(engine.PrepareWorkFolder());
    engine.UnpackSetupLibrary();
    ASSERT_TRUE(engine.ReadSetupScript());
    ASSERT_TRUE(engine.ListInstallLibrary());
    EXPECT_EQ(engine.InstallSize, size);
    ASSERT_EQ(engine.CheckDestination(), 0);
    engine.ExtractFiles();

    const QString installed = engine.Settings.DestDir + QStringLiteral("/big.bin");
    EXPECT_EQ(QFileInfo(installed).size(), size);
    ASSERT_FALSE(progress.isEmpty());
    // Every report must stay between the previous one and 100 even past 2 GiB.
    for (qsizetype i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].Complete, progress[i - 1].Complete);
        EXPECT_LE(progress[i].Complete, 100);
    }
    EXPECT_EQ(progress.last().Complete, 100);
    EXPECT_EQ(engine.DoneBytes, size);
    // The 2.5 GiB file is removed before CleanUp; Finished then keeps the destination folder.
    QFile::remove(installed);
    engine.Finished = true;
    engine.CleanUp();
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty()) << m_dialogs.boxTexts().join(u'|').toStdString();
}

TEST_F(InstallEngineTest, ProgressCountsEachEntryOnceOverSizesBeyond4GiB)
{
    TInstallEngine engine(setupFolder());
    engine.Settings.DestDir = root();
    TInstallProgress last;
    engine.OnProgress = [&](const TInstallProgress& p) { last = p; };
    const qint64 gib = qint64(1) << 30;
    // Worked numbers: 3 of 6 GiB is 50 percent, while Status repeats the entry's own progress of
    // 60. Then 5 + 0.5 = 5.5 of 6 GiB is 91 after truncation, and 6 of 6 is 100.
    engine.InstallSize = 6 * gib;

    TZipFileStats big;
    big.FileName = QStringLiteral("data/big.bin");
    big.Size = quint64(5 * gib);
    engine.SetupZipExtracting(big);
    EXPECT_EQ(last.CurrentFile, QStringLiteral("Installing \"big.bin\"."));
    big.Processed = quint64(3 * gib);
    big.Progress = 60;
    engine.SetupZipStatus(big);
    EXPECT_EQ(last.Complete, 50);
    EXPECT_EQ(last.Status, 60);
    big.Processed = quint64(5 * gib);
    big.Progress = 100;
    // The big entry ends at 5 GiB. Its earlier 3 GiB is not added on top.
    engine.SetupZipStatus(big);

    TZipFileStats small;
    small.FileName = QStringLiteral("small.bin");
    small.Processed = quint64(gib / 2);
    small.Progress = 50;
    // A status for a new file name alone switches entries; SetupZipExtracting is not called for
    // it.
    engine.SetupZipStatus(small);
    EXPECT_EQ(engine.DoneBytes, 5 * gib + gib / 2); // the big entry counted once
    EXPECT_EQ(last.Complete, 91);
    small.Processed = quint64(gib);
    engine.SetupZipStatus(small);
    EXPECT_EQ(last.Complete, 100);
}

TEST(InstallEngineNumbers, GroupDigitsAndPercent)
{
    const struct
    {
        qint64 value;
        const char* text;
    } groups[] = {{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {999999, "999,999"},
                  {1000000, "1,000,000"},
                  {qint64(1) << 42, "4,398,046,511,104"},
                  {-1, "-1"}};
    for (const auto& g : groups)
        EXPECT_EQ(TInstallEngine::GroupDigits(g.value), QString::fromLatin1(g.text));
    // A zero total gives 0, and 1 of 3 truncates to 33.
    EXPECT_EQ(TInstallEngine::Percent(5, 0), 0);
    EXPECT_EQ(TInstallEngine::Percent(1, 3), 33);
    // Multiplying the first value by 100 would overflow qint64 here, yet the expected 49 and 100
    // still come out.
    EXPECT_EQ(TInstallEngine::Percent(std::numeric_limits<qint64>::max() / 2,
                                      std::numeric_limits<qint64>::max()),
              49);
    EXPECT_EQ(TInstallEngine::Percent(std::numeric_limits<qint64>::max(),
                                      std::numeric_limits<qint64>::max()),
              100);
}

TEST_F(InstallEngineTest, PreviousInstallationFromTheUninstallEntry)
{
    makeProduct();
    const QString previous = root() + QStringLiteral("/old/Tool");
    writeFile(previous + QStringLiteral("/tool"), kProgram);
    const platform::Registry registry;
    // The uninstall key is derived from the product name given in the script.
    const QString key = TInstallEngine::UninstallKey(QStringLiteral("Tool"));
    const auto rl = platform::RegistryRoot::LocalMachine;
    registry.writeString(rl, key, QStringLiteral("DisplayName"), QStringLiteral("tool"));
    registry.writeString(rl, key, QStringLiteral("Path"), previous);

    TInstallEngine engine(setupFolder());
    engine.ReadSetupScript();
    // The stored DisplayName is compared with its case, so "tool" does not match "Tool" and the
    // setup stays an installation.
    engine.DetectPreviousInstallation(); // the name differs in case
    EXPECT_EQ(engine.Settings.SetupType, QStringLiteral("Installation"));

    registry.writeString(rl, key, QStringLiteral("DisplayName"), QStringLiteral("Tool"));
    engine.DetectPreviousInstallation();
    EXPECT_EQ(engine.Settings.SetupType, QStringLiteral("Update"));
    // A match turns the setup into an update that installs over the stored Path, and the foreign
    // path is cleared.
    EXPECT_EQ(engine.Settings.DestDir, previous);
    EXPECT_TRUE(engine.Settings.ForeignDestDir.isEmpty());
}

TEST_F(InstallEngineTest, AWorkFolderLeftBehindIsReusedOnlyWhenItIsPrivate)
{
    const QString left = root() + QStringLiteral("/tmp/qsdwiz.tmp");
    ASSERT_TRUE(QDir().mkdir(left));
    ::chmod(QFile::encodeName(left).constData(), 0755);
    {
        TInstallEngine engine(setupFolder());
        ASSERT_TRUE(engine.PrepareWorkFolder());
        // With mode 0755 the left-over folder is passed over for another one, silently.
        EXPECT_NE(engine.WorkFolder(), left); // someone else could have put files there
        EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
        engine.CleanUp();
    }
    ::chmod(QFile::encodeName(left).constData(), 0700);
    writeFile(left + QStringLiteral("/stale.txt"), "old");
    TInstallEngine engine(setupFolder());
    ASSERT_TRUE(engine.PrepareWorkFolder());
    EXPECT_EQ(engine.WorkFolder(), left);
    EXPECT_EQ(m_dialogs.boxes(),
              (QList<ShownBox>{{BoxKind::Plain, platform::BoxButtons::Ok,
                                m_dialogs.boxes().value(0).title,
                                QStringLiteral("Trying to recover from aborted installation")}}));
    engine.CleanUp();
    // CleanUp removes the reused folder together with the stale file found in it.
    EXPECT_FALSE(QFileInfo::exists(left));
}

// An install library kept as a split set (install.z01 ... install.lib) is listed and extracted
// in multidisk mode.
TEST_F(InstallEngineTest, SplitInstallLibraryIsReadInMultidiskMode)
{
    // Random bytes barely compress, so 200000 bytes split at 64k give several pieces, .z01 to .z03
    // plus the last. The fixed seed 23 makes every run produce the same data.
    QByteArray noise(200000, '\0');
    QRandomGenerator random(23);
    for (char& c : noise)
        c = static_cast<char>(random.generate());
    writeFile(root() + QStringLiteral("/prog.bin"), noise);
    // Only the last piece is renamed to install.lib. The numbered pieces keep the install base
    // name the engine looks for beside it.
    const QString zip = QStringLiteral("cd '%1' && zip -q -s 64k '%2/install.zip' prog.bin && mv "
                                       "'%2/install.zip' '%2/install.lib'")
                            .arg(root(), setupFolder());
    ASSERT_EQ(std::system(zip.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QFileInfo::exists(setupFolder() + QStringLiteral("/install.z03")));
    makeSetupLibrary({{QStringLiteral("license.txt"), "You may.\n"}});
    writeFile(setupFolder() + QStringLiteral("/setup.inf"),
              "[Product]\nName=Split\nVersion=1\nVendor=Acme\nDestDir=C:\\Split\n"
              "[InstallFiles]\nFile0=prog.bin\n");

    TInstallEngine engine(setupFolder());
    ASSERT_TRUE(engine.PrepareWorkFolder());
    engine.UnpackSetupLibrary();
    ASSERT_TRUE(engine.ReadSetupScript());
    ASSERT_TRUE(engine.ListInstallLibrary());
    // InstallSize is the uncompressed size of the one entry.
    EXPECT_EQ(engine.InstallSize, noise.size());
    ASSERT_EQ(engine.CheckDestination(), 0);
    engine.ExtractFiles();
    QFile installed(engine.Settings.DestDir + QStringLiteral("/prog.bin"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), noise);
    installed.close();
    installed.remove();
    engine.Finished = true;
    engine.CleanUp();
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty()) << m_dialogs.boxTexts().join(u'|').toStdString();
}
