/*
 * Checks which plug-in files the manager picks from a list of folders, how many it counts as
 * loaded and what it logs about the rest. One bench and its manager serve all cases, so what
 * earlier loads left behind can still be there in later ones. Cases that need files copy test
 * plug-ins into numbered folders of their own under a temporary root, where an entry such as "a=b"
 * stores file a under the name b. A LogCapture is created just before the calls whose lines a case
 * inspects.
 */
#include "manager_bench.h"
#include "test_plugin_files.h"

#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>

#include <QTemporaryDir>
#include <QtTest>

using StationTest::LogCapture;

class TestDPluginLoading : public QObject
{
    Q_OBJECT

private:
    // The default argument is evaluated for each call, so every load gets a new configuration
    // object unless the case passes its own.
    int load(const QStringList &paths, const pConfigObject &configuration = pConfigObject::create())
    {
        return m_bench.load(paths, configuration);
    }
    QString folder(const QString &name, const QStringList &files);

    // Must stay declared before m_manager: members are initialised in declaration order, and
    // m_manager is fetched from the bench.
    StationTest::ManagerBench m_bench;
    DPluginsManager *m_manager = m_bench.manager();
    QTemporaryDir m_root;
    // Never reset, so folders of the same name stay apart. It is raised before use: if the first
    // two calls ask for "first" and "second", they get 1-first and 2-second.
    int m_folders = 0;

private slots:
    void initTestCase();
    void managerThreadIsNamed();
    void onlyTheFirstFolderWithPluginFilesIsUsed_data();
    void onlyTheFirstFolderWithPluginFilesIsUsed();
    void foldersWithoutPluginFilesLoadNothing();
    void theFolderUsedIsSaidAndOthersAreWarnedOf();
    void badFilesAreSkippedWithTheirLine();
    void aNullUuidIsReportedBeforeAnEmptyName();
    void twoFilesOfOneUuidAreBothCounted();
    void aPluginThatMakesNoInstanceRegistersNothing();
    void aLoadNeedsAMainConfigurationAndPaths();
    void aSecondLoadReportsItsCount();
};

// Returns the new folder's path, or an empty string if a file could not be copied.
QString TestDPluginLoading::folder(const QString &name, const QStringList &files)
{
    const QString path = m_root.filePath(QStringLiteral("%1-%2").arg(++m_folders).arg(name));
    if (!TestPlugins::copyInto(path, files))
        return QString();
    return path;
}

void TestDPluginLoading::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the cases, so they can use m_root and
    // m_manager without checking them again.
    QVERIFY(m_root.isValid());
    QVERIFY(m_manager);
}

void TestDPluginLoading::managerThreadIsNamed()
{
    QCOMPARE(m_manager->thread()->objectName(), QStringLiteral("PluginsManager_Thread"));
    QVERIFY(m_manager->thread()->isRunning());
    QCOMPARE(m_manager->objectName(), QStringLiteral("PluginsManager"));

    // A second creation gives the same manager and leaves its thread alone.
    QThread other;
    // The manager already exists, so the thread passed in is neither named nor started. The cast
    // brings both pointers to the interface type for the comparison.
    QCOMPARE(DPluginsManager::createPluginsManager(&other).data(), static_cast<IPluginsManager *>(m_manager));
    QVERIFY(other.objectName().isEmpty());
    QVERIFY(!other.isRunning());
}

void TestDPluginLoading::onlyTheFirstFolderWithPluginFilesIsUsed_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("count");

    const QStringList several { "plgn_test_tool.dll", "plgn_test_step.dll", "plgn_test_bypass_device.dll" };
    // The count tells which folder was used: 1 means the first alone, 3 the second alone, and 4
    // would mean both.
    QTest::newRow("first holds one") << QStringList { "plgn_test_step.dll" } << several << 1;
    QTest::newRow("first is empty") << QStringList() << several << 3;
    // The file is a working plug-in, but its new name does not match, so the search moves on.
    // Files are chosen by name and not by content.
    QTest::newRow("first holds no match") << QStringList { "plgn_test_step.dll=other_step.dll" } << several << 3;
    // Prefix and suffix match in any case, so this folder ends the search.
    QTest::newRow("upper-case name") << QStringList { "PLGN_UPPER.DLL" } << several << 1;
    QTest::newRow("platform suffix") << QStringList { "plgn_test_tool.dll=plgn_test_tool.so" } << several << 1;
}

void TestDPluginLoading::onlyTheFirstFolderWithPluginFilesIsUsed()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, count);

    const QString firstPath = folder(QStringLiteral("first"), first);
    const QString secondPath = folder(QStringLiteral("second"), second);
    QVERIFY(!firstPath.isEmpty() && !secondPath.isEmpty());
    // The leading empty path must be passed over and not taken as the first folder.
    QCOMPARE(load({ QString(), firstPath, secondPath }), count);
}

void TestDPluginLoading::foldersWithoutPluginFilesLoadNothing()
{
    const QString noMatch = folder(QStringLiteral("nomatch"), { "plgn_test_step.dll=step.dll" });
    // A directory whose name matches must not count as a plug-in file.
    QVERIFY(QDir(noMatch).mkdir(QStringLiteral("plgn_folder.dll")));
    LogCapture logs;
    QCOMPARE(load({ noMatch, m_root.filePath(QStringLiteral("missing")) }), 0);
    // The error comes once for the whole load, although two folders were searched.
    QCOMPARE(logs.count(QStringLiteral("ERROR: Failed to find any library")), 1);
    QVERIFY(logs.contains(QStringLiteral("ERROR: Failure to load plugins from paths : {")));
}

void TestDPluginLoading::theFolderUsedIsSaidAndOthersAreWarnedOf()
{
    const QString first = folder(QStringLiteral("first"), { "plgn_test_step.dll", "plgn_test_tool.dll" });
    const QString stray = folder(QStringLiteral("stray"), { "plgn_test_bypass_device.dll" });
    const QString empty = folder(QStringLiteral("empty"), {});
    const QString link = m_root.filePath(QStringLiteral("link-to-first"));
    QVERIFY(QFile::link(first, link));
    LogCapture logs;
    // As the station searches: the first folder named again, and through a link.
    QCOMPARE(load({ empty, first, first, link, stray }), 2);
    // One line for the whole load, although three of the five paths lead to the folder used.
    const QList<LogCapture::Line> said = logs.linesContaining(QStringLiteral("plug-ins loaded from"));
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.first().message(), QStringLiteral("INFO: 2 plug-ins loaded from %1 (2 files there)").arg(first));
    // Only stray is warned of: the repeated path and the link lead to the folder in use, and empty
    // has no files to miss.
    const QList<LogCapture::Line> warned = logs.linesContaining(QStringLiteral("are not loaded"));
    QCOMPARE(warned.size(), 1);
    QCOMPARE(warned.first().message(),
        QStringLiteral("WARNING: 1 plug-in files of %1 are not loaded: only those of %2, the first folder searched "
                       "that holds any, are")
            .arg(stray, first));
    // The bypass device sits only in stray, so its id must be unknown after this load.
    QVERIFY(!m_manager->hasTypeUid(TestPlugins::bypassDeviceId));

    // Alone, or with folders that hold none, the folder is said and nothing warned of.
    LogCapture alone;
    // The same folder is used now, because no folder with plug-in files comes before it in the
    // list.
    QCOMPARE(load({ empty, stray, m_root.filePath(QStringLiteral("missing")) }), 1);
    QCOMPARE(alone.linesContaining(QStringLiteral("INFO: 1 plug-ins loaded from ") + stray).size(), 1);
    QVERIFY(alone.linesContaining(QStringLiteral("are not loaded")).isEmpty());
}

void TestDPluginLoading::badFilesAreSkippedWithTheirLine()
{
    const QString path = folder(QStringLiteral("bad"),
                                { "plgn_test_tool.dll", "plgn_test_odd_type.dll", "plgn_test_foreign.dll",
                                  "plgn_test_null_uuid.dll", "plgn_test_empty_name.dll",
                                  "plgn_test_unknown_type.dll", "plgn_junk.dll" });
    // Of the seven files two load. The junk and foreign files fail to load or cast, and the other
    // three each fail one check: null UUID, empty name or unknown type. That makes the two, one,
    // one and one lines counted below.
    LogCapture logs;
    // The good tool and the plug-in of an unusual (but known not to be -1) type.
    QCOMPARE(load({ path }), 2);
    QCOMPARE(logs.count(QStringLiteral("ERROR: Failed to load plugin or cast to IPlugin :")), 2);
    QCOMPARE(logs.linesContaining(QStringLiteral("ERROR: Plugin has null UUID :")).size(), 1);
    QVERIFY(logs.linesContaining(QStringLiteral("ERROR: Plugin has null UUID :"))
                .first().message().contains(QStringLiteral("plgn_test_null_uuid.dll")));
    QCOMPARE(logs.count(QStringLiteral("ERROR: Plugin has empty name :")), 1);
    QCOMPARE(logs.count(QStringLiteral("ERROR: Plugin has unknown type :")), 1);
    const QString refused = QStringLiteral("ERROR: Failed to load plugin or cast to IPlugin :");
    // The path is logged in quotes, hence the opening quote in the expected text. Each full path
    // must appear once, which ties the two errors to these two files.
    QCOMPARE(logs.count(refused + QStringLiteral(" \"") + QDir(path).filePath(QStringLiteral("plgn_junk.dll"))), 1);
    QCOMPARE(logs.count(refused + QStringLiteral(" \"") + QDir(path).filePath(QStringLiteral("plgn_test_foreign.dll"))), 1);
    QVERIFY(m_manager->hasTypeUid(TestPlugins::toolId));
    QVERIFY(m_manager->hasTypeUid(TestPlugins::oddTypeId));
    QCOMPARE(m_manager->getUuidListFromType(IPlugin::Type(0x41424344)).count(TestPlugins::oddTypeId), 1);
}

void TestDPluginLoading::aNullUuidIsReportedBeforeAnEmptyName()
{
    // One file has both defects, and the good step beside it shows that the load goes on.
    const QString path = folder(QStringLiteral("both"), { "plgn_test_null_uuid_empty_name.dll", "plgn_test_step.dll" });
    LogCapture logs;
    QCOMPARE(load({ path }), 1);
    QCOMPARE(logs.count(QStringLiteral("ERROR: Plugin has null UUID :")), 1);
    // The first failed check ends the checks for that file, so a bad file gives one line and not
    // several.
    QCOMPARE(logs.count(QStringLiteral("ERROR: Plugin has empty name :")), 0);
}

void TestDPluginLoading::twoFilesOfOneUuidAreBothCounted()
{
    // Entries from earlier loads may still be listed under the type, so the case measures growth:
    // with one there before, three are expected after.
    const int before = m_manager->getUuidListFromType(IPlugin::Step).count(TestPlugins::stepId);
    const QString path = folder(QStringLiteral("twins"), { "plgn_test_step.dll", "plgn_test_step.dll=plgn_twin.dll" });
    QCOMPARE(load({ path }), 2);
    QCOMPARE(m_manager->getUuidListFromType(IPlugin::Step).count(TestPlugins::stepId), before + 2);
    // The loader table holds the UUID once.
    QCOMPARE(m_manager->getPluginsName().value(TestPlugins::stepId), QStringLiteral("TestStep"));
}

void TestDPluginLoading::aPluginThatMakesNoInstanceRegistersNothing()
{
    const QString path = folder(QStringLiteral("noinstance"), { "plgn_test_no_instance.dll" });
    // The file passes all the load checks and counts as loaded; the failure comes only when an
    // instance is asked for.
    QCOMPARE(load({ path }), 1);
    const QUuid objectId = QUuid::createUuid();
    LogCapture logs;
    const auto [element, doneOk] = m_bench.create(TestPlugins::noInstanceId, objectId);
    QVERIFY(!element);
    QVERIFY(!doneOk);
    // The bench still records a "created" entry with the requested id, so whoever asked hears the
    // outcome even though no element exists.
    QCOMPARE(m_bench.log().last(QStringLiteral("created")).value(0).toUuid(), objectId);
    const QList<LogCapture::Line> lines =
        logs.linesContaining(QStringLiteral("ERROR: Failed to create Plugin instance with plugin ID :"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().message().contains(TestPlugins::noInstanceId.toString()));
    QVERIFY(lines.first().message().contains(QStringLiteral("and object ID :")));
    QVERIFY(logs.contains(QStringLiteral("ERROR: Failure to create instance of the element")));
    QVERIFY(!m_manager->hasObject(objectId));
    // Nothing was registered: a second request fails the same way, not as a repeat.
    QVERIFY(!m_bench.create(TestPlugins::noInstanceId, objectId).second);
    QVERIFY(!logs.contains(QStringLiteral("Instance already exists for object ID :")));
}

void TestDPluginLoading::aLoadNeedsAMainConfigurationAndPaths()
{
    const QString path = folder(QStringLiteral("good"), { "plgn_test_step.dll" });
    {
        LogCapture logs;
        // A default-constructed pConfigObject is a null pointer, unlike the one that load()
        // creates by default.
        QCOMPARE(load({ path }, pConfigObject()), 0);
        QVERIFY(logs.contains(QStringLiteral("ERROR: no main configuration object pointer set")));
        // Without this line in the log, the load must have stopped before it searched the folder,
        // which does hold a plug-in.
        QVERIFY(!logs.contains(QStringLiteral("ERROR: Failed to find any library")));
    }
    {
        LogCapture logs;
        // Here the configuration is valid and only the list is empty, which gives a warning and
        // not an error.
        QCOMPARE(load({}), 0);
        QVERIFY(logs.contains(QStringLiteral("WARNING: no plugins path set")));
    }
}

void TestDPluginLoading::aSecondLoadReportsItsCount()
{
    // Every earlier case already loaded through the same manager: the
    // connections to the factory are made once and each load reports its count.
    const QString path = folder(QStringLiteral("again"), { "plgn_test_step.dll", "plgn_test_tool.dll" });
    LogCapture logs;
    QCOMPARE(load({ path }), 2);
    // Plug-ins known from the load just before are counted again, so the result is 2 and not 0.
    QCOMPARE(load({ path }), 2);
    QVERIFY(!logs.contains(QStringLiteral("ERROR: Failure to set connections")));
    // Only the latest load's plug-ins are loaded.
    QVERIFY(!m_manager->hasTypeUid(TestPlugins::oddTypeId));
}

QTEST_GUILESS_MAIN(TestDPluginLoading)
#include "tst_d_plugin_loading.moc"
