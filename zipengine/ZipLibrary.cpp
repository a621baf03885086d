/*
 * Finds one zip library, loads it with dlopen and fetches the entry function that has the same
 * name. entry() returns the cached entry, or else walks candidates() in order and lets loadFrom()
 * keep the first file that both opens and exports the entry. The candidate list comes from a
 * folder set in code for the whole process, then the WINTARN_ZIPLIB_DIR variable, and otherwise
 * from the program's folder followed by the loader's search. The handle stays open until the
 * object is destroyed.
 */
#include "zipengine/ZipLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

// Function-local static shared by every ZipLibrary; empty means no override.
QString& overrideDirectory()
{
    static QString directory;
    return directory;
}

QString programDirectory()
{
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    // Without an application object (command-line tools, some tests) the running executable
    // still tells where the program lives.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

ZipLibrary::ZipLibrary(const char* name) : m_name(name) {}

ZipLibrary::~ZipLibrary()
{
    if (m_handle != nullptr) dlclose(m_handle);
}

void ZipLibrary::setLibraryDirectory(const QString& directory)
{
    overrideDirectory() = directory;
}

QString ZipLibrary::libraryDirectory()
{
    // An override set in code wins over the environment variable.
    if (!overrideDirectory().isEmpty()) return overrideDirectory();
    return qEnvironmentVariable("WINTARN_ZIPLIB_DIR");
}

QStringList ZipLibrary::candidates() const
{
    const QString plain = QStringLiteral("lib%1.so").arg(QLatin1StringView(m_name));
    const QString versioned = plain + QStringLiteral(".1");
    const QString fixed = libraryDirectory();
    if (!fixed.isEmpty()) return {fixed + u'/' + plain, fixed + u'/' + versioned};

    QStringList names;
    const QString own = programDirectory();
    if (!own.isEmpty()) names << own + u'/' + plain << own + u'/' + versioned;
    // Names without a slash go through the loader's own search (LD_LIBRARY_PATH, the cache).
    names << plain << versioned;
    return names;
}

tarn_entry ZipLibrary::entry()
{
    // Failures are not cached, so each call made while no entry is held tries every candidate
    // again.
    if (m_entry != nullptr) return m_entry;
    for (const QString& candidate : candidates()) {
        if (loadFrom(candidate)) return m_entry;
    }
    return nullptr;
}

bool ZipLibrary::loadFrom(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    auto entry = reinterpret_cast<tarn_entry>(dlsym(handle, m_name));
    if (entry == nullptr) {
        dlclose(handle);
        return false;
    }
    m_handle = handle;
    m_entry = entry;
    return true;
}
