// The main tiles, configuration tabs and maintenance tabs over the real
// access control with logged users of chosen rights, on both kinds of
// station and in each state of an editor-only station's profile.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/application/page_models.h>

#include <core/d_app_data.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTranslator>
#include <test_support/tree_paths.h>

using StationApplication::PageModelInputs;
using StationApplication::PageModels;
using StationApplication::ProfileState;

// Lets a ProfileState travel through a QVariant, which addColumn and QFETCH need. It stands at
// global scope, outside the unnamed namespace, as the macro requires.
Q_DECLARE_METATYPE(ProfileState)

namespace {

// The data rows carry this as an int, so the enum needs no metatype declaration of its own.
enum class Station { Production, EditorOnly };

ProfileState noProfiles()
{
    return ProfileState();
}
ProfileState profileNotSelected()
{
    // The first flag alone is set: profiles exist but none is chosen. The expected default tab is
    // then 8, against 14 when no flag is set.
    return ProfileState { true, false, false, false };
}
ProfileState profileEdited()
{
    // Differs from profileReady() in the third flag alone. That flag is what turns the editor,
    // import, export and clone tiles from "e" to "d" for F.
    return ProfileState { true, true, true, false };
}
ProfileState profileReady()
{
    return ProfileState { true, true, false, false };
}

// One letter per entry: "h" hidden and not allowed, "H" hidden but allowed,
// "d" shown disabled, "e" shown and allowed.
QString tileStates(const QVariantList &tiles)
{
    // The letters follow the order of the list, so one string comparison checks the number of
    // tiles, their order and both flags. A missing key reads as false and would show as "h" or
    // "d".
    QString states;
    for (const QVariant &tile : tiles) {
        const QVariantMap entry = tile.toMap();
        const bool visible = entry.value(DAppData::C_ModelKeyVisible).toBool();
        const bool allowed = entry.value(DAppData::C_ModelKeyAllowed).toBool();
        states += visible ? (allowed ? QLatin1Char('e') : QLatin1Char('d'))
                          : (allowed ? QLatin1Char('H') : QLatin1Char('h'));
    }
    return states;
}

// One digit per tab, its visibility; an entry that is not allowed shows as "x".
QString tabStates(const QVariantList &tabs)
{
    QString states;
    for (const QVariant &tab : tabs) {
        const QVariantMap entry = tab.toMap();
        // The allowed flag is tested first, so "x" hides the visibility digit. No expected string
        // below holds an "x": tabs are withheld by hiding them, never by marking them as not
        // allowed.
        if (!entry.value(DAppData::C_ModelKeyAllowed).toBool())
            states += QLatin1Char('x');
        else
            states += entry.value(DAppData::C_ModelKeyVisible).toBool() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

// Picks one key out of each entry, in list order. An entry without the key gives an empty string
// rather than being dropped, so the positions still match.
QStringList column(const QVariantList &entries, const QString &key)
{
    QStringList values;
    for (const QVariant &entry : entries)
        values << entry.toMap().value(key).toString();
    return values;
}

} // namespace

class TestPageModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listsFollowRightsStationAndProfile_data();
    void listsFollowRightsStationAndProfile();
    void entriesKeepTheirNamesIconsAndTitles();
    void titlesAreTranslatedAtEachBuild();
    void tilePositionsAreLearntFromTheBuiltTiles();
    void withoutAccessControlEveryListIsEmpty();

private:
    // One user for each set of roles the data rows name. The row with empty roles stands for
    // nobody logged and has no user here.
    StationTest::AccessUsers m_users { { "O", "F", "T", "C", "G", "JZRM", "J", "W" } };
};

void TestPageModels::initTestCase()
{
    // A failure in initTestCase() makes QtTest skip the test functions, so none of them runs on
    // users that did not load.
    QVERIFY(m_users.isLoaded());
}

void TestPageModels::listsFollowRightsStationAndProfile_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("roles");
    // Needs the metatype declared at the top of the file.
    QTest::addColumn<ProfileState>("profile");
    // profile editor import export production sequenceRework viewReport maintenance clone
    QTest::addColumn<QString>("tiles");
    // home general networks workplace directories users userGroups regionalSettings
    // reportTemplates printer barcode comments sequence services communication
    QTest::addColumn<QString>("configuration");
    // home systemUpdate workplace storage devicesTest
    QTest::addColumn<QString>("maintenance");
    // The expected index follows the station and the profile state, not the visible tabs: 1 on a
    // production station, and on an editor-only one 14 without profiles, 8 with none selected and
    // 3 once one is.
    QTest::addColumn<int>("defaultIndex");

    const int production = int(Station::Production);
    const int editor = int(Station::EditorOnly);
    // Read by position, "hdhheHddh" has production, the fifth tile, as the one that is shown and
    // allowed. The default index is still 1, although the general tab is hidden here.
    QTest::newRow("production, only O") << production << "O" << noProfiles() << "hdhheHddh"
                                        << "000000000000000"
                                        << "00000" << 1;
    // F is allowed every tile, yet profile, import, export and clone stay hidden as "H" on a
    // production station. In the same way communication, the last tab, is the one configuration
    // tab not shown.
    QTest::newRow("production, F") << production << "F" << noProfiles() << "HeHHeeeeH"
                                   << "111111111111110"
                                   << "11111" << 1;
    // Against the row for O a single letter changes: production goes from "e" to "d". The
    // sequenceRework tile is hidden but allowed even with nobody logged.
    QTest::newRow("production, nobody logged") << production << "" << noProfiles() << "hdhhdHddh"
                                               << "000000000000000"
                                               << "00000" << 1;
    // The ones at positions 0, 1, 8, 10, 11 and 12 are home, general, reportTemplates, barcode,
    // comments and sequence. Maintenance offers home and workplace, and its tile is enabled to
    // match.
    QTest::newRow("production, T") << production << "T" << noProfiles() << "hdhhdHdeh"
                                   << "110000001011100"
                                   << "10100" << 1;
    // Shows home, networks, workplace, directories, users, regionalSettings, printer and services:
    // apart from home, none of the tabs T sees.
    QTest::newRow("production, C") << production << "C" << noProfiles() << "hdhhdHddh"
                                   << "101111010100010"
                                   << "00000" << 1;
    // A single right opens userGroups at position 6, and the home tab comes with it.
    QTest::newRow("production, G") << production << "G" << noProfiles() << "hdhhdHddh"
                                   << "100000100000000"
                                   << "00000" << 1;
    // The tabs of T plus workplace at position 3, but no maintenance tab, so the maintenance tile
    // stays disabled.
    QTest::newRow("production, W") << production << "W" << noProfiles() << "hdhhdHddh"
                                   << "110100001011100"
                                   << "00000" << 1;
    // Several roles in one user add up: editor, sequenceRework, viewReport and maintenance are
    // enabled. Production stays disabled and no configuration tab is shown, since none of these
    // roles grants them.
    QTest::newRow("production, JZRM") << production << "JZRM" << noProfiles() << "HeHHdeeeH"
                                      << "000000000000000"
                                      << "11111" << 1;
    // Without a profile F can use the profile tile and nothing else; editor, import, export and
    // clone are shown disabled. The default index 14 is the communication tab.
    QTest::newRow("editor-only, F, no profiles") << editor << "F" << noProfiles() << "edddHhHHd"
                                                 << "100000001100001"
                                                 << "11111" << 14;
    // The lists equal those of the row without profiles; the default index alone moves, from 14 to
    // 8, the reportTemplates tab.
    QTest::newRow("editor-only, F, no profile selected") << editor << "F" << profileNotSelected() << "edddHhHHd"
                                                         << "100000001100001"
                                                         << "11111" << 8;
    // A selected profile adds the workplace tab at position 3, which also becomes the default. The
    // tiles stay disabled while the profile is being edited.
    QTest::newRow("editor-only, F, profile edited") << editor << "F" << profileEdited() << "edddHhHHd"
                                                    << "100100001100001"
                                                    << "11111" << 3;
    // With the edit over, editor, import, export and clone turn from "d" to "e"; the tabs do not
    // change.
    QTest::newRow("editor-only, F, profile ready") << editor << "F" << profileReady() << "eeeeHhHHe"
                                                   << "100100001100001"
                                                   << "11111" << 3;
    // Communication is shown here without the home tab, unlike the other rows that show a tab. The
    // default index is 3 even though workplace is hidden, so a caller cannot take the default tab
    // to be visible.
    QTest::newRow("editor-only, J, profile ready") << editor << "J" << profileReady() << "eeeehhhhe"
                                                   << "000000000000001"
                                                   << "00000" << 3;
    // W sees the workplace and reportTemplates tabs but not printer, which F does see. Even the
    // profile tile is disabled for this user.
    QTest::newRow("editor-only, W, profile edited") << editor << "W" << profileEdited() << "ddddhhhhd"
                                                    << "100100001000001"
                                                    << "00000" << 3;
}

void TestPageModels::listsFollowRightsStationAndProfile()
{
    QFETCH(int, station);
    QFETCH(QString, roles);
    QFETCH(ProfileState, profile);
    QFETCH(QString, tiles);
    QFETCH(QString, configuration);
    QFETCH(QString, maintenance);
    QFETCH(int, defaultIndex);

    const PageModelInputs inputs = m_users.inputsFor(roles, station == int(Station::EditorOnly), profile);
    // Without access control the lists come out empty, so the test stops here instead of failing
    // on a confusing comparison of strings.
    QVERIFY(inputs.accessControl);

    PageModels models;
    QCOMPARE(tileStates(models.mainTiles(inputs)), tiles);
    QCOMPARE(tabStates(models.configurationTabs(inputs)), configuration);
    QCOMPARE(tabStates(models.maintenanceTabs(inputs)), maintenance);
    QCOMPARE(models.defaultConfigurationIndex(inputs), defaultIndex);
}

void TestPageModels::entriesKeepTheirNamesIconsAndTitles()
{
    // O has few rights, yet the full lists are expected below: entries that the user may not see
    // are kept in the list and flagged, not left out.
    QVERIFY(m_users.logIn(QStringLiteral("O")));
    PageModelInputs inputs;
    inputs.accessControl = m_users.manager();
    PageModels models;

    // Without a translation the title is the text id itself.
    const QVariantList tiles = models.mainTiles(inputs);
    QCOMPARE(column(tiles, DAppData::C_ModelKeyName),
        QStringList({ "profile", "editor", "import", "export", "production", "sequenceRework", "viewReport",
            "maintenance", "clone" }));
    QCOMPARE(column(tiles, DAppData::C_ModelKeyText),
        QStringList({ "TilesPage_workstations", "TilesPage_Job_manager", "TilesPage_Import", "TilesPage_Export",
            "TilesPage_Operation", "TilesPage_Rework", "TilesPage_Results", "TilesPage_Maintenance",
            "TilesPage_Clone" }));
    QCOMPARE(column(tiles, DAppData::C_ModelKeyIcon),
        QStringList({ "icon-clone", "icon-cubes", "icon-download", "icon-upload", "icon-play-circled", "icon-tools",
            "icon-database", "icon-wrench", "icon-docs" }));

    const QVariantList tabs = models.configurationTabs(inputs);
    QCOMPARE(column(tabs, DAppData::C_ModelKeyName),
        QStringList(
            { "home", "general", "networks", "workplace", "directories", "users", "userGroups", "regionalSettings",
                "reportTemplates", "printer", "barcode", "comments", "sequence", "services", "communication" }));
    QCOMPARE(column(tabs, DAppData::C_ModelKeyText),
        QStringList({ "ConfigurationPage_Home", "ConfigurationPage_General", "ConfigurationPage_Network",
            "ConfigurationPage_Workplace", "ConfigurationPage_Directories", "ConfigurationPage_Users",
            "ConfigurationPage_User_groups", "ConfigurationPage_Regional_settings",
            "ConfigurationPage_Report_templates", "ConfigurationPage_Printers", "ConfigurationPage_Barcode",
            "ConfigurationPage_Comments", "ConfigurationPage_Sequence", "ConfigurationPage_Services",
            "ConfigurationPage_Communication" }));
    QCOMPARE(column(tabs, DAppData::C_ModelKeyIcon),
        QStringList({ "icon-home", "icon-cogs", "icon-sitemap", "icon-th-large", "icon-folder-empty", "icon-users",
            "icon-sitemap", "icon-language", "icon-doc-text-inv", "icon-print", "icon-barcode", "icon-commenting",
            "icon-play-circled", "icon-network", "icon-network" }));

    const QVariantList maintenance = models.maintenanceTabs(inputs);
    QCOMPARE(column(maintenance, DAppData::C_ModelKeyName),
        QStringList({ "home", "systemUpdate", "workplace", "storage", "devicesTest" }));
    QCOMPARE(column(maintenance, DAppData::C_ModelKeyText),
        QStringList({ "MaintenancePage_Home", "MaintenancePage_System_update", "MaintenancePage_Workplace",
            "MaintenancePage_Storage", "MaintenancePage_Device_test" }));
    QCOMPARE(column(maintenance, DAppData::C_ModelKeyIcon),
        QStringList({ "icon-home", "icon-install", "icon-th-large", "icon-folder-empty", "icon-sitemap" }));

    // QVariantMap gives its keys sorted, hence the alphabetical order. Comparing the whole key
    // list also catches an entry with a key too many.
    for (const QVariant &entry : tiles + tabs + maintenance)
        QCOMPARE(entry.toMap().keys(), QStringList({ "allowed", "icon", "name", "text", "visibility" }));
}

void TestPageModels::titlesAreTranslatedAtEachBuild()
{
    QVERIFY(m_users.logIn(QStringLiteral("O")));
    PageModelInputs inputs;
    inputs.accessControl = m_users.manager();
    PageModels models;

    QTranslator translator;
    QVERIFY(translator.load(
        QStringLiteral("page_titles"), StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Entry 6 of the tiles is viewReport, entry 9 of the configuration tabs is printer and entry 4
    // of the maintenance tabs is devicesTest. The titles are copied out while the translator is
    // installed.
    const QString translated = models.mainTiles(inputs).at(6).toMap().value(DAppData::C_ModelKeyText).toString();
    const QString tab = models.configurationTabs(inputs).at(9).toMap().value(DAppData::C_ModelKeyText).toString();
    const QString maintenanceTab
        = models.maintenanceTabs(inputs).at(4).toMap().value(DAppData::C_ModelKeyText).toString();
    // Taken out before the comparisons, because the last one needs the plain text id back from the
    // same PageModels object.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translated, QStringLiteral("Results"));
    QCOMPARE(tab, QStringLiteral("Printers"));
    QCOMPARE(maintenanceTab, QStringLiteral("Device test"));
    // The next build reads the language in force then.
    QCOMPARE(models.mainTiles(inputs).at(6).toMap().value(DAppData::C_ModelKeyText).toString(),
        QStringLiteral("TilesPage_Results"));
}

void TestPageModels::tilePositionsAreLearntFromTheBuiltTiles()
{
    QVERIFY(m_users.logIn(QStringLiteral("F")));
    PageModelInputs inputs;
    inputs.accessControl = m_users.manager();
    PageModels models;

    // Positions are unknown until mainTiles() has run once, and an unknown name gives -1.
    QCOMPARE(models.indexOfTile(QStringLiteral("viewReport")), -1);
    // Building the tab lists must not teach any tile position, so the lookup after them still
    // gives -1.
    models.configurationTabs(inputs);
    models.maintenanceTabs(inputs);
    QCOMPARE(models.indexOfTile(QStringLiteral("viewReport")), -1);

    models.mainTiles(inputs);
    QCOMPARE(models.indexOfTile(QStringLiteral("viewReport")), 6);
    QCOMPARE(models.indexOfTile(QStringLiteral("profile")), 0);
    QCOMPARE(models.indexOfTile(QStringLiteral("clone")), 8);
    // "general" is the name of a configuration tab, not of a tile, and so is not found even after
    // all three lists were built.
    QCOMPARE(models.indexOfTile(QStringLiteral("general")), -1);
    QCOMPARE(models.indexOfTile(QString()), -1);

    // Hidden tiles keep their places: positions do not depend on the rights.
    QVERIFY(m_users.logIn(QString()));
    models.mainTiles(inputs);
    QCOMPARE(models.indexOfTile(QStringLiteral("viewReport")), 6);
}

void TestPageModels::withoutAccessControlEveryListIsEmpty()
{
    PageModels models;
    PageModelInputs withAccess;
    withAccess.accessControl = m_users.manager();
    // Fills the tile positions once, so that the end of the test can show that the empty builds
    // did not wipe them.
    models.mainTiles(withAccess);

    for (bool editorOnly : { false, true }) {
        // The accessControl member is left as constructed, which is the case under test; the rest
        // is set as for a working station.
        PageModelInputs inputs;
        inputs.editorOnly = editorOnly;
        inputs.profile = profileReady();
        QVERIFY(models.mainTiles(inputs).isEmpty());
        QVERIFY(models.configurationTabs(inputs).isEmpty());
        QVERIFY(models.maintenanceTabs(inputs).isEmpty());
        // No tab to find: the general tab's place.
        QCOMPARE(models.defaultConfigurationIndex(inputs), 1);
    }
    // The positions learnt before stay.
    QCOMPARE(models.indexOfTile(QStringLiteral("maintenance")), 7);
}

// The lists are plain data, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestPageModels)
#include "tst_page_models.moc"
