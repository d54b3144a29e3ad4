// The application's plug-ins, workspace and sequencer over a real station:
// the real plug-in manager loading the workspace test plug-ins (or none),
// the station's elements file, the real sequencer and information server.
// Each case makes its application in a process of its own.
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/shell/tests/application/sequence_archive.h>

#include <information_server/d_information_server.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/profiles/profiles.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include "workspace_bench.h"
#include <station/workplace/workplace_controller.h>

#include <configuration/d_be_configuration.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <QJsonArray>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>
#include <station/results/results_controller.h>

using ApplicationTest::ApplicationStation;
using ApplicationTest::c_workspacePlugins;
using ApplicationTest::liveWorkspace;
using ApplicationTest::loadPlugins;
using ApplicationTest::stationSequencer;
using ApplicationTest::writeElementsFile;
using ApplicationTest::writeSequence;
using StationTest::WorkspaceBench;

namespace {

//! Starts a run remotely through \a signal of \a sender and tells whether the sequencer took it.
template<typename Sender, typename Signal>
bool startReachesSequencer(Sequencer *sequencer, Sender *sender, Signal signal)
{
    // Made before the emission and read straight after it with no event loop in between, so only a
    // link that runs directly, within the emitting call, is counted.
    QSignalSpy opened(sequencer, &Sequencer::sigOpenOperationOnLastSequence);
    // The parentheses are needed because a call binds tighter than ->*: the member pointer is
    // first applied to the sender, then called with the base name of the sequence.
    Q_EMIT(sender->*signal)(QStringLiteral("J1_1_door_V"));
    // Exactly one, not at least one: a link made twice, for example by a rebuilt workspace, would
    // open the operation twice and return false here.
    return opened.count() == 1;
}

} // namespace

// Each case builds its station as a local variable, so the application is torn down when the case
// returns, also after a failed check. Nothing is shared between the cases, and there is no init or
// cleanup slot. The two rows of the data-driven case build a station each as well.
class TestApplicationBinding : public QObject
{
    Q_OBJECT

private slots:
    void noPluginNoWorkspace();
    void remoteStartWithoutWorkspace();
    void workspaceRebuiltAfterUnload();
    void reloadOnAStationDoesNothing();
    void reloadOnAnEditorRebuildsTheWorkspace();
    void applicationLaunchHandshake();
    // Qt Test pairs this slot with the next by its "_data" suffix and runs the test once per row
    // it adds; renaming one without the other breaks the pair.
    void validLaunchThroughTheApplication_data();
    void validLaunchThroughTheApplication();
    void sequencerAnswersAreRelayed();
    void workspaceSignalsReachTheApplication();
};

void TestApplicationBinding::noPluginNoWorkspace()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    // Watches from before the load, so a workspace that came and went meanwhile would still leave
    // its changes in the count.
    QSignalSpy changes(application, &Application::workspaceLoadedChanged);
    // loadPlugins() writes the count only when it succeeds. Zero is a real answer here, so the
    // start value has to be something else.
    int count = -1;
    QVERIFY(loadPlugins(station, *application, {}, &count));
    QCOMPARE(count, 0);
    // Lets reactions already queued by the manager's report run first; without it the checks that
    // nothing happened could pass merely by being early.
    QCoreApplication::processEvents();
    QVERIFY(!application->workspaceLoaded());
    QVERIFY(!liveWorkspace());
    QCOMPARE(changes.count(), 0);
}

// The start signal is emitted by hand on the information server, so no network request is
// involved. No sequence file is written either: what is checked is the link from server to
// sequencer, not a run.
void TestApplicationBinding::remoteStartWithoutWorkspace()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = stationSequencer(station);
    QVERIFY(sequencer);
    // Searches the whole tree of objects below the application, so the server need not be its
    // direct child.
    DInformationServer *server = application->findChild<DInformationServer *>();
    QVERIFY(server);
    // States the premise: no plug-ins were loaded, so the start that follows cannot pass through a
    // workspace.
    QVERIFY(!application->workspaceLoaded());
    QVERIFY(startReachesSequencer(sequencer, server, &DInformationServer::sigStartSequence));
}

// Follows one application through load, unload with a load pending, rebuild, and a last unload
// with nothing pending. The order matters: each stage starts from the state the previous one
// leaves.
void TestApplicationBinding::workspaceRebuiltAfterUnload()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    // Needs the station to exist, since the path of the elements file comes from the configuration
    // its constructor sets up.
    QVERIFY(writeElementsFile());
    Application *application = station.makeApplication();
    Sequencer *sequencer = stationSequencer(station);
    QVERIFY(sequencer);

    int count = 0;
    QVERIFY(loadPlugins(station, *application, c_workspacePlugins, &count));
    QCOMPARE(count, c_workspacePlugins.size());
    // The plug-in count may arrive before the application has built its workspace, so the flag is
    // waited for and not read at once.
    QTRY_VERIFY_WITH_TIMEOUT(application->workspaceLoaded(), StationTest::c_eventuallyMs);
    // A QPointer turns null when its object is deleted, which is how the end of this workspace is
    // noticed further down; a plain pointer would dangle.
    QPointer<Workspace> first = liveWorkspace();
    QVERIFY(first);
    // Its device's instance is made on the manager's thread.
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
    QVERIFY(startReachesSequencer(sequencer, first.data(), &Workspace::sigStartSequence));

    // A load asked while the first workspace's instances are alive waits for them to go.
    auto *manager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    // The accessor's result is cast to the concrete manager because the signal watched next is
    // declared there; a null here would mean another implementation is installed.
    QVERIFY(manager);
    QSignalSpy emptied(manager, &DPluginsManager::sigAllInstancesDeleted);
    // True asks for a load, false for an unload. The slot is invoked by name and, as the
    // application lives on this thread, runs before invokeMethod returns, so its effect can be
    // checked immediately.
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, true));
    // The load was put off: the first workspace is still the only one. Had a second been built
    // beside it, liveWorkspace() would return null and the comparison would fail.
    QCOMPARE(liveWorkspace(), first.data());
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, false));
    // The flag drops within the unload call itself, before the instances are reported gone.
    QVERIFY(!application->workspaceLoaded());
    // Nobody asks for a load again here: the earlier request alone must bring the workspace back
    // once the manager is empty.
    QVERIFY(StationTest::waitUntil([&] { return !emptied.isEmpty() && application->workspaceLoaded(); },
        StationTest::c_eventuallyMs));
    // The old workspace object may outlive the new flag for a while. It has to be gone before
    // liveWorkspace() is called, which returns null while two exist.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), StationTest::c_eventuallyMs);
    Workspace *second = liveWorkspace();
    QVERIFY(second);
    // The rebuilt workspace has its own links: its I/O starts reach the sequencer.
    QVERIFY(startReachesSequencer(sequencer, second, &Workspace::sigStartSequence));

    // The waiting path was used once: a later unload builds nothing back.
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
    // Drops the report of the first unload; otherwise the wait below would be met at once by the
    // old entry.
    emptied.clear();
    QMetaObject::invokeMethod(application, "tryWorkspaceDynamicLoading", Q_ARG(bool, false));
    QVERIFY(StationTest::waitUntil([&] { return !emptied.isEmpty(); }, StationTest::c_eventuallyMs));
    // A round trip through the manager's thread: the report of the emptied manager is handled before it.
    bool handled = false;
    // Works by order: events posted from one thread to one receiver are delivered in the order
    // they were posted. The inner call is posted from the manager's thread after its report, so
    // once it has run, the application has dealt with the report too.
    QMetaObject::invokeMethod(manager, [&handled, application] {
        QMetaObject::invokeMethod(application, [&handled] { handled = true; }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    // This wait also keeps the local flag, captured by reference in both lambdas, alive until the
    // inner one has written it.
    QVERIFY(StationTest::waitUntil([&] { return handled; }, StationTest::c_eventuallyMs));
    QVERIFY(!application->workspaceLoaded());
    // liveWorkspace() gives null for several workspaces as well as for none; the flag checked just
    // before is what rules out a rebuild.
    QTRY_VERIFY_WITH_TIMEOUT(!liveWorkspace(), StationTest::c_eventuallyMs);
}

// Uses the default options, where editorOnly is false, and loads no plug-ins, so there is no
// workspace when the reload is asked for.
void TestApplicationBinding::reloadOnAStationDoesNothing()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    // Must start before the reload: the message is looked for right after the call, without
    // running the event loop.
    StationTest::LogCapture log;
    application->workplaceController()->reloadWorkspace();
    QVERIFY(log.contains(QStringLiteral("WORKSPACE EMPTY, RELOADING NOT DONE")));
    QVERIFY(!application->workspaceLoaded());
}

void TestApplicationBinding::reloadOnAnEditorRebuildsTheWorkspace()
{
    // An editor applies a configuration by building its workspace again
    // from the same elements file, once the old one's instances are gone.
    ApplicationStation::Options options;
    // Has to be set before the station is constructed, because the constructor copies it into the
    // configuration and the application is made from that afterwards.
    options.editorOnly = true;
    ApplicationStation station(options);
    QVERIFY(station.isValid());
    QVERIFY(writeElementsFile());
    Application *application = station.makeApplication();
    auto *profiles = qobject_cast<Profiles *>(
        station.engine().rootContext()->contextProperty(QStringLiteral("profiles")).value<QObject *>());
    QVERIFY(profiles);
    int count = 0;
    QVERIFY(loadPlugins(station, *application, c_workspacePlugins, &count));
    // An editor's workspace comes with its profile's elements.
    QMetaObject::invokeMethod(application, "sltLoadElements", Q_ARG(QString, PreConfiguration::elementsConfigFilePath()),
        Q_ARG(QString, QString()), Q_ARG(QString, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(application->workspaceLoaded(), StationTest::c_eventuallyMs);
    QPointer<Workspace> first = liveWorkspace();
    QVERIFY(first);
    // Kept as a string since the workspace it is read from is deleted by the reload; it is
    // compared later with the path of the rebuilt one.
    const QString elementsFile = first->getCurrentElementsFilePath();
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
    // The profiles are told of the new configuration (it marks a profile of the plant only).
    QSignalSpy marked(profiles, &Profiles::sigConfigurationChanged);

    StationTest::LogCapture log;
    application->workplaceController()->reloadWorkspace();
    QVERIFY(!log.contains(QStringLiteral("WORKSPACE EMPTY, RELOADING NOT DONE")));
    // Read without waiting, so the profiles have to be told within the reload call and exactly
    // once.
    QCOMPARE(marked.count(), 1);
    // Both conditions are needed: the flag alone could still be that of the old workspace, and the
    // null pointer alone would not show that a new one was built.
    QVERIFY(StationTest::waitUntil([&] { return first.isNull() && application->workspaceLoaded(); },
        StationTest::c_eventuallyMs));
    Workspace *second = liveWorkspace();
    QVERIFY(second);
    QCOMPARE(second->getCurrentElementsFilePath(), elementsFile);
    QVERIFY(StationTest::waitUntil([] { return !getPluginsManager()->isEmpty(); }, StationTest::c_eventuallyMs));
}

// Takes the launch controller through a refusal while another mode is open, two launches of a
// sequence that does not exist, and a stop outside production. Each answer carries its requester's
// source as first argument.
void TestApplicationBinding::applicationLaunchHandshake()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    QVERIFY(application->sequencerAvailable());

    // The stack starts empty in station mode: the home page pushes its mode.
    QVERIFY(application->functionModeStack().isEmpty());
    // Asked on an empty stack, the configuration mode does not end up alone: the welcome mode is
    // put beneath it, giving two entries.
    QVERIFY(application->setFunctionMode(DAppData::CeAfmConfiguration));
    QCOMPARE(application->functionModeStack(),
        (QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome, DAppData::CeAfmConfiguration }));
    QVERIFY(!application->quitFunctionMode(DAppData::CeAfmProduction));

    // Launches are refused on the spot while the configuration mode is open: the count is read
    // with no event loop in between, so this answer does not come from the queued exchange with
    // the sequencer.
    QSignalSpy invalid(application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    application->launchController()->requestSequenceLaunch(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:1"));
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.first().at(1).value<SequenceLaunchValidation>().errorMessage(), QStringLiteral("halvo_busy"));

    // From home the request crosses to the sequencer and its answer comes back, both queued. A remote
    // source has the screen close its popups first; the operator's own page does not.
    QVERIFY(application->quitFunctionMode(DAppData::CeAfmConfiguration));
    invalid.clear();
    // Both signals write into one list so that their order can be compared, which two separate
    // spies would not show. The observer is declared after the list and so destroyed first, taking
    // its connections with it.
    QStringList events;
    QObject observer;
    connect(application->launchController(), &LaunchController::sigRequestPopupCancel, &observer,
        [&events] { events << QStringLiteral("popupCancel"); });
    connect(application->launchController(), &LaunchController::sigRequestSequenceLaunch, &observer,
        [&events](const QString &, const QString &, const QString &, const QString &, const QString &, int,
            const QString &source) { events << QStringLiteral("request ") + source; });
    application->launchController()->requestSequenceLaunch(QStringLiteral("J9"), QStringLiteral("1"), QStringLiteral("nope"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("mqtt:42"));
    QCOMPARE(events, (QStringList { QStringLiteral("popupCancel"), QStringLiteral("request mqtt:42") }));
    // Not only a check that the answer is queued: wait() looks for a further emission, so an
    // answer that had already arrived would make it time out.
    QCOMPARE(invalid.count(), 0);
    QVERIFY(invalid.wait(StationTest::c_eventuallyMs));
    QCOMPARE(invalid.first().at(0).toString(), QStringLiteral("mqtt:42"));
    // J9 is in no sequence file of this case, so the sequencer itself answers that the sequence is
    // missing.
    QCOMPARE(invalid.first().at(1).value<SequenceLaunchValidation>().errorCode(),
        int(SequenceLaunchValidation::CeSequenceMissing));
    // The failed launch leaves the station at home; production is not entered on the request
    // alone.
    QCOMPARE(application->functionModeStack(), QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome });

    // Both records are emptied so that the second request is judged alone: with the operator's
    // source the list must hold the request and no popup cancel before it.
    events.clear();
    invalid.clear();
    application->launchController()->requestSequenceLaunch(QStringLiteral("J9"), QStringLiteral("1"), QStringLiteral("nope"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:2"));
    QCOMPARE(events, QStringList { QStringLiteral("request ui_operator:2") });
    QVERIFY(invalid.wait(StationTest::c_eventuallyMs));
    QCOMPARE(invalid.first().at(0).toString(), QStringLiteral("ui_operator:2"));

    QSignalSpy stopRefused(application->launchController(), &LaunchController::sigSequenceStopInvalid);
    application->launchController()->requestSequenceStop(QStringLiteral("mqtt:43"));
    // Refused directly, as the stack holds only the welcome mode; the validated stop, in the
    // launch case, comes back through the event loop instead.
    QCOMPARE(stopRefused.count(), 1);
    QCOMPARE(stopRefused.first().at(1).toString(), QStringLiteral("halvo_not_producing"));
}

void TestApplicationBinding::validLaunchThroughTheApplication_data()
{
    QTest::addColumn<QString>("logo");

    QTest::newRow("a logo") << QStringLiteral("plant_logo.png");
    // The empty name is the edge case: joining it to the media folder would give a path ending in
    // a slash that names the folder, not a picture.
    QTest::newRow("no logo") << QString();
}

// Launches a listed sequence for real and follows it to its closing: mode change, data sent to the
// results manager, shutdown state, history file and stop.
void TestApplicationBinding::validLaunchThroughTheApplication()
{
    QFETCH(QString, logo);

    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = stationSequencer(station);
    QVERIFY(sequencer);
    int count = 0;
    // Only the step plug-in is loaded and no elements file is written, as the door sequence has
    // one step with no tool.
    QVERIFY(loadPlugins(station, *application, { QStringLiteral("plgn_test_sequence_step") }, &count));
    QCOMPARE(count, 1);
    QVERIFY(ApplicationTest::listDoorSequence(sequencer));

    // What the run is prepared with reaches the results manager when the run opens its database.
    StationTest::BusCommandLog results(StationTest::SequencerBench::resultsManagerUuid());
    // Connected ahead of the launch, so that the command sent when the run opens its database is
    // recorded.
    QVERIFY(results.connectToBus());
    DBeConfiguration::getInstance()->setCompanyLogo(logo);

    QVERIFY(application->setFunctionMode(DAppData::CeAfmWelcome));
    // Nothing is open yet: the station may be shut down at once.
    QVERIFY(!application->busyBeforeShutdown());
    // The spies are made after the mode change and before the launch, so they hold the effects of
    // the launch only.
    QSignalSpy busyChanges(application, &Application::busyBeforeShutdownChanged);
    QSignalSpy valid(application->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    QSignalSpy selected(application->launchController(), &LaunchController::sigSequenceSelected);
    // The source deliberately contains a second colon and must come back whole; cutting it at the
    // last colon would return "ui_operator:08". The input "scan" reappears below as JOB_ID_INPUT.
    application->launchController()->requestSequenceLaunchByBaseName(QStringLiteral("J1_1_door_V"), QStringLiteral("SN0000000001"),
        SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:08:00"), QStringLiteral("scan"), -1);
    // Waits for either answer, so a refusal ends the wait at once and fails on the next check.
    // Once that check passes, at least one valid answer exists and first() can be read.
    QVERIFY(StationTest::waitUntil([&] { return valid.count() + invalid.count() > 0; }, StationTest::c_eventuallyMs));
    QCOMPARE(invalid.count(), 0);
    QCOMPARE(valid.first().at(0).toString(), QStringLiteral("ui_operator:08:00"));
    QCOMPARE(application->functionModeStack(),
        (QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome, DAppData::CeAfmProduction }));
    QCOMPARE(selected.count(), 1);
    QVERIFY(sequencer->currentSequence());

    QVERIFY(results.waitFor(QStringLiteral("Initialize")));
    const QVariantMap initialize = results.last(QStringLiteral("Initialize"));
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    // The name the station's constructor wrote as "workplace_name", so it has travelled from the
    // configuration file to the results manager.
    QCOMPARE(initialize.value(QStringLiteral("kestrinName")).toString(), QStringLiteral("ST-01"));
    QVariantList units;
    // The units arrive as a list of maps, while the configuration gives a list of variants; each
    // map is wrapped again so that the two lists can be compared.
    for (const QVariantMap &unit : initialize.value(QStringLiteral("units")).value<QList<QVariantMap>>())
        units << unit;
    // Without a fixed number, the comparison that follows would also pass with both lists empty.
    QCOMPARE(units.size(), 4);
    QCOMPARE(units, configuration->unitsList());
    const QVariantMap annex = initialize.value(QStringLiteral("annexData")).toMap();
    QCOMPARE(annex.value(QStringLiteral("JOB_ID_INPUT")).toString(), QStringLiteral("scan"));
    // No logo chosen is no picture on the report, not the media folder.
    QCOMPARE(annex.value(QStringLiteral("company_logo")).toString(),
        logo.isEmpty() ? QString() : configuration->getLocalMediaDirectoryPath() + QLatin1Char('/') + logo);
    // The setting still holds the bare file name: the full path is built for the report and not
    // written back.
    QCOMPARE(configuration->companyLogo(), logo);
    QCOMPARE(annex.value(QStringLiteral("halvo_version")).toString(), application->version());
    // Guards the comparison before it, which two empty strings would satisfy.
    QVERIFY(!application->version().isEmpty());
    QCOMPARE(annex.value(QStringLiteral("halvo_system_version")).toString(), application->osVersion());
    // An open production sequence keeps the station busy, and the screens are told.
    QVERIFY(StationTest::waitUntil([&] { return application->busyBeforeShutdown(); }, StationTest::c_eventuallyMs));
    QVERIFY(!busyChanges.isEmpty());
    // A fresh run moves the station's last serial number.
    QFile history(PreConfiguration::sequencesHistoryFilePath());
    QVERIFY(history.open(QIODevice::ReadOnly));
    // The history is a JSON array, and the entry of this run is expected at its front.
    QCOMPARE(QJsonDocument::fromJson(history.readAll()).array().first().toObject()
                 .value(QStringLiteral("last_sequence_serialNumber")).toString(),
        QStringLiteral("SN0000000001"));

    // In production a stop reaches the sequencer, and its answer comes back to the requester.
    QSignalSpy stopped(application->launchController(), &LaunchController::sigSequenceStopValid);
    application->launchController()->requestSequenceStop(QStringLiteral("mqtt:9"));
    // Relies on the answer being queued: had it been emitted within the request, this wait would
    // miss it and time out.
    QVERIFY(stopped.wait(StationTest::c_eventuallyMs));
    QCOMPARE(stopped.first().first().toString(), QStringLiteral("mqtt:9"));
    // Once the sequence is closed nothing holds the shutdown back.
    QVERIFY(StationTest::waitUntil([&] { return !application->busyBeforeShutdown(); }, StationTest::c_eventuallyMs));
}

// The sequencer's signals are emitted by hand with made-up values, so no report is built and no
// run is stopped; only the relays to the two controllers are exercised.
void TestApplicationBinding::sequencerAnswersAreRelayed()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = stationSequencer(station);
    QVERIFY(sequencer);

    // The report answers are relayed as they come.
    QSignalSpy preview(application->resultsController(), &ResultsController::sigReportExamplePreviewDone);
    QSignalSpy generated(application->resultsController(), &ResultsController::pdfGenerationCompleted);
    QSignalSpy retrieved(application->resultsController(), &ResultsController::reportTemplateRetrieved);
    Q_EMIT sequencer->sigBuildReportExamplePreviewDone(true, QStringLiteral("/reports/example.pdf"));
    Q_EMIT sequencer->sigPdfGeneratedFromResultFile(false, QStringLiteral("no_template"), QStringLiteral("SN1.db"));
    Q_EMIT sequencer->sigReportTemplateRetrieved(QStringLiteral("SN1.db"), QStringLiteral("standard"));
    QCOMPARE(preview.count(), 1);
    // The extra parentheses keep the macro from taking the comma inside the braces as a separator
    // between its own arguments.
    QCOMPARE(preview.first(), (QVariantList { true, QStringLiteral("/reports/example.pdf") }));
    QCOMPARE(generated.count(), 1);
    QCOMPARE(generated.first(), (QVariantList { false, QStringLiteral("no_template"), QStringLiteral("SN1.db") }));
    QCOMPARE(retrieved.count(), 1);
    QCOMPARE(retrieved.first(), (QVariantList { QStringLiteral("SN1.db"), QStringLiteral("standard") }));

    // The answers of a stop come back in a later pass of the event loop, with their requester's source.
    QSignalSpy stopValid(application->launchController(), &LaunchController::sigSequenceStopValid);
    QSignalSpy stopInvalid(application->launchController(), &LaunchController::sigSequenceStopInvalid);
    Q_EMIT sequencer->sigSequenceStopValid(QStringLiteral("mqtt:1"));
    Q_EMIT sequencer->sigSequenceStopInvalid(QStringLiteral("mqtt:2"), QStringLiteral("not_running"));
    // Zero at this point proves that both answers are queued, unlike the report answers above,
    // which were counted right after their emission.
    QCOMPARE(stopValid.count() + stopInvalid.count(), 0);
    QVERIFY(StationTest::waitUntil([&] { return stopValid.count() == 1 && stopInvalid.count() == 1; },
        StationTest::c_eventuallyMs));
    QCOMPARE(stopValid.first(), QVariantList { QStringLiteral("mqtt:1") });
    QCOMPARE(stopInvalid.first(), (QVariantList { QStringLiteral("mqtt:2"), QStringLiteral("not_running") }));

    // A failed plug-in initialisation is shown at the fatal level, and the station goes on.
    QMetaObject::invokeMethod(application, "sltPluginsInitialized", Q_ARG(bool, false));
    const QVariantMap fatal { { QStringLiteral("level"), QStringLiteral("FATAL") },
        { QStringLiteral("message"), QStringLiteral("[APPLICATION] Failure to initialize plugins!") } };
    QVERIFY(StationTest::waitUntil(
        [&] {
            // The whole log is searched, as other messages may stand before or after this one.
            // Only level and message are compared, so further members of an entry do not matter.
            for (const QVariant &entry : application->logMessages()) {
                const QVariantMap shown = entry.toMap();
                if (shown.value(QStringLiteral("level")) == fatal.value(QStringLiteral("level"))
                    && shown.value(QStringLiteral("message")) == fatal.value(QStringLiteral("message")))
                    return true;
            }
            return false;
        },
        StationTest::c_eventuallyMs));
    QVERIFY(application->sequencerAvailable());
}

// Emits the workspace's signals by hand and reads each count immediately, so these relays must be
// direct. A real workspace is loaded first because the links are made to it.
void TestApplicationBinding::workspaceSignalsReachTheApplication()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(writeElementsFile());
    Application *application = station.makeApplication();
    int count = 0;
    QVERIFY(loadPlugins(station, *application, c_workspacePlugins, &count));
    QTRY_VERIFY_WITH_TIMEOUT(application->workspaceLoaded(), StationTest::c_eventuallyMs);
    Workspace *workspace = liveWorkspace();
    QVERIFY(workspace);

    QSignalSpy models(application->workplaceController(), &WorkplaceController::modelsChanged);
    Q_EMIT workspace->sigWorkspaceChanged();
    QCOMPARE(models.count(), 1);
    Q_EMIT workspace->notificationsChanged();
    // The count is cumulative: two different workspace signals end in the same modelsChanged, one
    // emission each.
    QCOMPARE(models.count(), 2);

    QSignalSpy loadedChanges(application, &Application::workspaceLoadedChanged);
    // Even a failed tool initialisation has to announce the change, so that what depends on the
    // loaded flag is read again.
    Q_EMIT workspace->sigInitToolsDone(false);
    QCOMPARE(loadedChanges.count(), 1);

    QSignalSpy devices(application->workplaceController(), &WorkplaceController::deviceConnectionChanged);
    // A fresh identifier that belongs to no element of the station: the relay passes it on without
    // looking the device up.
    const QUuid device = QUuid::createUuid();
    Q_EMIT workspace->sigDeviceConnectionChanged(device, true);
    QCOMPARE(devices.count(), 1);
    QCOMPARE(devices.first(), (QVariantList { QVariant::fromValue(device), true }));

    QSignalSpy gpio(application->workplaceController(), &WorkplaceController::sigInternalGpioToolConnectionChanged);
    Q_EMIT workspace->sigInternalGpioToolConnectionChanged(true);
    QCOMPARE(gpio.count(), 1);
    QCOMPARE(gpio.first(), QVariantList { true });

    QSignalSpy replies(application, &Application::commandReplyReceived);
    const QVariantMap reply { { QStringLiteral("state"), 3 } };
    Q_EMIT workspace->commandReplyReceived(QStringLiteral("getState"), reply);
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.first(), (QVariantList { QStringLiteral("getState"), reply }));
}

// Creates the Qt application before the cases run; the station relies on it through qApp, as the
// application object's parent among other things.
QTEST_MAIN(TestApplicationBinding)
#include "tst_application_binding.moc"
