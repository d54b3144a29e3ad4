// The launch handshake against the real sequencer: real sequence files, the
// real plug-in manager with the sequence test plug-ins, and the station's
// own serial-number history. The request and the answers travel queued, as
// the Application links them.
#include <station/production/tests/launch_fixture.h>
#include <station/production/launch_handshake.h>

#include <sequencer/run/d_gui_sequence.h>
#include <results_management/d_results_files_model.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>

using StationApplication::LaunchHandshake;
using StationTest::SequencerBench;
using Validation = SequenceLaunchValidation;
using Modes = QList<DAppData::EnApplicationFunctionMode>;

// Checks how a launch or stop request is refused, passed on or answered, and what each outcome
// leaves in the mode stack, the current sequence, the results data and the serial-number history.
// Before each test and each data row, init() builds a fresh handshake on the shared fixture and
// links it to the sequencer; cleanup() drops it before the fixture ends the case. The tests drive
// request(), requestByBaseName() or requestStop() and watch the signals through spies. A refusal
// the handshake decides itself is there when the call returns, while an answer from the sequencer
// needs the event loop, so those tests wait.
class TestLaunchHandshake : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase() runs once, init() and cleanup() around
    // each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a function with its table by the _data suffix, so both names have to change
    // together.
    void refusals_data();
    void refusals();
    void validLaunchFromHome();
    void remoteLaunchClosesPopupsFirst_data();
    void remoteLaunchClosesPopupsFirst();
    void byBaseNameCarriesRawInput_data();
    void byBaseNameCarriesRawInput();
    void byBaseNameCarriesResultsIndex_data();
    void byBaseNameCarriesResultsIndex();
    void lastSerialNumberOnlyForNewRuns_data();
    void lastSerialNumberOnlyForNewRuns();
    void unloadableSequenceIsAnswered();
    void secondEarlyRequestIsRefused();
    void anAnswerAfterTheRestartWasAskedIsRefused();
    void stop_data();
    void stop();
    void serialNumberValidity_data();
    void serialNumberValidity();

private:
    //! Links the handshake and the sequencer as the Application does.
    void link();
    //! The last serial number in the history file, empty when there is none.
    QString recordedSerialNumber() const;

    // Declared before the handshake, so it is destroyed after it; the handshake is built on
    // m_launch.modes and its sources read from here.
    LaunchFixture m_launch;
    // Replaced in init(), so raw input, a restart flag or a swapped sequencer source from one row
    // never reaches the next.
    QScopedPointer<LaunchHandshake> m_handshake;
    // Base name of the sequence written in initTestCase(), launched by
    // unloadableSequenceIsAnswered().
    QString m_unloadable;
};

void TestLaunchHandshake::initTestCase()
{
    m_launch.setUp();
    // A failed check inside setUp() returns only from setUp(), so the failure has to be asked for
    // here before the bench is used.
    if (QTest::currentTestFailed())
        return;
    // Its tools are there, so the sequencer accepts it; its step has no main tool, so it never loads.
    m_unloadable = m_launch.bench->writeSequence(QStringLiteral("J6"), 1, QStringLiteral("notool"),
        SequencerBench::linearSequence(QStringLiteral("J6"), QStringLiteral("notool"),
            { QVariantMap { { "id", "A" }, { "type", "tightening" }, { "label", "Screw 1" },
                { "tools", QVariantMap { { "tool", "" } } } } }));
    // A failure in initTestCase() keeps Qt Test from running the test functions, so none starts
    // without this sequence.
    QVERIFY(!m_unloadable.isEmpty());
}

void TestLaunchHandshake::init()
{
    m_launch.begin();
    // As in initTestCase(): without this the handshake would be built on a fixture that did not
    // start.
    if (QTest::currentTestFailed())
        return;
    m_handshake.reset(new LaunchHandshake(m_launch.modes));
    // The sources are functions that read the fixture's pointers when called, not pointers copied
    // now. That also lets refusals() swap in one that returns null.
    m_handshake->setSequencerSource([this](bool) { return m_launch.sequencer.data(); });
    m_handshake->setSerialNumbersSource([this] { return m_launch.serialNumbers.data(); });
    // Recognisable values: byBaseNameCarriesRawInput() looks for the first as halvo_version and
    // the second as halvo_system_version.
    m_handshake->setVersionsSource([] { return qMakePair(QStringLiteral("9.8.7"), QStringLiteral("12")); });
    // The connections belong to the handshake object and went with the previous one, so they are
    // made anew after each reset.
    link();
    // The log is emptied last, so that a test waiting for "Initialize" meets the command of its
    // own launch.
    m_launch.bench->clearCommands();
}

void TestLaunchHandshake::cleanup()
{
    // Goes before end(), because its sources point into the fixture. Deleting the object also
    // discards queued answers still on their way to it.
    m_handshake.reset();
    m_launch.end();
}

// Each connection is queued, so request() returns before the sequencer sees the launch, and the
// answer needs a further pass of the event loop. Several tests act in that gap: one raises the
// restart flag, another sends a second request. Direct connections would close it.
void TestLaunchHandshake::link()
{
    LaunchHandshake *handshake = m_handshake.data();
    Sequencer *sequencer = m_launch.sequencer.data();
    connect(handshake, &LaunchHandshake::launchRequested, sequencer, &Sequencer::sltRequestSequenceLaunch,
        Qt::QueuedConnection);
    connect(handshake, &LaunchHandshake::stopRequested, sequencer, &Sequencer::sltRequestSequenceStop,
        Qt::QueuedConnection);
    connect(sequencer, &Sequencer::sigSequenceLaunchValid, handshake, &LaunchHandshake::acceptLaunch,
        Qt::QueuedConnection);
}

// Reads the file again at each call, so it shows what is on disk and not what the serial-number
// object holds in memory.
QString TestLaunchHandshake::recordedSerialNumber() const
{
    QFile file(m_launch.historyPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first entry of the array counts. Text that is not JSON, an empty array or a missing
    // key each fall back to a default Qt value, so they too end as an empty string.
    return QJsonDocument::fromJson(file.readAll()).array().first().toObject()
        .value(QStringLiteral("last_sequence_serialNumber")).toString();
}

void TestLaunchHandshake::refusals_data()
{
    QTest::addColumn<bool>("withSequencer");
    // CeAfmNone means that refusals() pushes no extra mode.
    QTest::addColumn<int>("openedMode");
    QTest::addColumn<bool>("rework");
    QTest::addColumn<bool>("restartPending");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorMessage");
    // A translation id, not the text. refusals() passes it through qtTrId(), which gives the id
    // back when no translation is found, so the comparison does not depend on a loaded language.
    QTest::addColumn<QString>("displayId");

    QTest::newRow("configuration pages open") << true << int(DAppData::CeAfmConfiguration) << false << false
                                              << int(Validation::CeHalvoBusy) << "halvo_busy"
                                              << "SelectSequencePanel_LaunchError_HalvoBusy";
    // The sequencer still exists and stays linked; only the handshake's source returns null.
    QTest::newRow("no sequencer") << false << int(DAppData::CeAfmNone) << false << false
                                  << int(Validation::CeSequencerNotAvailable) << "sequencer_not_available"
                                  << "SelectSequencePanel_LaunchError_SequencerNotAvailable";
    // The mode stack is left at its start here, so the refusal has to come from the sequencer's
    // own function mode.
    QTest::newRow("sequencer reworks") << true << int(DAppData::CeAfmNone) << true << false
                                       << int(Validation::CeHalvoBusy) << "halvo_busy"
                                       << "SelectSequencePanel_LaunchError_HalvoBusy";
    // The restart that the station asks for would end the run.
    QTest::newRow("restart asked at the main menu") << true << int(DAppData::CeAfmNone) << false << true
                                                    << int(Validation::CeHalvoBusy) << "halvo_busy"
                                                    << "SelectSequencePanel_LaunchError_HalvoBusy";
}

// Each row sets up one obstacle and then sends the same request. No event loop runs between the
// request and the checks, so an answer from the sequencer could not satisfy them.
void TestLaunchHandshake::refusals()
{
    QFETCH(bool, withSequencer);
    QFETCH(int, openedMode);
    QFETCH(bool, rework);
    QFETCH(bool, restartPending);
    QFETCH(int, errorCode);
    QFETCH(QString, errorMessage);
    QFETCH(QString, displayId);

    m_handshake->setRestartPending(restartPending);
    if (!withSequencer)
        m_handshake->setSequencerSource([](bool) { return nullptr; });
    if (openedMode != DAppData::CeAfmNone)
        m_launch.modes.push(DAppData::EnApplicationFunctionMode(openedMode));
    if (rework) {
        m_launch.sequencer->setSequenceRework(true);
        // Confirms that the rework mode took hold, so that the refusal below has the cause the row
        // names.
        QCOMPARE(m_launch.sequencer->functionMode(), Sequencer::C_functionModeSequenceRework);
    }
    // Taken after the push above: in the configuration row the list ends with CeAfmConfiguration,
    // and the refusal must leave it there.
    const Modes before = m_launch.modes.modes();

    QSignalSpy requested(m_handshake.data(), &LaunchHandshake::launchRequested);
    // Both spies have to exist before request(), since the refusal is emitted inside that call.
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN1"),
        Validation::CeStart, QStringLiteral("ui_operator:10:00"));

    // Refused at once, without asking the sequencer.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(requested.count(), 0);
    QCOMPARE(refused.first().at(0).toString(), QStringLiteral("ui_operator:10:00"));
    const Validation validation = refused.first().at(1).value<Validation>();
    QCOMPARE(validation.errorCode(), errorCode);
    QCOMPARE(validation.errorMessage(), errorMessage);
    // The refusal carries the text its requester's page shows.
    QCOMPARE(validation.displayMessage(), qtTrId(displayId.toUtf8().constData()));
    // A refused request names no sequence that a caller could go on to load.
    QVERIFY(validation.resolvedBaseName().isEmpty());
    QCOMPARE(m_launch.modes.modes(), before);
    if (rework)
        m_launch.sequencer->setSequenceRework(false);
    m_handshake->setRestartPending(false);
}

// The restart flag is looked at twice: refusals() covers the check when the request is made, this
// test the one when the answer arrives. The request goes out while the flag is still down.
void TestLaunchHandshake::anAnswerAfterTheRestartWasAskedIsRefused()
{
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    QSignalSpy requested(m_handshake.data(), &LaunchHandshake::launchRequested);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN8"),
        Validation::CeStart, QStringLiteral("mqtt:8"));
    QCOMPARE(requested.count(), 1);
    // The station asks to restart before the sequencer's answer comes back.
    m_handshake->setRestartPending(true);
    // wait() only sees signals emitted while it runs. That is enough here, as the queued answer
    // cannot arrive before the event loop turns.
    QVERIFY(refused.wait(StationTest::c_eventuallyMs));
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(refused.first().at(1).value<Validation>().errorMessage(), QStringLiteral("halvo_busy"));
    QCOMPARE(m_launch.modes.modes(), (Modes { DAppData::CeAfmWelcome }));
    // The sequencer had been asked to launch, yet the late refusal must leave no sequence behind
    // in it.
    QVERIFY(!m_launch.sequencer->currentSequence());
    m_handshake->setRestartPending(false);
}

void TestLaunchHandshake::validLaunchFromHome()
{
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    QSignalSpy modeChanges(m_handshake.data(), &LaunchHandshake::functionModeChanged);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN1"),
        Validation::CeStart, QStringLiteral("ui_operator:10:00"));
    // The answer comes in a later pass of the event loop.
    QCOMPARE(accepted.count(), 0);
    QVERIFY(accepted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(accepted.first().at(0).toString(), QStringLiteral("ui_operator:10:00"));
    // The three parts given to request(), J1, 1 and door, come back joined by underscores with _V
    // at the end.
    QCOMPARE(accepted.first().at(1).value<Validation>().resolvedBaseName(), QStringLiteral("J1_1_door_V"));
    // An accepted launch puts production on top of the welcome mode and does not replace it; that
    // one push gives the single mode change counted below.
    QCOMPARE(m_launch.modes.modes(), (Modes { DAppData::CeAfmWelcome, DAppData::CeAfmProduction }));
    QCOMPARE(modeChanges.count(), 1);
    QVERIFY(m_launch.sequencer->currentSequence());
    QCOMPARE(m_launch.sequencer->currentSequence()->getSerialNumber(), QStringLiteral("SN1"));
}

void TestLaunchHandshake::remoteLaunchClosesPopupsFirst_data()
{
    QTest::addColumn<QString>("source");
    // The signals expected during request(), in the order of their emission.
    QTest::addColumn<QStringList>("events");

    QTest::newRow("mqtt") << "mqtt:42" << QStringList { "popupCancel", "request" };
    QTest::newRow("operator") << "ui_operator:10:00" << QStringList { "request" };
    // The prefix is compared as written.
    QTest::newRow("operator upper case") << "UI_OPERATOR:1" << QStringList { "popupCancel", "request" };
}

// The lambdas run directly in this thread, so the list is complete when request() returns. One
// shared list is used because two spies would give counts but not the order between the signals.
void TestLaunchHandshake::remoteLaunchClosesPopupsFirst()
{
    QFETCH(QString, source);
    QFETCH(QStringList, events);

    QStringList seen;
    connect(m_handshake.data(), &LaunchHandshake::popupCancelRequested, this,
        [&seen] { seen << QStringLiteral("popupCancel"); });
    connect(m_handshake.data(), &LaunchHandshake::launchRequested, this,
        [&seen] { seen << QStringLiteral("request"); });
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN2"),
        Validation::CeStart, source);
    QCOMPARE(seen, events);
    QVERIFY(accepted.wait(StationTest::c_eventuallyMs));
    // The source comes back unchanged, letter case included, so a requester can find its own
    // answer.
    QCOMPARE(accepted.first().at(0).toString(), source);
}

// The second row leaves raw input behind on purpose and then launches from a different source.
void TestLaunchHandshake::byBaseNameCarriesRawInput_data()
{
    QTest::addColumn<bool>("otherSourcePending");
    QTest::addColumn<bool>("byBaseName");
    QTest::addColumn<QString>("expectedRawInput");

    QTest::newRow("by base name") << false << true << "scan:J1;SN3";
    // Raw input left by a refused by-base-name request goes only with its own source.
    QTest::newRow("direct launch of another source") << true << false << "";
}

// The raw input shows in no signal of the handshake, so it is read from the annex data of the
// "Initialize" command that the launch sends to the results manager.
void TestLaunchHandshake::byBaseNameCarriesRawInput()
{
    QFETCH(bool, otherSourcePending);
    QFETCH(bool, byBaseName);
    QFETCH(QString, expectedRawInput);

    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    if (otherSourcePending) {
        QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
        // The configuration mode is pushed only to get the by-base-name request refused and is
        // taken away again, so that the next launch can pass. Traced: ui_operator:A leaves
        // "scan:A", then mqtt:7 launches, and its JOB_ID_INPUT must be empty.
        m_launch.modes.push(DAppData::CeAfmConfiguration);
        m_handshake->requestByBaseName(QStringLiteral("J1_1_door_V"), QStringLiteral("SN3"), Validation::CeStart,
            QStringLiteral("ui_operator:A"), QStringLiteral("scan:A"), -1);
        QCOMPARE(refused.count(), 1);
        m_launch.modes.quit(DAppData::CeAfmConfiguration);
    }
    if (byBaseName) {
        // The last argument is the row in the results list; -1 means that none was chosen.
        m_handshake->requestByBaseName(QStringLiteral("J1_1_door_V"), QStringLiteral("SN3"), Validation::CeStart,
            QStringLiteral("ui_operator:1"), QStringLiteral("scan:J1;SN3"), -1);
    } else {
        m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN3"),
            Validation::CeStart, QStringLiteral("mqtt:7"));
    }
    QVERIFY(accepted.wait(StationTest::c_eventuallyMs));
    StationTest::BusCommandLog &results = m_launch.bench->resultsManagerCommands();
    // Acceptance does not prove that the command has already been logged, so it is waited for
    // before it is read.
    QVERIFY(results.waitFor(QStringLiteral("Initialize")));
    const QVariantMap annex = results.last(QStringLiteral("Initialize")).value(QStringLiteral("annexData")).toMap();
    // A missing key also reads as an empty string, so the second row accepts both an absent and an
    // empty JOB_ID_INPUT.
    QCOMPARE(annex.value(QStringLiteral("JOB_ID_INPUT")).toString(), expectedRawInput);
    QCOMPARE(annex.value(QStringLiteral("halvo_version")).toString(), QStringLiteral("9.8.7"));
    QCOMPARE(annex.value(QStringLiteral("halvo_system_version")).toString(), QStringLiteral("12"));
}

void TestLaunchHandshake::byBaseNameCarriesResultsIndex_data()
{
    QTest::addColumn<int>("resultsIndex");
    QTest::addColumn<bool>("resumed");

    QTest::newRow("no row chosen") << -1 << false;
    // Rows count from 0, so 3 is the last of the four runs written below.
    QTest::newRow("row 3") << 3 << true;
}

void TestLaunchHandshake::byBaseNameCarriesResultsIndex()
{
    QFETCH(int, resultsIndex);
    QFETCH(bool, resumed);

    // Four runs wait to be continued; the launched (default) serial number has none of its own.
    for (const QString &serial : { "SNA", "SNB", "SNC", "SND" }) {
        // The four files share job, index and type and differ only in the serial number, so the
        // sequence alone cannot tell which run to continue.
        QVERIFY(!m_launch.bench->writeResultsFile(m_launch.bench->resultsLoadPath(), serial, QStringLiteral("J1"), 1,
                             QStringLiteral("door"), QStringLiteral("P"))
                     .isEmpty());
    }
    m_launch.sequencer->setAllResultsFilter(QString());
    // A row number means nothing until all four files are listed, so the list is polled up to that
    // count.
    QVERIFY(StationTest::waitUntil([this] { return m_launch.sequencer->resultList()->rowCount() == 4; },
        StationTest::c_eventuallyMs));

    const QString serial = m_launch.serialNumbers->getNewDefaultSerialNumber();
    // Looks the name up at each call. It is used again after the launch, so the comparison relies
    // on the rows keeping their places meanwhile.
    const auto listedRun = [this](int row) {
        return m_launch.sequencer->resultList()->index(row, 0).data(DResultsFilesModel::BaseNameRole).toString();
    };
    // The chosen row, not the first one, is the run that goes on.
    QVERIFY(listedRun(3) != listedRun(0));
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    m_handshake->requestByBaseName(QStringLiteral("J1_1_door_V"), serial, Validation::CeStart,
        QStringLiteral("ui_operator:1"), QStringLiteral("scan"), resultsIndex);
    QVERIFY(accepted.wait(StationTest::c_eventuallyMs));
    QVERIFY(m_launch.sequencer->currentSequence());
    const QString run =
        m_launch.sequencer->currentSequence()->getSequenceParameters().value(QStringLiteral("resultsFileBaseName")).toString();
    // For row 3 the run must carry the listed file's name. For -1 it must match neither the first
    // nor the last row, which rules out a silent fall back to either end of the list.
    if (resumed)
        QCOMPARE(run, listedRun(resultsIndex));
    else
        QVERIFY(run != listedRun(0) && run != listedRun(3));
    // The chosen row is continued, which leaves the station's last serial number alone.
    QCOMPARE(recordedSerialNumber(), resumed ? QString() : serial);
}

// An empty pendingStatus writes no results file beforehand, which makes the launch a new run.
void TestLaunchHandshake::lastSerialNumberOnlyForNewRuns_data()
{
    QTest::addColumn<QString>("pendingStatus");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("fresh start") << "" << int(Validation::CeStart) << true;
    QTest::newRow("resumed results file") << "P" << int(Validation::CeContinue) << false;
    // A reset works on a run that already has its results file, so like a resumed one it records
    // no number.
    QTest::newRow("reset") << "P" << int(Validation::CeReset) << false;
}

// The launched number is the same one the results file was written with, so the pending rows find
// their run by serial number, without a row index.
void TestLaunchHandshake::lastSerialNumberOnlyForNewRuns()
{
    QFETCH(QString, pendingStatus);
    QFETCH(int, mode);
    QFETCH(bool, recorded);

    const QString serial = m_launch.serialNumbers->getNewDefaultSerialNumber();
    if (!pendingStatus.isEmpty()) {
        QVERIFY(!m_launch.bench->writeResultsFile(m_launch.bench->resultsLoadPath(), serial, QStringLiteral("J1"), 1,
                             QStringLiteral("door"), pendingStatus)
                     .isEmpty());
        m_launch.sequencer->setAllResultsFilter(QString());
        QVERIFY(StationTest::waitUntil([this] { return m_launch.sequencer->resultList()->rowCount() == 1; },
            StationTest::c_eventuallyMs));
    }
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), serial, mode,
        QStringLiteral("ui_operator:1"));
    // Waits for either answer, so that a refusal fails at the next check at once and does not use
    // up the whole timeout.
    QVERIFY(StationTest::waitUntil([&] { return accepted.count() + refused.count() > 0; },
        StationTest::c_eventuallyMs));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(recordedSerialNumber(), recorded ? serial : QString());
}

// Loading fails only after the sequencer has taken the request. The requester must still get an
// answer under its own source, and the station must stay on the welcome mode.
void TestLaunchHandshake::unloadableSequenceIsAnswered()
{
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    m_handshake->requestByBaseName(m_unloadable, QStringLiteral("SN5"), Validation::CeStart,
        QStringLiteral("mqtt:9"), QString(), -1);
    QVERIFY(refused.wait(StationTest::c_eventuallyMs));
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(refused.first().at(0).toString(), QStringLiteral("mqtt:9"));
    const Validation validation = refused.first().at(1).value<Validation>();
    // A load failure has its own code and text, distinct from the halvo_busy refusals, so a
    // requester can tell it from a busy station.
    QCOMPARE(validation.errorCode(), int(Validation::CeInternalError));
    QCOMPARE(validation.errorMessage(), QStringLiteral("load_failed"));
    QCOMPARE(m_launch.modes.modes(), Modes { DAppData::CeAfmWelcome });
    // No run began, so the history must not take SN5 as the last number used.
    QCOMPARE(recordedSerialNumber(), QString());
}

// When the second request is made the first has no answer yet and the mode is still welcome, so
// the early check lets both through. The clash is settled at the answers: SN6 opens production and
// SN7 is refused.
void TestLaunchHandshake::secondEarlyRequestIsRefused()
{
    QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::launchRefused);
    QSignalSpy requested(m_handshake.data(), &LaunchHandshake::launchRequested);
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN6"),
        Validation::CeStart, QStringLiteral("ui_operator:1"));
    m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN7"),
        Validation::CeStart, QStringLiteral("mqtt:2"));
    // Both reached the sequencer before either answer.
    QCOMPARE(requested.count(), 2);
    // Both answers are needed before the counts are compared; stopping at the first would leave
    // the refusal unseen.
    QVERIFY(StationTest::waitUntil([&] { return accepted.count() + refused.count() == 2; },
        StationTest::c_eventuallyMs));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.first().at(0).toString(), QStringLiteral("ui_operator:1"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).toString(), QStringLiteral("mqtt:2"));
    QCOMPARE(refused.first().at(1).value<Validation>().errorMessage(), QStringLiteral("halvo_busy"));
    QCOMPARE(m_launch.modes.modes(), (Modes { DAppData::CeAfmWelcome, DAppData::CeAfmProduction }));
    // The refused request must not have replaced the sequence of the accepted one.
    QCOMPARE(m_launch.sequencer->currentSequence()->getSerialNumber(), QStringLiteral("SN6"));
}

void TestLaunchHandshake::stop_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("on home") << false;
    QTest::newRow("during a run") << true;
}

void TestLaunchHandshake::stop()
{
    QFETCH(bool, running);

    QSignalSpy refused(m_handshake.data(), &LaunchHandshake::stopRefused);
    // Watches the sequencer itself, so it shows whether a stop really got there and not merely
    // what the handshake said.
    QSignalSpy stopped(m_launch.sequencer.data(), &Sequencer::sigSequenceStopValid);
    if (running) {
        QSignalSpy accepted(m_handshake.data(), &LaunchHandshake::launchAccepted);
        m_handshake->request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
            QStringLiteral("SN8"), Validation::CeStart, QStringLiteral("ui_operator:1"));
        QVERIFY(accepted.wait(StationTest::c_eventuallyMs));
        // Can only be set up now, because the current sequence exists once the launch is accepted.
        QSignalSpy finished(m_launch.sequencer->currentSequence(), &DGuiSequence::sigSequenceFinished);
        m_handshake->requestStop(QStringLiteral("mqtt:stop"));
        QVERIFY(stopped.wait(StationTest::c_eventuallyMs));
        QCOMPARE(stopped.first().first().toString(), QStringLiteral("mqtt:stop"));
        // Checked as soon as the stop answer is in, so the sequence has to finish no later than
        // that answer, and only once.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(refused.count(), 0);
    } else {
        m_handshake->requestStop(QStringLiteral("mqtt:stop"));
        // With nothing running the handshake refuses within the call, hence no wait.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().at(0).toString(), QStringLiteral("mqtt:stop"));
        QCOMPARE(refused.first().at(1).toString(), QStringLiteral("halvo_not_producing"));
        // Gives a stop that was queued by mistake the chance to be delivered; without this pass
        // the zero below would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(stopped.count(), 0);
    }
}

// An empty validator accepts any number, even an empty one. The first two rows keep that apart
// from a pattern that happens to match.
void TestLaunchHandshake::serialNumberValidity_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no validator") << "any thing" << "" << true;
    QTest::newRow("no validator, empty number") << "" << "" << true;
    // The letter fails the anchored pattern, while the same "12A" passes the unanchored one below
    // because "12" alone matches.
    QTest::newRow("digits only, letter inside") << "12A" << "^[0-9]+$" << false;
    QTest::newRow("digits only") << "123" << "^[0-9]+$" << true;
    // Not anchored unless the pattern says so.
    QTest::newRow("digits anywhere") << "12A" << "[0-9]+" << true;
    // The lone bracket is not a valid regular expression. It must reject the number and not count
    // as having no validator.
    QTest::newRow("broken pattern") << "12A" << "(" << false;
}

void TestLaunchHandshake::serialNumberValidity()
{
    QFETCH(QString, serialNumber);
    QFETCH(QString, validator);
    QFETCH(bool, valid);

    // A static function of its two arguments alone; the handshake built in init() plays no part.
    QCOMPARE(LaunchHandshake::serialNumberMatches(serialNumber, validator), valid);
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it;
// without that its meta-object code would be missing at link time.
QTEST_MAIN(TestLaunchHandshake)
#include "tst_launch_handshake.moc"
