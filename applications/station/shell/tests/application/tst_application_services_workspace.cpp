// The screens' services of a real application object once it has its
// workspace (the workspace test plug-ins over the station's elements file),
// and the header's rights as the function mode and the logged user change.
// Each case makes its application in a process of its own.
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/tests/application/file_times.h>

#include <configuration/d_be_configuration.h>
#include <device/device.h>
#include <utilities/configuration/element.h>
#include <test_support/log_capture.h>
#include <trace/d_traces_manager.h>
#include <utilities/configuration/station_installation.h>
#include <station/workplace/tests/products_database_file.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/workplace_controller.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::ageFile;
using ApplicationTest::ApplicationStation;
using ApplicationTest::fileContents;
using ApplicationTest::modificationTime;

namespace {

// Makes the application over the workspace test plug-ins and waits for its workspace.
Workspace *loadWorkspace(ApplicationStation &station, Application *&application)
{
    // The elements file is written before the plug-ins load, because the workspace is built over
    // it. The result is null when the file, the loading or the wait fails, so callers check it
    // before they use anything else.
    if (!ApplicationTest::writeElementsFile())
        return nullptr;
    // The out parameter is set before the steps that can still fail, so a non-null application
    // does not mean that its workspace is there. The station makes it, and the cases never delete
    // it.
    application = station.makeApplication();
    int count = 0;
    // The loading returning true is not enough: the workspace counts as loaded only once
    // workspaceLoaded() says so, hence the wait. A failed loading short-circuits the condition and
    // skips that wait.
    if (!ApplicationTest::loadPlugins(station, *application, ApplicationTest::c_workspacePlugins, &count)
        || !StationTest::waitUntil([&] { return application->workspaceLoaded(); }, StationTest::c_eventuallyMs))
        return nullptr;
    return ApplicationTest::liveWorkspace();
}

} // namespace

// Qt Test calls init() and cleanup() around each private slot, so every case starts from a new
// station and shares no application, workspace or files with another through this class. A case
// that needs a workspace gets it from loadWorkspace(); the rights case does without.
class TestApplicationServicesWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toolsListsOfTheWorkspace();
    void editsMarkTheConfigurationChanged();
    void resetConfigurationSavesOnlyTheWorkspace();
    void headerRightsFollowModeAndUser();
    void topologyEditorIsMadeOnTheFirstDrawing();
    void startLinesStayOffTheMessageBar();

private:
    // The Application pointers the cases hold come from this station, so they must not be used
    // after cleanup() resets it.
    std::unique_ptr<ApplicationStation> m_station;
};

void TestApplicationServicesWorkspace::init()
{
    m_station = std::make_unique<ApplicationStation>();
    // A failed check here makes Qt Test skip the case, so the cases can use m_station without
    // testing it.
    QVERIFY(m_station->isValid());
}

void TestApplicationServicesWorkspace::cleanup()
{
    m_station.reset();
}

void TestApplicationServicesWorkspace::toolsListsOfTheWorkspace()
{
    Application *application = nullptr;
    Workspace *workspace = loadWorkspace(*m_station, application);
    QVERIFY(workspace);

    // The type carries a flag in bit 0x80: 0x83 is 0x80 + 3, which gives the list getToolsList(3,
    // true), while a plain 3 gives getToolsList(3, false). The comparisons are between pointers,
    // so they check that the very same model object is handed out and not a copy with equal
    // content.
    OLM_Tool *secondOfType3 = application->workplaceController()->getToolsModel(false, 0x83);
    QVERIFY(secondOfType3);
    QCOMPARE(secondOfType3, workspace->getToolsList(3, true));
    QVERIFY(secondOfType3 != workspace->getToolsList(3, false));
    QCOMPARE(application->workplaceController()->getToolsModel(true, 3), workspace->getToolsList(3, false));
    // In two's complement -1 also has bit 0x80 set, yet it must give the list of getToolsList(-1,
    // false) and not be read as a flagged type. The neighbouring -2 gives no list at all.
    QVERIFY(application->workplaceController()->getToolsModel(false, -1));
    QCOMPARE(application->workplaceController()->getToolsModel(false, -1), workspace->getToolsList(-1, false));
    QVERIFY(!application->workplaceController()->getToolsModel(false, 9));
    QVERIFY(!application->workplaceController()->getToolsModel(false, -2));
    // The flag does not make an unknown type valid: 0x89 is 0x80 + 9, and 9 alone has no list
    // either.
    QVERIFY(!application->workplaceController()->getToolsModel(false, 0x89));

    QCOMPARE(application->workplaceController()->getDevicesModel(), workspace->devicesModel());
    QCOMPARE(application->workplaceController()->getDevicesNotifications(), workspace->notificationsModel());
    QVERIFY(application->workplaceController()->getLinkedToolsToDevice(QUuid()).isEmpty());
    // The capture starts just before the call, so the count covers this lookup. Its result is
    // ignored because the id is random; what matters is that the controller has its workspace
    // pointer.
    StationTest::LogCapture log;
    application->workplaceController()->getPluginIdByToolId(QUuid::createUuid());
    QCOMPARE(log.count(QStringLiteral("workspace pointer is invalid")), 0);
}

void TestApplicationServicesWorkspace::editsMarkTheConfigurationChanged()
{
    Application *application = nullptr;
    Workspace *workspace = loadWorkspace(*m_station, application);
    QVERIFY(workspace);
    // The spy is made after the loading, so signals sent while the workspace was being built are
    // not counted.
    QSignalSpy changes(application, &Application::sigConfigChanged);

    // The device of the elements file goes: one change, whatever follows.
    QUuid device;
    // The device is found by its element name, since its id is not known here. If several elements
    // were called "Press", the last one would be taken.
    for (const QUuid &id : workspace->elementIds()) {
        if (workspace->element(id) && workspace->element(id)->elementName() == QLatin1String("Press"))
            device = id;
    }
    QVERIFY(!device.isNull());
    // A loaded workspace may not list the device yet, so the deletion waits until it does.
    QVERIFY(ApplicationTest::waitForListedDevice(workspace, device));
    QVERIFY(application->workplaceController()->deleteDevice(device.toString()));
    QVERIFY(!workspace->element(device));
    QVERIFY(application->configChanged());
    QCOMPARE(changes.count(), 1);
    // The flag is already set, so this second edit must not send the signal again: the count stays
    // at 1.
    application->updatePluginParameters(QUuid::createUuid(), {});
    QCOMPARE(changes.count(), 1);

    // The maintenance page writes the element file and clears the flag.
    const QString elementsFile = PreConfiguration::elementsConfigFilePath();
    // Ageing the file first lets a write that follows at once show as a later time, whatever the
    // resolution of the file system's clock.
    QVERIFY(ageFile(elementsFile));
    const QDateTime aged = modificationTime(elementsFile);
    application->saveMaintenanceToFile();
    QVERIFY(modificationTime(elementsFile) > aged);
    QVERIFY(!fileContents(elementsFile).contains("Press"));
    QVERIFY(!application->configChanged());
    // The signal tells of both directions: one for the flag being set by the deletion, one for it
    // being cleared by the save, 2 in all.
    QCOMPARE(changes.count(), 2);
    // With the flag clear it writes nothing.
    QVERIFY(ageFile(elementsFile));
    const QDateTime agedAgain = modificationTime(elementsFile);
    application->saveMaintenanceToFile();
    QCOMPARE(modificationTime(elementsFile), agedAgain);
}

void TestApplicationServicesWorkspace::resetConfigurationSavesOnlyTheWorkspace()
{
    Application *application = nullptr;
    QVERIFY(loadWorkspace(*m_station, application));
    const QString configurationFile = m_station->folder().filePath(QStringLiteral("configuration/config_system.json"));
    const QString elementsFile = PreConfiguration::elementsConfigFilePath();

    application->setConfigChanged();
    application->setConfigReseted();
    // The new name makes the configuration in memory differ from its file, so a save of that file
    // would show in its contents. Without this, an unwanted save could write the same bytes.
    DBeConfiguration::getInstance()->setWorkplaceName(QStringLiteral("ST-99"));
    QVERIFY(ageFile(configurationFile));
    QVERIFY(ageFile(elementsFile));
    const QByteArray configurationBefore = fileContents(configurationFile);
    const QDateTime configurationTime = modificationTime(configurationFile);
    const QDateTime elementsTime = modificationTime(elementsFile);

    application->saveConfigurationToFile();
    QCOMPARE(fileContents(configurationFile), configurationBefore);
    // The time is compared as well as the contents, to catch a rewrite with identical bytes.
    QCOMPARE(modificationTime(configurationFile), configurationTime);
    QVERIFY(modificationTime(elementsFile) > elementsTime);
    QVERIFY(QJsonDocument::fromJson(fileContents(elementsFile)).object().contains(QStringLiteral("lastModification")));
    // Unlike saveMaintenanceToFile(), this save leaves the changed flag set.
    QVERIFY(application->configChanged());
}

// How many plug-ins came from which folder, and that the station has no
// plant broker, are for the console and the log: the operator's message
// bar, as the station's shipped log configuration sets it, never shows
// them, nor the installation's folders in them.
void TestApplicationServicesWorkspace::startLinesStayOffTheMessageBar()
{
    // The log configuration is applied before the application is made and the capture is live
    // before the plug-ins load, since the lines looked for are written during that start.
    initTraces(StationInstallation::dataFilePath(QStringLiteral("config_logs.json")));
    StationTest::LogCapture log(true);
    Application *application = nullptr;
    QVERIFY(loadWorkspace(*m_station, application));
    const QString folder = m_station->folder().filePath(QStringLiteral("plugins"));
    QVERIFY(log.contains(QStringLiteral("%1 plug-ins loaded from %2")
                             .arg(ApplicationTest::c_workspacePlugins.size())
                             .arg(QFileInfo(folder).absoluteFilePath())));
    QVERIFY(log.contains(QStringLiteral("MQTT service not started")));

    // A line meant for the bar, logged after the loading, has reached it.
    const auto shown = [&](const QString &needle) {
        // The messages are fetched anew at each call, so the same lambda serves both to poll for a
        // line and to check that one is absent.
        for (const QVariant &entry : application->logMessages()) {
            if (entry.toMap().value(QStringLiteral("message")).toString().contains(needle))
                return true;
        }
        return false;
    };
    // Without this marker the three checks for absence could pass merely because the bar had not
    // caught up with the log.
    qInfo("CRITICAL: the bar is up to date");
    QVERIFY(StationTest::waitUntil([&] { return shown(QStringLiteral("the bar is up to date")); }));
    QVERIFY(!shown(QStringLiteral("plug-ins loaded")));
    QVERIFY(!shown(QStringLiteral("MQTT service")));
    QVERIFY(!shown(m_station->folder().path()));
}

void TestApplicationServicesWorkspace::headerRightsFollowModeAndUser()
{
    Application *application = m_station->makeApplication();
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(StationTest::loadRoleUsers(access, { QStringLiteral("Q"), QStringLiteral("W"), QStringLiteral("ORMJZ") }));

    // One digit per mode, 1 to 6, for quitting, editing the configuration, logging in.
    const auto rightsByMode = [&] {
        QStringList rights { QString(), QString(), QString() };
        // Each pass starts from the welcome mode, whatever the previous one left. The loop then
        // enters each other mode, reads the three properties and quits it before the next, so
        // position n in each string stands for mode n.
        if (application->getCurrentFunctionMode() != DAppData::CeAfmWelcome)
            application->setFunctionMode(DAppData::CeAfmWelcome);
        for (int mode = DAppData::CeAfmWelcome; mode <= DAppData::CeAfmMaintenance; ++mode) {
            const auto functionMode = DAppData::EnApplicationFunctionMode(mode);
            if (mode != DAppData::CeAfmWelcome)
                application->setFunctionMode(functionMode);
            // QVERIFY cannot be used in a lambda that returns a value. This one-entry list makes
            // the caller's QCOMPARE fail and name the mode.
            if (application->getCurrentFunctionMode() != mode)
                return QStringList { QStringLiteral("mode %1 not reached").arg(mode) };
            rights[0] += application->property("enableQuitApp").toBool() ? QLatin1Char('1') : QLatin1Char('0');
            rights[1] += application->property("enableEditConfig").toBool() ? QLatin1Char('1') : QLatin1Char('0');
            rights[2] += application->property("enableUserLogin").toBool() ? QLatin1Char('1') : QLatin1Char('0');
            if (mode != DAppData::CeAfmWelcome)
                application->quitFunctionMode(functionMode);
        }
        return rights;
    };

    // No mode is switched between here and the check, so the signal must come from the login
    // itself; bindings on the rights need it when the user changes.
    QSignalSpy changes(application, &Application::functionModeChanged);
    QVERIFY(access->setUserFromId(QStringLiteral("Q")));
    QVERIFY(!changes.isEmpty());
    // Read by position: user Q may quit in mode 1 only, may edit nowhere, and the login is open in
    // modes 1, 3, 4 and 5 but not in 2 and 6.
    QCOMPARE(rightsByMode(), QStringList({ "100000", "000000", "101110" }));
    QVERIFY(access->setUserFromId(QStringLiteral("W")));
    QCOMPARE(rightsByMode(), QStringList({ "000000", "100001", "101110" }));
    QVERIFY(access->setUserFromId(QStringLiteral("ORMJZ")));
    // This user has neither right, so the strings equal those after the logout below.
    QCOMPARE(rightsByMode(), QStringList({ "000000", "000000", "101110" }));
    access->logout();
    QCOMPARE(rightsByMode(), QStringList({ "000000", "000000", "101110" }));
}

// The editor is made once, on the first drawing request (the end of the
// plug-ins' initialisation is one), over the station's products catalogue;
// later requests draw with the same editor.
void TestApplicationServicesWorkspace::topologyEditorIsMadeOnTheFirstDrawing()
{
    // The database must exist before the plug-ins load, because the end of their initialisation
    // may already make the editor that reads it.
    QVERIFY(WorkplaceTest::writeProductsDatabase(PreConfiguration::productsDatabaseFilePath()));
    Application *application = nullptr;
    QVERIFY(loadWorkspace(*m_station, application));
    QQmlContext *context = m_station->engine().rootContext();

    application->workplaceController()->initializeTopologyGraph();
    auto *editor = qobject_cast<TopologyGraph *>(context->contextProperty(QStringLiteral("topology")).value<QObject *>());
    // The cast gives null when the property is missing or holds another type, so this check covers
    // both.
    QVERIFY(editor);
    QCOMPARE(editor->getDatabaseVersion(), QStringLiteral("2.4.1"));
    QCOMPARE(editor->productsIconesDirectoryPath(), PreConfiguration::productIconesDirectoryPath());
    QVERIFY(context->contextProperty(QStringLiteral("devicesModel")).isValid());

    // The drawings follow once the event loop runs (the page asking is still being loaded).
    QSignalSpy drawn(editor, &TopologyGraph::sigTopologyUpdated);
    application->workplaceController()->initializeMaintenanceGraph();
    application->workplaceController()->initializeTopologyGraph();
    // Nothing is drawn inside the calls themselves. The wait below takes 2 as a minimum because
    // the drawing asked for before the spy was made may still be pending and arrive too.
    QCOMPARE(drawn.count(), 0);
    QVERIFY(StationTest::waitUntil([&] { return drawn.count() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(context->contextProperty(QStringLiteral("topology")).value<QObject *>(), editor);
    // It works on the application's workspace.
    QCOMPARE(editor->getChildrenCount(QUuid::createUuid().toString()), 0);
}

// The moc include below is needed because the Q_OBJECT class is declared in this source and not in
// a header.
QTEST_MAIN(TestApplicationServicesWorkspace)
#include "tst_application_services_workspace.moc"
