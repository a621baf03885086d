// The Extract Files dialog: what it offers for the archive and selection on show, its rules for
// the destination and the mask, "Create Dir", and the history of destinations.

#include "OperationsFixture.h"
#include "operations/ExtractCommand.h"
#include "operations/TExtractForm.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

using namespace Qt::StringLiterals;
using platform::RegistryRoot;
using testsupport::ArchiveFile;

namespace {

// Looks up a named child widget. A missing widget is recorded as a non-fatal failure tagged with
// its name, and the pointer is returned as it was found.
template <typename T> T* child(QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Six flags read together, so one comparison checks the whole dialog. Their order matches the
// expectations in the case table: mask radio enabled, selection radio enabled, mask radio checked,
// DirBox enabled, Extract enabled, Create Dir enabled.
struct DialogState
{
    bool maskEnabled, selEnabled, maskChecked, dirBoxEnabled, okEnabled, createEnabled;
    friend bool operator==(const DialogState&, const DialogState&) = default;
};

// Lets gtest print both states by control name when an EXPECT_EQ on DialogState fails.
std::ostream& operator<<(std::ostream& os, const DialogState& s)
{
    return os << "{MaskBtn enabled " << s.maskEnabled << ", SelBtn enabled " << s.selEnabled
              << ", MaskBtn checked " << s.maskChecked << ", DirBox enabled " << s.dirBoxEnabled
              << ", Extract " << s.okEnabled << ", Create Dir " << s.createEnabled << "}";
}

// Reads each control at the moment of the call, so it must run after the destination and mask have
// been typed for the state to reflect them.
DialogState stateOf(QDialog& d)
{
    return {child<QRadioButton>(d, "MaskBtn")->isEnabled(),
            child<QRadioButton>(d, "SelBtn")->isEnabled(),
            child<QRadioButton>(d, "MaskBtn")->isChecked(),
            child<QCheckBox>(d, "DirBox")->isEnabled(),
            child<QPushButton>(d, "OKBtn")->isEnabled(),
            child<QPushButton>(d, "CreateBtn")->isEnabled()};
}

class ExtractDialogTest : public OperationsFixture
{
protected:
    // The Extract subkey under the form's settings key, joined with a backslash as in a registry
    // path.
    QString historyKey() { return form().SettingsKey() + u"\\Extract"_s; }
};

} // namespace

TEST_F(ExtractDialogTest, OffersWhatTheArchiveSelectionDestinationAndMaskAllow)
{
    const QString withFolders = makeExampleArchive();
    const QString flat = makeArchive(u"flat.zip"_s, {{u"ONE.TXT"_s, "1"}, {u"TWO.TXT"_s, "2"}});
    QDir().mkpath(path(u"out"_s));
    // One dialog situation: the archive and selection shown, the text typed into the destination
    // and mask fields, and the state the dialog must reach.
    struct Case
    {
        const char* name;
        QString archive;
        QStringList selected;
        QString destination; // relative to the test folder unless absolute or empty
        QString mask;
        DialogState expected;
    };
    // Worked case: "a file selected" expects {true, true, true, true, true, false}. Both radios
    // are offered and the mask stays checked. DirBox is enabled because the archive has folders.
    // Extract is enabled because "out" exists. Create Dir is off.
    const Case cases[] = {
        {"nothing selected: mask forced",
         withFolders,
         {},
         u"out"_s,
         u"*.*"_s,
         {false, false, true, true, true, false}},
        {"only a folder item selected: mask forced",
         withFolders,
         {u"DOCS"_s},
         u"out"_s,
         u"*.*"_s,
         {false, false, true, true, true, false}},
        {"a file selected: both offered, mask checked",
         withFolders,
         {u"A.TXT"_s},
         u"out"_s,
         u"*.*"_s,
         {true, true, true, true, true, false}},
        {"archive without folders: no archive paths",
         flat,
         {u"ONE.TXT"_s},
         u"out"_s,
         u"*.*"_s,
         {true, true, true, false, true, false}},
        {"missing folder: Create Dir instead of Extract",
         withFolders,
         {},
         u"out/new/deeper"_s,
         u"*.*"_s,
         {false, false, true, true, false, true}},
        {"relative path: neither",
         withFolders,
         {},
         u"@relative/out"_s,
         u"*.*"_s,
         {false, false, true, true, false, false}},
        {"a file, not a folder: neither",
         withFolders,
         {},
         u"example.zip"_s,
         u"*.*"_s,
         {false, false, true, true, false, false}},
        {"mask without a wildcard",
         withFolders,
         {},
         u"out"_s,
         u"readme.txt"_s,
         {false, false, true, true, false, false}},
        {"mask ending in a dot",
         withFolders,
         {},
         u"out"_s,
         u"*."_s,
         {false, false, true, true, false, false}},
        {"mask without a dot",
         withFolders,
         {},
         u"out"_s,
         u"*"_s,
         {false, false, true, true, false, false}},
        {"mask of one extension",
         withFolders,
         {},
         u"out"_s,
         u"*.txt"_s,
         {false, false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(c.archive);
        selectItems(c.selected);
        // An '@' prefix marks a destination passed on verbatim. For example, "@relative/out"
        // becomes the relative "relative/out", which disables both Extract and Create Dir. Other
        // entries are resolved under the test folder.
        const QString destination =
            c.destination.startsWith(u'@') ? c.destination.mid(1) : path(c.destination);
        // Stays empty if the dialog is never driven, so the ASSERT below fails instead of
        // comparing a default state.
        std::optional<DialogState> seen;
        extractWith([&](QDialog& dialog) {
            child<QComboBox>(dialog, "Picked")->setEditText(destination);
            child<QLineEdit>(dialog, "MaskEdit")->setText(c.mask);
            seen = stateOf(dialog);
            // Whether or not DirBox is enabled, it starts unchecked in every case.
            EXPECT_FALSE(child<QCheckBox>(dialog, "DirBox")->isChecked());
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, c.expected);
    }
}

TEST_F(ExtractDialogTest, CreateDirMakesTheFolderAndSaysWhenItCannot)
{
    openArchive(makeExampleArchive());
    writeFile(path(u"plain-file"_s), "x");
    // The trailing slash still yields the nested folder. Once it exists, Extract takes over from
    // Create Dir.
    extractWith([&](QDialog& dialog) {
        auto* picked = child<QComboBox>(dialog, "Picked");
        picked->setEditText(path(u"made/inner/"_s));
        child<QPushButton>(dialog, "CreateBtn")->click();
        EXPECT_TRUE(QFileInfo(path(u"made/inner"_s)).isDir());
        EXPECT_TRUE(child<QPushButton>(dialog, "OKBtn")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dialog, "CreateBtn")->isEnabled());

        // A path below a regular file counts as a missing folder, so Create Dir is offered, but
        // creating it fails. The message quotes the path as typed.
        picked->setEditText(path(u"plain-file/below"_s));
        EXPECT_TRUE(child<QPushButton>(dialog, "CreateBtn")->isEnabled());
        child<QPushButton>(dialog, "CreateBtn")->click();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_dialogs.boxTexts(),
              QStringList{u"Could not create directory "_s + path(u"plain-file/below"_s)});
}

// Twenty-five remembered folders (two gone, one twice) are offered sorted
// and without the gone ones; after a use the history holds twenty, the used folder first.
TEST_F(ExtractDialogTest, HistoryKeepsTwentyWithTheUsedFolderFirst)
{
    openArchive(makeExampleArchive());
    const platform::Registry store;
    constexpr auto HKLM = RegistryRoot::LocalMachine;
    QStringList remembered;
    // Counting down fills the list as remembered[0] = dest25, [1] = dest24, [2] = dest23, [3] =
    // dest22. The two-digit padding makes text order equal numeric order.
    for (int i = 25; i >= 1; --i) {
        const QString folder = path(u"dest%1"_s.arg(i, 2, 10, QChar(u'0')));
        if (i != 7 && i != 8) QDir().mkpath(folder); // 7 and 8 have vanished
        remembered << folder;
    }
    remembered[3] = remembered[2]; // dest22 is not remembered, dest23 twice
    // The key's default value holds the number of DirN entries.
    store.writeDefault(HKLM, historyKey(), u"25"_s);
    for (int i = 0; i < remembered.size(); ++i)
        store.writeString(HKLM, historyKey(), u"Dir%1"_s.arg(i + 1), remembered[i]);
    // LastDir is what the combo shows as its current text on open.
    store.writeString(HKLM, historyKey(), u"LastDir"_s, path(u"dest05"_s));
    QDir().mkpath(path(u"used"_s));

    QStringList offered;
    extractWith([&](QDialog& dialog) {
        auto* picked = child<QComboBox>(dialog, "Picked");
        EXPECT_EQ(picked->currentText(), path(u"dest05"_s));
        for (int i = 0; i < picked->count(); ++i)
            offered << picked->itemText(i);
        picked->setEditText(path(u"used"_s));
        return int(QDialog::Accepted);
    });
    // Expected offer: dest01 to dest25 without 07 and 08 (not on disk) and 22 (overwritten),
    // sorted ascending, with the duplicate dest23 listed once. That is 22 entries.
    QStringList expectedOffer;
    for (int i = 1; i <= 25; ++i)
        if (i != 7 && i != 8 && i != 22)
            expectedOffer << path(u"dest%1"_s.arg(i, 2, 10, QChar(u'0')));
    EXPECT_EQ(offered, expectedOffer);

    // Accepting rewrites the history to twenty entries. Dir1 is the used folder, and Dir2 to Dir20
    // are the first nineteen offered entries: dest01–dest06, then dest09–dest21.
    EXPECT_EQ(store.readDefault(HKLM, historyKey()), u"20"_s);
    EXPECT_EQ(store.readString(HKLM, historyKey(), u"LastDir"_s), path(u"used"_s));
    EXPECT_EQ(store.readString(HKLM, historyKey(), u"Dir1"_s), path(u"used"_s));
    for (int i = 2; i <= 20; ++i)
        EXPECT_EQ(store.readString(HKLM, historyKey(), u"Dir%1"_s.arg(i)), offered[i - 2]) << i;
}

TEST_F(ExtractDialogTest, CancelTouchesNeitherHistoryNorEngine)
{
    openArchive(makeExampleArchive());
    const platform::Registry store;
    constexpr auto HKLM = RegistryRoot::LocalMachine;
    QDir().mkpath(path(u"kept"_s));
    QDir().mkpath(path(u"target"_s));
    store.writeDefault(HKLM, historyKey(), u"1"_s);
    store.writeString(HKLM, historyKey(), u"Dir1"_s, path(u"kept"_s));
    store.writeString(HKLM, historyKey(), u"LastDir"_s, path(u"kept"_s));
    // Snapshot of the history's value names, taken to prove that a rejected dialog writes nothing.
    const QStringList valuesBefore = store.valueNames(HKLM, historyKey());
    TZipEngine& engine = form().engine();
    const bool usePaths = engine.UsePaths();
    const QString directory = engine.ExtractDirectory();

    extractWith([&](QDialog& dialog) {
        child<QComboBox>(dialog, "Picked")->setEditText(path(u"target"_s));
        // Flips DirBox against the engine's current UsePaths, so any dialog setting leaking into
        // the engine would change it.
        child<QCheckBox>(dialog, "DirBox")->setChecked(!usePaths);
        child<QCheckBox>(dialog, "OverwriteBox")->setChecked(true);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(store.valueNames(HKLM, historyKey()), valuesBefore);
    EXPECT_EQ(store.readString(HKLM, historyKey(), u"LastDir"_s), path(u"kept"_s));
    EXPECT_EQ(store.readDefault(HKLM, historyKey()), u"1"_s);
    EXPECT_EQ(engine.UsePaths(), usePaths);
    EXPECT_EQ(engine.ExtractDirectory(), directory);
    // The overwrite box was ticked in the dialog, yet the engine keeps asking.
    EXPECT_EQ(engine.Overwrite(), zowAsk);
    EXPECT_TRUE(filesIn(path(u"target"_s)).isEmpty());
    EXPECT_TRUE(m_dialogs.boxTexts().isEmpty());
}

TEST_F(ExtractDialogTest, HelpOpensTheExtractTopic)
{
    openArchive(makeExampleArchive());
    QStringList topics;
    // Queued before the command runs. Clicking NewButton1 reports a topic through the callback
    // given below, and the dialog is then rejected.
    m_dialogs.driveDialog([](QDialog& dialog) {
        child<QPushButton>(dialog, "NewButton1")->click();
        return int(QDialog::Rejected);
    });
    // Runs the Extract command with the history key and a callback that collects each requested
    // help topic instead of opening it.
    operations::ExplorerButton2Click(
        form(), {historyKey(), [&](const QString& topic) { topics << topic; }});
    EXPECT_EQ(topics, QStringList{u"hlp_Extract"_s});
    // The topic is one the user's guide has.
    QFile guide(QStringLiteral(WINTARN_SOURCE_DIR "/docs/help/index.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    EXPECT_TRUE(guide.readAll().contains("id=\"hlp_Extract\""));
}
