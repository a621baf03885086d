/*
 * Builds and reads the payloads that carry lists of files. On the writing side, urlsOf turns each
 * path into a file URL once, and NewFileListData packs those URLs into every format: the URI list,
 * the GNOME list headed by "copy" or "cut", KDE's "1"/"0" cut mark, and the bare paths as text. On
 * the reading side, ReadFileList tries the GNOME list, then the URLs with KDE's mark, then plain
 * text. A format that yields no local file falls through to the next one.
 */
#include "shell/FileListFormats.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

QList<QUrl> urlsOf(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

FileList readGnomeList(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    FileList list;
    // The first line is the verb; anything other than "cut", "copy" included, reads as a copy.
    list.Cut = lines.first().trimmed() == "cut";
    QList<QUrl> urls;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // Blank lines, such as one after a final newline, are skipped; remote URIs are dropped
        // afterwards by localFiles.
        if (!line.isEmpty()) urls << QUrl::fromEncoded(line);
    }
    list.Files = localFiles(urls);
    return list;
}

// Plain text counts only when every line names something that exists, so that a sentence
// copied from an editor is never taken for a file.
QStringList filesInText(const QString& text)
{
    QStringList files;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const QUrl url(line);
        const QString path = url.isLocalFile() ? url.toLocalFile() : line;
        // One relative or missing path discards the whole list, not just that line.
        if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) return {};
        files << path;
    }
    return files;
}

} // namespace

QByteArray UriListBytes(const QStringList& paths)
{
    QByteArray bytes;
    for (const QUrl& url : urlsOf(paths))
        bytes += url.toEncoded() + "\r\n";
    return bytes;
}

QByteArray GnomeCopiedFilesBytes(const QStringList& paths, bool cut)
{
    QByteArray bytes = cut ? "cut" : "copy";
    for (const QUrl& url : urlsOf(paths))
        bytes += '\n' + url.toEncoded();
    return bytes;
}

QMimeData* NewFileListData(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    data->setData(UriListFormat, UriListBytes(paths));
    data->setData(GnomeCopiedFilesFormat, GnomeCopiedFilesBytes(paths, cut));
    data->setData(KdeCutFormat, cut ? "1" : "0");
    data->setText(paths.join(u'\n'));
    return data;
}

FileList ReadFileList(const QMimeData* data)
{
    if (data == nullptr) return {};
    if (data->hasFormat(GnomeCopiedFilesFormat)) {
        const FileList list = readGnomeList(data->data(GnomeCopiedFilesFormat));
        // A GNOME list naming only remote URIs gives no files and leaves the URI list to be tried.
        if (!list.Files.isEmpty()) return list;
    }
    if (data->hasUrls()) {
        // Without KDE's mark the data is empty, so Cut stays false.
        FileList list{localFiles(data->urls()), data->data(KdeCutFormat).trimmed() == "1"};
        if (!list.Files.isEmpty()) return list;
    }
    // Text never says whether the files were cut, so it always counts as a copy.
    if (data->hasText()) return {filesInText(data->text()), false};
    return {};
}

} // namespace shell
