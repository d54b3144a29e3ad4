// The application's plug-ins, workspace and sequencer over a real station:
// the real plug-in manager loading the workspace test plug-ins (or none),
// the station's elements file, the real sequencer and information server.
// Each case makes its application in a process of its own.
#include "application_station.h"

#include "d_information_server.h"
#include "d_plugins_manager.h"
#include "lib_sequencer.h"
#include "log_capture.h"
#include "plugin_files.h"
#include "wait_helpers.h"
#include "workspace.h"
#include "workspace_bench.h"

#include <QJsonArray>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

using ApplicationTest::ApplicationStation;
using StationTest::WorkspaceBench;

namespace {

// The size of this list is also the count the manager must report, so a target added here changes
// the expectation with it.
const QStringList c_workspacePlugins { QStringLiteral("plgn_test_ws_driver"), QStringLiteral("plgn_test_ws_device"),
    QStringLiteral("plgn_test_ws_tool") };

// The sequencer is reached through the QML context, as the pages see it. The cast gives null when
// the property is missing or holds another type, which the callers check first.
Sequencer *sequencerOf(QQmlApplicationEngine &engine)
{
    return qobject_cast<Sequencer *>(
        engine.rootContext()->contextProperty(QStringLiteral("sequencer")).value<QObject *>());
}

//! The one workspace object alive, made with the Qt application as parent.
Workspace *liveWorkspace()
{
    // Two workspaces give null just as none does, so a non-null result also proves that no earlier
    // workspace is still a child of the application.
    const QList<Workspace *> workspaces = qApp->findChildren<Workspace *>(QString(), Qt::FindDirectChildrenOnly);
    return workspaces.size() == 1 ? workspaces.first() : nullptr;
}

//! The station's elements file: the workplace, one device "Press", the end of its chain.
bool writeElementsFile()
{
    // The ids are made first because each link names the element after it: workplace to "Press",
    // "Press" to the end, which has no link of its own.
    const QUuid device = QUuid::createUuid();
    const QUuid end = QUuid::createUuid();
    QJsonObject elements;
    // Elements are stored under their own objId, so the order of insertion carries no meaning; the
    // links alone give the chain.
    for (const QJsonObject &element :
        { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
              QString(), QJsonArray { WorkspaceBench::link(device) }),
            WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                QJsonArray { WorkspaceBench::link(end) }),
            WorkspaceBench::element(end, Workspace::c_endPluginId, QString()) })
        elements.insert(element.value(QStringLiteral("objId")).toString(), element);
    QFile file(PreConfiguration::elementsConfigFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(QJsonObject { { QStringLiteral("elements"), elements } }).toJson()) > 0;
}

//! Loads \a pluginTargets (none: an empty plug-in folder) and waits for the manager's count.
bool loadPlugins(ApplicationStation &station, Application &application, const QStringList &pluginTargets,
    int *count)
{
    const QString folder = station.folder().filePath(QStringLiteral("plugins"));
    if (!StationTest::copyPluginFiles(pluginTargets, folder))
        return false;
    // The accessor's type does not serve for the spy: the signal belongs to the concrete manager
    // class, hence the cast and the test for null.
    auto *manager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    if (!manager)
        return false;
    // The spy must exist before the load is requested, or a signal sent during the call would be
    // missed and the wait would run to its limit.
    QSignalSpy loaded(manager, &DPluginsManager::sigPluginsLoaded);
    application.loadPlugins({ folder });
    if (!StationTest::waitUntil([&] { return !loaded.isEmpty(); }, StationTest::c_eventuallyMs))
        return false;
    *count = loaded.first().first().toInt();
    return true;
}

//! Starts a run remotely through \a signal of \a sender and tells whether the sequencer took it.
template<typename Sender, typename Signal>
bool startReachesSequencer(Sequencer *sequencer, Sender *sender, Signal signal)
{
    // The sender and its signal are parameters so that one check serves both the information
    // server and a workspace.
    QSignalSpy opened(sequencer, &Sequencer::sigOpenOperationOnLastSequence);
    Q_EMIT(sender->*signal)(QStringLiteral("J1_1_door_V"));
    // Counted straight after the emission with no turn of the event loop, so the link must deliver
    // directly. Exactly one also rules out a doubled connection, which would give 2.
    return opened.count() == 1;
}

} // namespace

// Covers what links the application to its workspace and sequencer: building and rebuilding the
// workspace as plug-ins come and go, remote starts, and the exchange that precedes a launch.
class TestApplicationBinding : public QObject
{
    Q_OBJECT

private slots:
    void noPluginNoWorkspace();
    void remoteStartWithoutWorkspace();
    void workspaceRebuiltAfterUnload();
    void reloadOnAStationDoesNothing();
    void applicationLaunchHandshake();
};

// An empty plug-in folder still ends in the loaded signal, with a count of 0, and must not bring a
// workspace to life.
void TestApplicationBinding::noPluginNoWorkspace()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    QSignalSpy changes(application, &Application::workspaceLoadedChanged);
    // Starts at a value no load reports, so the 0 compared below has to come from the signal.
    int count = -1;
    QVERIFY(loadPlugins(station, *application, {}, &count));
    QCOMPARE(count, 0);
    // Runs the events already queued, so that a workspace built late would be seen by the negative
    // checks that follow.
    QCoreApplication::processEvents();
    QVERIFY(!application->workspaceLoaded());
    QVERIFY(!liveWorkspace());
    QCOMPARE(changes.count(), 0);
}

// The information server's link to the sequencer must not depend on a workspace: the start is
// taken while none is loaded.
void TestApplicationBinding::remoteStartWithoutWorkspace()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = sequencerOf(station.engine());
    QVERIFY(sequencer);
    DInformationServer *server = application->findChild<DInformationServer *>();
    QVERIFY(server);
    QVERIFY(!application->workspaceLoaded());
    QVERIFY(startReachesSequencer(sequencer, server, &DInformationServer::sigStartSequence));
}

// Follows one workspace from load to unload, its replacement while old instances remain, and a
// final unload. The elements file has to be written before the application is made.
void TestApplicationBinding::workspaceRebuiltAfterUnload()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(writeElementsFile());
    Application *application = station.makeApplication();
    Sequencer *sequencer = sequencerOf(station.engine());
    QVERIFY(sequencer);

    int count = 0;
    QVERIFY(loadPlugins(station, *application, c_workspacePlugins, &count));
    QCOMPARE(count, c_workspacePlugins.size());
    QTRY_VERIFY_WITH_TIMEOUT(application->workspaceLoaded(), StationTest::c_eventuallyMs);
    // A QPointer turns null when its object is destroyed, which is how the end of the first
    // workspace is observed below.
    QPointer<Workspace> first = liveWorkspace();
    QVERIFY(first);
    // Its device's instance is made on the manager's thread.
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
    QVERIFY(startReachesSequencer(sequencer, first.data(), &Workspace::sigStartSequence));

    // The first workspace's instances are still alive: the new one waits for them to go.
    auto *manager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    QVERIFY(manager);
    // Placed before the unload, so the deletion of the last instance cannot slip by unnoticed.
    QSignalSpy emptied(manager, &DPluginsManager::sigAllInstancesDeleted);
    // Invoked by name with the default connection type: for a receiver in the calling thread the
    // slot runs before the call returns, so the next line can check its effect.
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, false));
    QVERIFY(!application->workspaceLoaded());
    // Asks for the new workspace while the manager still has instances; the flag must stay false
    // until they are gone.
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, true));
    QVERIFY(!application->workspaceLoaded());
    // Both conditions are needed: the flag alone would not show that the instances went away as
    // well.
    QVERIFY(StationTest::waitUntil([&] { return !emptied.isEmpty() && application->workspaceLoaded(); },
        StationTest::c_eventuallyMs));
    // Waited for before looking up the second workspace, since the lookup gives null while two are
    // alive.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), StationTest::c_eventuallyMs);
    Workspace *second = liveWorkspace();
    QVERIFY(second);
    // The rebuilt workspace has its own links: its I/O starts reach the sequencer.
    QVERIFY(startReachesSequencer(sequencer, second, &Workspace::sigStartSequence));
    QSignalSpy statusSeen(sequencer, &Sequencer::sigSequencerStatusChange);
    // Called directly to see one status change, and one only, after the rebuild.
    sequencer->sltSequencerAvailableChange();
    QCOMPARE(statusSeen.count(), 1);

    // The waiting path was used once: a later unload builds nothing back.
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
    emptied.clear();
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, false));
    // Spins the event loop until a new emission arrives, and fails if none does within the limit.
    QVERIFY(emptied.wait(StationTest::c_eventuallyMs));
    // Lets handlers queued by that signal run first, so a workspace wrongly built back would show
    // in the next check.
    QCoreApplication::processEvents();
    QVERIFY(!application->workspaceLoaded());
    QTRY_VERIFY_WITH_TIMEOUT(!liveWorkspace(), StationTest::c_eventuallyMs);
}

// With no workspace loaded, a reload request leaves a line in the log and nothing else.
void TestApplicationBinding::reloadOnAStationDoesNothing()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    // Captures from here on, so it has to be created before the reload.
    StationTest::LogCapture log;
    application->reloadWorkspace();
    QVERIFY(log.contains(QStringLiteral("WORKSPACE EMPTY, RELOADING NOT DONE")));
    QVERIFY(!application->workspaceLoaded());
}

// Walks a launch request through both refusals: by the application itself while another mode is
// open, and by the sequencer once back at home.
void TestApplicationBinding::applicationLaunchHandshake()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    QVERIFY(application->sequencerAvailable());

    // The stack starts empty in station mode: the home page pushes its mode.
    QVERIFY(application->functionModeStack().isEmpty());
    QVERIFY(application->setFunctionMode(DAppData::CeAfmConfiguration));
    // One push onto the empty stack yields two entries, because the welcome mode is put underneath
    // the requested one.
    QCOMPARE(application->functionModeStack(),
        (QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome, DAppData::CeAfmConfiguration }));
    // Production is not the open mode, so leaving it is refused and the stack stays as it was.
    QVERIFY(!application->quitFunctionMode(DAppData::CeAfmProduction));

    QSignalSpy invalid(application, &Application::sigSequenceLaunchInvalid);
    application->requestSequenceLaunch(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:1"));
    // The application answers by itself here, before the call returns, so no wait is needed.
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.first().at(1).value<SequenceLaunchValidation>().errorMessage(), QStringLiteral("halvo_busy"));

    // From home the request crosses to the sequencer and its answer comes back, both queued.
    QVERIFY(application->quitFunctionMode(DAppData::CeAfmConfiguration));
    invalid.clear();
    application->requestSequenceLaunch(QStringLiteral("J9"), QStringLiteral("1"), QStringLiteral("nope"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("mqtt:42"));
    // Still 0 straight after the call: the answer needs the event loop, unlike the busy refusal
    // above.
    QCOMPARE(invalid.count(), 0);
    QVERIFY(invalid.wait(StationTest::c_eventuallyMs));
    // The requester's text travels with the request and returns unchanged, which lets the asker
    // recognise its own answer.
    QCOMPARE(invalid.first().at(0).toString(), QStringLiteral("mqtt:42"));
    QCOMPARE(invalid.first().at(1).value<SequenceLaunchValidation>().errorCode(),
        int(SequenceLaunchValidation::CeSequenceMissing));
    // A refused launch leaves the application at home, with no production mode pushed.
    QCOMPARE(application->functionModeStack(), QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome });

    QSignalSpy stopRefused(application, &Application::sigSequenceStopInvalid);
    application->requestSequenceStop(QStringLiteral("mqtt:43"));
    // With no run in progress the stop is refused on the spot, again before the call returns.
    QCOMPARE(stopRefused.count(), 1);
    QCOMPARE(stopRefused.first().at(1).toString(), QStringLiteral("halvo_not_producing"));
}

QTEST_MAIN(TestApplicationBinding)
#include "tst_application_binding.moc"
