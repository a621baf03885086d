#pragma once
// Lists of files as desktops exchange them through the clipboard and drag and drop:
// "text/uri-list" (every program), "x-special/gnome-copied-files" (GTK file managers; it also
// says whether the files were copied or cut) and KDE's cut mark beside the URI list.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

namespace shell {

inline const QString UriListFormat = QStringLiteral("text/uri-list");
inline const QString GnomeCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");
inline const QString KdeCutFormat = QStringLiteral("application/x-kde-cutselection");

struct FileList
{
    QStringList Files; // full local paths, in the order given
    bool Cut = false;  // the files are to be moved rather than copied
};

// One "file://" URI per path, each followed by CR LF.
QByteArray UriListBytes(const QStringList& paths);
// "copy" or "cut", then one URI per line, without a final line break.
QByteArray GnomeCopiedFilesBytes(const QStringList& paths, bool cut);
// New data offering the paths in every format above, plus the paths as plain text.
QMimeData* NewFileListData(const QStringList& paths, bool cut);

// The local files the data names: the GNOME list when there is one, else the URI list (with
// KDE's cut mark), else plain text whose every line is an existing file or folder (a path or a
// file URI). Anything else, such as ordinary text, names no files.
FileList ReadFileList(const QMimeData* data);

} // namespace shell
