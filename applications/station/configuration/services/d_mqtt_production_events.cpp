/*
 * Turns the sequencer's reports, each a name and a map of values, into the JSON messages handed to
 * the sink. handleCommand() picks the handler; most handlers first record what later reports leave
 * out (the job, a step's name, an action's label) and then publish if the sink's feedback level
 * allows it. A run therefore has to be told in order: sequence start, step begin, action and step
 * ends, sequence end. The end of the sequence clears that record but keeps one prepared message,
 * which goes out only when the run's files are reported.
 */
#include <station/configuration/services/d_mqtt_production_events.h>

#include <station/configuration/services/d_mqtt_protocol.h>

#include <configuration/directories.h>
#include <configuration/folder.h>

#include <utilities/tools/d_stop_point.h>

#include <QStringList>

namespace {

// The message topics and types; the payloads' members are named where they are built.
using MqttProtocol::c_actionDataTopic;
using MqttProtocol::c_actionStatusTopic;
using MqttProtocol::c_sequenceDataTopic;
using MqttProtocol::c_sequenceStatusTopic;
using MqttProtocol::c_stepDataTopic;
using MqttProtocol::c_stepStatusTopic;

using MqttProtocol::c_actionDataType;
using MqttProtocol::c_actionStatusType;
using MqttProtocol::c_sequenceDataType;
using MqttProtocol::c_sequenceStatusType;
using MqttProtocol::c_stepDataType;
using MqttProtocol::c_stepStatusType;

// Goes out as the progress of a sequence or step that has just begun, paired with an "OK" status
// because nothing has failed yet.
const QString c_pending = QStringLiteral("PENDING");
const QString c_stopped = QStringLiteral("STOPPED");
const QString c_done = QStringLiteral("DONE");
const QString c_ok = QStringLiteral("OK");
const QString c_nok = QStringLiteral("NOK");

// The action's own verdict, when the sequencer gives one, outweighs its done flag.
constexpr int c_actionStatusOk = 2;
constexpr int c_actionStatusNok = 3;

QString okOrNok(bool ok)
{
    return ok ? c_ok : c_nok;
}

// Counters and indexes travel as decimal texts, as the plant systems read them.
QString decimal(int value)
{
    return QString::number(value);
}

} // namespace

DMqttProductionEvents::DMqttProductionEvents(Sink &sink) : m_sink(sink) {}

// Null is accepted: folderPathOfRole() then gives empty texts, and the sequence data goes out
// without folder paths.
void DMqttProductionEvents::setDirectories(Directories *directories)
{
    m_directories = directories;
}

// Names are compared exactly, case included, and one that matches none is ignored without a log.
// "StepResumed" shares the handler of "BeginStep" because a stopped step was forgotten by
// publishStepEnd(): its name, label and index must be recorded anew before its end can be told.
void DMqttProductionEvents::handleCommand(const QString &name, const QVariantMap &data)
{
    if (name == QLatin1String("SequenceStarted"))
        handleBusSequenceStarted(data);
    else if (name == QLatin1String("SequenceEnded"))
        handleBusSequenceEnded(data);
    else if (name == QLatin1String("BeginStep") || name == QLatin1String("StepResumed"))
        handleBusBeginStep(data);
    else if (name == QLatin1String("StepStopped"))
        handleBusStepStopped(data);
    else if (name == QLatin1String("EndAction"))
        handleBusEndAction(data);
    else if (name == QLatin1String("EndStep"))
        handleBusEndStep(data);
    else if (name == QLatin1String("UpdateSequenceStatus"))
        handleBusUpdateSeqStatus(data);
    else if (name == QLatin1String("RunOutputsReady"))
        handleBusRunOutputsReady(data);
}

// Leaves m_endedSequenceData alone on purpose: the run's files are reported after the sequence's
// end, and that message still has to go out.
void DMqttProductionEvents::clearProductionContext()
{
    m_sequenceId.clear();
    m_jobId.clear();
    m_jobVersion.clear();
    m_jobName.clear();
    m_serialNumber.clear();

    m_stepNames.clear();
    m_stepLabels.clear();
    m_stepTypes.clear();
    m_stepIndexes.clear();
    m_stepTools.clear();
    m_stepPluginIds.clear();
    m_actionLabels.clear();

    // Comes after the end's messages are published or prepared, since shouldPublish() judges by
    // the sink's current level.
    m_sink.resetFeedbackLevel();
}

// A member missing from "annexData" reads as an empty text and replaces the value of the run
// before, so no job detail is carried over.
void DMqttProductionEvents::handleBusSequenceStarted(const QVariantMap &data)
{
    const QVariantMap annex = data.value(QStringLiteral("annexData")).toMap();
    m_jobId = annex.value(QStringLiteral("JOB_ID")).toString();
    m_jobName = annex.value(QStringLiteral("JOB_NAME")).toString();
    m_jobVersion = annex.value(QStringLiteral("JOB_VERSION")).toString();
    m_serialNumber = annex.value(QStringLiteral("SERIAL_NUMBER")).toString();
    // The sequence gets no id of its own: "sequence_id" and "job_id" carry the same text.
    m_sequenceId = m_jobId;
    m_stepNames.clear();
    // An earlier run whose files were never told is over all the same.
    m_endedSequenceData = QJsonObject();

    // Checked only after the job is recorded. The level is asked anew at each report, so one
    // raised during the run still finds the job's details.
    if (!shouldPublish(DMqttService::CeFblSequence))
        return;
    QJsonObject status { { QStringLiteral("sequence_progress"), c_pending },
        { QStringLiteral("sequence_status"), c_ok }, { QStringLiteral("sequence_id"), m_sequenceId },
        { QStringLiteral("user_logged"), m_sink.userName() }, { QStringLiteral("user_role"), m_sink.userRole() } };
    insertProductionContext(status);
    m_sink.publish(c_sequenceStatusTopic, c_sequenceStatusType, status);
}

void DMqttProductionEvents::handleBusSequenceEnded(const QVariantMap &data)
{
    const bool doneOk = data.value(QStringLiteral("doneOk")).toBool();
    const bool stopped = data.value(QStringLiteral("sequenceStopped")).toBool();

    if (shouldPublish(DMqttService::CeFblSequence)) {
        // Stopping alters the progress only; the verdict still follows "doneOk". A sequence
        // stopped with doneOk true is told as STOPPED and OK, whereas publishStepEnd() makes every
        // stopped step NOK.
        const QString progress = stopped ? c_stopped : c_done;
        const QString verdict = okOrNok(doneOk);

        QJsonObject status { { QStringLiteral("sequence_progress"), progress },
            { QStringLiteral("sequence_status"), verdict }, { QStringLiteral("sequence_id"), m_sequenceId },
            { QStringLiteral("user_logged"), m_sink.userName() },
            { QStringLiteral("user_role"), m_sink.userRole() } };
        insertProductionContext(status);
        m_sink.publish(c_sequenceStatusTopic, c_sequenceStatusType, status);

        // Published with the run's files, once they are made (RunOutputsReady).
        m_endedSequenceData = QJsonObject { { QStringLiteral("sequence_progress"), progress },
            { QStringLiteral("sequence_status"), verdict } };
        // The job's details are copied in now, because clearProductionContext() empties them
        // below. When the level mutes the sequence, nothing is prepared here, and the later report
        // of the files publishes nothing either.
        insertProductionContext(m_endedSequenceData);
    }

    // The sequence is over whatever was published: a level asked for one run ends with it.
    clearProductionContext();
}

void DMqttProductionEvents::handleBusBeginStep(const QVariantMap &data)
{
    const QString stepId = data.value(QStringLiteral("stepId")).toString();
    const QString stepName = data.value(QStringLiteral("stepName")).toString();
    const QString stepLabel = data.value(QStringLiteral("stepLabel")).toString();
    const QString stepType = data.value(QStringLiteral("stepType")).toString();
    const int stepIndex = data.value(QStringLiteral("stepIndex")).toInt();
    const int actionsNumber = data.value(QStringLiteral("actionsNumber")).toInt();

    // A step without an id cannot be looked up at its end, so it is not recorded; its begin
    // message is still published, with an empty id.
    if (!stepId.isEmpty()) {
        m_stepNames.insert(stepId, stepName);
        m_stepLabels.insert(stepId, stepLabel);
        m_stepTypes.insert(stepId, stepType);
        m_stepIndexes.insert(stepId, stepIndex);
        const auto tools = data.constFind(QStringLiteral("stepTools"));
        // Recorded only when the report names the member, so that the step's end can tell "not
        // given" from "none". The tools "a" and "b" become "a, b"; an empty list becomes an empty
        // text, which is still sent.
        if (tools != data.constEnd())
            m_stepTools.insert(stepId, tools->toStringList().join(QStringLiteral(", ")));
        const auto pluginId = data.constFind(QStringLiteral("stepPluginId"));
        if (pluginId != data.constEnd())
            m_stepPluginIds.insert(stepId, pluginId->toString());
    }

    // Actions are reported by id alone; their labels are only announced here.
    const QVariantMap labels = data.value(QStringLiteral("actionsLabels")).toMap();
    // Labels gather over the whole run: forgetStep() leaves them, being keyed by action and not by
    // step, and clearProductionContext() drops them. An id announced again takes the newer label.
    for (auto label = labels.constBegin(); label != labels.constEnd(); ++label)
        m_actionLabels.insert(label.key(), label.value().toString());

    if (!shouldPublish(DMqttService::CeFblStep))
        return;
    const QJsonObject status { { QStringLiteral("step_progress"), c_pending }, { QStringLiteral("step_status"), c_ok },
        { QStringLiteral("current_step_id"), stepId }, { QStringLiteral("current_step_name"), stepName },
        { QStringLiteral("current_step_label"), stepLabel }, { QStringLiteral("current_step_type"), stepType },
        { QStringLiteral("current_step_number"), decimal(stepIndex) },
        { QStringLiteral("actions_number"), decimal(actionsNumber) } };
    m_sink.publish(c_stepStatusTopic, c_stepStatusType, status);
}

// The report's own "doneOk", if it has one, is not read: a stopped step is told as NOK whatever it
// says.
void DMqttProductionEvents::handleBusStepStopped(const QVariantMap &data)
{
    publishStepEnd(data.value(QStringLiteral("stepId")).toString(), true, false);
}

void DMqttProductionEvents::handleBusEndStep(const QVariantMap &data)
{
    publishStepEnd(
        data.value(QStringLiteral("stepId")).toString(), false, data.value(QStringLiteral("doneOk")).toBool());
}

// Publishes two messages, the step's status and then its data with the job's details, both under
// the step level. The step's record is dropped at the end even when the level mutes them.
void DMqttProductionEvents::publishStepEnd(const QString &stepId, bool stopped, bool doneOk)
{
    if (shouldPublish(DMqttService::CeFblStep)) {
        const QString progress = stopped ? c_stopped : c_done;
        const QString verdict = stopped ? c_nok : okOrNok(doneOk);
        // An id never begun, or already ended, gives an empty name here; the messages go out all
        // the same.
        const QString stepName = m_stepNames.value(stepId);

        QJsonObject status { { QStringLiteral("step_progress"), progress }, { QStringLiteral("step_status"), verdict },
            { QStringLiteral("current_step_id"), stepId }, { QStringLiteral("current_step_name"), stepName },
            { QStringLiteral("current_step_label"), m_stepLabels.value(stepId) },
            { QStringLiteral("current_step_type"), m_stepTypes.value(stepId) } };
        // A step never begun has no number rather than a made-up 0.
        const auto index = m_stepIndexes.constFind(stepId);
        if (index != m_stepIndexes.constEnd())
            status.insert(QStringLiteral("current_step_number"), decimal(*index));
        m_sink.publish(c_stepStatusTopic, c_stepStatusType, status);

        QJsonObject stepData { { QStringLiteral("step_progress"), progress }, { QStringLiteral("step_status"), verdict },
            { QStringLiteral("current_step_id"), stepId }, { QStringLiteral("current_step_name"), stepName } };
        insertProductionContext(stepData);
        const auto tools = m_stepTools.constFind(stepId);
        if (tools != m_stepTools.constEnd())
            stepData.insert(QStringLiteral("step_tools"), *tools);
        const auto pluginId = m_stepPluginIds.constFind(stepId);
        if (pluginId != m_stepPluginIds.constEnd())
            stepData.insert(QStringLiteral("step_plugin_id"), *pluginId);
        m_sink.publish(c_stepDataTopic, c_stepDataType, stepData);
    }
    // Has to follow the lookups above. A second end for the same id would be published with empty
    // name, label and type, and without a number.
    forgetStep(stepId);
}

// Mirrors what handleBusBeginStep() records: a map added there for each step needs its removal
// here and its clearing in clearProductionContext().
void DMqttProductionEvents::forgetStep(const QString &stepId)
{
    m_stepNames.remove(stepId);
    m_stepLabels.remove(stepId);
    m_stepTypes.remove(stepId);
    m_stepIndexes.remove(stepId);
    m_stepTools.remove(stepId);
    m_stepPluginIds.remove(stepId);
}

void DMqttProductionEvents::handleBusEndAction(const QVariantMap &data)
{
    const QString actionId = data.value(QStringLiteral("actionId")).toString();
    const bool doneOk = data.value(QStringLiteral("doneOk")).toBool();
    const int actionStatus = data.value(QStringLiteral("status")).toInt();
    QString verdict = okOrNok(doneOk);
    // With doneOk true and status 3 the verdict is NOK; with doneOk false and status 2 it is OK.
    // Any other status, including the 0 that a missing one reads as, leaves the done flag's
    // verdict.
    if (actionStatus == c_actionStatusOk)
        verdict = c_ok;
    else if (actionStatus == c_actionStatusNok)
        verdict = c_nok;

    if (!shouldPublish(DMqttService::CeFblAction))
        return;
    const QJsonObject status { { QStringLiteral("action_status"), verdict },
        { QStringLiteral("current_action_id"), actionId },
        { QStringLiteral("current_action_label"), m_actionLabels.value(actionId) },
        { QStringLiteral("actions_done"), decimal(data.value(QStringLiteral("actionsDone")).toInt()) },
        { QStringLiteral("actions_number"), decimal(data.value(QStringLiteral("totalActions")).toInt()) } };
    m_sink.publish(c_actionStatusTopic, c_actionStatusType, status);

    // "results" is always present, as an empty object when the report has none, while
    // "action_data" below is left out when it was not given.
    QJsonObject actionData { { QStringLiteral("action_status"), verdict },
        { QStringLiteral("results"),
            QJsonObject::fromVariantMap(data.value(QStringLiteral("results")).toMap()) } };
    insertProductionContext(actionData);
    const auto extra = data.constFind(QStringLiteral("actionData"));
    if (extra != data.constEnd())
        actionData.insert(QStringLiteral("action_data"), QJsonObject::fromVariantMap(extra->toMap()));
    m_sink.publish(c_actionDataTopic, c_actionDataType, actionData);
}

// Does not ask shouldPublish(): handleBusSequenceEnded() decided that by preparing the message or
// not, and the run's feedback level has been reset since.
void DMqttProductionEvents::handleBusRunOutputsReady(const QVariantMap &data)
{
    if (m_endedSequenceData.isEmpty())
        return;
    QJsonObject sequenceData = m_endedSequenceData;
    // Emptied before publishing, so that a repeated report of the files sends nothing more.
    m_endedSequenceData = QJsonObject();
    const QString database = data.value(QStringLiteral("databaseFilename")).toString();
    const QString report = data.value(QStringLiteral("reportFilename")).toString();
    sequenceData.insert(QStringLiteral("database_filename"), database);
    // With no database file the path stays empty too, as for the report below.
    sequenceData.insert(QStringLiteral("database_path"),
        database.isEmpty() ? QString() : folderPathOfRole(Folder::C_folderRoleRawResults));
    // A report that was not made is named by nothing, its folder neither.
    sequenceData.insert(QStringLiteral("report_filename"), report);
    sequenceData.insert(
        QStringLiteral("report_path"), report.isEmpty() ? QString() : folderPathOfRole(Folder::C_folderRolePdfResults));
    m_sink.publish(c_sequenceDataTopic, c_sequenceDataType, sequenceData);
    StationStopPoint::reached("runDataQueued");
}

void DMqttProductionEvents::handleBusUpdateSeqStatus(const QVariantMap &data)
{
    // Recognised so that it is not taken for an unknown report; the sequence status
    // is published at the start and the end of the sequence only.
    Q_UNUSED(data)
}

// A message goes out at its own level and at every greater one, so this relies on the numeric
// order of the EnFeedbackLevel values.
bool DMqttProductionEvents::shouldPublish(DMqttService::EnFeedbackLevel level) const
{
    return m_sink.feedbackLevel() >= level;
}

// Replaces members of the same names already in the payload. Outside a run the four texts are
// empty, but still inserted, so the receiver finds the same members each time.
void DMqttProductionEvents::insertProductionContext(QJsonObject &payload) const
{
    payload.insert(QStringLiteral("job_id"), m_jobId);
    payload.insert(QStringLiteral("serial_no"), m_serialNumber);
    payload.insert(QStringLiteral("job_version"), m_jobVersion);
    payload.insert(QStringLiteral("job_name"), m_jobName);
}

// Gives an empty text whenever no usable folder is found: no directories set, a role nobody holds,
// an id without a folder, or a folder that is disabled. The message is then still published,
// naming the file but not its folder.
QString DMqttProductionEvents::folderPathOfRole(const QString &role) const
{
    if (!m_directories)
        return QString();
    // getAliasesWithRole() also lists the folders free to take the role (unassigned ones,
    // the removable storage), and leaves out a folder that holds a second role besides
    // this one; the role table names the folder that holds it, where the sequence's files went.
    const QString holderId = m_directories->folderRoles().value(role);
    if (holderId.isEmpty())
        return QString();
    bool found = false;
    const QSharedPointer<Folder> folder = m_directories->getFolderById(holderId, found);
    if (!found || !folder || !folder->isEnabled())
        return QString();
    return folder->path();
}
