// The tool-backup step over the real plug-in manager and bus: the step is
// loaded from its built file, the test plays the sequence runner
// (StepRunner) and the step's screwdriver (the test tool in the role
// "tool", whose "restore" stays open for the {"statusData"} replies the
// test pushes). The backup files lie in a temporary "toolBackups" folder.

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_plugin_fixture.h>
#include <step_runner.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;

namespace {

// Must stay equal to the uuid in PStepToolBackup::pluginIdentity: the fixture is built on it and
// start() adds the step by it.
const QUuid c_stepPluginId(QStringLiteral("{ca2461d4-4557-4318-a154-e851c68c4fa3}"));
const QString c_restore = QStringLiteral("restore");
// Message expected with a progress reply. The pushed "statusData" has no "message", so the step
// has to add this text itself.
const char *const c_uploading = "DCmdStartStepToolBackup_Uploading_backup_to_device";

// Four actions, of which three have an id. "actionsNumber" therefore has to be 4, while action
// events are expected for A1, A3 and A4 alone.
QVariantList threeActions()
{
    return { QVariantMap { { "id", "A1" }, { "label", "Presets" } }, QVariantMap { { "label", "No id" } },
        QVariantMap { { "id", "A3" } }, QVariantMap { { "id", "A4" } } };
}

QVariantMap statusData(const QVariantMap &status)
{
    return { { "statusData", status } };
}

// Serves both as the identity the tool sends and as the base of the results expected in
// "stepFinished".
QVariantMap toolInfo()
{
    return { { "serialNumber", "QD-77" }, { "validityDate", "2027-06-30" }, { "toolName", "Quendo 12" } };
}

// Keeps the order of the events. One without an "actionId" adds an empty string, so it makes a
// comparison fail instead of going unseen.
QStringList actionIds(const QList<StepRunner::Event> &events)
{
    QStringList ids;
    for (const StepRunner::Event &event : events)
        ids << event.returns.value("actionId").toString();
    return ids;
}

} // namespace

// The loaded plug-in and the backup folder are shared by all tests; the tool, the step and the
// runner belong to a single run and are dropped by cleanup().
class TstStepToolBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after each test function and after each data row, so every row starts
    // without a tool or a step.
    void cleanup();

    void theIdentityIsTheToolBackupStep();
    void restoreGoesOutAfterTheStartDelay_data();
    void restoreGoesOutAfterTheStartDelay();
    void progressIsRelayedAndDoneEndsTheStepOk();
    void aFailedRestoreIsShownAndTheStepWaits();
    void aMissingOrStrayFileSendsNothing_data();
    void aMissingOrStrayFileSendsNothing();
    void aSkipBeforeTheDelayEndsTheStepAndNothingIsSent();
    void aLostRestoreEndsTheStepNotOk_data();
    void aLostRestoreEndsTheStepNotOk();
    void aReplyWithoutStatusDataIsLogged();

private:
    //! Starts a step over the test's tool (a fresh one unless the test made it) on \a map, "toolBackupPath" being the backup folder unless \a map gives one.
    bool start(const QVariantMap &map);
    // Needed before push() or endOrders(), which act on an open order. A test that only wants to
    // know that "restore" arrived waits for the record instead.
    bool waitForRestore() { return tool().waitForOpenOrder(c_restore); }
    // Looks the tool up by m_toolId, so it may be called only once start() or the test itself has
    // added the tool.
    StationTest::TestTighteningTool &tool() { return m_fixture.bench().tool(m_toolId); }
    //! Skips the step and ends the run; the run's events stay for the test.
    bool skipAndEnd();

    StationTest::StepPluginFixture m_fixture { c_stepPluginId };
    // Stands for the sequence's own folder: "toolBackups" lies in it, and so does the file that
    // must stay out of reach.
    QTemporaryDir m_sequence;
    QString m_backups;
    QUuid m_toolId;
    QUuid m_stepId;
    QScopedPointer<StepRunner> m_runner;
    //! When "startStep" left, on the test tool's clock.
    qint64 m_startSentAtMs = 0;
};

void TstStepToolBackup::initTestCase()
{
    QVERIFY(m_sequence.isValid());
    // The sub-folder "old" has to exist so that "old/../b.qbk" can be resolved on disk when the
    // test checks that the sent path names a file.
    QVERIFY(QDir(m_sequence.path()).mkpath(QStringLiteral("toolBackups/old")));
    m_backups = m_sequence.filePath(QStringLiteral("toolBackups"));
    for (const char *name : { "b.qbk", "line2.qbk" }) {
        QFile file(m_backups + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("QBK1 presets 1-16\n") > 0);
    }
    // A real file beside the backup folder: the refusal of "../secret.qbk" can then not be put
    // down to a missing file.
    QFile outside(m_sequence.filePath(QStringLiteral("secret.qbk")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_tool_backup")));
}

void TstStepToolBackup::cleanupTestCase()
{
    m_fixture.unload();
}

// The run is ended first, then the step is removed, then the tool it works with. The ids are set
// back to null because start() takes a null tool id as the sign to add a new one.
void TstStepToolBackup::cleanup()
{
    if (m_runner && !m_runner->hasEnded()) {
        m_runner->stop();
        QVERIFY(m_runner->waitForEnd());
    }
    m_runner.reset();
    if (!m_stepId.isNull())
        QVERIFY(m_fixture.bench().remove(m_stepId));
    if (!m_toolId.isNull())
        QVERIFY(m_fixture.bench().remove(m_toolId));
    m_stepId = m_toolId = QUuid();
}

// Returns true once "startStep" is acknowledged, without waiting for "stepStarted" or "restore".
// Entries of the map replace the defaults one by one: a map with both presets at 7 still uses
// "b.qbk" and the usual folder.
bool TstStepToolBackup::start(const QVariantMap &map)
{
    // A tool the test has already added is kept, so that its answers can be set before the step
    // sends anything.
    if (m_toolId.isNull())
        m_toolId = m_fixture.bench().addTool(QStringLiteral("tool"));
    m_stepId = m_fixture.bench().addStep(c_stepPluginId);
    if (m_toolId.isNull() || m_stepId.isNull())
        return false;
    // The default range runs downwards, 12 to 3, so each test that keeps it and checks the order
    // also checks that the step sorts the two.
    QVariantMap stepMap { { "id", "S7" }, { "actions", threeActions() }, { "firstPreset", 12 },
        { "lastPreset", 3 }, { "backupFileName", "b.qbk" }, { "toolBackupPath", m_backups },
        { "loadControllerParams", false }, { "tools", QVariantMap { { "tool", m_toolId.toString() } } } };
    // insert() replaces the value of an existing key, so an invalid QVariant in the map hides the
    // default value too.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        stepMap.insert(it.key(), it.value());
    m_runner.reset(new StepRunner(m_stepId));
    if (!m_runner->initialize({ { "tool", m_toolId } }, stepMap))
        return false;
    // Taken before the start is sent: the measured delay can come out longer than the step's own,
    // not shorter, which keeps the lower bound in the delay test valid.
    m_startSentAtMs = TighteningTest::monotonicMs();
    return m_runner->start({ { "stepExecOrder", 1 } }) != 0 && m_runner->waitForAcknowledge();
}

// Waits for "stepFinished" before stopping the run, so the report is known to come from the skip
// and not from the stop.
bool TstStepToolBackup::skipAndEnd()
{
    m_runner->skipStep(QStringLiteral("S7"));
    if (!m_runner->waitForEvent("stepFinished"))
        return false;
    m_runner->stop();
    return m_runner->waitForEnd();
}

void TstStepToolBackup::theIdentityIsTheToolBackupStep()
{
    // An empty string means that nothing differs; otherwise the returned text shows up in the
    // failure output.
    QCOMPARE(m_fixture.identityMismatch("Plugin PStepToolBackup", "toolBackup", "Tool backup step"), QString());
}

void TstStepToolBackup::restoreGoesOutAfterTheStartDelay_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<int>("startPreset");
    QTest::addColumn<int>("endPreset");
    QTest::addColumn<bool>("loadControllerParams");

    // With no entry of its own this row runs on the defaults, so presets 12 and 3 must go out as 3
    // and 12.
    QTest::newRow("range given downwards") << QVariantMap() << "<toolBackups>/b.qbk" << 3 << 12 << false;
    QTest::newRow("range given upwards, controller parameters")
        << QVariantMap { { "firstPreset", 2 }, { "lastPreset", 5 }, { "loadControllerParams", true },
               { "backupFileName", "line2.qbk" } }
        << "<toolBackups>/line2.qbk" << 2 << 5 << true;
    QTest::newRow("one preset") << QVariantMap { { "firstPreset", 7 }, { "lastPreset", 7 } }
                                << "<toolBackups>/b.qbk" << 7 << 7 << false;
    // The path is the folder, a "/" and the name, and is not tidied: "toolBackups/" and "b.qbk"
    // give "toolBackups//b.qbk".
    QTest::newRow("folder ending in a separator is joined as given")
        << QVariantMap { { "toolBackupPath", "<toolBackups>/" } } << "<toolBackups>//b.qbk" << 3 << 12 << false;
    // A ".." is accepted as long as the resolved path stays inside: "old/.." leads back to the
    // backup folder. The name is still sent as given, not in its resolved form.
    QTest::newRow("a name that stays inside the folder")
        << QVariantMap { { "backupFileName", "old/../b.qbk" } } << "<toolBackups>/old/../b.qbk" << 3 << 12 << false;
}

void TstStepToolBackup::restoreGoesOutAfterTheStartDelay()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, filePath);
    QFETCH(int, startPreset);
    QFETCH(int, endPreset);
    QFETCH(bool, loadControllerParams);
    // Only a row with a folder of its own needs the placeholder filled in here; for the others
    // start() supplies m_backups.
    if (map.contains("toolBackupPath"))
        map.insert("toolBackupPath", map.value("toolBackupPath").toString().replace("<toolBackups>", m_backups));
    QVERIFY(start(map));
    QVERIFY(tool().waitForRecords(c_restore));
    QCOMPARE(m_runner->eventTypes().first(), QString("stepStarted"));
    const QVariantMap started = m_runner->events("stepStarted").first().returns;
    // The action without an id is counted here, although it gets no action events later.
    QCOMPARE(started.value("actionsNumber"), QVariant(4));
    QCOMPARE(started.value("stepId"), QVariant("S7"));
    QCOMPARE(started.value("toolsData"), QVariant(QVariantList()));
    QCOMPARE(started.value("isContinue"), QVariant(false));

    const auto restore = tool().last(c_restore);
    QCOMPARE(tool().records(c_restore).size(), 1);
    // The whole map is compared, so an extra key would fail as well. The outer parentheses keep
    // the commas of the initializer from being read as macro arguments.
    QCOMPARE(restore.parameters,
        (QVariantMap { { "filePath", filePath.replace("<toolBackups>", m_backups) },
            { "startPreset", startPreset }, { "endPreset", endPreset },
            { "loadControllerParams", loadControllerParams } }));
    QCOMPARE(restore.replyTimeout, 5000);
    // Half a second after the start; a coarse timer may fire up to 5 % early.
    QVERIFY2(restore.atMs - m_startSentAtMs >= 475, qPrintable(QString::number(restore.atMs - m_startSentAtMs)));
    // Shows that the path built from folder and name leads to a file on disk, including the rows
    // with a doubled separator or a "..".
    QVERIFY(QFileInfo::exists(restore.parameters.value("filePath").toString()));
    QVERIFY(!m_runner->eventTypes().contains("stepFinished"));
}

// Follows one run through a progress reply (1) and a done reply (2). The tool's identity comes
// with the first only, which shows that the step remembers it.
void TstStepToolBackup::progressIsRelayedAndDoneEndsTheStepOk()
{
    QVERIFY(start({}));
    QVERIFY(waitForRestore());
    // push() returns 1 when the reply went to exactly one open order; another count would mean a
    // missing or doubled "restore".
    QCOMPARE(tool().push(c_restore, statusData({ { "doneOk", 1 }, { "progress", 40 }, { "toolInfo", toolInfo() } })),
        1);
    QVERIFY(m_runner->waitForEvent("stepReturn"));
    const QVariantMap progress = m_runner->last("stepReturn").returns;
    QCOMPARE(progress.value("message"), QVariant(QString::fromLatin1(c_uploading)));
    QCOMPARE(progress.value("progress"), QVariant(40));
    QCOMPARE(progress.value("doneOk"), QVariant(1));
    QVERIFY(!progress.contains("isError"));

    // The done reply carries no identity: the one of the progress stays the results.
    QCOMPARE(tool().push(c_restore, statusData({ { "doneOk", 2 }, { "progress", 100 } })), 1);
    // Waits for the second "stepReturn" of the run, the one relaying the done reply; the first
    // came from the progress.
    QVERIFY(m_runner->waitForEvent("stepReturn", 2));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopListening")));

    // Three events for each of the three actions with an id, all before "stepFinished". The relay
    // of the done reply is last, so the final report has to leave before the panel is told.
    QCOMPARE(m_runner->eventTypes(),
        (QStringList { "stepStarted", "stepReturn", "actionStarted", "actionReady", "actionFinished", "actionStarted",
            "actionReady", "actionFinished", "actionStarted", "actionReady", "actionFinished", "stepFinished",
            "stepReturn" }));
    QCOMPARE(actionIds(m_runner->events("actionFinished")), (QStringList { "A1", "A3", "A4" }));
    // Status 2 marks an action that ended OK; the tests of a skipped or lost run expect 4.
    for (const StepRunner::Event &event : m_runner->events("actionFinished"))
        QCOMPARE(event.returns.value("status"), QVariant(2));
    const QVariantMap finished = m_runner->last("stepFinished").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(true));
    QCOMPARE(finished.value("stepId"), QVariant("S7"));
    // The final report names the last action that has an id.
    QCOMPARE(finished.value("actionId"), QVariant("A4"));
    QVariantMap results = toolInfo();
    results.insert("backupFileName", "b.qbk");
    QCOMPARE(finished.value("results").toMap(), results);
    QCOMPARE(finished.value("toolsData"), QVariant(QVariantMap()));
    QCOMPARE(m_runner->last("stepReturn").returns.value("doneOk"), QVariant(2));
    // Unlike progress, the done relay must not bring the uploading text with it.
    QVERIFY(!m_runner->last("stepReturn").returns.contains("message"));

    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    // Stopping a run that has already reported must not produce a second final report.
    QCOMPARE(m_runner->events("stepFinished").size(), 1);
}

// A failure reply (3) is shown but does not end the step: the end comes from the skip that
// follows.
void TstStepToolBackup::aFailedRestoreIsShownAndTheStepWaits()
{
    QVERIFY(start({}));
    QVERIFY(waitForRestore());
    QCOMPARE(tool().push(c_restore, statusData({ { "doneOk", 3 }, { "message", "Preset 4 rejected" } })), 1);
    QVERIFY(m_runner->waitForEvent("stepReturn"));
    const QVariantMap failed = m_runner->last("stepReturn").returns;
    QCOMPARE(failed.value("isError"), QVariant(true));
    QCOMPARE(failed.value("message"), QVariant("Preset 4 rejected"));
    // The step waits for the operator: the order stays open until the skip.
    QCOMPARE(tool().openOrders(c_restore), 1);
    QVERIFY(!m_runner->eventTypes().contains("stepFinished"));

    // The skip names a different step and the single action A3, yet the whole step has to end,
    // with A1, A3 and A4 all at status 4: neither id narrows the skip.
    m_runner->skipAction(QStringLiteral("other step"), QStringLiteral("A3"));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopListening")));
    const QVariantMap finished = m_runner->last("stepFinished").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(false));
    // The failed reply carried no "toolInfo", so the file name is the only result.
    QCOMPARE(finished.value("results").toMap(), (QVariantMap { { "backupFileName", "b.qbk" } }));
    QCOMPARE(actionIds(m_runner->events("actionFinished")), (QStringList { "A1", "A3", "A4" }));
    for (const StepRunner::Event &event : m_runner->events("actionFinished"))
        QCOMPARE(event.returns.value("status"), QVariant(4));
}

// Each row expects the complete message, which is looked for both on the panel and in the log.
void TstStepToolBackup::aMissingOrStrayFileSendsNothing_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("message");

    const QString noFile = QStringLiteral("ERROR: No backup file has been selected");
    const QString noFolder = QStringLiteral("ERROR: backup folder has not been found");
    const QString stray = QStringLiteral("ERROR: The backup file must lie in the sequence's backup folder");
    QTest::newRow("no file name") << QVariantMap { { "backupFileName", "" } } << noFile;
    QTest::newRow("no file name key") << QVariantMap { { "backupFileName", QVariant() } } << noFile;
    // With both missing, the message about the file name wins: the name is checked before the
    // folder.
    QTest::newRow("neither name nor folder")
        << QVariantMap { { "backupFileName", "" }, { "toolBackupPath", "" } } << noFile;
    QTest::newRow("no folder") << QVariantMap { { "toolBackupPath", "" } } << noFolder;
    QTest::newRow("parent folder") << QVariantMap { { "backupFileName", "../secret.qbk" } } << stray;
    // The first ".." only undoes "old"; the second one leaves "toolBackups" for the sequence
    // folder. Looking at the start of the name alone would miss this.
    QTest::newRow("parent through a sub-folder")
        << QVariantMap { { "backupFileName", "old/../../secret.qbk" } } << stray;
    QTest::newRow("absolute path") << QVariantMap { { "backupFileName", "<sequence>/secret.qbk" } } << stray;
    // "." does not leave the folder, but it names the folder itself and not a file in it, so it is
    // refused too.
    QTest::newRow("the folder itself") << QVariantMap { { "backupFileName", "." } } << stray;
}

void TstStepToolBackup::aMissingOrStrayFileSendsNothing()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, message);
    if (map.value("backupFileName").toString().startsWith("<sequence>"))
        map.insert("backupFileName", map.value("backupFileName").toString().replace("<sequence>", m_sequence.path()));
    // Created before the start so that nothing the step logs is missed.
    LogCapture log;
    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepReturn"));
    // The event has to hold the message and nothing else; an "isError" key would make this
    // comparison fail.
    QCOMPARE(m_runner->last("stepReturn").returns, (QVariantMap { { "message", message } }));
    QVERIFY(log.contains(message));
    QVERIFY(!m_runner->eventTypes().contains("stepFinished"));
    QVERIFY(skipAndEnd());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    // Checked after the run has ended, so a "restore" sent at any moment of it would be found.
    QVERIFY(tool().records(c_restore).isEmpty());
}

// Depends on the skip reaching the step before the 500 ms start delay is over; start() therefore
// returns on the acknowledge.
void TstStepToolBackup::aSkipBeforeTheDelayEndsTheStepAndNothingIsSent()
{
    QVERIFY(start({}));
    QVERIFY(skipAndEnd());
    // No "stepReturn" in the list: a skip this early leaves the panel nothing to show, but the
    // full set of action events is still reported.
    QCOMPARE(m_runner->eventTypes(),
        (QStringList { "stepStarted", "actionStarted", "actionReady", "actionFinished", "actionStarted",
            "actionReady", "actionFinished", "actionStarted", "actionReady", "actionFinished", "stepFinished" }));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(m_runner->last("stepFinished").returns.value("status"), QVariant(4));
    QVERIFY(tool().records(c_restore).isEmpty());
}

void TstStepToolBackup::aLostRestoreEndsTheStepNotOk_data()
{
    QTest::addColumn<bool>("errorAnswer");
    QTest::newRow("the tool answers with an Error") << true;
    QTest::newRow("the tool ends its order") << false;
}

// Loses the "restore" in two ways, by an error answer and by the tool ending an order already
// under way. Both must end the step by themselves, with no skip from the operator.
void TstStepToolBackup::aLostRestoreEndsTheStepNotOk()
{
    QFETCH(bool, errorAnswer);
    LogCapture log;
    // The tool is added here and not by start(), so the error answer is in place before the step
    // can send "restore".
    m_toolId = m_fixture.bench().addTool(QStringLiteral("tool"));
    QVERIFY(!m_toolId.isNull());
    if (errorAnswer)
        tool().setAnswer(c_restore, StationTest::TestTighteningTool::error(4));
    QVERIFY(start({}));
    QVERIFY(tool().waitForRecords(c_restore));
    // A progress reply first proves that the order was alive and being relayed; only then is it
    // ended from the tool's side.
    if (!errorAnswer) {
        QVERIFY(waitForRestore());
        QCOMPARE(tool().push(c_restore, statusData({ { "doneOk", 1 }, { "progress", 10 } })), 1);
        QVERIFY(m_runner->waitForEvent("stepReturn"));
        QCOMPARE(tool().endOrders(c_restore), 1);
    }
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(m_runner->events("actionFinished").size(), 3);
    for (const StepRunner::Event &event : m_runner->events("actionFinished"))
        QCOMPARE(event.returns.value("status"), QVariant(4));
    QVERIFY(log.contains(QStringLiteral("restore")));
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QCOMPARE(m_runner->events("stepFinished").size(), 1);
}

void TstStepToolBackup::aReplyWithoutStatusDataIsLogged()
{
    LogCapture log;
    QVERIFY(start({}));
    QVERIFY(waitForRestore());
    // "progress" sits at the top level here, without the "statusData" map around it.
    QCOMPARE(tool().push(c_restore, { { "progress", 50 } }), 1);
    // The runner gets no event for such a reply, so the log is the only sign that it was handled
    // and has to be polled.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("ERROR: Invalid reply format")), StationTest::c_eventuallyMs);
    QVERIFY(!m_runner->eventTypes().contains("stepReturn"));
    // The bad reply leaves the step running, which is why a skip is still needed to end it.
    QVERIFY(skipAndEnd());
}

QTEST_MAIN(TstStepToolBackup)
#include "tst_step_tool_backup.moc"
