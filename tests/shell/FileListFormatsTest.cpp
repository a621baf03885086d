// Lists of files between programs: the bytes written for file managers, what is read back from
// each format (and what is not taken for files), the clipboard component, the drag's data made
// only when the target asks for it, and the results of a drag.

#include "shell/FileListFormats.h"

#include "shell/DropFilesData.h"
#include "shell/TDCClipboard.h"
#include "shell/TDragFilesSrc.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace shell;

namespace {

// Each pair becomes one format of a new QMimeData; the caller owns the returned object.
QMimeData* dataWith(std::initializer_list<std::pair<QString, QByteArray>> formats)
{
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats)
        data->setData(format, bytes);
    return data;
}

} // namespace

TEST(FileListFormatsTest, BytesForFileManagers)
{
    const QStringList paths{u"/tmp/a b/\u00fc.zip"_s, u"/tmp/x%y#z.txt"_s};
    // Each path becomes a percent-encoded file URI ended by CRLF, the last one too: the space
    // gives %20, the umlaut its UTF-8 bytes %C3%BC, and % and # become %25 and %23 so they read as
    // neither escape nor fragment; the GNOME bytes start with "copy" or "cut", then the URIs
    // joined by LF with no trailing break.
    EXPECT_EQ(UriListBytes(paths), "file:///tmp/a%20b/%C3%BC.zip\r\nfile:///tmp/x%25y%23z.txt\r\n");
    EXPECT_EQ(GnomeCopiedFilesBytes(paths, false),
              "copy\nfile:///tmp/a%20b/%C3%BC.zip\nfile:///tmp/x%25y%23z.txt");
    EXPECT_EQ(GnomeCopiedFilesBytes(paths.mid(0, 1), true), "cut\nfile:///tmp/a%20b/%C3%BC.zip");

    // With cut set, the data carries the URI list, the GNOME list, KDE's cut mark "1" and the
    // paths as text joined by line breaks; ReadFileList returns the same paths and the cut flag.
    std::unique_ptr<QMimeData> data(NewFileListData(paths, true));
    EXPECT_EQ(data->data(UriListFormat), UriListBytes(paths));
    EXPECT_EQ(data->data(GnomeCopiedFilesFormat), GnomeCopiedFilesBytes(paths, true));
    EXPECT_EQ(data->data(KdeCutFormat), "1");
    EXPECT_EQ(data->text(), paths.join(u'\n'));
    const FileList back = ReadFileList(data.get());
    EXPECT_EQ(back.Files, paths);
    EXPECT_TRUE(back.Cut);
}

TEST(FileListFormatsTest, WhatIsReadAsFiles)
{
    // An empty file with a space in its name, so plain-text cases can name a path that exists and
    // the URI case has an escape to decode.
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real file.txt"_s);
    QFile(real).open(QIODevice::WriteOnly);
    const QByteArray realUri = QUrl::fromLocalFile(real).toEncoded();
    struct Case
    {
        const char* name;
        QMimeData* data;
        QStringList files;
        bool cut;
    };
    // The cases show the order of reading: the GNOME list before the URI list, '#' comment lines
    // and non-file URIs skipped, and plain text taken only as existing paths or file URIs; one
    // line naming a missing file leaves the whole text without files.
    const Case cases[] = {
        {"GNOME cut",
         dataWith({{GnomeCopiedFilesFormat, "cut\nfile:///a/b.txt\nfile:///c"}}),
         {u"/a/b.txt"_s, u"/c"_s},
         true},
        // The GNOME list wins over the URI list; a trailing line break is tolerated.
        {"GNOME copy beside a URI list",
         dataWith({{GnomeCopiedFilesFormat, "copy\nfile:///g.txt\n"},
                   {UriListFormat, "file:///u.txt\r\n"}}),
         {u"/g.txt"_s},
         false},
        {"URI list with KDE's cut mark",
         dataWith({{UriListFormat, "# comment\r\nfile:///u%20v.txt\r\nhttp://example.com/x\r\n"},
                   {KdeCutFormat, "1"}}),
         {u"/u v.txt"_s},
         true},
        {"plain text naming an existing file",
         dataWith({{u"text/plain"_s, real.toUtf8()}}),
         {real},
         false},
        {"plain text holding a file URI",
         dataWith({{u"text/plain"_s, realUri + "\n"}}),
         {real},
         false},
        {"plain text", dataWith({{u"text/plain"_s, "hello world"}}), {}, false},
        {"text naming a file that is not there",
         dataWith({{u"text/plain"_s, real.toUtf8() + "\n/no/such/file"}}),
         {},
         false},
        {"web links only", dataWith({{UriListFormat, "http://example.com/a.zip\r\n"}}), {}, false},
        {"nothing", dataWith({}), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's data is owned here, so it is deleted at the end of each pass even when an
        // expectation fails.
        std::unique_ptr<QMimeData> owned(c.data);
        const FileList read = ReadFileList(c.data);
        EXPECT_EQ(read.Files, c.files);
        EXPECT_EQ(read.Cut, c.cut);
    }
    EXPECT_TRUE(ReadFileList(nullptr).Files.isEmpty());
}

TEST(FileListFormatsTest, ClipboardComponentPutsAndGetsFiles)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QStringList files{u"/tmp/x/a.txt"_s, u"/tmp/x/b.txt"_s};
    // While disabled, PutFiles leaves the clipboard text alone and FileCount stays 0, even later
    // when files are on the clipboard.
    TDCClipboard off;
    off.Enabled = false;
    clipboard->setText(u"before"_s);
    off.PutFiles(files);
    EXPECT_EQ(clipboard->text(), u"before"_s);
    EXPECT_EQ(off.FileCount(), 0);

    // Text alone counts as no file, and an empty list leaves the clipboard as it was; PutFiles
    // with true places the files as a cut, visible in the GNOME bytes.
    TDCClipboard DCClipboard1;
    EXPECT_EQ(DCClipboard1.FileCount(), 0) << "text is no file";
    EXPECT_TRUE(DCClipboard1.GetFiles().isEmpty());
    DCClipboard1.PutFiles({});
    EXPECT_EQ(clipboard->text(), u"before"_s) << "an empty list places nothing";
    DCClipboard1.PutFiles(files, true);
    EXPECT_EQ(DCClipboard1.FileCount(), 2);
    EXPECT_EQ(DCClipboard1.GetFiles(), files);
    EXPECT_EQ(clipboard->mimeData()->data(GnomeCopiedFilesFormat),
              "cut\nfile:///tmp/x/a.txt\nfile:///tmp/x/b.txt");
    EXPECT_EQ(off.FileCount(), 0);
    EXPECT_TRUE(off.GetFiles().isEmpty());
    // Clearing keeps these files from being seen by later tests.
    clipboard->clear();
}

// The target learns the format while the pointer moves; the files are made when it asks for the
// data, once, however often it asks.
TEST(FileListFormatsTest, DragDataIsMadeWhenTheTargetAsksForIt)
{
    // made counts extractions, and askedDuring keeps what a nested data() call returns, starting
    // as "unset" so a missing call shows; self is set after construction because the callback
    // needs the object it is given to.
    int made = 0;
    QByteArray askedDuring = "unset";
    DropFilesData* self = nullptr;
    DropFilesData data({u"/tmp/t/A.BIN"_s}, [&] {
        ++made;
        askedDuring = self->data(UriListFormat); // the extraction lets messages run
    });
    self = &data;
    // Formats and hasUrls answer from the list alone, without extracting; any other format gives
    // empty bytes.
    EXPECT_EQ(data.formats(), QStringList{UriListFormat});
    EXPECT_TRUE(data.hasUrls());
    EXPECT_FALSE(data.hasFormat(GnomeCopiedFilesFormat));
    EXPECT_TRUE(data.data(u"application/octet-stream"_s).isEmpty());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(data.dropped());

    // The first request runs the callback once, and a request made during it gets empty bytes
    // instead of a second extraction; urls() afterwards does not run it again.
    EXPECT_EQ(data.data(UriListFormat), "file:///tmp/t/A.BIN\r\n");
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(askedDuring.isEmpty());
    EXPECT_EQ(data.urls(), QList<QUrl>{QUrl(u"file:///tmp/t/A.BIN"_s)});
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(data.dropped());
}

TEST(FileListFormatsTest, DragResults)
{
    // Execute fails without dragging when there are no files, when the first path is empty, or
    // when VerifyFiles is on and a file is missing.
    TDragFilesSrc source;
    QObject widget;
    EXPECT_EQ(source.Execute(&widget), TDragFilesSrc::drFailed) << "no files";
    source.AddFile(QString());
    source.AddFile(u"/tmp/b"_s);
    EXPECT_EQ(source.Execute(&widget), TDragFilesSrc::drFailed) << "an empty first path";
    source.ClearFiles();
    source.AddFile(u"/no/such/file"_s);
    source.VerifyFiles = true;
    EXPECT_EQ(source.Execute(&widget), TDragFilesSrc::drFailed) << "a missing file, verified";

    struct Case
    {
        Qt::DropAction done;
        TDropEffect offered;
        int result;
    };
    // The drag counts as dropped only when the action done equals the effect offered; another
    // action or IgnoreAction counts as not dropped.
    const Case cases[] = {
        {Qt::MoveAction, deMove, TDragFilesSrc::drDropped},
        {Qt::CopyAction, deMove, TDragFilesSrc::drNotDropped},   // the target chose another effect
        {Qt::IgnoreAction, deMove, TDragFilesSrc::drNotDropped}, // cancelled
        {Qt::CopyAction, deCopy, TDragFilesSrc::drDropped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDragFilesSrc::ResultOf(c.done, c.offered), c.result) << int(c.done);
}
