#pragma once
// The settings and file-type store: keys and values under two roots, kept in one SQLite file.
//
// Key paths use '\' between their parts ("SOFTWARE\WINTARN\Defaults"); key and value names are
// compared without case (Unicode case folding) and keep the case they were first written with.
// Values are text (ending at a first zero character, if any) or 32-bit integers; Booleans are
// integers 0 or 1, read back as "not 0". The empty value name is the key's unnamed (default) value.
// A text read of an integer value gives its decimal digits; an integer or Boolean read of a text
// value takes a decimal 32-bit number (blanks around it allowed) and treats any other text as a
// missing value, i.e. gives the caller's default.
//
// Every routine opens the store, acts in one transaction and closes it, so several programs can
// use one file at once (a RegistryBatch groups many routines into one transaction). Reading a value
// (the read... routines) opens its key for writing and creates it when missing, as the old registry
// did; the tests (keyExists, valueExists) and the listings create nothing. A store that cannot be
// opened (missing folder that cannot be made, a file that is not a database or another program's
// database, no permission) makes reads return the caller's default and writes return false; nothing
// throws and such a file is never written.

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

namespace detail {
class RegistrySession;
}

enum class RegistryRoot { LocalMachine, ClassesRoot };

class Registry
{
public:
    // The store at WINTARN_REGISTRY, else $XDG_CONFIG_HOME/wintarn/registry.db
    // (~/.config when XDG_CONFIG_HOME is not set).
    Registry();
    explicit Registry(const QString& databasePath);
    // A copy names the same store but does not join a batch running on the original.
    Registry(const Registry& other) : m_path(other.m_path) {}
    Registry& operator=(const Registry& other)
    {
        m_path = other.m_path;
        return *this;
    }

    static QString defaultPath();
    const QString& path() const { return m_path; }

    QString readString(RegistryRoot root, const QString& key, const QString& name,
                       const QString& defaultValue = QString()) const;
    bool writeString(RegistryRoot root, const QString& key, const QString& name,
                     const QString& value) const;

    qint32 readInteger(RegistryRoot root, const QString& key, const QString& name,
                       qint32 defaultValue) const;
    bool writeInteger(RegistryRoot root, const QString& key, const QString& name,
                      qint32 value) const;

    bool readBool(RegistryRoot root, const QString& key, const QString& name,
                  bool defaultValue) const;
    bool writeBool(RegistryRoot root, const QString& key, const QString& name, bool value) const;

    // The key's unnamed value.
    QString readDefault(RegistryRoot root, const QString& key,
                        const QString& defaultValue = QString()) const;
    bool writeDefault(RegistryRoot root, const QString& key, const QString& value) const;

    bool valueExists(RegistryRoot root, const QString& key, const QString& name) const;
    bool deleteValue(RegistryRoot root, const QString& key, const QString& name) const;

    bool keyExists(RegistryRoot root, const QString& key) const;
    // Creates the key and its missing parents.
    bool createKey(RegistryRoot root, const QString& key) const;
    // Direct subkeys' names, in alphabetical order without regard to case.
    QStringList subKeys(RegistryRoot root, const QString& key) const;
    // Value names of the key (the unnamed value as ""), in the order they were created.
    QStringList valueNames(RegistryRoot root, const QString& key) const;
    // Deletes the key with its values. A key with subkeys is deleted only when
    // withSubkeys is true. Returns false when nothing was deleted.
    bool deleteKey(RegistryRoot root, const QString& key, bool withSubkeys) const;

private:
    friend class RegistryBatch;

    QString m_path;
    // The transaction of the RegistryBatch alive on this object, if any.
    mutable std::shared_ptr<detail::RegistrySession> m_batch;
};

// Runs every routine called on one Registry object while it lives in a single transaction,
// committed when it goes (or by commit()): a settings save of thirty values costs one sync of
// the file instead of thirty. Reads inside the batch see its own writes. When any routine
// fails, nothing of the batch is kept. Batches do not nest (a second one on the same object
// joins the first) and hold the store's write lock while they live, so keep them short.
class RegistryBatch
{
public:
    explicit RegistryBatch(const Registry& registry);
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Ends the batch now; false when the store could not be used or anything failed, in which
    // case nothing was written. Later routines on the registry run on their own again.
    bool commit();

private:
    const Registry& m_registry;
    bool m_owner = false;
};

} // namespace platform
