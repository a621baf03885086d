// The Templates menu and building archives from templates, end to end on files the tests make,
// with the real zip libraries; what the archive holds is read back with unzip (and tested).

#include "templates/ApplyTemplate.h"

#include "TemplatesFixture.h"
#include "templates/TemplatesMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

using namespace Qt::StringLiterals;
using templates::TemplateSettings;

namespace {

class ApplyTemplateTest : public TemplatesFixture
{
protected:
    QMenu& templatesMenu() { return *control<QMenu>("Tools1"); }
    // Opens the Templates menu as a person would (it is rebuilt on opening).
    void openMenu() { Q_EMIT templatesMenu().aboutToShow(); }
    QList<QMenu*> folderMenus()
    {
        QList<QMenu*> menus;
        for (QAction* action : templatesMenu().actions())
            if (action->menu() != nullptr) menus << action->menu();
        return menus;
    }
    void apply(const QString& name) { templates::ApplyTemplate(form(), store(), name); }
    // src/a.txt, src/b.txt, src/c.doc, src/sub/d.txt, src/sub/deeper/e.txt
    QString makeSources()
    {
        const QString src = path(u"src"_s);
        writeFile(src + u"/a.txt"_s, "a");
        writeFile(src + u"/b.txt"_s, "b");
        writeFile(src + u"/c.doc"_s, "c");
        writeFile(src + u"/sub/d.txt"_s, "d");
        writeFile(src + u"/sub/deeper/e.txt"_s, "e");
        return src;
    }
};

} // namespace

// Two folders of two templates: commands 1224 to 1227 in folder order, each folder once however
// often the menu opens; the fourth command applies the second template of the second folder.
TEST_F(ApplyTemplateTest, MenuNumbersTemplatesOverFoldersAndRebuildsOnOpening)
{
    openMenu();
    EXPECT_TRUE(folderMenus().isEmpty());
    QAction* separator = templatesMenu().actions().value(1);
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_FALSE(separator->isVisible());

    const QString src = makeSources();
    for (const QString& name : {u"alpha"_s, u"beta"_s, u"gamma"_s, u"delta"_s})
        saveTemplate(name, name < u"c"_s ? u"Backups"_s : u"work"_s, {src + u"/a.txt"_s},
                     {path(name + u".zip"_s)});
    saveTemplate(u"lonely"_s, u"Empty"_s, {src + u"/a.txt"_s});
    store().Delete(u"lonely"_s); // its folder goes with it
    platform::Registry().createKey(platform::RegistryRoot::LocalMachine,
                                   store().TemplatesKey() + u"\\Nothing"_s);
    openMenu();
    openMenu();
    EXPECT_TRUE(separator->isVisible());
    const QList<QMenu*> menus = folderMenus();
    ASSERT_EQ(menus.size(), 2); // the folder without templates gets no sub-menu
    EXPECT_EQ(menus[0]->title(), u"Backups"_s);
    EXPECT_EQ(menus[1]->title(), u"work"_s);
    QStringList captions;
    QList<int> numbers;
    for (QMenu* menu : menus)
        for (QAction* item : menu->actions()) {
            captions << item->text();
            numbers << item->data().toInt();
        }
    EXPECT_EQ(captions, (QStringList{u"alpha"_s, u"beta"_s, u"delta"_s, u"gamma"_s}));
    EXPECT_EQ(numbers, (QList<int>{1224, 1225, 1226, 1227}));
    EXPECT_EQ(templatesMenu().actions().indexOf(menus[0]->menuAction()), 2);

    menus[1]->actions()[1]->trigger();
    EXPECT_EQ(form().engine().ZipFileName(), path(u"gamma.zip"_s));
    EXPECT_EQ(entries(path(u"gamma.zip"_s)), QStringList{u"a.txt"_s});

    // Beyond the 101 commands that can be chosen nothing is applied.
    templates::TemplateCommand(form(), store(), templates::LastTemplateCommand + 1);
    templates::TemplateCommand(form(), store(), templates::FirstTemplateCommand - 1);
    EXPECT_EQ(templates::TemplateNumber(store(), 4), QString());
    EXPECT_EQ(form().engine().ZipFileName(), path(u"gamma.zip"_s));
}

// Masks and single files, with and without paths and sub-folders, and moving.
TEST_F(ApplyTemplateTest, BuildsTheArchiveTheTemplateNames)
{
    struct Case
    {
        const char* title;
        TemplateSettings settings;
        QStringList expected; // relative to src; with paths the folder is put in front
        bool moved;
    };
    const Case cases[] = {
        {"masks",
         {QString(), false, 0, 1, false, false, false},
         {u"a.txt"_s, u"b.txt"_s, u"c.doc"_s},
         false},
        {"paths",
         {QString(), false, 0, 0, true, false, false},
         {u"a.txt"_s, u"b.txt"_s, u"c.doc"_s},
         false},
        {"recurse",
         {QString(), false, 0, 3, true, false, true},
         {u"a.txt"_s, u"b.txt"_s, u"c.doc"_s, u"sub/d.txt"_s, u"sub/deeper/e.txt"_s},
         false},
        {"move",
         {QString(), false, 0, 2, false, true, false},
         {u"a.txt"_s, u"b.txt"_s, u"c.doc"_s},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QDir(path(u"src"_s)).removeRecursively();
        const QString src = makeSources();
        const QString archive = path(QString::fromLatin1(c.title) + u".zip"_s);
        TemplateSettings settings = c.settings;
        settings.ArchiveName = archive;
        // The list as an older version wrote it: '\' between folders.
        const QString oldStyle = QString(src).replace(u'/', u'\\');
        saveTemplate(u"t"_s, u"f"_s, {src + u"/*.txt"_s, oldStyle + u"\\c.doc"_s}, settings);
        apply(u"t"_s);

        QStringList expected;
        for (const QString& name : c.expected)
            expected << (settings.UsePaths ? src.mid(1) + u'/' + name : name);
        expected.sort();
        EXPECT_EQ(entries(archive), expected);
        EXPECT_EQ(form().engine().ZipFileName(), archive);
        EXPECT_EQ(QFile::exists(src + u"/a.txt"_s), !c.moved);
        EXPECT_EQ(QFile::exists(src + u"/c.doc"_s), !c.moved);
        EXPECT_TRUE(QFile::exists(src + u"/sub/d.txt"_s));
        // The template's options stay in the engine.
        EXPECT_EQ(form().engine().MoveFiles(), settings.Move);
        EXPECT_EQ(form().engine().Recurse(), settings.Recurse);
        EXPECT_EQ(form().engine().Compression(), (QList<int>{9, 6, 1, 0}[settings.Compression]));
        EXPECT_FALSE(form().Busy());
    }
    EXPECT_EQ(m_dialogs.boxTexts(), QStringList());
}

// The archive holds an old a.txt and b.txt; on disk a.txt is newer, b.txt older, c.txt new.
TEST_F(ApplyTemplateTest, MethodsAddUpdateAndFreshen)
{
    const QString src = path(u"src"_s);
    writeFile(src + u"/a.txt"_s, "new a", New);
    writeFile(src + u"/b.txt"_s, "old b", Old);
    writeFile(src + u"/c.txt"_s, "new c", New);
    struct Case
    {
        int method;
        QByteArray b;
        bool cAdded;
    };
    const Case cases[] = {{0, "old b", true}, {1, "b in zip", true}, {2, "b in zip", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const QString archive =
            makeArchive(u"dates.zip"_s, {{u"a.txt"_s, "a in zip"}, {u"b.txt"_s, "b in zip"}});
        saveTemplate(u"dates"_s, u"f"_s, {src + u"/*.txt"_s}, {archive, false, c.method});
        apply(u"dates"_s);
        EXPECT_EQ(entryData(archive, u"a.txt"_s), "new a");
        EXPECT_EQ(entryData(archive, u"b.txt"_s), c.b);
        EXPECT_EQ(entries(archive).contains(u"c.txt"_s), c.cAdded);
    }
    // A method the program does not know adds nothing.
    const QString archive = makeArchive(u"dates.zip"_s, {{u"a.txt"_s, "a in zip"}});
    saveTemplate(u"dates"_s, u"f"_s, {src + u"/*.txt"_s}, {archive, false, 7});
    apply(u"dates"_s);
    EXPECT_EQ(entries(archive), QStringList{u"a.txt"_s});
    EXPECT_FALSE(form().Busy());
}

// "Prompt": the New Archive dialog names the archive; an existing one is replaced by a new one
// holding only the template's files; cancelling changes nothing.
TEST_F(ApplyTemplateTest, PromptAsksForTheArchive)
{
    const QString src = makeSources();
    const QString open = makeArchive(u"open.zip"_s, {{u"OPEN.TXT"_s, "o"}});
    const QString existing = makeArchive(u"existing.zip"_s, {{u"OLD.TXT"_s, "o"}});
    openArchive(open);
    saveTemplate(u"ask"_s, u"f"_s, {src + u"/a.txt"_s}, {u"never.zip"_s, true});

    apply(u"ask"_s); // cancelled
    ASSERT_EQ(m_dialogs.picks().size(), 1);
    EXPECT_EQ(m_dialogs.picks()[0].kind, platform::PickerKind::SaveFile);
    EXPECT_EQ(m_dialogs.picks()[0].startPath, folder());
    EXPECT_EQ(form().engine().ZipFileName(), open);
    EXPECT_FALSE(form().Busy());

    m_dialogs.answerPick({existing});
    apply(u"ask"_s);
    EXPECT_EQ(form().engine().ZipFileName(), existing);
    EXPECT_EQ(entries(existing), QStringList{u"a.txt"_s});
    EXPECT_FALSE(QFile::exists(path(u"never.zip"_s)));
}

// Without a folder in its name the archive lands in the current folder; without a name at all
// it is named after the template.
TEST_F(ApplyTemplateTest, ArchiveNamesWithoutAFolderAreTakenFromTheCurrentFolder)
{
    const QString src = makeSources();
    const QString current = QDir::currentPath();
    QDir().mkpath(path(u"cwd"_s));
    QDir::setCurrent(path(u"cwd"_s));
    saveTemplate(u"rel"_s, u"f"_s, {src + u"/a.txt"_s}, {u"relative.zip"_s});
    saveTemplate(u"unnamed"_s, u"f"_s, {src + u"/b.txt"_s});
    apply(u"rel"_s);
    apply(u"unnamed"_s);
    QDir::setCurrent(current);
    EXPECT_EQ(entries(path(u"cwd/relative.zip"_s)), QStringList{u"a.txt"_s});
    EXPECT_EQ(entries(path(u"cwd/unnamed"_s)), QStringList{u"b.txt"_s});
}

// A list that cannot be read is reported; the open archive, and one the prompt would have
// replaced, stay as they were and the window is left idle.
TEST_F(ApplyTemplateTest, AnUnreadableListIsReportedAndNothingChanges)
{
    const QString open = makeArchive(u"open.zip"_s, {{u"OPEN.TXT"_s, "o"}});
    openArchive(open);
    saveTemplate(u"broken"_s, u"f"_s, {u"/a"_s}, {QString(), true});
    const QString list = store().ListFile(u"broken"_s);
    ASSERT_TRUE(QFile::remove(list));
    QDir().mkpath(list); // a folder where the list should be
    m_dialogs.answerPick({open});

    apply(u"broken"_s);
    ASSERT_EQ(m_dialogs.boxes().size(), 1);
    EXPECT_EQ(m_dialogs.boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(m_dialogs.boxTexts()[0].contains(u"\"broken\""_s));
    EXPECT_TRUE(m_dialogs.picks().isEmpty());
    EXPECT_EQ(form().engine().ZipFileName(), open);
    EXPECT_EQ(entries(open), QStringList{u"OPEN.TXT"_s});
    EXPECT_FALSE(form().Busy());
}

// Each line's folder gets the masks of every folder below it, deepest first.
TEST_F(ApplyTemplateTest, RecurseAppendsTheFoldersBelowEachLine)
{
    const QString data = path(u"DATA"_s);
    QDir().mkpath(data + u"/A/B"_s);
    QStringList lines{data + u"/*.txt"_s, data + u"/x.doc"_s};
    templates::AddRecursedFolders(lines);
    EXPECT_EQ(lines, (QStringList{data + u"/*.txt"_s, data + u"/x.doc"_s, data + u"/A/B/*.*"_s,
                                  data + u"/A/*.*"_s}));
}
