/*
 * Tests Registry, a store of keys and typed values kept in a SQLite file, with two separate roots
 * and backslash-separated key paths. The fixture opens a Registry on registry.db in a temporary
 * folder. The tests call its read, write, list and delete methods, and inspect file bytes and
 * SQLite's change counter to see what reached disk. Further cases fork two writers, feed damaged
 * or foreign files, place the store where no folder can be made, take its location from
 * environment variables, and group writes in a RegistryBatch.
 */
#include "platform/Registry.h"

#include "FileContents.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryBatch;
using platform::RegistryRoot;

namespace {

constexpr auto HKLM = RegistryRoot::LocalMachine;
constexpr auto HKCR = RegistryRoot::ClassesRoot;

// Uses the same WINTARN_TEST_TMP rule as the other platform tests, with a "registry-" prefix.
QString temporaryTemplate()
{
    const QString base = qEnvironmentVariable("WINTARN_TEST_TMP");
    if (base.isEmpty()) return QDir::tempPath() + u"/registry-XXXXXX"_s;
    QDir().mkpath(base);
    return base + u"/registry-XXXXXX"_s;
}

// A file that cannot be opened, such as one never created, gives empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::writeFile;

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString storePath() const { return m_dir.filePath(u"registry.db"_s); }

    QTemporaryDir m_dir{temporaryTemplate()};
    // Declared after m_dir, and members are built in declaration order, so the folder exists when
    // storePath() is used here.
    Registry m_registry{storePath()};
};

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(m_registry.writeInteger(HKLM, u"Software\\WinTarn\\Defaults"_s, u"Left"_s, 5));
    // The upper-case spelling names the same key and value, so this replaces 5 with 7 instead of
    // adding a second value. The listings below keep the first spelling.
    ASSERT_TRUE(m_registry.writeInteger(HKLM, u"SOFTWARE\\WINTARN\\DEFAULTS"_s, u"LEFT"_s, 7));
    // Stray separators name the same key.
    EXPECT_EQ(m_registry.readInteger(HKLM, u"\\software\\\\wintarn\\defaults\\"_s, u"left"_s, 0),
              7);
    EXPECT_EQ(m_registry.valueNames(HKLM, u"Software\\WinTarn\\Defaults"_s),
              QStringList{u"Left"_s});
    // Only the direct child of "software" is listed, not deeper keys.
    EXPECT_EQ(m_registry.subKeys(HKLM, u"software"_s), QStringList{u"WinTarn"_s});

    // Beyond ASCII: Cyrillic, Greek and accented capitals fold to their small letters.
    ASSERT_TRUE(m_registry.writeString(HKLM, u"Ärger\\ΣΟΦΙΑ"_s, u"ПРИВЕТ"_s, u"one"_s));
    EXPECT_EQ(m_registry.readString(HKLM, u"ärger\\σοφια"_s, u"привет"_s), u"one"_s);
    // This second write reaches the same value, and the name list still shows "ПРИВЕТ", the
    // spelling written first.
    ASSERT_TRUE(m_registry.writeString(HKLM, u"ÄRGER\\Σοφια"_s, u"Привет"_s, u"two"_s));
    EXPECT_EQ(m_registry.valueNames(HKLM, u"ärger\\σοφια"_s), QStringList{u"ПРИВЕТ"_s});
    // Listing the root gives its top-level keys; "Ärger" sorts after "Software".
    EXPECT_EQ(m_registry.subKeys(HKLM, QString()), (QStringList{u"Software"_s, u"Ärger"_s}));

    // The two roots are separate trees.
    EXPECT_FALSE(m_registry.keyExists(HKCR, u"Software"_s));
    EXPECT_EQ(m_registry.readInteger(HKCR, u"Software\\WinTarn\\Defaults"_s, u"Left"_s, -3), -3);
}

TEST_F(RegistryTest, MissingValuesGiveTheDefaultAndReadingCreatesTheKey)
{
    const QString key = u"SOFTWARE\\WINTARN\\Scanner"_s;
    EXPECT_FALSE(m_registry.keyExists(HKLM, key));
    // Reading from a missing key gives the default but creates that key and its parent, without
    // storing any value.
    EXPECT_EQ(m_registry.readString(HKLM, key, u"Program"_s, u"(none)"_s), u"(none)"_s);
    EXPECT_TRUE(m_registry.keyExists(HKLM, key));
    EXPECT_TRUE(m_registry.keyExists(HKLM, u"SOFTWARE\\WINTARN"_s));
    EXPECT_EQ(m_registry.readInteger(HKLM, key, u"Left"_s, 50), 50);
    EXPECT_TRUE(m_registry.readBool(HKLM, key, u"Toolbar"_s, true));
    // Two reads with opposite defaults both return their default, which shows the first read
    // stored nothing.
    EXPECT_FALSE(m_registry.readBool(HKLM, key, u"Toolbar"_s, false));
    EXPECT_EQ(m_registry.readDefault(HKCR, u".zip"_s, u"none"_s), u"none"_s);
    EXPECT_TRUE(m_registry.keyExists(HKCR, u".zip"_s));
    EXPECT_TRUE(m_registry.valueNames(HKLM, key).isEmpty());

    // Tests and listings create nothing.
    EXPECT_FALSE(m_registry.keyExists(HKLM, u"Other"_s));
    EXPECT_FALSE(m_registry.valueExists(HKLM, u"Other"_s, u"x"_s));
    EXPECT_TRUE(m_registry.subKeys(HKLM, u"Other"_s).isEmpty());
    EXPECT_FALSE(m_registry.keyExists(HKLM, u"Other"_s));
    // The root itself always exists.
    EXPECT_TRUE(m_registry.keyExists(HKLM, QString()));
}

TEST_F(RegistryTest, IntegersAndBooleansRoundTrip)
{
    const QString key = u"Numbers"_s;
    for (const qint32 number : {0, 1, -1, 546, -110, INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(m_registry.writeInteger(HKLM, key, u"n"_s, number));
        EXPECT_EQ(m_registry.readInteger(HKLM, key, u"n"_s, 12345), number);
        // An integer reads back as its decimal text, e.g. INT32_MIN as "-2147483648".
        EXPECT_EQ(m_registry.readString(HKLM, key, u"n"_s), QString::number(number));
        // The default is chosen opposite to the expected result, so a stored 0 must read false and
        // anything else true, and a default cannot mask a wrong read.
        EXPECT_EQ(m_registry.readBool(HKLM, key, u"n"_s, number == 0), number != 0);
    }
    for (const bool flag : {true, false}) {
        ASSERT_TRUE(m_registry.writeBool(HKLM, key, u"b"_s, flag));
        EXPECT_EQ(m_registry.readBool(HKLM, key, u"b"_s, !flag), flag);
        // A boolean is stored as 1 or 0 and reads back that way as an integer.
        EXPECT_EQ(m_registry.readInteger(HKLM, key, u"b"_s, 7), flag ? 1 : 0);
    }
}

TEST_F(RegistryTest, TextsRoundTripAndConvertSensibly)
{
    const QString key = u"Texts"_s;
    // A text of 70000 units checks that stored texts come back whole at that length.
    const QString longText(70000, u'x');
    const QString texts[] = {QString(), u" spaced "_s, u"MS Sans Serif"_s, u"Grüße 😀 \\ 'quoted'"_s,
                             longText};
    for (const QString& text : texts) {
        ASSERT_TRUE(m_registry.writeString(HKLM, key, u"t"_s, text));
        EXPECT_EQ(m_registry.readString(HKLM, key, u"t"_s, u"default"_s), text);
    }
    // An empty text is a value, not a missing one.
    ASSERT_TRUE(m_registry.writeString(HKLM, key, u"empty"_s, QString()));
    EXPECT_TRUE(m_registry.valueExists(HKLM, key, u"EMPTY"_s));
    EXPECT_EQ(m_registry.readString(HKLM, key, u"empty"_s, u"default"_s), QString());
    // A registry text ends at its first zero.
    ASSERT_TRUE(m_registry.writeString(HKLM, key, u"z"_s, u"ab"_s + QChar(u'\0') + u"cd"_s));
    // Everything from the first zero character on is lost when read.
    EXPECT_EQ(m_registry.readString(HKLM, key, u"z"_s), u"ab"_s);

    struct Case
    {
        QString stored;
        qint32 asInteger; // read with default -99
        bool asBool;      // read with default true
    };
    // An integer read accepts surrounding spaces but needs the whole text to be a number that fits
    // in 32 bits. "2147483648" is INT32_MAX + 1 and "12abc" has trailing letters, so both give the
    // default -99, as do "abc" and the empty text. Only "0" reads false; the rest read true, with
    // the default also true.
    const Case cases[] = {
        {u"42"_s, 42, true},          {u" -7 "_s, -7, true},
        {u"0"_s, 0, false},           {u"2147483647"_s, INT32_MAX, true},
        {u"2147483648"_s, -99, true}, {u"abc"_s, -99, true},
        {u"12abc"_s, -99, true},      {QString(), -99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ASSERT_TRUE(m_registry.writeString(HKLM, key, u"c"_s, c.stored));
        EXPECT_EQ(m_registry.readInteger(HKLM, key, u"c"_s, -99), c.asInteger);
        EXPECT_EQ(m_registry.readBool(HKLM, key, u"c"_s, true), c.asBool);
    }
    // Writing another type replaces the value.
    ASSERT_TRUE(m_registry.writeInteger(HKLM, key, u"c"_s, 3));
    // The integer written over a text reads back as the text "3".
    EXPECT_EQ(m_registry.readString(HKLM, key, u"c"_s), u"3"_s);
}

TEST_F(RegistryTest, UnnamedValueIsTheEmptyName)
{
    const QString key = u"Win Tarn Zip Explorer"_s;
    ASSERT_TRUE(m_registry.writeDefault(HKCR, key, u"Win Tarn File"_s));
    ASSERT_TRUE(m_registry.writeString(HKCR, key, u"EditFlags"_s, u"0"_s));
    EXPECT_EQ(m_registry.readDefault(HKCR, key), u"Win Tarn File"_s);
    EXPECT_EQ(m_registry.readString(HKCR, key, QString()), u"Win Tarn File"_s);
    // The unnamed value is listed as an empty name, first here, ahead of "EditFlags".
    EXPECT_EQ(m_registry.valueNames(HKCR, key), (QStringList{QString(), u"EditFlags"_s}));
    EXPECT_TRUE(m_registry.deleteValue(HKCR, key, QString()));
    // A second delete of the same value returns false, because nothing is left to remove.
    EXPECT_FALSE(m_registry.deleteValue(HKCR, key, QString()));
    EXPECT_EQ(m_registry.readDefault(HKCR, key, u"gone"_s), u"gone"_s);
    // Removing the unnamed value leaves the other values of the key in place.
    EXPECT_EQ(m_registry.readString(HKCR, key, u"editflags"_s), u"0"_s);
}

TEST_F(RegistryTest, SubkeysAreListedAlphabeticallyWithoutRegardToCase)
{
    for (const QString& name :
         {u"beta"_s, u"Alpha"_s, u"gamma"_s, u"DELTA"_s, u"alpha2"_s, u"Zulu"_s, u"b"_s})
        ASSERT_TRUE(m_registry.createKey(HKLM, u"Software\\Order\\"_s + name));
    ASSERT_TRUE(m_registry.createKey(HKLM, u"Software\\Order\\beta\\inner"_s));
    // Order ignores case: "Alpha" comes before "alpha2", "b" before "beta", and "DELTA" between
    // "beta" and "gamma". The subkey "inner" below beta is not listed here.
    EXPECT_EQ(m_registry.subKeys(HKLM, u"Software\\Order"_s),
              (QStringList{u"Alpha"_s, u"alpha2"_s, u"b"_s, u"beta"_s, u"DELTA"_s, u"gamma"_s,
                           u"Zulu"_s}));
    EXPECT_EQ(m_registry.subKeys(HKLM, u"Software\\Order\\BETA"_s), QStringList{u"inner"_s});
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysNeedsTheRecursiveForm)
{
    const QString base = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"_s;
    ASSERT_TRUE(m_registry.writeString(HKLM, base + u"\\Product"_s, u"Path"_s, u"/opt/p"_s));
    ASSERT_TRUE(m_registry.writeString(HKLM, base + u"\\Product\\Deep\\Deeper"_s, u"v"_s, u"1"_s));
    ASSERT_TRUE(m_registry.writeString(HKLM, base + u"\\ProductTwo"_s, u"Path"_s, u"/opt/q"_s));

    // The non-recursive form refuses a key that has subkeys, and leaves its values and subtree as
    // they were.
    EXPECT_FALSE(m_registry.deleteKey(HKLM, base + u"\\product"_s, false));
    EXPECT_EQ(m_registry.readString(HKLM, base + u"\\Product"_s, u"Path"_s), u"/opt/p"_s);
    EXPECT_TRUE(m_registry.keyExists(HKLM, base + u"\\Product\\Deep\\Deeper"_s));

    // A leaf goes alone, with its values.
    EXPECT_TRUE(m_registry.deleteKey(HKLM, base + u"\\Product\\Deep\\Deeper"_s, false));
    EXPECT_FALSE(m_registry.keyExists(HKLM, base + u"\\Product\\Deep\\Deeper"_s));
    ASSERT_TRUE(m_registry.writeString(HKLM, base + u"\\Product\\Deep\\Again"_s, u"v"_s, u"2"_s));

    // The recursive delete matches the key without regard to case and removes its whole subtree.
    // The sibling "ProductTwo", which shares the name's start, is not touched.
    EXPECT_TRUE(m_registry.deleteKey(HKLM, base + u"\\PRODUCT"_s, true));
    EXPECT_FALSE(m_registry.keyExists(HKLM, base + u"\\Product"_s));
    EXPECT_FALSE(m_registry.keyExists(HKLM, base + u"\\Product\\Deep"_s));
    EXPECT_EQ(m_registry.subKeys(HKLM, base), QStringList{u"ProductTwo"_s});
    EXPECT_EQ(m_registry.readString(HKLM, base + u"\\ProductTwo"_s, u"Path"_s), u"/opt/q"_s);

    // Keys made again under the same names start empty: nothing of the old tree survives.
    ASSERT_TRUE(m_registry.createKey(HKLM, base + u"\\Product\\Deep\\Again"_s));
    EXPECT_TRUE(m_registry.valueNames(HKLM, base + u"\\Product"_s).isEmpty());
    EXPECT_TRUE(m_registry.valueNames(HKLM, base + u"\\Product\\Deep\\Again"_s).isEmpty());

    // Deleting a missing key returns false, and so does deleting the root, even recursively.
    EXPECT_FALSE(m_registry.deleteKey(HKLM, base + u"\\Missing"_s, true));
    EXPECT_FALSE(m_registry.deleteKey(HKLM, QString(), true));
    EXPECT_TRUE(m_registry.keyExists(HKLM, base));
}

// Two programs saving settings at the same moment: each write is its own transaction, and the
// second program waits for the first instead of failing or overwriting its work.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 2;
    constexpr int kValuesEach = 200;
    const QString key = u"Software\\Race"_s;

    // The pipe is a start gate. Each child blocks in read until every write end is closed; read
    // then returns at once in both children.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        // Each child opens its own Registry on the file after the fork, so the children share no
        // open store with the parent.
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            close(gate[1]);
            char byte;
            // Blocks until the parent closes its end, so both start together.
            [[maybe_unused]] const ssize_t got = read(gate[0], &byte, 1);
            const Registry registry(storePath());
            int failures = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                const QString name = u"p%1_%2"_s.arg(p).arg(i);
                // Each value is p * 1000 + i, e.g. process 1, index 5 gives 1005. Every name gets
                // its own number, so a lost or swapped write shows up.
                if (!registry.writeInteger(HKLM, key, name, p * 1000 + i)) ++failures;
                // Each process also writes into its own subkey, Child0 or Child1, from p % 2, so
                // key creation races too.
                if (!registry.writeString(HKLM, key + u"\\Child"_s + QString::number(p % 2), name,
                                          name))
                    ++failures;
            }
            // _exit skips the exit handlers copied from the parent, and the status tells the
            // parent whether any write was refused.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    // Closing the parent's copies of both ends releases the waiting children.
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was refused";
    }

    // Two processes writing 200 names each must leave all 400 values under the shared key.
    EXPECT_EQ(m_registry.valueNames(HKLM, key).size(), kProcesses * kValuesEach);
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValuesEach; ++i) {
            const QString name = u"p%1_%2"_s.arg(p).arg(i);
            ASSERT_EQ(m_registry.readInteger(HKLM, key, name, -1), p * 1000 + i) << p << ' ' << i;
            ASSERT_EQ(
                m_registry.readString(HKLM, key + u"\\Child"_s + QString::number(p % 2), name),
                name);
        }
}

QByteArray randomBytes(int size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray foreignDatabase(const QString& path)
{
    sqlite3* database = nullptr;
    // Builds a valid SQLite database holding its own table. Its bytes are read only after it is
    // closed.
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);
    return fileBytes(path);
}

// A damaged store, or a file that is not ours, leaves every setting at its default, refuses
// writes and is left exactly as it was.
TEST_F(RegistryTest, UnusableStoreGivesDefaultsAndStaysUntouched)
{
    const std::pair<const char*, QByteArray> stores[] = {
        {"random bytes", randomBytes(8192, 42)},
        {"database header, random pages",
         QByteArray("SQLite format 3\0", 16) + randomBytes(8192 - 16, 7)},
        {"another program's database", foreignDatabase(m_dir.filePath(u"foreign.db"_s))},
    };
    for (const auto& [label, bytes] : stores) {
        SCOPED_TRACE(label);
        // Each store gets its own file, named after the hash of its bytes.
        const QString path = m_dir.filePath(u"store-%1.db"_s.arg(qHash(bytes)));
        writeFile(path, bytes);
        const Registry registry(path);
        const QString key = u"Software\\WinTarn\\Defaults"_s;

        EXPECT_EQ(registry.readString(HKLM, key, u"FontName"_s, u"MS Sans Serif"_s),
                  u"MS Sans Serif"_s);
        EXPECT_EQ(registry.readInteger(HKLM, key, u"Width"_s, 546), 546);
        EXPECT_TRUE(registry.readBool(HKLM, key, u"Toolbar"_s, true));
        EXPECT_EQ(registry.readDefault(HKCR, u".zip"_s, u"d"_s), u"d"_s);
        EXPECT_FALSE(registry.writeString(HKLM, key, u"FontName"_s, u"x"_s));
        EXPECT_FALSE(registry.writeInteger(HKLM, key, u"Width"_s, 1));
        EXPECT_FALSE(registry.writeBool(HKLM, key, u"Toolbar"_s, false));
        EXPECT_FALSE(registry.createKey(HKLM, key));
        // Even the root, which exists in a usable store, reports missing here.
        EXPECT_FALSE(registry.keyExists(HKLM, QString()));
        EXPECT_FALSE(registry.deleteKey(HKLM, u"Software"_s, true));
        EXPECT_TRUE(registry.subKeys(HKLM, QString()).isEmpty());

        // The bytes are unchanged and no journal file exists beside the store, which shows no
        // write was begun on it.
        EXPECT_EQ(fileBytes(path), bytes);
        EXPECT_FALSE(QFile::exists(path + u"-journal"_s));
    }
}

TEST_F(RegistryTest, StoreInAPlaceThatCannotBeMadeGivesDefaults)
{
    // A folder cannot be made below a plain file (unlike permissions, this holds for root too).
    const QString blocker = m_dir.filePath(u"plain-file"_s);
    // A plain file stands where the store's folder should be, so that folder can never be created.
    writeFile(blocker, "x");
    const Registry registry(blocker + u"/wintarn/registry.db"_s);
    EXPECT_EQ(registry.readInteger(HKLM, u"Software\\WinTarn"_s, u"Left"_s, 50), 50);
    EXPECT_FALSE(registry.writeInteger(HKLM, u"Software\\WinTarn"_s, u"Left"_s, 1));
    EXPECT_FALSE(registry.keyExists(HKLM, u"Software\\WinTarn"_s));
    // The blocking file keeps its content.
    EXPECT_EQ(fileBytes(blocker), QByteArray("x"));

    // An empty path refuses writes as well.
    EXPECT_FALSE(Registry(QString()).writeInteger(HKLM, u"k"_s, u"v"_s, 1));
}

TEST_F(RegistryTest, StoreLocationFollowsTheEnvironment)
{
    const QString config = m_dir.filePath(u"config"_s);
    {
        // With WINTARN_REGISTRY unset, the default path is built from XDG_CONFIG_HOME.
        const testsupport::ScopedEnvironment store("WINTARN_REGISTRY", std::nullopt);
        const testsupport::ScopedEnvironment xdg("XDG_CONFIG_HOME", QFile::encodeName(config));
        EXPECT_EQ(Registry::defaultPath(), config + u"/wintarn/registry.db"_s);
        // The folder is made on first use.
        EXPECT_TRUE(Registry().writeString(HKLM, u"Software"_s, u"v"_s, u"1"_s));
        EXPECT_TRUE(QFile::exists(config + u"/wintarn/registry.db"_s));
    }
    {
        const testsupport::ScopedEnvironment store("WINTARN_REGISTRY", std::nullopt);
        const testsupport::ScopedEnvironment home("HOME", QFile::encodeName(m_dir.path()));
        // An unset or relative XDG_CONFIG_HOME is passed over, and the path is built from HOME
        // plus ".config".
        for (const auto& xdg :
             {std::optional<QByteArray>(), std::optional<QByteArray>("relative/config")}) {
            const testsupport::ScopedEnvironment xdgHome("XDG_CONFIG_HOME", xdg);
            EXPECT_EQ(Registry::defaultPath(), m_dir.path() + u"/.config/wintarn/registry.db"_s);
        }
    }
    {
        const testsupport::ScopedEnvironment store("WINTARN_REGISTRY",
                                                   QFile::encodeName(storePath()));
        // A set WINTARN_REGISTRY is used as it stands as the path of a default-built Registry.
        EXPECT_EQ(Registry().path(), storePath());
    }
}

} // namespace

namespace {

// SQLite's file change counter (header bytes 24..27): it goes up by one per committed
// transaction that changed the file.
quint32 changeCounter(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, or is shorter than 28 bytes, reads as counter 0.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(28);
    if (header.size() < 28) return 0;
    // The four bytes form a big-endian number: 00 00 01 02 gives 258.
    return quint32(uchar(header[24])) << 24 | quint32(uchar(header[25])) << 16 |
           quint32(uchar(header[26])) << 8 | quint32(uchar(header[27]));
}

} // namespace

TEST_F(RegistryTest, BatchWritesManyValuesInOneTransaction)
{
    const QString key = u"Software\\WinTarn\\Defaults"_s;
    ASSERT_TRUE(m_registry.writeString(HKLM, key, u"Before"_s, u"b"_s));
    // The counter is taken after one ordinary write, so the file exists and has a header.
    const quint32 before = changeCounter(storePath());
    {
        // While the batch object lives, writes through m_registry join one open transaction; the
        // batch ending commits them.
        const RegistryBatch batch(m_registry);
        for (int i = 0; i < 30; ++i)
            EXPECT_TRUE(m_registry.writeInteger(HKLM, key, u"Value%1"_s.arg(i), i));
        EXPECT_TRUE(m_registry.writeDefault(HKLM, key + u"\\Extract"_s, u"3"_s));
        // Reads inside the batch see its writes.
        EXPECT_EQ(m_registry.readInteger(HKLM, key, u"Value7"_s, -1), 7);
        EXPECT_EQ(changeCounter(storePath()), before); // nothing committed yet
    }
    // Thirty-one writes in the batch raise the counter by one: a single commit.
    EXPECT_EQ(changeCounter(storePath()), before + 1);
    // A second Registry on the same file sees the batch's values, which shows they reached the
    // file, along with the value written earlier.
    const Registry other(storePath());
    EXPECT_EQ(other.readInteger(HKLM, key, u"Value29"_s, -1), 29);
    EXPECT_EQ(other.readDefault(HKLM, key + u"\\Extract"_s), u"3"_s);
    EXPECT_EQ(other.readString(HKLM, key, u"Before"_s), u"b"_s);
    // After the batch, each routine is its own transaction again.
    EXPECT_TRUE(m_registry.writeInteger(HKLM, key, u"After"_s, 1));
    // The next single write raises the counter by one again.
    EXPECT_EQ(changeCounter(storePath()), before + 2);
}

TEST_F(RegistryTest, BatchOnAnUnusableStoreWritesNothing)
{
    const QString path = m_dir.filePath(u"not-a-store.db"_s);
    const QByteArray bytes = randomBytes(4096, 3);
    writeFile(path, bytes);
    const Registry registry(path);
    // A batch on a store that cannot be used still constructs.
    RegistryBatch batch(registry);
    EXPECT_FALSE(registry.writeString(HKLM, u"Software"_s, u"x"_s, u"y"_s));
    // Commit reports failure, and the file keeps its original bytes.
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(fileBytes(path), bytes);
}
