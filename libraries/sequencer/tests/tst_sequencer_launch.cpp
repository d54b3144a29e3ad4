/*
 * Runs launch and stop requests through a Sequencer and checks the signals, error codes and run
 * state that come back. One SequencerBench, holding tools T1 and T2 and the sequences J1 to J4,
 * serves the whole class, while each test or data row gets a new Sequencer that has already listed
 * the sequence files. Launch tests go through request(), which turns the valid or invalid signal
 * into one Answer. Tests that need other sequences write them and list again before loading. Tool
 * dates and results files would carry over from one test to the next, so init() and cleanup()
 * reset them.
 */
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <sequencer/controller/sequence_launch_validation.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <sequencer/sequencer_errors.h>
#include <test_support/wait_helpers.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>

using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;
using Validation = SequenceLaunchValidation;

// Launch requests against real sequence and results files, the real plug-in
// manager with its tool records, and the tool watch of a running step.
class TestSequencerLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachRequestGetsOneAnswer_data();
    void eachRequestGetsOneAnswer();
    void pendingFinishedAndMissingRuns_data();
    void pendingFinishedAndMissingRuns();
    void olderVersionAsked();
    void unknownModeIsAStart();
    void busyDuringARework();
    void missingToolIsListed();
    void toolRefusals_data();
    void toolRefusals();
    void nearExpiryIsShownOnce();
    void mainToolOfAStep_data();
    void mainToolOfAStep();
    void stepWithoutMainToolFailsTheLoad();
    void labelStepNeedsALabelToLoad_data();
    void labelStepNeedsALabelToLoad();
    void stopRequestWithoutRun();
    void stopRequestStopsTheRun();
    void busyWhileARunIsLoaded();
    void toolWatchDuringARun();
    void firstStepWaitsForItsTool();

private:
    // What one launch request produced: valid tells which of the two signals came, and the other
    // two fields are that signal's arguments.
    struct Answer
    {
        bool valid = false;
        QString source;
        SequenceLaunchValidation validation;
    };
    //! Sends one launch request and checks that exactly one answer came, with the source unchanged.
    Answer request(const QString &jobId, const QString &version, const QString &name, const QString &serial,
        const QString &validator, int mode, const QString &source = QStringLiteral("prod"));
    // Has to be called again after a test writes a sequence, because init() has listed the folder
    // before the test body starts.
    bool listSequences();
    //! Lists the results load folder and waits until its \a files are in the results list.
    bool listResults(int files);
    // An empty date removes the validity date. The tool belongs to the bench, so the setting stays
    // until init() clears it for the next test.
    void setToolDate(const QString &tool, const QString &date, int alertDays);

    // Created once in initTestCase() and kept for all tests, so whatever a test adds to it is
    // visible to the tests after it.
    QScopedPointer<SequencerBench> m_bench;
    // Replaced by init() before each test and each data row, so no loaded run or rework flag
    // passes from one to the next.
    QSharedPointer<Sequencer> m_sequencer;
};

// Sets up what all tests share. A failed check here makes Qt Test skip the test functions, since
// none of them could work without the plug-ins, tools and sequences.
void TestSequencerLaunch::initTestCase()
{
    // Both types travel as signal arguments that QSignalSpy stores in a QVariant, so they are
    // registered before the first spy is created.
    qRegisterMetaType<SequenceLaunchValidation>();
    qRegisterMetaType<DErrorInfo>();
    m_bench.reset(new SequencerBench);
    QVERIFY(m_bench->isValid());
    QVERIFY(m_bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!m_bench->addTool(QStringLiteral("T1"), SequencePluginRecords::toolPluginId()).isNull());
    QVERIFY(!m_bench->addTool(QStringLiteral("T2"), SequencePluginRecords::toolPluginId()).isNull());

    // Writes version 1 of a sequence with one step that has no settings of its own, and returns
    // true if a base name came back. For J1 and "door" that name is J1_1_door_V, which later tests
    // use directly.
    const auto write = [this](const QString &id, const QString &name, const QStringList &tools) {
        return !m_bench->writeSequence(id, 1, name,
                           SequencerBench::linearSequence(id, name, { QVariantMap() }, tools)).isEmpty();
    };
    QVERIFY(write(QStringLiteral("J1"), QStringLiteral("door"), { QStringLiteral("T1") }));
    QVERIFY(write(QStringLiteral("J2"), QStringLiteral("pair"), { QStringLiteral("T1"), QStringLiteral("T2") }));
    // T9 is never added to the bench, so J3 and J4 each refer to a tool that cannot be found. J4
    // also needs T2, which exists, so its date can be combined with the missing tool.
    QVERIFY(write(QStringLiteral("J3"), QStringLiteral("ghost"), { QStringLiteral("T9") }));
    QVERIFY(write(QStringLiteral("J4"), QStringLiteral("mixed"), { QStringLiteral("T9"), QStringLiteral("T2") }));
}

// Runs before each data row too. The sequences are listed here because requests are checked
// against the list, not against a name the test passes in.
void TestSequencerLaunch::init()
{
    m_sequencer = m_bench->createSequencer();
    QVERIFY(m_sequencer);
    QVERIFY(listSequences());
    // The tools outlive the sequencer, so a date set by the previous test would still refuse or
    // flag a launch here. Empty text and 0 alert days take both settings back.
    setToolDate(QStringLiteral("T1"), QString(), 0);
    setToolDate(QStringLiteral("T2"), QString(), 0);
}

// Removes what a test left in the results folders. Sequence files stay, since J1 to J4 are written
// only once.
void TestSequencerLaunch::cleanup()
{
    // Goes before the deletion so that no results file is removed while a sequencer may still be
    // working with it.
    m_bench->destroySequencer(m_sequencer);
    for (const QString &folder : { m_bench->resultsLoadPath(), m_bench->resultsSavePath() }) {
        // A leftover file would change the row count that listResults() waits for and could turn
        // up as an earlier run of SN1 in the next test.
        for (const QFileInfo &file : QDir(folder).entryInfoList({ QStringLiteral("*.sqlite") }, QDir::Files))
            QFile::remove(file.absoluteFilePath());
    }
}

// Both spies are in place before the slot is called and are read straight after it, with no event
// loop in between. The answer must therefore be emitted during the call; one that was queued for
// later would count as no answer.
TestSequencerLaunch::Answer TestSequencerLaunch::request(const QString &jobId, const QString &version,
    const QString &name, const QString &serial, const QString &validator, int mode, const QString &source)
{
    QSignalSpy valid(m_sequencer.data(), &Sequencer::sigSequenceLaunchValid);
    QSignalSpy invalid(m_sequencer.data(), &Sequencer::sigSequenceLaunchInvalid);
    m_sequencer->sltRequestSequenceLaunch(jobId, version, name, serial, validator, mode, source);

    Answer answer;
    // No signal, two signals, or one of each ends here with a default Answer: not valid and with
    // an empty source. The counts go to the log, because the caller's failed comparison would not
    // show them.
    if (valid.count() + invalid.count() != 1) {
        qWarning() << "answers:" << valid.count() << invalid.count();
        return answer;
    }
    answer.valid = !valid.isEmpty();
    const QList<QVariant> arguments = answer.valid ? valid.takeFirst() : invalid.takeFirst();
    // The source is taken from the signal, not from the parameter, so a caller can compare it with
    // what it sent.
    answer.source = arguments.at(0).toString();
    answer.validation = arguments.at(1).value<SequenceLaunchValidation>();
    return answer;
}

// The spy exists before loading starts, so the signal is seen whether it comes during the call or
// later from the event loop. Returns false if nothing arrives in time.
bool TestSequencerLaunch::listSequences()
{
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    return StationTest::waitUntil([&] { return !listed.isEmpty(); }, StationTest::c_eventuallyMs);
}

// Setting an empty filter is what starts the listing. The wait ends only when the row count equals
// files exactly, so the files have to be written first and an additional one makes it time out
// just as a missing one does.
bool TestSequencerLaunch::listResults(int files)
{
    m_sequencer->setAllResultsFilter(QString());
    return StationTest::waitUntil(
        [&] { return m_sequencer->resultList()->rowCount() == files; }, StationTest::c_eventuallyMs);
}

void TestSequencerLaunch::setToolDate(const QString &tool, const QString &date, int alertDays)
{
    const pDElement element = m_bench->element(tool);
    // QVERIFY leaves only this helper when the tool is unknown. The test is marked as failed, but
    // the calling function carries on.
    QVERIFY(element);
    element->setValidityDate(date);
    element->setStbExpiredDelay(alertDays);
}

// Covers the checks on serial number, pattern and sequence, with no earlier runs present. An
// accepted request has empty texts in both message columns.
void TestSequencerLaunch::eachRequestGetsOneAnswer_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("displayMessage");

    QTest::newRow("no serial") << "J1" << "" << "" << int(Validation::CeSerialNumberMissing)
                               << "serial_number_missing" << "Sequencer_PreValidation_SerialNumberMissing";
    // With both anchors the whole text has to match, and the leading X in XSN12 prevents that.
    QTest::newRow("anchored pattern") << "J1" << "XSN12" << "^SN\\d+$" << int(Validation::CeSerialNotAvailable)
                                      << "serial_not_available" << "Sequencer_PreValidation_SerialFormatInvalid";
    // Without anchors a match anywhere is enough: SN12 is found inside XSN12Y, so the serial
    // number is accepted although it starts and ends with other letters.
    QTest::newRow("pattern inside") << "J1" << "XSN12Y" << "SN\\d+" << int(Validation::CeOk) << "" << "";
    QTest::newRow("no pattern") << "J1" << "anything" << "" << int(Validation::CeOk) << "" << "";
    // With an empty validator any text passes the pattern check, as the row above shows, so this
    // refusal comes from the slash itself.
    QTest::newRow("slash") << "J1" << "a/b" << "" << int(Validation::CeSerialNotAvailable) << "serial_not_available"
                           << "Sequencer_PreValidation_SerialFormatInvalid";
    QTest::newRow("backslash") << "J1" << "..\\b" << "" << int(Validation::CeSerialNotAvailable)
                               << "serial_not_available" << "Sequencer_PreValidation_SerialFormatInvalid";
    // The pattern finds SN1 at the start of SN1/2 and would accept it. The row shows that a
    // matching pattern does not override the ban on slashes.
    QTest::newRow("slash the pattern accepts") << "J1" << "SN1/2" << "SN\\d+" << int(Validation::CeSerialNotAvailable)
                                               << "serial_not_available" << "Sequencer_PreValidation_SerialFormatInvalid";
    // A single opening parenthesis is not a valid regular expression. The request is refused as a
    // wrong format; it is not treated as if no pattern had been given.
    QTest::newRow("broken pattern") << "J1" << "SN1" << "(" << int(Validation::CeSerialNotAvailable)
                                    << "serial_not_available" << "Sequencer_PreValidation_SerialFormatInvalid";
    QTest::newRow("no such job") << "J9" << "SN1" << "" << int(Validation::CeSequenceMissing) << "sequence_missing"
                                 << "Sequencer_PreValidation_SequenceMissing";
}

void TestSequencerLaunch::eachRequestGetsOneAnswer()
{
    QFETCH(QString, jobId);
    QFETCH(QString, serial);
    QFETCH(QString, validator);
    QFETCH(int, errorCode);
    QFETCH(QString, errorMessage);
    QFETCH(QString, displayMessage);

    // J1 is sent with its real name. J9 gets a name that no listed sequence has, so neither the id
    // nor the name can lead to a match.
    const QString name = jobId == QLatin1String("J1") ? QStringLiteral("door") : QStringLiteral("nope");
    const Answer answer = request(jobId, QStringLiteral("1"), name, serial, validator, Validation::CeStart);
    QCOMPARE(answer.source, QStringLiteral("prod"));
    QCOMPARE(answer.validation.errorCode(), errorCode);
    QCOMPARE(answer.valid, errorCode == Validation::CeOk);
    QCOMPARE(answer.validation.errorMessage(), errorMessage);
    QCOMPARE(answer.validation.displayMessage(), displayMessage);
    if (answer.valid) {
        // The resolved name and the serial number are filled in only for an accepted request; the
        // else branch checks that a refusal leaves both empty.
        QCOMPARE(answer.validation.resolvedBaseName(), QStringLiteral("J1_1_door_V"));
        QCOMPARE(answer.validation.serialNo(), serial);
        QVERIFY(!answer.validation.isContinue());
        QVERIFY(!answer.validation.isReset());
    } else {
        QVERIFY(answer.validation.resolvedBaseName().isEmpty());
        QVERIFY(answer.validation.serialNo().isEmpty());
    }
}

// Combines the status of an earlier run with the requested mode and the source. An empty status
// means that no results file is written for this serial number and version.
void TestSequencerLaunch::pendingFinishedAndMissingRuns_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("displayMessage");
    QTest::addColumn<bool>("isContinue");
    QTest::addColumn<bool>("isReset");

    const int start = Validation::CeStart;
    const int resume = Validation::CeContinue;
    const int reset = Validation::CeReset;
    // A plain start on a P run is accepted and turned into a continue, so isContinue is true
    // although the mode was CeStart.
    QTest::newRow("P start") << "P" << start << "prod" << int(Validation::CeOk) << "" << true << false;
    // The same start from a source beginning with "mqtt:" is refused instead of being turned into
    // a continue.
    QTest::newRow("P start mqtt") << "P" << start << "mqtt:x" << int(Validation::CeSequenceAlreadyStarted)
                                  << "Sequencer_PreValidation_SequenceAlreadyStarted" << false << false;
    // The prefix is compared with its case: "MQTT:x" does not count as an mqtt source and gets the
    // same answer as "prod".
    QTest::newRow("P start MQTT upper case") << "P" << start << "MQTT:x" << int(Validation::CeOk) << "" << true << false;
    QTest::newRow("P continue") << "P" << resume << "prod" << int(Validation::CeOk) << "" << true << false;
    QTest::newRow("P reset") << "P" << reset << "prod" << int(Validation::CeOk) << "" << false << true;
    // A run with status O blocks its serial number in two ways: a start reports the number as not
    // available, while a reset reports the sequence as finished.
    QTest::newRow("O start") << "O" << start << "prod" << int(Validation::CeSerialNotAvailable)
                             << "Sequencer_PreValidation_SerialNotAvailable" << false << false;
    QTest::newRow("K continue") << "K" << resume << "prod" << int(Validation::CeSequenceFinished)
                                << "Sequencer_PreValidation_SequenceFinished" << false << false;
    QTest::newRow("O reset") << "O" << reset << "prod" << int(Validation::CeSequenceFinished)
                             << "Sequencer_PreValidation_SequenceFinished" << false << false;
    // With no earlier run a start is an ordinary new one, even from mqtt. Continue and reset have
    // nothing to act on, and each is refused with a message of its own.
    QTest::newRow("none start") << "" << start << "mqtt:x" << int(Validation::CeOk) << "" << false << false;
    QTest::newRow("none continue") << "" << resume << "prod" << int(Validation::CeJobNotPending)
                                   << "Sequencer_PreValidation_JobNotPending" << false << false;
    QTest::newRow("none reset") << "" << reset << "prod" << int(Validation::CeSerialNumberMissing)
                                << "Sequencer_PreValidation_NothingToReset" << false << false;
}

void TestSequencerLaunch::pendingFinishedAndMissingRuns()
{
    QFETCH(QString, status);
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(int, errorCode);
    QFETCH(QString, displayMessage);
    QFETCH(bool, isContinue);
    QFETCH(bool, isReset);

    if (!status.isEmpty()) {
        QVERIFY(!m_bench->writeResultsFile(m_bench->resultsLoadPath(), QStringLiteral("SN1"), QStringLiteral("J1"), 1,
                             QStringLiteral("door"), status)
                     .isEmpty());
    }
    // A run of another serial number and one of another version do not count.
    QVERIFY(!m_bench->writeResultsFile(m_bench->resultsLoadPath(), QStringLiteral("SN2"), QStringLiteral("J1"), 1,
                         QStringLiteral("door"), QStringLiteral("O"))
                 .isEmpty());
    // Same serial number, but version 2. If it were counted, the "none start" row would be refused
    // like "O start" instead of being accepted.
    QVERIFY(!m_bench->writeResultsFile(m_bench->resultsLoadPath(), QStringLiteral("SN1"), QStringLiteral("J1"), 2,
                         QStringLiteral("door"), QStringLiteral("O"))
                 .isEmpty());
    // The two files above are always there, and the file under test makes three. Waiting for them
    // matters because a request sent before the listing is complete could miss the earlier run.
    QVERIFY(listResults(status.isEmpty() ? 2 : 3));

    const Answer answer
        = request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"), QStringLiteral("SN1"), QString(), mode, source);
    QCOMPARE(answer.source, source);
    QCOMPARE(answer.validation.errorCode(), errorCode);
    QCOMPARE(answer.validation.displayMessage(), displayMessage);
    QCOMPARE(answer.validation.isContinue(), isContinue);
    QCOMPARE(answer.validation.isReset(), isReset);
    // The serial number is handed back only with an accepted request.
    QCOMPARE(answer.validation.serialNo(), answer.valid ? QStringLiteral("SN1") : QString());
}

void TestSequencerLaunch::olderVersionAsked()
{
    // The request names a version that is not listed: the listed one of the same sequence is validated.
    const Answer answer = request(QStringLiteral("J1"), QStringLiteral("7"), QStringLiteral("door"),
        QStringLiteral("SN1"), QString(), Validation::CeStart);
    // Version 7 was asked for and only version 1 of J1 is listed, so the resolved base name
    // carries the 1.
    QVERIFY(answer.valid);
    QCOMPARE(answer.validation.resolvedBaseName(), QStringLiteral("J1_1_door_V"));
}

// Mode 7 is none of the known modes. A P run and an mqtt source are used because a start then has
// an answer of its own, the refusal seen in the "P start mqtt" row, which shows that the mode was
// handled as a start.
void TestSequencerLaunch::unknownModeIsAStart()
{
    // A start never deletes or continues anything the request did not name.
    QVERIFY(!m_bench->writeResultsFile(m_bench->resultsLoadPath(), QStringLiteral("SN1"), QStringLiteral("J1"), 1,
                         QStringLiteral("door"), QStringLiteral("P"))
                 .isEmpty());
    QVERIFY(listResults(1));
    // Created right before the request so that the warning checked below comes from this request
    // and not from the listing.
    StationTest::LogCapture log;
    const Answer answer = request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
        QStringLiteral("SN1"), QString(), 7, QStringLiteral("mqtt:x"));
    QCOMPARE(answer.validation.errorCode(), int(Validation::CeSequenceAlreadyStarted));
    QVERIFY(!answer.validation.isReset());
    QVERIFY(log.contains(QStringLiteral("WARNING: Unknown launch mode")));
}

// The request is wrong in other ways too: J9 does not exist and the serial number is empty.
// Getting halvo_busy shows that the busy check comes before both of those.
void TestSequencerLaunch::busyDuringARework()
{
    m_sequencer->setSequenceRework(true);
    const Answer answer = request(QStringLiteral("J9"), QStringLiteral("1"), QStringLiteral("nope"), QString(),
        QString(), Validation::CeStart, QStringLiteral("http"));
    QCOMPARE(answer.source, QStringLiteral("http"));
    QCOMPARE(answer.validation.errorCode(), int(Validation::CeHalvoBusy));
    QCOMPARE(answer.validation.errorMessage(), QStringLiteral("halvo_busy"));
    m_sequencer->setSequenceRework(false);
}

void TestSequencerLaunch::missingToolIsListed()
{
    // The list of tools comes through a signal of its own, next to the refusal, so it needs its
    // own spy before the request is sent.
    QSignalSpy unavailable(m_sequencer.data(), &Sequencer::sigSequenceToolsUnavailable);
    const Answer answer = request(QStringLiteral("J3"), QStringLiteral("1"), QStringLiteral("ghost"),
        QStringLiteral("SN1"), QString(), Validation::CeStart);
    QCOMPARE(answer.validation.errorCode(), int(Validation::CeToolNotAvailable));
    QCOMPARE(answer.validation.errorMessage(), QStringLiteral("tool_not_available"));
    QCOMPARE(unavailable.count(), 1);
    // The whole list is compared, so a further tool or a further key in the map would fail the
    // test. A tool that cannot be found is marked unavailable and not expired.
    const QVariantList expected { QVariantMap {
        { QStringLiteral("name"), QStringLiteral("T9") }, { QStringLiteral("unavailable"), true },
        { QStringLiteral("expired"), false } } };
    QCOMPARE(unavailable.first().first().toList(), expected);
}

// Shows which error wins when tools have different problems, and on which day a date starts to
// count as passed.
void TestSequencerLaunch::toolRefusals_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("t1Days");
    QTest::addColumn<int>("t2Days");
    QTest::addColumn<int>("errorCode");

    // Days from today to the validity date; a large number means no date.
    const int none = 100000;
    // The validity date is the last usable day: a tool dated yesterday is refused, one dated today
    // in the next row is still accepted.
    QTest::newRow("T1 dated yesterday") << "J1" << "door" << -1 << none << int(Validation::CeToolExpired);
    QTest::newRow("T1 dated today") << "J1" << "door" << 0 << none << int(Validation::CeOk);
    QTest::newRow("both passed") << "J2" << "pair" << -3 << -1 << int(Validation::CeToolExpired);
    // In J4 the missing T9 decides the answer, whether T2 is close to its date, as here, or
    // already past it, as in the next row.
    QTest::newRow("missing and near expiry") << "J4" << "mixed" << none << 0 << int(Validation::CeToolNotAvailable);
    QTest::newRow("missing and passed") << "J4" << "mixed" << none << -1 << int(Validation::CeToolNotAvailable);
}

void TestSequencerLaunch::toolRefusals()
{
    QFETCH(QString, jobId);
    QFETCH(QString, name);
    QFETCH(int, t1Days);
    QFETCH(int, t2Days);
    QFETCH(int, errorCode);

    // Turns the day offset into ISO text, so -1 becomes yesterday's date. The 100000 has to stay
    // equal to none in toolRefusals_data(), or the rows without a date would get one far in the
    // future.
    const auto date = [](int days) {
        return days == 100000 ? QString() : QDate::currentDate().addDays(days).toString(Qt::ISODate);
    };
    setToolDate(QStringLiteral("T1"), date(t1Days), 1);
    setToolDate(QStringLiteral("T2"), date(t2Days), 1);
    const Answer answer
        = request(jobId, QStringLiteral("1"), name, QStringLiteral("SN1"), QString(), Validation::CeStart);
    QCOMPARE(answer.validation.errorCode(), errorCode);
}

// A tool dated today with one alert day does not stop the launch, but it is put on the list of
// tools to warn about.
void TestSequencerLaunch::nearExpiryIsShownOnce()
{
    setToolDate(QStringLiteral("T1"), QDate::currentDate().toString(Qt::ISODate), 1);
    const Answer answer = request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
        QStringLiteral("SN1"), QString(), Validation::CeStart);
    QVERIFY(answer.valid);

    // Kept in a local because reading the list also empties it; the last line of the test relies
    // on this and finds nothing on the second read.
    const QVariantList expired = m_sequencer->getDeviceSTBExpiredList();
    QCOMPARE(expired.size(), 1);
    const QVariantMap tool = expired.first().toMap();
    QCOMPARE(tool.value(QStringLiteral("name")).toString(), QStringLiteral("T1"));
    QCOMPARE(tool.value(QStringLiteral("objectId")).toUuid(), m_bench->toolId(QStringLiteral("T1")));
    QCOMPARE(tool.value(QStringLiteral("expiredOn")).toString(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(tool.value(QStringLiteral("expired")).toBool(), false);
    QVERIFY(m_sequencer->getDeviceSTBExpiredList().isEmpty());
}

// A step fails only if it has a "tool" entry that is empty. Having no such entry passes, and so
// does the type "photoInput", which is exempt only in exactly this spelling.
void TestSequencerLaunch::mainToolOfAStep_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("tools");
    QTest::addColumn<bool>("passes");

    QTest::newRow("empty main tool") << "tightening" << QVariantMap { { "tool", "" } } << false;
    QTest::newRow("photo input") << "photoInput" << QVariantMap { { "tool", "" } } << true;
    QTest::newRow("photo input, other case") << "PhotoInput" << QVariantMap { { "tool", "" } } << false;
    QTest::newRow("named main tool") << "tightening" << QVariantMap { { "tool", "T1" } } << true;
    QTest::newRow("no main tool key") << "tightening" << QVariantMap { { "bitSocket", "" } } << true;
}

// Calls the check directly on a step object, without loading a sequence.
// stepWithoutMainToolFailsTheLoad() covers the same rule through a load.
void TestSequencerLaunch::mainToolOfAStep()
{
    QFETCH(QString, type);
    QFETCH(QVariantMap, tools);
    QFETCH(bool, passes);

    const QJsonObject step { { "id", "A" }, { "type", type }, { "label", "Screw 1" },
        { "tools", QJsonObject::fromVariantMap(tools) } };
    QSignalSpy message(m_sequencer.data(), &Sequencer::sigSetErrorMessage);
    DErrorInfo error;
    QCOMPARE(m_sequencer->checkStepMainTool(step, error), passes);
    // A step that passes must leave the error untouched and send no message, so the result, the
    // error and the signal always agree.
    QCOMPARE(error.isValid(), !passes);
    QCOMPARE(message.count(), passes ? 0 : 1);
    if (!passes) {
        QCOMPARE(error.code(), SequencerErrors::TLS_003);
        // The label of the step is carried in the error parameters; the message text compared
        // below is the same for whatever step failed.
        QCOMPARE(error.params(), QStringList { QStringLiteral("Screw 1") });
        QCOMPARE(message.first().first().toString(), QStringLiteral("Sequencer_Error__step___1__does_not_have_a_main_tool"));
    }
}

// A step without its main tool is found while loading, before anything runs, and leaves no current
// sequence behind.
void TestSequencerLaunch::stepWithoutMainToolFailsTheLoad()
{
    const QString baseName = m_bench->writeSequence(QStringLiteral("J6"), 1, QStringLiteral("notool"),
        SequencerBench::linearSequence(QStringLiteral("J6"), QStringLiteral("notool"),
            { QVariantMap { { "id", "A" }, { "type", "tightening" }, { "label", "Screw 1" },
                { "tools", QVariantMap { { "tool", "" } } } } }));
    QVERIFY(!baseName.isEmpty());
    QVERIFY(listSequences());
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    QSignalSpy messages(m_sequencer.data(), &Sequencer::sigSetErrorMessage);
    // Needed as the last argument of loadSequence(); the tests judge the load by its return value
    // and do not look at this.
    bool found = false;
    QVERIFY(!m_sequencer->loadSequence(baseName, QStringLiteral("SN6"), -1, QVariantMap(), false, false, found));
    QVERIFY(!m_sequencer->currentSequence());
    QVERIFY(!errors.isEmpty());
    const DErrorInfo error = errors.first().first().value<DErrorInfo>();
    QCOMPARE(error.code(), SequencerErrors::TLS_003);
    QCOMPARE(error.params(), QStringList { QStringLiteral("Screw 1") });
    // The load must report the problem once on each of the two signals, not again at a later stage
    // of loading.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), QStringLiteral("Sequencer_Error__step___1__does_not_have_a_main_tool"));
}

// Only a map is accepted as label parameters. Text is refused, here a piece of unfinished JSON,
// and so are a list and a step without the entry.
void TestSequencerLaunch::labelStepNeedsALabelToLoad_data()
{
    QTest::addColumn<QVariant>("labelParameters");
    QTest::addColumn<bool>("loads");

    QTest::newRow("a map") << QVariant(QVariantMap { { "width", 100 }, { "height", 50 }, { "dpi", 300 } }) << true;
    QTest::newRow("text") << QVariant(QStringLiteral("{\"width\": 100")) << false;
    QTest::newRow("a list") << QVariant(QVariantList { 1, 2 }) << false;
    QTest::newRow("missing") << QVariant() << false;
}

void TestSequencerLaunch::labelStepNeedsALabelToLoad()
{
    QFETCH(QVariant, labelParameters);
    QFETCH(bool, loads);

    QVariantMap step { { "id", "A" }, { "type", "labelPrint" }, { "label", "Box label" } };
    // An invalid QVariant stands for the "missing" row: the key is left out completely instead of
    // being written with an empty value.
    if (labelParameters.isValid())
        step.insert(QStringLiteral("labelParameters"), labelParameters);
    // Builds a separate sequence name for each row from its tag without the spaces, so "a list"
    // gives "labelalist". The files of earlier rows stay in the folder, and a shared name would
    // make the rows use the same base name.
    const QString name = QStringLiteral("label%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' '));
    const QString baseName = m_bench->writeSequence(QStringLiteral("J7"), 1, name,
        SequencerBench::linearSequence(QStringLiteral("J7"), name, { step }));
    QVERIFY(!baseName.isEmpty());
    QVERIFY(listSequences());
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    bool found = false;
    const bool loaded
        = m_sequencer->loadSequence(baseName, QStringLiteral("SN7"), -1, QVariantMap(), false, false, found);
    QCOMPARE(loaded, loads);
    // A load that succeeds has no error to examine, so the row ends here; the checks below are for
    // refused loads.
    if (loads) {
        QVERIFY(errors.isEmpty());
        return;
    }
    QVERIFY(!m_sequencer->currentSequence());
    QCOMPARE(errors.count(), 1);
    const DErrorInfo error = errors.first().first().value<DErrorInfo>();
    QCOMPARE(error.code(), SequencerErrors::SEQ_008);
    QCOMPARE(error.params(), QStringList { QStringLiteral("Box label") });
}

// Stopping when nothing runs counts as done, not as an error: the sender gets the valid answer
// with its own source text.
void TestSequencerLaunch::stopRequestWithoutRun()
{
    QSignalSpy stopped(m_sequencer.data(), &Sequencer::sigSequenceStopValid);
    QSignalSpy refused(m_sequencer.data(), &Sequencer::sigSequenceStopInvalid);
    m_sequencer->sltRequestSequenceStop(QStringLiteral("s"));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().toString(), QStringLiteral("s"));
    QCOMPARE(refused.count(), 0);
}

void TestSequencerLaunch::stopRequestStopsTheRun()
{
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(QStringLiteral("J1_1_door_V"), QStringLiteral("SN7"), -1, QVariantMap(), false,
        false, found));
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    QSignalSpy stopped(m_sequencer.data(), &Sequencer::sigSequenceStopValid);
    // This spy watches the run itself, so it can only be created after the load and has to exist
    // before the stop request.
    QSignalSpy finished(run, &DGuiSequence::sigSequenceFinished);
    m_sequencer->sltRequestSequenceStop(QStringLiteral("mqtt:line"));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().toString(), QStringLiteral("mqtt:line"));
    // Checked without waiting, so the run has to finish within the stop request. It is also read
    // once more afterwards, which means the sequencer must keep the stopped run alive until then.
    QCOMPARE(finished.count(), 1);
    QVERIFY(run->isSequenceStopped());
}

void TestSequencerLaunch::busyWhileARunIsLoaded()
{
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(QStringLiteral("J1_1_door_V"), QStringLiteral("SN1"), -1, QVariantMap(), false,
        false, found));
    QVERIFY(m_sequencer->currentSequence());
    // Asks for another serial number than the loaded one, SN2 instead of SN1, to show that any
    // loaded run makes the sequencer busy and not just a run of the same part.
    const Answer answer = request(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("door"),
        QStringLiteral("SN2"), QString(), Validation::CeStart);
    QCOMPARE(answer.validation.errorCode(), int(Validation::CeHalvoBusy));
    QCOMPARE(answer.validation.displayMessage(), QStringLiteral("Sequencer_PreValidation_HalvoBusy"));
}

// Follows one run through start, loss of its tool and return of the tool, checking signals, run
// status and device list at each stage.
void TestSequencerLaunch::toolWatchDuringARun()
{
    // The step waits for an operator command that never comes, so the run stays on it.
    const QString baseName = m_bench->writeSequence(QStringLiteral("J5"), 1, QStringLiteral("watch"),
        SequencerBench::linearSequence(QStringLiteral("J5"), QStringLiteral("watch"),
            { QVariantMap { { "id", "A" },
                { "script", QVariantList { QVariantMap { { "eventType", "stepStarted" }, { "returns", QVariantMap { { "actionsNumber", 0 } } } },
                                QVariantMap { { "waitFor", "never" }, { "eventType", "stepFinished" }, { "returns", QVariantMap { { "doneOk", true } } } } } } } }));
    QVERIFY(!baseName.isEmpty());
    QVERIFY(listSequences());
    // Set before the load, because the warning about tools close to their date is expected as the
    // step starts. Dated today, T1 is still usable, so the run is not refused.
    setToolDate(QStringLiteral("T1"), QDate::currentDate().toString(Qt::ISODate), 1);

    QSignalSpy allConnected(m_sequencer.data(), &Sequencer::sigStepToolsAllConnected);
    QSignalSpy connectionChanged(m_sequencer.data(), &Sequencer::sigStepToolsConnectionChanged);
    QSignalSpy expiredShown(m_sequencer.data(), &Sequencer::sigShowStbExpiredTools);
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(baseName, QStringLiteral("SN5"), -1, QVariantMap(), false, false, found));
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    // The step start is finished by the event loop, so the test waits for the tools to be reported
    // as connected before it reads the run status.
    QTRY_VERIFY_WITH_TIMEOUT(!allConnected.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(expiredShown.count(), 1);
    // The first read delivers T1 and empties the list, so the warning cannot be shown a second
    // time for the same step.
    QCOMPARE(m_sequencer->getDeviceSTBExpiredList().size(), 1);
    QVERIFY(m_sequencer->getDeviceSTBExpiredList().isEmpty());
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("inProgress"));

    const QVariantList devices = m_sequencer->getDeviceStatusList();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("T1"));
    QCOMPARE(devices.first().toMap().value(QStringLiteral("connected")).toBool(), true);

    const pDElement tool = m_bench->element(QStringLiteral("T1"));
    tool->setConnected(false);
    // Waiting for a count of exactly 1 also shows that no connection change was reported during
    // the start, when the tool was ready from the beginning.
    QTRY_COMPARE_WITH_TIMEOUT(connectionChanged.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("paused"));
    QVERIFY(!m_sequencer->checkStepToolsStatus());

    // Drops the signal from the start of the step, so the count awaited below belongs to the
    // reconnection alone.
    allConnected.clear();
    tool->setConnected(true);
    QVERIFY(m_sequencer->currentSequence());
    // A linked tool still holds a step back until it is initialised, as firstStepWaitsForItsTool()
    // shows, so the reconnected tool has to report this as well before the run is expected to go
    // on.
    tool->setInitDone();
    QTRY_COMPARE_WITH_TIMEOUT(allConnected.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("inProgress"));
    QVERIFY(m_sequencer->checkStepToolsStatus());
}

// Differs from toolWatchDuringARun() in that the tool is not ready when the step is due. The run
// has to wait without being paused, which is checked through the commands sent to the results
// manager.
void TestSequencerLaunch::firstStepWaitsForItsTool()
{
    // A station's first run may come while its tool is linked but still
    // being initialised: the step waits for the tool before its instance
    // starts, and the run goes on once the tool is ready.
    QVERIFY(!m_bench->addTool(QStringLiteral("T3"), SequencePluginRecords::toolPluginId(), {}, false).isNull());
    const pDElement tool = m_bench->element(QStringLiteral("T3"));
    QVERIFY(tool);
    // Linked but not initialised: setInitDone() is held back until the test has checked the
    // waiting state.
    tool->setConnected(true);
    const QString baseName = m_bench->writeSequence(QStringLiteral("J6"), 1, QStringLiteral("early"),
        SequencerBench::linearSequence(QStringLiteral("J6"), QStringLiteral("early"),
            { QVariantMap { { "id", "A" }, { "tools", QVariantMap { { "tool", "T3" } } },
                { "script", QVariantList { QVariantMap { { "eventType", "stepStarted" }, { "returns", QVariantMap { { "actionsNumber", 0 } } } },
                                QVariantMap { { "waitFor", "never" }, { "eventType", "stepFinished" }, { "returns", QVariantMap { { "doneOk", true } } } } } } } },
            { QStringLiteral("T3") }));
    QVERIFY(!baseName.isEmpty());
    QVERIFY(listSequences());
    // Clears the commands recorded so far, so the counts of BeginStep and StepResumed below refer
    // to this run only.
    QVERIFY(m_bench->clearCommands());
    StationTest::BusCommandLog &results = m_bench->resultsManagerCommands();

    QSignalSpy waiting(m_sequencer.data(), &Sequencer::sigStepToolsConnectionChanged);
    QSignalSpy allConnected(m_sequencer.data(), &Sequencer::sigStepToolsAllConnected);
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(baseName, QStringLiteral("SN6"), -1, QVariantMap(), false, false, found));
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    QTRY_VERIFY_WITH_TIMEOUT(!waiting.isEmpty(), StationTest::c_eventuallyMs);
    // The operator sees the tool that the run waits for; the step has not
    // begun, and the run was not paused around it.
    const QVariantList devices = m_sequencer->getDeviceStatusList();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.constFirst().toMap().value(QStringLiteral("name")), QVariant(QStringLiteral("T3")));
    QVERIFY(run->getSequenceStatus() != QStringLiteral("paused"));
    // No BeginStep may have been sent while the tool is missing, or the results would show a step
    // that had not started.
    QCOMPARE(results.count(QStringLiteral("BeginStep")), 0);

    tool->setInitDone();
    QTRY_VERIFY_WITH_TIMEOUT(!allConnected.isEmpty(), StationTest::c_eventuallyMs);
    // The command is awaited, since it may reach the log later than the signal that the tools are
    // connected.
    QVERIFY(results.waitFor(QStringLiteral("BeginStep")));
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("inProgress"));
    // No resume is recorded because there was no pause. A single BeginStep shows that the tool
    // becoming ready did not start the step twice.
    QCOMPARE(results.count(QStringLiteral("StepResumed")), 0);
    QCOMPARE(results.count(QStringLiteral("BeginStep")), 1);

    // The run still uses T3 and waits on its step, so the sequencer goes first and the tool after
    // it. Taking T3 out again leaves the shared bench with T1 and T2.
    m_bench->destroySequencer(m_sequencer);
    QVERIFY(m_bench->removeTool(QStringLiteral("T3")));
}

QTEST_MAIN(TestSequencerLaunch)
#include "tst_sequencer_launch.moc"
