/*
 * Helpers for the add tests. queueAdd pre-answers the next Add Files dialog by clicking its radio
 * buttons and setting its check boxes from an AddRequest, so it must be queued before the command
 * that shows the dialog. add does exactly that and then presses the form's Add button. entries,
 * entryData and methods read the archive back through external unzip and 7-Zip processes. Tmpfs
 * mounts a tmpfs of a given size for as long as the object lives.
 */
#include "AddFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using operations::TAddFilesDialog;

namespace {

// Waits up to 120 seconds and returns standard output decoded as UTF-8. Standard error and the
// exit code are ignored.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void AddFixture::queueAdd(const AddRequest& request)
{
    m_dialogs.driveDialog([request](QDialog& shown) {
        auto* dialog = qobject_cast<TAddFilesDialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        // Both tables are indexed by the enum's integer value, so their order must follow the
        // order of the enumerators.
        static const char* const actions[] = {"AddBtn", "RefreshBtn", "UpdateBtn"};
        static const char* const levels[] = {"BestBtn", "NormalBtn", "LeastBtn", "NoneBtn"};
        dialog->findChild<QRadioButton*>(QString::fromLatin1(actions[int(request.action)]))
            ->click();
        dialog->findChild<QRadioButton*>(QString::fromLatin1(levels[int(request.level)]))->click();
        dialog->findChild<QCheckBox*>(u"PathsBox"_s)->setChecked(request.includePaths);
        dialog->findChild<QCheckBox*>(u"MoveBox"_s)->setChecked(request.moveFiles);
        dialog->findChild<QCheckBox*>(u"RecurseBox"_s)->setChecked(request.recurse);
        dialog->selectFiles(request.folder, request.names);
        // The dialog returns Accepted, as the "&Add" button does when it closes the dialog through
        // accept().
        return int(QDialog::Accepted); // closed through accept(), as the "&Add" button does
    });
}

void AddFixture::add(const AddRequest& request)
{
    queueAdd(request);
    form().ExplorerButton4Click();
}

QStringList AddFixture::entries(const QString& archive)
{
    // Both tools test the archive before it is listed.
    run(u"unzip"_s, {u"-tq"_s, archive});
    run(sevenZip(), {u"t"_s, u"-bd"_s, archive});
    // `-Z1` prints one stored name per line. The names are sorted so comparisons do not depend on
    // archive order.
    QStringList names = output(u"unzip"_s, {u"-Z1"_s, archive}).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QByteArray AddFixture::entryData(const QString& archive, const QString& name)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, archive, name});
    unzip.waitForFinished(120000);
    return unzip.readAllStandardOutput();
}

QMap<QString, QString> AddFixture::methods(const QString& archive)
{
    QMap<QString, QString> byName;
    for (const QString& line : output(u"unzip"_s, {u"-v"_s, archive}).split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        // Length Method Size Cmpr Date Time CRC-32 Name
        bool counted = false;
        fields.value(0).toLongLong(&counted);
        // Only entry rows are kept: their first field is a number and the seventh is an
        // 8-character CRC. Header, separator and totals lines fail this test. The name is rejoined
        // from field 7 onward, because a name may contain spaces.
        if (fields.size() >= 8 && counted && fields[6].size() == 8)
            byName.insert(fields.mid(7).join(u' '), fields[1]);
    }
    return byName;
}

AddFixture::Tmpfs::Tmpfs(const QString& folder, const QString& size) : folder(folder)
{
    QDir().mkpath(folder);
    // `ready` is true only when mount exits with 0, and the destructor unmounts only in that case.
    ready = QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + size,
                                           u"tmpfs"_s, folder}) == 0;
}

AddFixture::Tmpfs::~Tmpfs()
{
    if (ready) QProcess::execute(u"umount"_s, {folder});
}
