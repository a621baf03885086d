#pragma once
// One of the two zip libraries, loaded with dlopen at the first call that needs it.
//
// Where it is looked for, in order: the program's own folder, then the dynamic loader's usual
// search path; in each place "lib<name>.so" and then "lib<name>.so.1". A library directory set
// with setLibraryDirectory() (or, when none is set, the environment variable
// WINTARN_ZIPLIB_DIR) replaces that search: only that folder is tried. Tests use it to point the
// engine at a recording library, or at an empty folder.
//
// A file that loads but lacks the entry is released again. A failed load is not remembered:
// the next call of entry() tries again.

#include <QString>
#include <QStringList>
#include <tarn.h>

class ZipLibrary
{
public:
    // name: "tarnzip" or "tarnunzip"; the entry has the same name.
    explicit ZipLibrary(const char* name);
    ~ZipLibrary();
    ZipLibrary(const ZipLibrary&) = delete;
    ZipLibrary& operator=(const ZipLibrary&) = delete;

    // The entry, loading the library first if needed; nullptr when it cannot be had.
    tarn_entry entry();
    bool isLoaded() const { return m_handle != nullptr; }

    // An empty text goes back to the normal search (or the environment variable).
    static void setLibraryDirectory(const QString& directory);
    static QString libraryDirectory();

    // Every file name tried, in order.
    QStringList candidates() const;

private:
    bool loadFrom(const QString& path);

    const char* m_name;
    void* m_handle = nullptr;
    tarn_entry m_entry = nullptr;
};
