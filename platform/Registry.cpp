#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>
#include <utility>

// Layout of the store
// -------------------
// keys(id, parent, name, folded): one row per key; the two roots are the fixed rows 1 and 2 with
// parent 0. entries(id, key_id, name, folded, type, data): one row per value. "folded" holds the
// name after Unicode case folding and is what lookups and uniqueness use, so "Ärger" and "ÄRGER"
// are one name while "name" keeps the case the name was first written with. SQLite's own NOCASE
// would fold ASCII only.
//
// The store keeps SQLite's rollback journal rather than WAL. Every routine opens the file, runs one
// short transaction and closes it again, so WAL's readers-beside-a-writer buys nothing here, while
// it needs a shared-memory file beside the store (unreliable on network home folders) and leaves
// -wal/-shm files around. Every transaction starts with BEGIN IMMEDIATE, so a routine holds the
// write lock from its first read: two programs can never both read, then both write and lose one
// of the writes, and the busy timeout makes the second wait instead of failing.
//
// The file is only ever changed inside a transaction that SQLite commits atomically, and a file
// that is not (or no longer) a store of ours is never written to: see Session::ensureSchema.

using namespace Qt::StringLiterals;

namespace platform {
namespace detail {
class RegistrySession;
}
namespace {

using Session = detail::RegistrySession;

constexpr int kBusyTimeoutMs = 20000;
constexpr int kApplicationId = 0x57547267; // "WTrg"
constexpr int kSchemaVersion = 1;
// The old registry's type numbers, so a dump of the table reads naturally.
constexpr int kTypeText = 1;    // REG_SZ
constexpr int kTypeInteger = 4; // REG_DWORD

constexpr sqlite3_int64 kNoKey = 0;

sqlite3_int64 rootId(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? 1 : 2;
}

// Leading, trailing and doubled separators name the same key, as the old registry tolerated.
QStringList keyParts(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// A text value ends at its first zero character, as a zero-terminated registry text did.
QString untilZero(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? text : text.left(zero);
}

// One prepared statement. Any error other than "no more rows" marks the session failed, which
// makes the whole transaction roll back.
class Statement
{
public:
    Statement(Session& session, const char* sql);
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, sqlite3_int64 value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows; false when it failed.
    bool run();

    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    int columnType(int column) const { return sqlite3_column_type(m_statement, column); }
    QString text(int column) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }

private:
    void check(int code);

    Session& m_session;
    sqlite3_stmt* m_statement = nullptr;
    int m_lastCode = SQLITE_OK;
};

} // namespace

// One connection to the store holding one IMMEDIATE transaction. Whatever is not committed is
// rolled back when the session ends.
class detail::RegistrySession
{
public:
    explicit RegistrySession(const QString& path)
    {
        if (open(path) && begin() && ensureSchema()) m_usable = true;
    }
    ~RegistrySession()
    {
        if (m_database == nullptr) return;
        if (sqlite3_get_autocommit(m_database) == 0)
            sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_database);
    }
    RegistrySession(const RegistrySession&) = delete;
    RegistrySession& operator=(const RegistrySession&) = delete;

    bool usable() const { return m_usable && !m_failed; }
    void fail() { m_failed = true; }
    sqlite3* database() const { return m_database; }

    bool commit()
    {
        if (!usable()) return false;
        return sqlite3_exec(m_database, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    bool open(const QString& path)
    {
        if (path.isEmpty()) return false;
        // A folder that cannot be made shows up as an open or BEGIN failure just below.
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray name = QFile::encodeName(path);
        const int code = sqlite3_open_v2(name.constData(), &m_database,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (code != SQLITE_OK) return false;
        sqlite3_busy_timeout(m_database, kBusyTimeoutMs);
        return true;
    }

    bool begin()
    {
        return sqlite3_exec(m_database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3_int64 singleInteger(const char* sql)
    {
        Statement statement(*this, sql);
        return statement.step() ? statement.integer(0) : 0;
    }

    // Accepts our own store, turns an empty database into one, and refuses everything else:
    // another program's SQLite file must not have our tables added to it, and a store written by
    // a later version must not be misread.
    bool ensureSchema()
    {
        const sqlite3_int64 applicationId = singleInteger("PRAGMA application_id");
        const sqlite3_int64 version = singleInteger("PRAGMA user_version");
        if (m_failed) return false;
        if (applicationId == kApplicationId) return version == kSchemaVersion;
        if (applicationId != 0 || singleInteger("SELECT count(*) FROM sqlite_master") != 0 ||
            m_failed)
            return false;
        static constexpr const char* kCreate[] = {
            "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
            " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded))",
            "CREATE TABLE entries(id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL,"
            " name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL, data,"
            " UNIQUE(key_id, folded))",
            "INSERT INTO keys(id, parent, name, folded) VALUES"
            " (1, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),"
            " (2, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root')",
            "PRAGMA application_id = 1465152103",
            "PRAGMA user_version = 1",
        };
        static_assert(kApplicationId == 1465152103 && kSchemaVersion == 1);
        for (const char* sql : kCreate)
            if (!Statement(*this, sql).run()) return false;
        return true;
    }

    sqlite3* m_database = nullptr;
    bool m_usable = false;
    bool m_failed = false;
};

namespace {

Statement::Statement(Session& session, const char* sql) : m_session(session)
{
    check(sqlite3_prepare_v2(session.database(), sql, -1, &m_statement, nullptr));
}

void Statement::check(int code)
{
    if (code != SQLITE_OK) m_session.fail();
}

bool Statement::step()
{
    m_lastCode = m_statement == nullptr ? SQLITE_MISUSE : sqlite3_step(m_statement);
    if (m_lastCode == SQLITE_ROW) return true;
    if (m_lastCode != SQLITE_DONE) m_session.fail();
    return false;
}

bool Statement::run()
{
    step();
    return m_lastCode == SQLITE_DONE;
}

// Where a routine acts: its own transaction on the store at path, or the batch's.
struct Target
{
    const QString& path;
    Session* batch;
};

// Runs action in one transaction (or inside the running batch); nullopt when the store is
// unusable or anything failed, in which case nothing the action did is kept (a failure inside
// a batch drops the whole batch).
template <typename Action>
auto transact(const Target& target, Action&& action)
    -> std::optional<decltype(action(std::declval<Session&>()))>
{
    if (target.batch != nullptr) {
        if (!target.batch->usable()) return std::nullopt;
        auto result = action(*target.batch);
        if (!target.batch->usable()) return std::nullopt;
        return result;
    }
    Session session(target.path);
    if (!session.usable()) return std::nullopt;
    auto result = action(session);
    if (!session.commit()) return std::nullopt;
    return result;
}

sqlite3_int64 childKey(Session& session, sqlite3_int64 parent, const QString& name)
{
    Statement find(session, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
    find.bind(1, parent).bind(2, folded(name));
    return find.step() ? find.integer(0) : kNoKey;
}

sqlite3_int64 findKey(Session& session, RegistryRoot root, const QString& key)
{
    sqlite3_int64 id = rootId(root);
    for (const QString& part : keyParts(key)) {
        id = childKey(session, id, part);
        if (id == kNoKey) break;
    }
    return id;
}

sqlite3_int64 openOrCreateKey(Session& session, RegistryRoot root, const QString& key)
{
    sqlite3_int64 id = rootId(root);
    for (const QString& part : keyParts(key)) {
        sqlite3_int64 child = childKey(session, id, part);
        if (child == kNoKey) {
            Statement insert(session, "INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)");
            insert.bind(1, id).bind(2, part).bind(3, folded(part));
            if (!insert.run()) return kNoKey;
            child = sqlite3_last_insert_rowid(session.database());
        }
        id = child;
    }
    return id;
}

bool hasSubkeys(Session& session, sqlite3_int64 id)
{
    Statement child(session, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    child.bind(1, id);
    return child.step();
}

struct StoredValue
{
    bool present = false;
    int type = 0;
    QString text;
    sqlite3_int64 integer = 0;
};

StoredValue lookUpValue(Session& session, sqlite3_int64 keyId, const QString& name)
{
    StoredValue value;
    if (keyId == kNoKey) return value;
    Statement select(session, "SELECT type, data FROM entries WHERE key_id = ? AND folded = ?");
    select.bind(1, keyId).bind(2, folded(name));
    if (!select.step()) return value;
    value.present = true;
    value.type = int(select.integer(0));
    if (value.type == kTypeInteger && select.columnType(1) == SQLITE_INTEGER)
        value.integer = select.integer(1);
    else
        value.text = select.text(1);
    return value;
}

// Reading opens the key for writing and creates it when missing, as the old registry's
// read routines did; a store that cannot be written still answers for keys that exist.
std::optional<StoredValue> readValue(const Target& target, RegistryRoot root, const QString& key,
                                     const QString& name)
{
    return transact(target, [&](Session& session) {
        sqlite3_int64 id = findKey(session, root, key);
        if (id == kNoKey) id = openOrCreateKey(session, root, key);
        return lookUpValue(session, id, name);
    });
}

bool writeValue(const Target& target, RegistryRoot root, const QString& key, const QString& name,
                int type, const QString& text, qint32 integer)
{
    const auto written = transact(target, [&](Session& session) {
        const sqlite3_int64 id = openOrCreateKey(session, root, key);
        if (id == kNoKey) return false;
        // The upsert keeps the row, and with it the name's first-written case and its place
        // in the creation order.
        Statement upsert(session, "INSERT INTO entries(key_id, name, folded, type, data)"
                                  " VALUES(?, ?, ?, ?, ?) ON CONFLICT(key_id, folded)"
                                  " DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.bind(1, id).bind(2, name).bind(3, folded(name)).bind(4, sqlite3_int64(type));
        if (type == kTypeInteger)
            upsert.bind(5, sqlite3_int64(integer));
        else
            upsert.bind(5, untilZero(text));
        return upsert.run();
    });
    return written.value_or(false);
}

// Integer reads of a text value accept a decimal number in the 32-bit range, with blanks around
// it; any other text, like a stored number outside that range, counts as missing.
std::optional<qint32> asInteger(const StoredValue& value)
{
    if (!value.present) return std::nullopt;
    if (value.type == kTypeInteger) {
        if (value.integer < INT32_MIN || value.integer > INT32_MAX) return std::nullopt;
        return qint32(value.integer);
    }
    bool ok = false;
    const int number = value.text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(number) : std::nullopt;
}

// Text reads of an integer value give its decimal digits.
std::optional<QString> asText(const StoredValue& value)
{
    if (!value.present) return std::nullopt;
    if (value.type == kTypeInteger) return QString::number(value.integer);
    return value.text;
}

} // namespace

Registry::Registry() : m_path(defaultPath()) {}

Registry::Registry(const QString& databasePath) : m_path(databasePath) {}

QString Registry::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("WINTARN_REGISTRY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory rules ignore a relative XDG_CONFIG_HOME.
    if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + u"/.config"_s;
    return config + u"/wintarn/registry.db"_s;
}

QString Registry::readString(RegistryRoot root, const QString& key, const QString& name,
                             const QString& defaultValue) const
{
    const auto value = readValue(Target{m_path, m_batch.get()}, root, key, name);
    return value ? asText(*value).value_or(defaultValue) : defaultValue;
}

bool Registry::writeString(RegistryRoot root, const QString& key, const QString& name,
                           const QString& value) const
{
    return writeValue(Target{m_path, m_batch.get()}, root, key, name, kTypeText, value, 0);
}

qint32 Registry::readInteger(RegistryRoot root, const QString& key, const QString& name,
                             qint32 defaultValue) const
{
    const auto value = readValue(Target{m_path, m_batch.get()}, root, key, name);
    return value ? asInteger(*value).value_or(defaultValue) : defaultValue;
}

bool Registry::writeInteger(RegistryRoot root, const QString& key, const QString& name,
                            qint32 value) const
{
    return writeValue(Target{m_path, m_batch.get()}, root, key, name, kTypeInteger, QString(),
                      value);
}

bool Registry::readBool(RegistryRoot root, const QString& key, const QString& name,
                        bool defaultValue) const
{
    const auto value = readValue(Target{m_path, m_batch.get()}, root, key, name);
    if (!value) return defaultValue;
    const auto number = asInteger(*value);
    return number ? *number != 0 : defaultValue;
}

bool Registry::writeBool(RegistryRoot root, const QString& key, const QString& name,
                         bool value) const
{
    return writeInteger(root, key, name, value ? 1 : 0);
}

QString Registry::readDefault(RegistryRoot root, const QString& key,
                              const QString& defaultValue) const
{
    return readString(root, key, QString(), defaultValue);
}

bool Registry::writeDefault(RegistryRoot root, const QString& key, const QString& value) const
{
    return writeString(root, key, QString(), value);
}

bool Registry::valueExists(RegistryRoot root, const QString& key, const QString& name) const
{
    const auto exists = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        return lookUpValue(session, findKey(session, root, key), name).present;
    });
    return exists.value_or(false);
}

bool Registry::deleteValue(RegistryRoot root, const QString& key, const QString& name) const
{
    const auto deleted = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        const sqlite3_int64 id = findKey(session, root, key);
        if (id == kNoKey) return false;
        Statement remove(session, "DELETE FROM entries WHERE key_id = ? AND folded = ?");
        remove.bind(1, id).bind(2, folded(name));
        return remove.run() && sqlite3_changes(session.database()) > 0;
    });
    return deleted.value_or(false);
}

bool Registry::keyExists(RegistryRoot root, const QString& key) const
{
    const auto exists = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        return findKey(session, root, key) != kNoKey;
    });
    return exists.value_or(false);
}

bool Registry::createKey(RegistryRoot root, const QString& key) const
{
    const auto created = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        return openOrCreateKey(session, root, key) != kNoKey;
    });
    return created.value_or(false);
}

QStringList Registry::subKeys(RegistryRoot root, const QString& key) const
{
    const auto names = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        QStringList list;
        const sqlite3_int64 id = findKey(session, root, key);
        if (id == kNoKey) return list;
        // The folded names compare by code point, which is alphabetical without regard to case.
        Statement select(session, "SELECT name FROM keys WHERE parent = ? ORDER BY folded, name");
        select.bind(1, id);
        while (select.step())
            list.append(select.text(0));
        return list;
    });
    return names.value_or(QStringList());
}

QStringList Registry::valueNames(RegistryRoot root, const QString& key) const
{
    const auto names = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        QStringList list;
        const sqlite3_int64 id = findKey(session, root, key);
        if (id == kNoKey) return list;
        Statement select(session, "SELECT name FROM entries WHERE key_id = ? ORDER BY id");
        select.bind(1, id);
        while (select.step())
            list.append(select.text(0));
        return list;
    });
    return names.value_or(QStringList());
}

bool Registry::deleteKey(RegistryRoot root, const QString& key, bool withSubkeys) const
{
    const auto deleted = transact(Target{m_path, m_batch.get()}, [&](Session& session) {
        const sqlite3_int64 id = findKey(session, root, key);
        // The roots themselves cannot be deleted.
        if (id == kNoKey || id == rootId(root)) return false;
        if (!withSubkeys && hasSubkeys(session, id)) return false;
        static constexpr const char* kRemove[] = {
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
            " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
            " DELETE FROM entries WHERE key_id IN tree",
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
            " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
            " DELETE FROM keys WHERE id IN tree",
        };
        for (const char* sql : kRemove) {
            Statement remove(session, sql);
            if (!remove.bind(1, id).run()) return false;
        }
        return true;
    });
    return deleted.value_or(false);
}

RegistryBatch::RegistryBatch(const Registry& registry) : m_registry(registry)
{
    if (m_registry.m_batch) return;
    m_registry.m_batch = std::make_shared<detail::RegistrySession>(m_registry.m_path);
    m_owner = true;
}

RegistryBatch::~RegistryBatch()
{
    commit();
}

bool RegistryBatch::commit()
{
    if (!m_owner) return true;
    m_owner = false;
    const std::shared_ptr<detail::RegistrySession> session =
        std::exchange(m_registry.m_batch, nullptr);
    return session->commit();
}

} // namespace platform
