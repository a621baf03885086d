// Archive Properties and New Archive through the window.

#include "OperationsFixture.h"
#include "operations/NewArchiveCommand.h"
#include "operations/TPropForm.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

class ArchivePropertiesTest : public OperationsFixture
{
protected:
    // Holds what the Properties form showed: label texts keyed by object name, whether the comment
    // group and icon were visible, and the form's height.
    struct Shown
    {
        QMap<QString, QString> labels;
        bool commentShown = false;
        bool iconShown = false;
        int height = 0;
    };
    // Runs Properties and reads the form as it was shown.
    Shown properties()
    {
        Shown shown;
        // The form is read inside the handler while it is still open, then accepted.
        m_dialogs.driveDialog([&](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                shown.labels[label->objectName()] = label->text();
            shown.commentShown = !dialog.findChild<QGroupBox*>(u"CommentBox"_s)->isHidden();
            shown.iconShown = !dialog.findChild<QLabel*>(u"Image1"_s)->pixmap().isNull();
            shown.height = dialog.height();
            return int(QDialog::Accepted);
        });
        form().Properties1Click();
        return shown;
    }
    static QString output(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        // stderr is merged in, so any messages are part of the returned text.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

} // namespace

// The figures agree with zipinfo's for an archive made by 7-Zip (entries, unpacked size,
// folders); the average is the mean of the entries' savings.
TEST_F(ArchivePropertiesTest, FiguresAgreeWithZipinfo)
{
    const QString source = path(u"src"_s);
    writeFile(source + u"/top.txt"_s, QByteArray(5000, 'a'));
    writeFile(source + u"/docs/b.txt"_s, QByteArray(3000, 'b'));
    writeFile(source + u"/docs/deep/c.bin"_s, QByteArray("0123456789"));
    const QString archive = path(u"seven.zip"_s);
    // 7-Zip adds top.txt and, by recursion, the docs tree.
    run(sevenZip(), {u"a"_s, u"-tzip"_s, u"-bd"_s, archive, u"top.txt"_s, u"docs"_s}, source);
    openArchive(archive);
    const Shown shown = properties();

    const QStringList names =
        output(u"zipinfo"_s, {u"-1"_s, archive}).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> folders;
    int files = 0;
    // A name counts as a file unless it ends in '/'. Every folder prefix of each name is added to
    // the set, and a folder entry adds itself too. For example, docs/deep/c.bin adds docs and
    // docs/deep, and docs/ adds docs, so folders are counted whether or not 7-Zip stored folder
    // entries.
    for (const QString& name : names) {
        if (!name.endsWith(u'/')) ++files;
        const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        for (qsizetype depth = 1; depth < parts.size() + (name.endsWith(u'/') ? 1 : 0); ++depth)
            folders.insert(parts.mid(0, depth).join(u'/'));
    }
    const QRegularExpressionMatch totals = QRegularExpression(u"(\\d+) bytes uncompressed"_s)
                                               .match(output(u"zipinfo"_s, {u"-t"_s, archive}));
    ASSERT_TRUE(totals.hasMatch());
    EXPECT_EQ(shown.labels[u"Fileslabel"_s], QString::number(files));
    EXPECT_EQ(shown.labels[u"DirLabel"_s], QString::number(folders.size()));
    // 5000 + 3000 + 10 bytes of the three files make 8010.
    EXPECT_EQ(totals.captured(1), u"8010"_s);
    EXPECT_EQ(shown.labels[u"UnCompLabel"_s], u"8KB"_s); // the status bar's way of writing 8010
    EXPECT_EQ(shown.labels[u"Namelabel"_s], u"seven.zip"_s);
    EXPECT_EQ(shown.labels[u"Pathlabel"_s].trimmed().isEmpty(), false);
    EXPECT_TRUE(shown.labels[u"Complabel"_s].endsWith(u'%'));
    EXPECT_FALSE(shown.labels[u"Sizelabel"_s].isEmpty());
    EXPECT_FALSE(shown.commentShown);
    EXPECT_TRUE(shown.iconShown); // the zip type's icon of the desktop association
    EXPECT_EQ(m_dialogs.dialogs().last().title, u"Zip Properties"_s);
}

TEST_F(ArchivePropertiesTest, CommentGroupOnlyWithACommentAndNoEntriesShowZeroPercent)
{
    openArchive(makeArchive(u"noted.zip"_s, {{u"A.TXT"_s, QByteArray(1000, 'a')}}, u"A comment"_s));
    const Shown noted = properties();
    EXPECT_TRUE(noted.commentShown);
    EXPECT_EQ(noted.labels[u"CommentLable"_s], u"A comment"_s);

    openArchive(makeArchive(u"plain.zip"_s, {{u"A.TXT"_s, QByteArray(1000, 'a')}}));
    const Shown plain = properties();
    EXPECT_FALSE(plain.commentShown);
    // Hiding the comment group makes the form shorter.
    EXPECT_LT(plain.height, noted.height);

    // An archive holding only a folder entry has no files, and its compression shows 0%.
    openArchive(makeArchive(u"folders.zip"_s, {{u"EMPTY/"_s, {}}}));
    const Shown empty = properties();
    EXPECT_EQ(empty.labels[u"Complabel"_s], u"0%"_s);
    EXPECT_EQ(empty.labels[u"Fileslabel"_s], u"0"_s);
}

TEST_F(ArchivePropertiesTest, ALongFolderKeepsItsRootAndLastFolders)
{
    const QFontMetrics metrics(QFont(u"DejaVu Sans"_s, 10));
    const QString folder = u"/home/someone/projects/archives/2024/very/deep/inside"_s;
    // A path that fits is returned with a leading space.
    EXPECT_EQ(operations::TPropForm::ShortenPath(u"/tmp"_s, metrics, 300), u" /tmp"_s);
    const QString cut = operations::TPropForm::ShortenPath(folder, metrics, 150);
    EXPECT_TRUE(cut.startsWith(u" /.../"_s)) << cut.toStdString();
    // mid(5) drops the leading " /..." and keeps the slash after it, so the rest must be a tail of
    // the original path.
    EXPECT_TRUE(folder.endsWith(cut.mid(5))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), 150);
    EXPECT_TRUE(cut.endsWith(u"/deep/inside"_s)) << cut.toStdString();
}

// New Archive: an existing file is replaced by an empty archive before the files to add are
// asked for; the window shows the new archive.
TEST_F(ArchivePropertiesTest, NewArchiveReplacesAnExistingFileWithAnEmptyArchive)
{
    const QString old = makeArchive(u"old.zip"_s, {{u"A.TXT"_s, "a"}});
    for (const QString& chosen : {path(u"fresh"_s), old}) {
        SCOPED_TRACE(chosen.toStdString());
        // A chosen name without .zip gets it added.
        const QString expected = chosen.endsWith(u".zip"_s) ? chosen : chosen + u".zip"_s;
        newForm();
        m_dialogs = {};
        m_dialogs.answerPick({chosen});
        operations::NewArchiveCommand command(form());
        QString atAdd;
        // Replaced to see the state at the moment files would be added: the empty archive already
        // exists, the window shows it, and the form is busy.
        command.AddFilesToNewArchive = [&] {
            atAdd = output(u"unzip"_s, {u"-l"_s, expected});
            EXPECT_EQ(form().engine().ZipFileName(), expected);
            EXPECT_TRUE(form().Busy());
        };
        command.ExplorerButton3Click();
        EXPECT_EQ(m_dialogs.picks().first().title, u"New Archive"_s);
        EXPECT_TRUE(atAdd.contains(u"0 files"_s) || atAdd.contains(u"empty"_s))
            << atAdd.toStdString();
        // 22 bytes is an empty zip: the end of central directory record alone.
        EXPECT_EQ(QFileInfo(expected).size(), 22);
        EXPECT_TRUE(captions().isEmpty());
        EXPECT_FALSE(form().Busy());
    }
}
