/*
 * Feeds production commands by name to a DMqttProductionEvents object and checks the messages it
 * hands to its sink: which ones, in what order and with what payload. A RecordingSink plays the
 * service, supplying the feedback level and user while keeping what is published. Much of the
 * checking concerns memory between commands: SequenceStarted gives the job context, BeginStep
 * gives the step's details and action labels, and later commands draw on them until they are
 * forgotten. The init slot builds a new sink, Directories and events object for every data row, so
 * a test begins with nothing remembered. The run helper narrows a check to the messages of one
 * command.
 */
#include <station/configuration/services/d_mqtt_production_events.h>

#include <configuration/directories.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include <configuration/folder.h>
#include "storage_roots.h"
#include <test_support/temporary_station.h>

#include <station/configuration/tests/services/mqtt_production_reports.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManagerFactory;
using namespace MqttProductionReports;

namespace {

// One publish call as the sink received it. The member order matters because publish fills it from
// a braced list: topic and type are both QString, so swapping them would still compile.
struct PublishedMessage
{
    QString topic;
    QString type;
    QJsonObject payload;
};

// The service's side of the events: a level the test sets, a user, and every message in order.
class RecordingSink : public DMqttProductionEvents::Sink
{
public:
    DMqttService::EnFeedbackLevel feedbackLevel() const override { return level; }
    // The counter shows a reset that the level alone cannot: after a run at the action level, the
    // level reads CeFblAction whether or not it was reset.
    void resetFeedbackLevel() override
    {
        ++resets;
        level = DMqttService::CeFblAction;
    }
    QString userName() const override { return user; }
    QString userRole() const override { return role; }
    void publish(const QString &topicSuffix, const QString &messageType, const QJsonObject &payload) override
    {
        // Appending keeps the order of publishing, which tests rely on when they index messages or
        // compare types().
        messages.append({ topicSuffix, messageType, payload });
    }

    QStringList types() const
    {
        QStringList list;
        for (const PublishedMessage &message : messages)
            list << message.type;
        return list;
    }

    //! The payload of the last message of \a type; empty when there is none.
    QJsonObject last(const QString &type) const
    {
        // A missing type and an empty payload look the same to the caller. The paths test
        // therefore has to check isString() first, since an expected empty path would otherwise
        // match when no message came.
        for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
            if (message->type == type)
                return message->payload;
        }
        return QJsonObject();
    }

    // Starting at the action level lets all six message types through, so only tests about
    // filtering or resetting have to set it.
    DMqttService::EnFeedbackLevel level = DMqttService::CeFblAction;
    int resets = 0;
    QString user;
    QString role;
    QList<PublishedMessage> messages;
};

// Compact JSON with sorted keys: a mismatch shows as readable text.
QString text(const QJsonObject &object)
{
    // Comparing texts also tells a missing member from an empty one: {"a":""} and {} differ here,
    // while value("a").toString() gives an empty string for both.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject json(const char *source)
{
    // Text that does not parse gives an empty object and no error, so a typing mistake in an
    // expected literal shows up as an expected {} in the failed comparison.
    return QJsonDocument::fromJson(source).object();
}

} // namespace

class TestDMqttProductionEvents : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, but init and cleanup around every data row, so rows cannot
    // pass remembered steps or job data to each other.
    void initTestCase();
    void init();
    void cleanup();

    // A slot with the _data suffix fills the table for the slot of the same name, which then runs
    // once per row. The names must match exactly, or QFETCH finds no data.
    void wholeRunFollowsTheFeedbackLevel_data();
    void wholeRunFollowsTheFeedbackLevel();
    void sequenceStartAndEnd_data();
    void sequenceStartAndEnd();
    void aReportNotMadeIsNamedByNothing();
    void beginAndResumeAnnounceTheStep_data();
    void beginAndResumeAnnounceTheStep();
    void stepEnds_data();
    void stepEnds();
    void aNewSequenceForgetsOnlyTheStepNames();
    void actionVerdict_data();
    void actionVerdict();
    void actionPayloads_data();
    void actionPayloads();
    void pathsComeFromTheFoldersHoldingTheRoles_data();
    void pathsComeFromTheFoldersHoldingTheRoles();
    void otherCommandsPublishAndChangeNothing_data();
    void otherCommandsPublishAndChangeNothing();
    void clearingForgetsEverythingAndResetsTheLevel_data();
    void clearingForgetsEverythingAndResetsTheLevel();
    void missingAndMalformedMembers();

private:
    std::unique_ptr<Directories> makeDirectories(const QJsonObject &configuration);
    //! Runs \a name and returns the messages it published.
    QList<PublishedMessage> run(const QString &name, const QVariantMap &data);

    // Shared by the whole class, unlike the pointers below, which init fills again for every row.
    // The directory therefore outlives every Directories that uses it.
    StationTest::TemporaryStation m_station;
    // From here on the members are declared in order of creation, so that default destruction,
    // which goes backwards, also takes the events object down before the sink and Directories it
    // works with.
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
    std::unique_ptr<Directories> m_directories;
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<DMqttProductionEvents> m_events;
};

void TestDMqttProductionEvents::initTestCase()
{
    // A failure in this slot makes Qt Test skip all test functions, so none runs without a usable
    // directory. The storage roots are set here, before init creates the first Directories.
    QVERIFY(m_station.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_station.path()));
}

void TestDMqttProductionEvents::init()
{
    m_sync = std::make_unique<FakeSyncManagerFactory>();
    m_shares = std::make_unique<FakeShareManagerFactory>();
    // With an empty configuration the built-in folders hold the roles, which gives the paths
    // reports/database and reports/pdf that several tests expect.
    m_directories = makeDirectories(QJsonObject());
    m_sink = std::make_unique<RecordingSink>();
    // The events object goes on calling this very sink, which is how tests can change the level or
    // user between commands and see the effect. The sink must outlive it.
    m_events = std::make_unique<DMqttProductionEvents>(*m_sink);
    m_events->setDirectories(m_directories.get());
}

void TestDMqttProductionEvents::cleanup()
{
    // The user goes before what it uses: first the events object, then its sink and Directories,
    // and last the fake factories that were made before the Directories.
    m_events.reset();
    m_sink.reset();
    m_directories.reset();
    m_shares.reset();
    m_sync.reset();
}

std::unique_ptr<Directories> TestDMqttProductionEvents::makeDirectories(const QJsonObject &configuration)
{
    // The database and trash paths are the same on every call, so successive rows work with the
    // same locations inside the temporary station.
    auto directories = std::make_unique<Directories>(m_station.filePath(QStringLiteral("sync_tracker.db")),
        m_station.filePath(QStringLiteral("trash")), QString(), 60000, QStringList());
    QJsonValue root(configuration);
    directories->loadSettings(root);
    return directories;
}

QList<PublishedMessage> TestDMqttProductionEvents::run(const QString &name, const QVariantMap &data)
{
    // The sink's list keeps growing through a test, so the size before the call marks where this
    // command's messages start. With 3 messages before and 5 after, mid(3) returns the last two; a
    // command that publishes nothing gives an empty list.
    const int before = m_sink->messages.size();
    m_events->handleCommand(name, data);
    return m_sink->messages.mid(before);
}

void TestDMqttProductionEvents::wholeRunFollowsTheFeedbackLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("expected");

    const QString seqStatus = QStringLiteral("iot/sequence_status");
    const QString seqData = QStringLiteral("iot/sequence_data");
    const QString stepStatus = QStringLiteral("iot/step_status");
    const QString stepData = QStringLiteral("iot/step_data");
    const QString actionStatus = QStringLiteral("iot/action_status");
    const QString actionData = QStringLiteral("iot/action_data");

    // The levels are cumulative: sequence messages pass from the sequence level up, step messages
    // from the step level up, and action messages at the action level alone. The enum values
    // travel as int and are cast back in the test.
    QTest::newRow("none") << int(DMqttService::CeFblNone) << QStringList();
    QTest::newRow("sequence") << int(DMqttService::CeFblSequence) << QStringList { seqStatus, seqStatus, seqData };
    // Ten messages: one for the start, one for beginning s1, two for its end, one each for
    // beginning and resuming s2, two for its stop, then the sequence's status and data. The action
    // level adds two for each of the two EndAction commands, fourteen in all.
    QTest::newRow("step") << int(DMqttService::CeFblStep)
                          << QStringList { seqStatus, stepStatus, stepStatus, stepData, stepStatus, stepStatus,
                                 stepStatus, stepData, seqStatus, seqData };
    QTest::newRow("action") << int(DMqttService::CeFblAction)
                            << QStringList { seqStatus, stepStatus, actionStatus, actionData, actionStatus,
                                   actionData, stepStatus, stepData, stepStatus, stepStatus, stepStatus, stepData,
                                   seqStatus, seqData };
}

void TestDMqttProductionEvents::wholeRunFollowsTheFeedbackLevel()
{
    QFETCH(int, level);
    QFETCH(QStringList, expected);
    // The level has to be set before the first command, because the start of the sequence is
    // itself filtered by it.
    m_sink->level = DMqttService::EnFeedbackLevel(level);

    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("BeginStep"), beginStep());
    m_events->handleCommand(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 2, true));
    m_events->handleCommand(QStringLiteral("EndAction"), endAction(QStringLiteral("a2"), 3, true));
    m_events->handleCommand(QStringLiteral("EndStep"), stepId(QStringLiteral("s1"), true));
    m_events->handleCommand(QStringLiteral("BeginStep"), beginStep(QStringLiteral("s2")));
    m_events->handleCommand(QStringLiteral("StepResumed"), beginStep(QStringLiteral("s2")));
    m_events->handleCommand(QStringLiteral("StepStopped"), stepId(QStringLiteral("s2")));
    // This command has no entry in any of the expected lists: it publishes nothing even at the
    // action level.
    m_events->handleCommand(QStringLiteral("UpdateSequenceStatus"), QVariantMap());
    m_events->handleCommand(QStringLiteral("SequenceEnded"), sequenceEnded(false, true));
    m_events->handleCommand(QStringLiteral("RunOutputsReady"), runOutputsReady());

    QCOMPARE(m_sink->types(), expected);
    // Each message type belongs to one topic. A type outside this table would look up an empty
    // topic and so fail the comparison with a real one.
    const QHash<QString, QString> topics { { QStringLiteral("iot/sequence_status"), QStringLiteral("STATUS/SEQUENCE") },
        { QStringLiteral("iot/sequence_data"), QStringLiteral("DATA/SEQUENCE") },
        { QStringLiteral("iot/step_status"), QStringLiteral("STATUS/STEP") },
        { QStringLiteral("iot/step_data"), QStringLiteral("DATA/STEP") },
        { QStringLiteral("iot/action_status"), QStringLiteral("STATUS/ACTION") },
        { QStringLiteral("iot/action_data"), QStringLiteral("DATA/ACTION") } };
    // qAsConst keeps the range loop from detaching the list. A failed QCOMPARE returns from the
    // test at once, so the first wrong topic ends the loop.
    for (const PublishedMessage &message : qAsConst(m_sink->messages))
        QCOMPARE(message.topic, topics.value(message.type));

    // The level that one run asked for ends with it, and the run leaves nothing behind.
    QCOMPARE(m_sink->resets, 1);
    QCOMPARE(int(m_sink->level), int(DMqttService::CeFblAction));
    // The level is back at action even in the row that ran at none, so this late action is
    // published. It carries neither label nor job id, which proves that the run's memory was
    // cleared.
    const QList<PublishedMessage> after = run(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 2, true));
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0).payload.value(QStringLiteral("current_action_label")).toString(), QString());
    QCOMPARE(after.at(1).payload.value(QStringLiteral("job_id")).toString(), QString());
}

void TestDMqttProductionEvents::sequenceStartAndEnd_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("status");

    // Progress follows the stopped flag and status follows doneOk, independently of each other. C
    // strings streamed into a QString column are stored as QString.
    QTest::newRow("done ok") << "alice" << "operator" << true << false << "DONE" << "OK";
    QTest::newRow("done not ok") << "alice" << "operator" << false << false << "DONE" << "NOK";
    QTest::newRow("stopped") << "alice" << "operator" << false << true << "STOPPED" << "NOK";
    // The case that separates the two flags: stopped and doneOk both true give STOPPED together
    // with OK. A stopped step behaves differently and is NOK whatever its doneOk says.
    QTest::newRow("stopped with every action good") << "alice" << "operator" << true << true << "STOPPED" << "OK";
    QTest::newRow("nobody logged in") << "" << "" << true << false << "DONE" << "OK";
}

void TestDMqttProductionEvents::sequenceStartAndEnd()
{
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(bool, doneOk);
    QFETCH(bool, stopped);
    QFETCH(QString, progress);
    QFETCH(QString, status);
    m_sink->user = user;
    m_sink->role = role;

    const QJsonObject context { { QStringLiteral("job_id"), QStringLiteral("J-17") },
        { QStringLiteral("serial_no"), QStringLiteral("SN-0042") }, { QStringLiteral("job_version"), QStringLiteral("3") },
        { QStringLiteral("job_name"), QStringLiteral("Gearbox cover") } };
    // The object is taken by value, so a braced literal can be passed and the caller gets an
    // extended copy. The four job members are the same in the start, end and data payloads.
    auto withContext = [&context](QJsonObject object) {
        for (auto member = context.constBegin(); member != context.constEnd(); ++member)
            object.insert(member.key(), member.value());
        return object;
    };

    const QList<PublishedMessage> started = run(QStringLiteral("SequenceStarted"), sequenceStarted());
    QCOMPARE(started.size(), 1);
    // A sequence that has just begun already reports OK, with PENDING as its progress. The
    // sequence_id repeats the job id, and with nobody logged in both user members stay present but
    // empty.
    QCOMPARE(text(started.at(0).payload),
        text(withContext({ { QStringLiteral("sequence_progress"), QStringLiteral("PENDING") },
            { QStringLiteral("sequence_status"), QStringLiteral("OK") },
            { QStringLiteral("sequence_id"), QStringLiteral("J-17") }, { QStringLiteral("user_logged"), user },
            { QStringLiteral("user_role"), role } })));

    const QList<PublishedMessage> ended = run(QStringLiteral("SequenceEnded"), sequenceEnded(doneOk, stopped));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).type, QStringLiteral("iot/sequence_status"));
    QCOMPARE(text(ended.at(0).payload),
        text(withContext({ { QStringLiteral("sequence_progress"), progress },
            { QStringLiteral("sequence_status"), status }, { QStringLiteral("sequence_id"), QStringLiteral("J-17") },
            { QStringLiteral("user_logged"), user }, { QStringLiteral("user_role"), role } })));
    // The files of the run are told once they are made, as they are named then.
    const QList<PublishedMessage> outputs = run(QStringLiteral("RunOutputsReady"), runOutputsReady());
    // Progress and status must be remembered from SequenceEnded, as runOutputsReady() is given
    // neither. For the stopped row the data message has to say STOPPED and NOK too, though the
    // command announces files only. Unlike the status payload, it has no sequence_id and no user
    // members.
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(outputs.at(0).type, QStringLiteral("iot/sequence_data"));
    QCOMPARE(text(outputs.at(0).payload),
        text(withContext(
            { { QStringLiteral("sequence_progress"), progress }, { QStringLiteral("sequence_status"), status },
                { QStringLiteral("database_filename"), QStringLiteral("run_0042_O.sqlite") },
                { QStringLiteral("report_filename"), QStringLiteral("run_0042.pdf") },
                { QStringLiteral("database_path"), QStringLiteral("reports/database") },
                { QStringLiteral("report_path"), QStringLiteral("reports/pdf") } })));
    // Told once: a second notice publishes nothing.
    QVERIFY(run(QStringLiteral("RunOutputsReady"), runOutputsReady()).isEmpty());
}

void TestDMqttProductionEvents::aReportNotMadeIsNamedByNothing()
{
    run(QStringLiteral("SequenceStarted"), sequenceStarted());
    run(QStringLiteral("SequenceEnded"), sequenceEnded(true, false));
    // A null string as the report name stands for a run without a report, while the database file
    // is still named.
    const QList<PublishedMessage> outputs = run(QStringLiteral("RunOutputsReady"), runOutputsReady(QString()));
    QCOMPARE(outputs.size(), 1);
    const QJsonObject data = outputs.at(0).payload;
    QCOMPARE(data.value(QStringLiteral("database_filename")).toString(), QStringLiteral("run_0042_O.sqlite"));
    QCOMPARE(data.value(QStringLiteral("database_path")).toString(), QStringLiteral("reports/database"));
    // The members stay, empty.
    QVERIFY(data.value(QStringLiteral("report_filename")).isString());
    QCOMPARE(data.value(QStringLiteral("report_filename")).toString(), QString());
    // The path is blank even though the built-in folder for reports exists: a path is told only
    // along with a file name.
    QCOMPARE(data.value(QStringLiteral("report_path")).toString(), QString());
}

void TestDMqttProductionEvents::beginAndResumeAnnounceTheStep_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("begun") << "BeginStep";
    QTest::newRow("resumed") << "StepResumed";
}

void TestDMqttProductionEvents::beginAndResumeAnnounceTheStep()
{
    QFETCH(QString, command);
    // No sequence was started first. Announcing a step needs none, and its status payload has no
    // job members that could be missing.
    const QList<PublishedMessage> messages = run(command, beginStep());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).topic, QStringLiteral("STATUS/STEP"));
    QCOMPARE(messages.at(0).type, QStringLiteral("iot/step_status"));
    // Counters travel as texts: "4" and "2", not 4 and 2.
    QCOMPARE(text(messages.at(0).payload),
        text(json(R"({"step_progress": "PENDING", "step_status": "OK", "current_step_id": "s1",
            "current_step_name": "Tighten", "current_step_label": "Tighten the cover",
            "current_step_type": "screwing", "current_step_number": "4", "actions_number": "2"})")));
}

void TestDMqttProductionEvents::stepEnds_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QVariantMap>("begin");
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<QJsonObject>("data");

    // The two payloads share only the step's id and name. The status adds label, type and number;
    // the data message adds the job context, the tools and the plug-in id.
    const char *beganStatus = R"({"current_step_id": "s1", "current_step_name": "Tighten",
        "current_step_label": "Tighten the cover", "current_step_type": "screwing", "current_step_number": "4"})";
    const char *beganData = R"({"current_step_id": "s1", "current_step_name": "Tighten", "job_id": "J-17",
        "serial_no": "SN-0042", "job_version": "3", "job_name": "Gearbox cover",
        "step_tools": "Nutrunner A, Nutrunner B, Arm", "step_plugin_id": "{9b1f3c1e-0c49-4d49-a0a1-6ad0a7a2c001}"})";
    // Each call parses the base text anew, so inserting progress and status into one row's object
    // cannot alter another row's.
    auto with = [](const char *base, const char *progress, const char *status) {
        QJsonObject object = json(base);
        object.insert(QStringLiteral("step_progress"), QLatin1String(progress));
        object.insert(QStringLiteral("step_status"), QLatin1String(status));
        return object;
    };

    QTest::newRow("ended ok") << "EndStep" << true << beginStep() << with(beganStatus, "DONE", "OK")
                              << with(beganData, "DONE", "OK");
    QTest::newRow("ended not ok") << "EndStep" << false << beginStep() << with(beganStatus, "DONE", "NOK")
                                  << with(beganData, "DONE", "NOK");
    // doneOk is true here and the verdict is still NOK: stopping a step overrides its result.
    QTest::newRow("stopped") << "StepStopped" << true << beginStep() << with(beganStatus, "STOPPED", "NOK")
                             << with(beganData, "STOPPED", "NOK");

    QVariantMap plain = beginStep();
    plain.remove(QStringLiteral("stepTools"));
    plain.remove(QStringLiteral("stepPluginId"));
    // Tools and plug-in id are optional and have to be absent, not empty, when the step was begun
    // without them. That is why they are removed from the expected object instead of being set to
    // "".
    QJsonObject plainData = with(beganData, "DONE", "OK");
    plainData.remove(QStringLiteral("step_tools"));
    plainData.remove(QStringLiteral("step_plugin_id"));
    QTest::newRow("begun without tools or plug-in") << "EndStep" << true << plain << with(beganStatus, "DONE", "OK")
                                                    << plainData;

    // Another step was begun: s1's end has no name, no number and nothing of the other step.
    const char *unknownStatus = R"({"current_step_id": "s1", "current_step_name": "", "current_step_label": "",
        "current_step_type": ""})";
    const char *unknownData = R"({"current_step_id": "s1", "current_step_name": "", "job_id": "J-17",
        "serial_no": "SN-0042", "job_version": "3", "job_name": "Gearbox cover"})";
    // Only s9 was begun, so a lookup by id must find nothing for s1. Using the most recently begun
    // step instead would put s9's details under the id s1.
    QTest::newRow("ended, never begun") << "EndStep" << true << beginStep(QStringLiteral("s9"))
                                        << with(unknownStatus, "DONE", "OK") << with(unknownData, "DONE", "OK");
    QTest::newRow("stopped, never begun") << "StepStopped" << false << beginStep(QStringLiteral("s9"))
                                          << with(unknownStatus, "STOPPED", "NOK")
                                          << with(unknownData, "STOPPED", "NOK");
}

void TestDMqttProductionEvents::stepEnds()
{
    QFETCH(QString, command);
    QFETCH(bool, doneOk);
    QFETCH(QVariantMap, begin);
    QFETCH(QJsonObject, status);
    QFETCH(QJsonObject, data);

    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("BeginStep"), begin);
    // The command names the step by id only, so name, label, type and number in the expected
    // payloads can come from nowhere but the earlier BeginStep.
    const QList<PublishedMessage> messages = run(command, stepId(QStringLiteral("s1"), doneOk));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).type, QStringLiteral("iot/step_status"));
    QCOMPARE(text(messages.at(0).payload), text(status));
    QCOMPARE(messages.at(1).topic, QStringLiteral("DATA/STEP"));
    QCOMPARE(messages.at(1).type, QStringLiteral("iot/step_data"));
    QCOMPARE(text(messages.at(1).payload), text(data));

    // The step is forgotten once it is over, also when nothing was published.
    m_events->handleCommand(QStringLiteral("BeginStep"), begin);
    // The step is begun at the action level and ended at none. If forgetting were tied to
    // publishing, the details would survive this silent end and reappear in the next message.
    m_sink->level = DMqttService::CeFblNone;
    QCOMPARE(run(command, stepId(QStringLiteral("s1"))).size(), 0);
    m_sink->level = DMqttService::CeFblStep;
    // Ending the same step again still publishes both messages, but now as for a step that was
    // never begun.
    const QList<PublishedMessage> again = run(QStringLiteral("EndStep"), stepId(QStringLiteral("s1")));
    QCOMPARE(again.size(), 2);
    // The number is left out when unknown, so contains() is needed here, while name, label and
    // type remain as empty strings.
    QVERIFY(!again.at(0).payload.contains(QStringLiteral("current_step_number")));
    QCOMPARE(again.at(0).payload.value(QStringLiteral("current_step_name")).toString(), QString());
    QCOMPARE(again.at(0).payload.value(QStringLiteral("current_step_label")).toString(), QString());
    QCOMPARE(again.at(0).payload.value(QStringLiteral("current_step_type")).toString(), QString());
    QVERIFY(!again.at(1).payload.contains(QStringLiteral("step_tools")));
    QVERIFY(!again.at(1).payload.contains(QStringLiteral("step_plugin_id")));
}

void TestDMqttProductionEvents::aNewSequenceForgetsOnlyTheStepNames()
{
    // A step still open when the next sequence starts keeps all it announced but its name;
    // the action labels stay until a sequence ends.
    m_events->handleCommand(QStringLiteral("BeginStep"), beginStep());
    // The order is deliberate: the step is begun before the sequence starts, so whatever the start
    // clears is missing from the step's end below.
    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());

    // Only current_step_name comes out empty; label, type, number, tools and plug-in id are still
    // found by the step's id. The job members come from the sequence that started after the step.
    const QList<PublishedMessage> step = run(QStringLiteral("EndStep"), stepId(QStringLiteral("s1"), true));
    QCOMPARE(step.size(), 2);
    QCOMPARE(text(step.at(0).payload),
        text(json(R"({"step_progress": "DONE", "step_status": "OK", "current_step_id": "s1",
            "current_step_name": "", "current_step_label": "Tighten the cover", "current_step_type": "screwing",
            "current_step_number": "4"})")));
    QCOMPARE(text(step.at(1).payload),
        text(json(R"({"step_progress": "DONE", "step_status": "OK", "current_step_id": "s1",
            "current_step_name": "", "job_id": "J-17", "serial_no": "SN-0042", "job_version": "3",
            "job_name": "Gearbox cover", "step_tools": "Nutrunner A, Nutrunner B, Arm",
            "step_plugin_id": "{9b1f3c1e-0c49-4d49-a0a1-6ad0a7a2c001}"})")));

    // By now the step has ended as well, and the label of a1 is still known. The labels must
    // therefore be kept apart from the details that a step's end removes.
    const QList<PublishedMessage> action = run(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 2, true));
    QCOMPARE(action.size(), 2);
    QCOMPARE(action.at(0).payload.value(QStringLiteral("current_action_label")).toString(), QStringLiteral("Screw 1"));
}

void TestDMqttProductionEvents::actionVerdict_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("verdict");

    // Status 2 means OK and 3 means NOK, and both overrule doneOk. Any other value, such as 5 or
    // 0, leaves the decision to doneOk.
    QTest::newRow("good, not done") << 2 << false << "OK";
    QTest::newRow("bad, done") << 3 << true << "NOK";
    QTest::newRow("other status, done") << 5 << true << "OK";
    QTest::newRow("other status, not done") << 5 << false << "NOK";
    QTest::newRow("no status, done") << 0 << true << "OK";
    QTest::newRow("no status, not done") << 0 << false << "NOK";
}

void TestDMqttProductionEvents::actionVerdict()
{
    QFETCH(int, status);
    QFETCH(bool, doneOk);
    QFETCH(QString, verdict);

    const QList<PublishedMessage> messages = run(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), status, doneOk));
    QCOMPARE(messages.size(), 2);
    // Both messages must carry the same verdict, so a status and its data can never contradict
    // each other.
    QCOMPARE(messages.at(0).payload.value(QStringLiteral("action_status")).toString(), verdict);
    QCOMPARE(messages.at(1).payload.value(QStringLiteral("action_status")).toString(), verdict);
}

void TestDMqttProductionEvents::actionPayloads_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QVariantMap>("announcement");
    QTest::addColumn<bool>("withActionData");
    QTest::addColumn<QString>("label");

    // An empty step id keeps the step's own details from being cached, but its action labels are
    // expected all the same: they are looked up by action id, not through the step.
    QVariantMap withoutStep = beginStep(QString());
    QTest::newRow("announced by its step") << QStringList() << beginStep() << true << "Screw 2";
    QTest::newRow("announced without a step id") << QStringList() << withoutStep << false << "Screw 2";
    QTest::newRow("its step has ended") << QStringList { "EndStep" } << beginStep() << true << "Screw 2";
    QTest::newRow("its step has stopped") << QStringList { "StepStopped" } << beginStep() << false << "Screw 2";
    // Ending the sequence is what drops the labels. After the end or stop of the step alone, the
    // rows above still expect "Screw 2" for a2.
    QTest::newRow("the sequence has ended") << QStringList { "SequenceEnded" } << beginStep() << true << "";
    QTest::newRow("never announced") << QStringList() << QVariantMap() << false << "";
}

void TestDMqttProductionEvents::actionPayloads()
{
    QFETCH(QStringList, before);
    QFETCH(QVariantMap, announcement);
    QFETCH(bool, withActionData);
    QFETCH(QString, label);

    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("BeginStep"), announcement);
    // SequenceEnded also receives a map made for a step here. It has to end the sequence and clear
    // the context regardless of what the map contains.
    for (const QString &command : qAsConst(before))
        m_events->handleCommand(command, stepId(QStringLiteral("s1")));
    const bool contextKept = !before.contains(QStringLiteral("SequenceEnded"));

    // The results mix numbers, a bool, a text, a list and a nested map to check that each keeps
    // its JSON type. The counters beside them turn into texts: 2 becomes "2", while the angle
    // stays 87.
    QVariantMap data { { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("doneOk"), true },
        { QStringLiteral("status"), 2 }, { QStringLiteral("actionsDone"), 2 }, { QStringLiteral("totalActions"), 2 },
        { QStringLiteral("results"),
            QVariantMap { { QStringLiteral("torque"), 12.5 }, { QStringLiteral("angle"), 87 },
                { QStringLiteral("ok"), true }, { QStringLiteral("unit"), QStringLiteral("Nm") },
                { QStringLiteral("curve"), QVariantList { 1, 2.5, QStringLiteral("x") } },
                { QStringLiteral("limits"), QVariantMap { { QStringLiteral("min"), 10 } } } } } };
    if (withActionData)
        data.insert(QStringLiteral("actionData"), QVariantMap { { QStringLiteral("spindle"), 3 } });
    const QList<PublishedMessage> messages = run(QStringLiteral("EndAction"), data);
    QCOMPARE(messages.size(), 2);

    QCOMPARE(messages.at(0).topic, QStringLiteral("STATUS/ACTION"));
    QCOMPARE(messages.at(0).type, QStringLiteral("iot/action_status"));
    QJsonObject status = json(R"({"action_status": "OK", "current_action_id": "a2", "actions_done": "2",
        "actions_number": "2"})");
    status.insert(QStringLiteral("current_action_label"), label);
    QCOMPARE(text(messages.at(0).payload), text(status));

    QCOMPARE(messages.at(1).topic, QStringLiteral("DATA/ACTION"));
    QCOMPARE(messages.at(1).type, QStringLiteral("iot/action_data"));
    // Without a context the four job members are still sent, empty, so the shape of the payload
    // does not change after the sequence has ended.
    QJsonObject actionData = contextKept
        ? json(R"({"job_id": "J-17", "serial_no": "SN-0042", "job_version": "3", "job_name": "Gearbox cover"})")
        : json(R"({"job_id": "", "serial_no": "", "job_version": "", "job_name": ""})");
    actionData.insert(QStringLiteral("action_status"), QStringLiteral("OK"));
    actionData.insert(QStringLiteral("results"),
        json(R"({"torque": 12.5, "angle": 87, "ok": true, "unit": "Nm", "curve": [1, 2.5, "x"],
            "limits": {"min": 10}})"));
    // action_data appears only when the command brought actionData. The rows switch it on and off
    // to check that both forms are handled.
    if (withActionData)
        actionData.insert(QStringLiteral("action_data"), json(R"({"spindle": 3})"));
    QCOMPARE(text(messages.at(1).payload), text(actionData));
}

void TestDMqttProductionEvents::pathsComeFromTheFoldersHoldingTheRoles_data()
{
    QTest::addColumn<QJsonObject>("configuration");
    QTest::addColumn<bool>("directoriesGone");
    QTest::addColumn<QString>("databasePath");
    QTest::addColumn<QString>("reportPath");

    // The columns hold the expected database path for the role "results" and report path for the
    // role "pdfResults". Roles that a configuration leaves out stay with the built-in folders.
    QTest::newRow("built-in folders") << QJsonObject() << false << "reports/database" << "reports/pdf";
    // An unassigned folder is listed first for every role; it holds neither.
    QTest::newRow("an unassigned folder sorts first")
        << json(R"({"folders": [{"id": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f01}", "type": "internal",
                "aliasName": "ARCHIVE", "path": "archive"}]})")
        << false << "reports/database" << "reports/pdf";
    QTest::newRow("results on a folder of the user")
        << json(R"({"folders": [{"id": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f02}", "type": "internal",
                "aliasName": "LINE_DB", "path": "line/db"}],
                "foldersRoles": {"results": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f02}"}})")
        << false << "line/db" << "reports/pdf";
    // The role points to a disabled folder, so the report path is empty. There is no falling back
    // to reports/pdf, while the database path, whose role is untouched, keeps its built-in value.
    QTest::newRow("no enabled folder holds the PDF results")
        << json(R"({"folders": [{"id": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f03}", "type": "samba",
                "aliasName": "OLD_NAS", "path": "pdf", "address": "10.0.0.5", "enabled": false}],
                "foldersRoles": {"pdfResults": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f03}"}})")
        << false << "reports/database" << "";
    // The role table may give one folder both roles; it is then listed for neither.
    QTest::newRow("one folder holds both roles")
        << json(R"({"folders": [{"id": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f04}", "type": "internal",
                "aliasName": "LINE_OUT", "path": "line/out"}],
                "foldersRoles": {"results": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f04}",
                "pdfResults": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f04}"}})")
        << false << "line/out" << "line/out";
    // An id without a folder gives an empty path, not the built-in one. Only the role concerned is
    // affected.
    QTest::newRow("the role names a folder that does not exist")
        << json(R"({"foldersRoles": {"results": "{3f0c9a52-7a4c-4a59-9d3e-3a0d0b7e8f05}"}})") << false << ""
        << "reports/pdf";
    QTest::newRow("the folders are gone") << QJsonObject() << true << "" << "";
}

void TestDMqttProductionEvents::pathsComeFromTheFoldersHoldingTheRoles()
{
    QFETCH(QJsonObject, configuration);
    QFETCH(bool, directoriesGone);
    QFETCH(QString, databasePath);
    QFETCH(QString, reportPath);

    // This replaces the Directories from init, which is destroyed by the assignment. The events
    // object must be given the new one before any further command is handled.
    m_directories = makeDirectories(configuration);
    m_events->setDirectories(m_directories.get());
    // Destroyed after it was handed over and with no call to setDirectories(nullptr): the events
    // object has to notice this by itself and report empty paths.
    if (directoriesGone)
        m_directories.reset();

    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("SequenceEnded"), sequenceEnded(true, false));
    m_events->handleCommand(QStringLiteral("RunOutputsReady"), runOutputsReady());
    const QJsonObject data = m_sink->last(QStringLiteral("iot/sequence_data"));
    QVERIFY(data.value(QStringLiteral("database_path")).isString());
    QVERIFY(data.value(QStringLiteral("report_path")).isString());
    QCOMPARE(data.value(QStringLiteral("database_path")).toString(), databasePath);
    QCOMPARE(data.value(QStringLiteral("report_path")).toString(), reportPath);
}

void TestDMqttProductionEvents::otherCommandsPublishAndChangeNothing_data()
{
    // The last three rows differ from real commands only in letter case, so command names have to
    // be compared case-sensitively.
    QTest::addColumn<QString>("command");
    QTest::newRow("sequence status update") << "UpdateSequenceStatus";
    QTest::newRow("unknown") << "StartSequence";
    QTest::newRow("empty") << "";
    QTest::newRow("end in lower case") << "sequenceended";
    QTest::newRow("start in upper case") << "SEQUENCESTARTED";
    QTest::newRow("step end in lower case") << "endstep";
}

void TestDMqttProductionEvents::otherCommandsPublishAndChangeNothing()
{
    QFETCH(QString, command);
    // The step level differs from the action level that a reset would set, so an unwanted reset
    // shows in the level as well as in the counter.
    m_sink->level = DMqttService::CeFblStep;
    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("BeginStep"), beginStep());

    // The map holds the members of a start, an end and a step at once, so a command that is
    // wrongly recognised finds data to act on. Where keys coincide, the later insert wins.
    QVariantMap everything = sequenceStarted();
    everything.insert(sequenceEnded(false, true));
    everything.insert(stepId(QStringLiteral("s1")));
    QCOMPARE(run(command, everything).size(), 0);
    QCOMPARE(m_sink->resets, 0);
    QCOMPARE(int(m_sink->level), int(DMqttService::CeFblStep));

    // The sequence and the step are still known.
    const QList<PublishedMessage> ended = run(QStringLiteral("EndStep"), stepId(QStringLiteral("s1"), true));
    // The number "4" proves that the step's cached details survived, and the job id below proves
    // the same for the context. A cleared step would have no number, and a cleared context an
    // empty id.
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(0).payload.value(QStringLiteral("current_step_number")).toString(), QStringLiteral("4"));
    QCOMPARE(ended.at(1).payload.value(QStringLiteral("job_id")).toString(), QStringLiteral("J-17"));
}

void TestDMqttProductionEvents::clearingForgetsEverythingAndResetsTheLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("none") << int(DMqttService::CeFblNone);
    QTest::newRow("sequence") << int(DMqttService::CeFblSequence);
    QTest::newRow("step") << int(DMqttService::CeFblStep);
    QTest::newRow("action") << int(DMqttService::CeFblAction);
}

void TestDMqttProductionEvents::clearingForgetsEverythingAndResetsTheLevel()
{
    QFETCH(int, level);
    m_sink->level = DMqttService::EnFeedbackLevel(level);
    m_events->handleCommand(QStringLiteral("SequenceStarted"), sequenceStarted());
    m_events->handleCommand(QStringLiteral("BeginStep"), beginStep());

    // Clearing in the middle of a run, with a sequence and a step open, must do what the end of a
    // sequence does for the level, and must also drop the details of the open step.
    m_events->clearProductionContext();
    QCOMPARE(m_sink->resets, 1);
    QCOMPARE(int(m_sink->level), int(DMqttService::CeFblAction));

    // This is published even in the rows for none and sequence, because clearing has put the level
    // back to action. Everything but the id, which the command itself brings, is gone.
    const QList<PublishedMessage> step = run(QStringLiteral("EndStep"), stepId(QStringLiteral("s1"), true));
    QCOMPARE(step.size(), 2);
    QCOMPARE(text(step.at(0).payload),
        text(json(R"({"step_progress": "DONE", "step_status": "OK", "current_step_id": "s1",
            "current_step_name": "", "current_step_label": "", "current_step_type": ""})")));
    QCOMPARE(text(step.at(1).payload),
        text(json(R"({"step_progress": "DONE", "step_status": "OK", "current_step_id": "s1",
            "current_step_name": "", "job_id": "", "serial_no": "", "job_version": "", "job_name": ""})")));
    const QList<PublishedMessage> action = run(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 2, true));
    QCOMPARE(action.size(), 2);
    QCOMPARE(action.at(0).payload.value(QStringLiteral("current_action_label")).toString(), QString());
    // An end without a known sequence is still published, with its id and job members empty.
    const QList<PublishedMessage> ended = run(QStringLiteral("SequenceEnded"), sequenceEnded(true, false));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).payload.value(QStringLiteral("sequence_id")).toString(), QString());
    QCOMPARE(ended.at(0).payload.value(QStringLiteral("job_name")).toString(), QString());
}

void TestDMqttProductionEvents::missingAndMalformedMembers()
{
    m_sink->user = QStringLiteral("alice");
    // Members of the wrong kind read as missing ones.
    const QVariantMap malformed { { QStringLiteral("annexData"), QStringLiteral("not a map") },
        { QStringLiteral("stepIndex"), QStringLiteral("four") },
        { QStringLiteral("actionsLabels"), QVariantList { 1, 2 } },
        { QStringLiteral("results"), QStringLiteral("not a map") } };
    // Both passes use the same events object and expect identical results. The sequence end that
    // closes the first pass leaves nothing that could colour the second.
    for (const QVariantMap &data : { QVariantMap(), malformed }) {
        m_sink->messages.clear();
        m_events->handleCommand(QStringLiteral("SequenceStarted"), data);
        m_events->handleCommand(QStringLiteral("BeginStep"), data);
        m_events->handleCommand(QStringLiteral("EndAction"), data);
        // The step is stopped and then ended as well. Neither command carries an id, and each
        // still publishes its status and data pair, at indexes 4 to 7.
        m_events->handleCommand(QStringLiteral("StepStopped"), data);
        m_events->handleCommand(QStringLiteral("EndStep"), data);
        m_events->handleCommand(QStringLiteral("SequenceEnded"), data);
        m_events->handleCommand(QStringLiteral("RunOutputsReady"), data);

        // The outer parentheses around the list are needed: the preprocessor does not treat braces
        // as grouping, so the commas would otherwise split it into extra macro arguments.
        QCOMPARE(m_sink->types(),
            (QStringList { "iot/sequence_status", "iot/step_status", "iot/action_status", "iot/action_data",
                "iot/step_status", "iot/step_data", "iot/step_status", "iot/step_data", "iot/sequence_status",
                "iot/sequence_data" }));
        QCOMPARE(text(m_sink->messages.at(0).payload),
            text(json(R"({"sequence_progress": "PENDING", "sequence_status": "OK", "sequence_id": "", "job_id": "",
                "serial_no": "", "job_version": "", "job_name": "", "user_logged": "alice", "user_role": ""})")));
        // Numbers that are missing or cannot be converted count as 0: a stepIndex of "four" gives
        // the same "0" as no stepIndex at all. Here the number is present, unlike in the status of
        // an unknown step's end.
        QCOMPARE(text(m_sink->messages.at(1).payload),
            text(json(R"({"step_progress": "PENDING", "step_status": "OK", "current_step_id": "",
                "current_step_name": "", "current_step_label": "", "current_step_type": "",
                "current_step_number": "0", "actions_number": "0"})")));
        // With no status to decide it, the verdict falls to doneOk, and a missing doneOk counts as
        // false, hence NOK.
        QCOMPARE(text(m_sink->messages.at(2).payload),
            text(json(R"({"action_status": "NOK", "current_action_id": "", "current_action_label": "",
                "actions_done": "0", "actions_number": "0"})")));
        QCOMPARE(m_sink->messages.at(3).payload.value(QStringLiteral("results")).toObject(), QJsonObject());
        QVERIFY(!m_sink->messages.at(3).payload.contains(QStringLiteral("action_data")));
        // A step without id is never cached: its end has no number.
        QVERIFY(!m_sink->messages.at(4).payload.contains(QStringLiteral("current_step_number")));
        // A missing stopped flag reads as false and a missing doneOk does too, so the sequence
        // counts as DONE with NOK.
        QCOMPARE(m_sink->messages.at(8).payload.value(QStringLiteral("sequence_progress")).toString(),
            QStringLiteral("DONE"));
        QCOMPARE(m_sink->messages.at(8).payload.value(QStringLiteral("sequence_status")).toString(),
            QStringLiteral("NOK"));
    }
}

// The guiless main creates a QCoreApplication, so the tests need no display. The .moc file has to
// be included after the class, because a Q_OBJECT class defined in a source file has its
// meta-object code compiled along with it.
QTEST_GUILESS_MAIN(TestDMqttProductionEvents)
#include "tst_d_mqtt_production_events.moc"
