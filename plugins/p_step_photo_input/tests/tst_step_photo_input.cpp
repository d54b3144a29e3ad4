/*
 * Runs the photo-input step from its start order to "stepFinished" and checks the events, GPIO
 * orders and files it leaves behind. One bench and one temporary folder serve the whole run, while
 * start() gives each test its own step and runner. init() resets the inputs and removes the
 * results folder, and cleanup() ends the step, so that no test sees the levels or results of the
 * one before. Since the step works asynchronously, a test waits for the event that proves a stage
 * is reached before it presses a button, sends a command or looks at the files.
 */
#include "gpio_step_bench.h"

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_runner.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using GpioStepTest::GpioStepBench;
using StationTest::LogCapture;
using StationTest::StepRunner;

namespace {

// Must stay equal to the identifier in PStepPhotoInput::pluginIdentity, because the bench is asked
// for the step by this value.
const QUuid c_stepPluginId(QStringLiteral("{b8f265e5-7ed4-478e-ae22-0c64b7009389}"));
const QString c_stepId = QStringLiteral("PH1");
const QString c_stepReturn = QStringLiteral("stepReturn");
// The press is cleared 200 ms after it went out; the runner may see the press a little late.
constexpr qint64 c_pressShownLowerBoundMs = 150;

// Builds the one action of most tests. An empty channel stands for a button that is not
// configured, and the step then watches nothing for it.
QVariantMap photoAction(const QString &activation, const QString &reset)
{
    return { { "id", "p1" }, { "label", "Front face" }, { "cameraId", "cam0" }, { "activationChannel", activation },
        { "resetChannel", reset } };
}

// Wraps the actions in a full step order. The placeholder in the text is filled from the run's
// parameters, so with SERIAL_NUMBER "SN42" the panel shows "Photo of SN42".
QVariantMap stepMap(const QVariantList &actions)
{
    const QVariantMap instructions { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 100 }, { "roles", "1I" } };
    const QVariantMap text { { "type", "text" }, { "text", "Photo of {{SERIAL_NUMBER}}" }, { "textSizePx", 48 },
        { "role", "1" } };
    return { { "id", c_stepId }, { "label", "Photo" }, { "type", "photoInput" }, { "actions", actions },
        { "tools", QVariantMap { { "tool", "GPIO1" } } },
        { "mediaData",
            QVariantMap { { "template", "full" }, { "panels", QVariantList { instructions } },
                { "stepMedia", QVariantList { text } } } } };
}

//! The stored name of base name \a base at \a when.
QString photoName(const QString &base, const QDateTime &when)
{
    // The time is zero-padded and has no separators: base "B" at 09:08:03 gives a name that starts
    // with "B_", holds 14 digits and ends in "090803.jpg".
    return base + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg");
}

} // namespace

/*
 * The photo-input step above the real GPIO tool and the board's real GPIO
 * driver, over a fake GPIO tree: the test presses the hardware buttons by
 * writing the inputs' levels, plays the sequence runner and the display
 * (which hands back the picture's path with "userInput"), and reads the
 * results folder.
 */
class TestStepPhotoInput : public QObject
{
    Q_OBJECT

private:
    //! Starts a step of \a map; the runner answers the request for the parameters with \a parameters.
    bool start(const QVariantMap &map, const QVariantMap &parameters);
    bool start(const QVariantMap &map) { return start(map, runParameters()); }
    QVariantMap runParameters() const;
    // Two levels deep on purpose: neither "results" nor "run" exists when a test begins, so the
    // step has to make both, and a test can block them by putting a file at "results".
    QString resultsFolder() const { return m_files.filePath(QStringLiteral("results/run")); }
    //! A picture file the display took, holding \a content.
    QString picture(const QByteArray &content = QByteArrayLiteral("jpeg"));
    QList<QVariantMap> stepReturns() const;

    // Shared by all tests, created in initTestCase() and deleted in cleanupTestCase().
    GpioStepBench *m_bench = nullptr;
    QTemporaryDir m_files;
    // Borrowed from the bench by start() and not deleted here; null between tests.
    StepRunner *m_runner = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void theButtonsAreWatchedOnce_data();
    void theButtonsAreWatchedOnce();
    void thePromptNamesTheCamera();
    void aPressIsShownThenCleared();
    void theAcceptedPictureIsFiledWithTheResults();
    void aPictureThatCannotBeFiledEndsNotOk_data();
    void aPictureThatCannotBeFiledEndsNotOk();
    void parametersWithoutTheirMapFileNothing();
    void anAnswerFromAnotherEndpointIsIgnored();
    void aSkipEndsTheStepSkipped_data();
    void aSkipEndsTheStepSkipped();
    void aCalledOffReworkEndsWithoutActions();
    void twoActionsWatchNothingAndReportBoth();
};

void TestStepPhotoInput::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_bench = new GpioStepBench;
    QVERIFY(m_bench->start({ QStringLiteral("plgn_step_photo_input") }));
}

// When the folder check of initTestCase() fails, m_bench is still null, and deleting a null
// pointer does nothing.
void TestStepPhotoInput::cleanupTestCase()
{
    delete m_bench;
}

void TestStepPhotoInput::init()
{
    // Needed because aPressIsShownThenCleared() leaves both inputs high: a later press is seen as
    // a rising edge only if the level starts low.
    QVERIFY(m_bench->resetInputs());
    QDir(m_files.filePath(QStringLiteral("results"))).removeRecursively();
}

void TestStepPhotoInput::cleanup()
{
    // Dropped before the step ends, so that no pointer to the finished step's runner is left for
    // the next test.
    m_runner = nullptr;
    QVERIFY(m_bench->endStep());
}

QVariantMap TestStepPhotoInput::runParameters() const
{
    // The serial number feeds the panel's text; the other two give the folder and the start of the
    // stored file's name.
    return { { "SERIAL_NUMBER", "SN42" }, { "databasesDirectorySavePath", resultsFolder() },
        { "resultsFileBaseName", "B" } };
}

bool TestStepPhotoInput::start(const QVariantMap &map, const QVariantMap &parameters)
{
    // The answer is set up inside the start, because the request for the parameters is the first
    // event the step sends. Empty parameters are answered with no "parameters" key at all, not
    // with an empty map under that key, which is the case parametersWithoutTheirMapFileNothing()
    // needs.
    const bool started = m_bench->startStep(c_stepPluginId, map, [&](StepRunner &runner) {
        runner.answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
            parameters.isEmpty() ? QVariantMap() : QVariantMap { { "parameters", parameters } });
    });
    m_runner = m_bench->runner();
    return started;
}

QString TestStepPhotoInput::picture(const QByteArray &content)
{
    // The milliseconds in the name keep the pictures of successive tests apart in the shared
    // folder. If the file cannot be opened the path is returned all the same, and the step then
    // meets a missing picture.
    const QString path = m_files.filePath(QStringLiteral("shot_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

QList<QVariantMap> TestStepPhotoInput::stepReturns() const
{
    QList<QVariantMap> returns;
    for (const StepRunner::Event &event : m_runner->events(c_stepReturn))
        returns.append(event.returns);
    return returns;
}

// The last column lists the channels in the order in which the step should open them. A channel
// given for both buttons must be opened once, and an empty one not at all.
void TestStepPhotoInput::theButtonsAreWatchedOnce_data()
{
    QTest::addColumn<QString>("activation");
    QTest::addColumn<QString>("reset");
    QTest::addColumn<QStringList>("watched");
    QTest::newRow("two channels") << "sensor" << "door" << QStringList { "sensor", "door" };
    QTest::newRow("one channel for both") << "sensor" << "sensor" << QStringList { "sensor" };
    QTest::newRow("reset only") << "" << "door" << QStringList { "door" };
}

void TestStepPhotoInput::theButtonsAreWatchedOnce()
{
    QFETCH(QString, activation);
    QFETCH(QString, reset);
    QFETCH(QStringList, watched);

    QVERIFY(start(stepMap({ photoAction(activation, reset) })));
    QVERIFY(m_runner->waitForEvent("stepStarted"));
    // Listening starts asynchronously, so the count is awaited first; reading the instructions
    // right after "stepStarted" could find too few.
    QVERIFY(m_bench->waitForInstructions("startListening", watched.size()));
    QStringList channels;
    for (const auto &sent : m_bench->instructions("startListening")) {
        channels.append(sent.parameters.value("channel").toString());
        QCOMPARE(sent.parameters.value("edge").toString(), QStringLiteral("RE"));
        QCOMPARE(sent.replyTimeout, 5000);
    }
    // Compares the order as well as the content: activation comes before reset.
    QCOMPARE(channels, watched);

    // The stop closes every listening the step opened.
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(m_bench->waitForInstructions("stopListening", watched.size()));
    QVERIFY(m_bench->waitForNoOpenOrder());
    // Checked again after the stop, to show that ending the step did not open a further listening.
    QCOMPARE(m_bench->instructions("startListening").size(), watched.size());
}

void TestStepPhotoInput::thePromptNamesTheCamera()
{
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    // The parameters have to be asked for before the prompt goes out, since its message contains
    // the serial number they bring.
    QCOMPARE(m_runner->eventTypes().mid(0, 3), QStringList({ "updateSequenceParameters", "stepStarted", c_stepReturn }));
    QCOMPARE(m_runner->last("stepStarted").returns,
        QVariantMap({ { "stepId", c_stepId }, { "actionsNumber", 1 }, { "toolsData", QVariantList() },
            { "isContinue", false } }));
    // The whole map is compared, so an additional key in the prompt fails the test just as a
    // missing one does.
    QCOMPARE(m_runner->last(c_stepReturn).returns,
        QVariantMap({ { "title", "Photo" }, { "message", "Photo of SN42" }, { "cameraId", "cam0" },
            { "label", "Front face" } }));
}

void TestStepPhotoInput::aPressIsShownThenCleared()
{
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    // Both inputs must be watched before the level changes; an edge that comes earlier could go
    // unnoticed.
    QVERIFY(m_bench->waitForInstructions("startListening", 2));
    QVERIFY(m_bench->setLevel(GpioStepBench::c_sensorPin, true));
    // Three returns are expected by now: the prompt at index 0, the press at index 1 and the empty
    // one that clears it at index 2.
    QVERIFY(m_runner->waitForEvent(c_stepReturn, 3));
    const QList<StepRunner::Event> shown = m_runner->events(c_stepReturn);
    QCOMPARE(shown.at(1).returns, QVariantMap({ { "activationButton", true } }));
    QCOMPARE(shown.at(2).returns, QVariantMap());
    // Only a lower bound is checked, with room for a press that is seen late: sent at 0 ms but
    // seen at 30 ms, and cleared at 200 ms, it shows a gap of 170 ms, which still passes 150.
    QVERIFY(shown.at(2).atMs - shown.at(1).atMs >= c_pressShownLowerBoundMs);

    // The first input is still high here. The second press must nevertheless be reported as
    // "returnButton" alone, at index 3, with its clearing as the fifth return.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
    QVERIFY(m_runner->waitForEvent(c_stepReturn, 5));
    QCOMPARE(m_runner->events(c_stepReturn).at(3).returns, QVariantMap({ { "returnButton", true } }));
}

void TestStepPhotoInput::theAcceptedPictureIsFiledWithTheResults()
{
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    // An older file of the name the picture gets is replaced: one for each second the move may take.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(QDir().mkpath(resultsFolder()));
    // addSecs() carries over into the next minute, so a start at second 58 prepares names for 58,
    // 59, 00, 01 and 02. Whichever of these seconds the store falls in, an old file is in its way.
    for (int second = 0; second < 5; ++second) {
        QFile old(resultsFolder() + QLatin1Char('/') + photoName("B", before.addSecs(second)));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QString source = picture("new picture");
    m_runner->sendCommand(QStringLiteral("userInput"), { { "stepId", c_stepId }, { "actionId", 1 }, { "userInput", source } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));

    const QVariantMap end = m_runner->last("stepFinished").returns;
    QCOMPARE(end.value("doneOk"), QVariant(true));
    const QVariantMap results = end.value("results").toMap();
    const QString fileName = results.value("fileName").toString();
    // The second of the store is not known to the test, so only the shape of the name is checked;
    // the path must then be the results folder plus this very name.
    QVERIFY(QRegularExpression(QStringLiteral("^B_\\d{14}\\.jpg$")).match(fileName).hasMatch());
    QCOMPARE(results.value("path").toString(), resultsFolder() + QLatin1Char('/') + fileName);
    // The picture is moved, not copied: the display's file must be gone once the step has
    // finished.
    QVERIFY(!QFile::exists(source));
    QFile stored(results.value("path").toString());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("new picture"));

    // From "actionStarted" on, these four events and no others may follow. A panel message sent
    // between them would fail the comparison.
    QCOMPARE(m_runner->eventTypes().mid(m_runner->indexOf("actionStarted")),
        QStringList({ "actionStarted", "actionReady", "actionFinished", "stepFinished" }));
    const QVariantMap finished = m_runner->last("actionFinished").returns;
    QCOMPARE(finished.value("actionId").toString(), QStringLiteral("p1"));
    // The tests here tell the outcomes apart by this number: 2 for a stored picture, 3 for a
    // failed store, 4 for a skip.
    QCOMPARE(finished.value("status").toInt(), 2);
    QCOMPARE(finished.value("toolsData").toMap(), QVariantMap());
}

void TestStepPhotoInput::aPictureThatCannotBeFiledEndsNotOk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing picture") << "missing";
    QTest::newRow("empty path") << "empty";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link") << "link";
    QTest::newRow("results folder cannot be made") << "blocked";
}

void TestStepPhotoInput::aPictureThatCannotBeFiledEndsNotOk()
{
    QFETCH(QString, kind);

    // The "empty" row has no branch below: its path simply stays an empty string.
    QString path;
    QString linked;
    if (kind == "missing") {
        path = m_files.filePath(QStringLiteral("nothing.jpg"));
    } else if (kind == "folder") {
        path = m_files.filePath(QStringLiteral("a_folder"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "link") {
        // The link points to an existing regular file, so a step that followed links would accept
        // it. The target is kept in "linked" to check later that it was not moved.
        linked = picture("elsewhere");
        path = m_files.filePath(QStringLiteral("link.jpg"));
        // QFile::link() does not replace an existing file, so a link left from before has to go
        // first.
        QFile::remove(path);
        QVERIFY(QFile::link(linked, path));
    } else if (kind == "blocked") {
        path = picture();
        // A file where the results folder's parent should be.
        QFile blocker(m_files.filePath(QStringLiteral("results")));
        // Opening for writing is enough to create the file. With a file named "results" in place,
        // the folder "results/run" cannot be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    m_runner->sendCommand(QStringLiteral("userInput"), { { "stepId", c_stepId }, { "actionId", 1 }, { "userInput", path } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));

    const QVariantMap end = m_runner->last("stepFinished").returns;
    QCOMPARE(end.value("doneOk"), QVariant(false));
    QCOMPARE(end.value("results").toMap(), QVariantMap());
    QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 3);
    // The error has to be the last thing the panel was told; an empty return after it would wipe
    // the message and fail the checks below.
    const QVariantMap error = m_runner->last(c_stepReturn).returns;
    QCOMPARE(error.value("isError"), QVariant(true));
    QVERIFY(!error.value("message").toString().isEmpty());
    if (!linked.isEmpty())
        QVERIFY(QFile::exists(linked));
    // Removed here because init() clears "results" only as a folder, and the blocking file would
    // spoil the tests that follow.
    if (kind == "blocked")
        QVERIFY(QFile::remove(m_files.filePath(QStringLiteral("results"))));
}

void TestStepPhotoInput::parametersWithoutTheirMapFileNothing()
{
    LogCapture log;
    // The empty second argument makes start() answer without the "parameters" key. The log capture
    // is created first, so that it covers the start as well.
    QVERIFY(start(stepMap({ photoAction("sensor", "door") }), {}));
    QVERIFY(m_runner->waitForEvent("stepStarted"));
    const QString source = picture();
    // Sent without step and action ids: the step still takes the picture's path and goes on to the
    // failing store.
    m_runner->sendCommand(QStringLiteral("userInput"), { { "userInput", source } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // Without a results folder the picture would land in the root folder: it stays where it is.
    QVERIFY(QFile::exists(source));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QVERIFY(log.contains(QStringLiteral("the photo is not stored")));
}

void TestStepPhotoInput::anAnswerFromAnotherEndpointIsIgnored()
{
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    const QString source = picture();
    // A second runner for the same step sends a command that would be accepted from the right one,
    // so the sending endpoint is the only difference.
    StepRunner stranger(m_bench->stepId());
    LogCapture log;
    stranger.sendCommand(QStringLiteral("userInput"), { { "stepId", c_stepId }, { "actionId", 1 }, { "userInput", source } });
    // The log line proves that the command arrived and was refused. Without this wait the two
    // checks below would also pass when nothing had been handled yet.
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("is not from the step's runner")); }));
    QVERIFY(QFile::exists(source));
    QVERIFY(m_runner->events("stepFinished").isEmpty());
}

void TestStepPhotoInput::aSkipEndsTheStepSkipped_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep") << "skipStep";
    QTest::newRow("skipAction") << "skipAction";
}

void TestStepPhotoInput::aSkipEndsTheStepSkipped()
{
    QFETCH(QString, command);
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    // Whatever the ids: the step has one action.
    m_runner->sendCommand(command, { { "stepId", "another" }, { "actionId", "x" } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // A skip empties the panel: the last return holds no keys, so the prompt is no longer shown.
    QCOMPARE(m_runner->last(c_stepReturn).returns, QVariantMap());
    QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 4);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(m_runner->last("stepFinished").returns.value("results").toMap(), QVariantMap());
}

void TestStepPhotoInput::aCalledOffReworkEndsWithoutActions()
{
    QVERIFY(start(stepMap({ photoAction("sensor", "door") })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    // The rework is switched on, then called off with "finishStep". Unlike a skip, this ends the
    // step with "doneOk" true and reports no action as finished.
    m_runner->rework({ { "reworkMode", true } });
    m_runner->rework({ { "reworkMode", false }, { "finishStep", true } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->last(c_stepReturn).returns, QVariantMap());
    QVERIFY(m_runner->events("actionFinished").isEmpty());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
    QCOMPARE(m_runner->last("stepFinished").returns.value("results").toMap(), QVariantMap());
}

void TestStepPhotoInput::twoActionsWatchNothingAndReportBoth()
{
    LogCapture log;
    QVariantMap second = photoAction("door", "sensor");
    // The second action needs its own id and has the channels swapped, so both actions carry
    // usable buttons and yet neither may be watched.
    second.insert("id", "p2");
    QVERIFY(start(stepMap({ photoAction("sensor", "door"), second })));
    QVERIFY(m_runner->waitForEvent(c_stepReturn));
    QVERIFY(log.contains(QStringLiteral("ERROR: actions length is not correct")));
    // Reading a key that is not there yields an empty string, so this holds whether the camera is
    // left out or sent empty.
    QCOMPARE(m_runner->last(c_stepReturn).returns.value("cameraId").toString(), QString());
    m_runner->skipStep(c_stepId);
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // The step cannot run two actions, but the skip still has to report each of them.
    QCOMPARE(m_runner->events("actionFinished").size(), 2);
    QVERIFY(m_bench->instructions("startListening").isEmpty());
}

// Runs the tests on a QCoreApplication, which gives the event loop without needing a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStepPhotoInput)
#include "tst_step_photo_input.moc"
