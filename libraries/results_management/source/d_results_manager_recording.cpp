// The recording commands: each writes into the open run's database and
// answers nobody; failures show in the log and, where the sequencer must
// pause the run, as "databaseError".

#include <results_management/d_results_manager.h>

#include "d_results_manager_texts.h"
#include <results_management/result_database_handler.h>
#include <results_management/result_database_records.h>
#include <results_management/results_database_definition.h>
#include <results_management/results_database_status.h>
#include <utilities/tools/d_stop_point.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

namespace Def = ResultsDatabaseDefinition;
using ResultsDatabaseStatus::SequenceStatus;

// These keys are read from the data maps of the commands below. c_fullVersion does double duty: it
// is the key in a request and also the name of the stored entry it is compared with.
// c_pollingState is an entry name and not a request key.
const QString c_sequenceJson = QStringLiteral("sequenceJson");
const QString c_fullVersion = QStringLiteral("fullVersion");
const QString c_stepExecOrder = QStringLiteral("stepExecOrder");
const QString c_actionId = QStringLiteral("actionId");
const QString c_comment = QStringLiteral("comment");
const QString c_commentOrigin = QStringLiteral("commentOrigin");
const QString c_commentDate = QStringLiteral("commentDate");
const QString c_name = QStringLiteral("name");
const QString c_value = QStringLiteral("value");
const QString c_pollingState = QStringLiteral("POLLING_STATE");

// Bytes pass through untouched, so JSON that is already encoded makes no detour through QString.
// Other values go through their text form, and a missing key gives an empty array.
QByteArray utf8Bytes(const QVariant &value)
{
    return value.type() == QVariant::ByteArray ? value.toByteArray() : value.toString().toUtf8();
}

// Only the registered list-of-maps type counts: a plain variant list is no list.
QList<QVariantMap> mapList(const QVariant &value)
{
    // The comparison is by exact type id, without QVariant's conversions. A missing key fails it
    // too and gives an empty list, so callers can loop over the result without a check of their
    // own.
    if (value.userType() != qMetaTypeId<QList<QVariantMap>>())
        return {};
    return value.value<QList<QVariantMap>>();
}

// The presence of the key decides, not its content: the current time stands in when the caller
// sent no date at all.
QDateTime commentDate(const QVariantMap &data)
{
    return data.contains(c_commentDate) ? data.value(c_commentDate).toDateTime() : QDateTime::currentDateTime();
}

// The event JSON: the results map first, then the items of its "annexData".
QString eventJson(const QVariantMap &results)
{
    // The list starts with the whole map, and "annexData" is not taken out of it, so its items
    // appear twice. For example {"annexData":[1,2],"torque":5} becomes
    // [{"annexData":[1,2],"torque":5},1,2]. An empty map still gives one empty object, "[{}]".
    QJsonArray list { QJsonObject::fromVariantMap(results) };
    const auto annex = results.constFind(QStringLiteral("annexData"));
    if (annex != results.cend()) {
        for (const QVariant &item : annex->toList())
            list.append(QJsonValue::fromVariant(item));
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Accepts the registered enum type as well as anything QVariant can turn into an integer, such as
// 2 or the text "2". What fits neither becomes Undefined, which the caller writes like other
// statuses.
SequenceStatus toSequenceStatus(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<SequenceStatus>())
        return value.value<SequenceStatus>();
    bool isInt = false;
    const int number = value.toInt(&isInt);
    // The range check keeps the cast below from producing a value outside the enum. It relies on
    // Undefined being the lowest and Done the highest status, so a status added outside these
    // bounds would be read as Undefined.
    if (isInt && number >= int(SequenceStatus::Undefined) && number <= int(SequenceStatus::Done))
        return SequenceStatus(number);
    return SequenceStatus::Undefined;
}

// What a run value receives: texts as they are, maps and lists as compact JSON.
bool sequenceDataValue(const QVariant &value, QVariant *stored)
{
    // On a false return *stored is left as it was, and the caller must not write it.
    if (!value.isValid())
        return false;
    // Containers are tested before the conversion to text, so that a string list is kept as an
    // array: the texts a and b become ["a","b"].
    const int type = value.userType();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QVariantHash
        || type == QMetaType::QStringList) {
        *stored = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
        return true;
    }
    // The conversion is only tested here, not carried out: the integer 5 is handed on as an
    // integer, not as the text "5".
    if (value.canConvert<QString>()) {
        *stored = value;
        return true;
    }
    return false;
}

// The three counts are plain integers in the order to do, done, failed, which differs from the
// order in which getStepActionCounters fills them. A swap would compile without complaint, so
// check the order at the call.
QString counterDetails(int toDo, int done, int failed)
{
    // "status" is a fixed word, while "legendary" is the user text looked up at this moment. The
    // legend is therefore stored as it read when the counters were written.
    auto counter = [](const char *status, int value, const char *legendId) {
        return QJsonObject { { QStringLiteral("legendary"), ResultsManagerTexts::userText(legendId) },
                             { QStringLiteral("status"), QLatin1String(status) },
                             { QStringLiteral("value"), value } };
    };
    const QJsonArray details { counter("ToDo", toDo, ResultsManagerTexts::c_counterToDo),
                               counter("Done", done, ResultsManagerTexts::c_counterDone),
                               counter("Fail", failed, ResultsManagerTexts::c_counterFail) };
    return QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
}

} // namespace

// A request without "kestrinName" or "sequenceJson" is dropped without a log entry. The plugins,
// units and annex data are optional and go to the handler as empty when absent.
void DResultsManager::cmdInitialize(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("kestrinName")) || !data.contains(c_sequenceJson))
        return;

    QList<PluginRecord> plugins;
    for (const QVariantMap &plugin : mapList(data.value(QStringLiteral("plugins"))))
        plugins.append(PluginRecord(plugin.value(QStringLiteral("pluginId")).toString(),
                                    plugin.value(QStringLiteral("label")).toString(),
                                    plugin.value(QStringLiteral("description")).toString()));
    // Each unit arrives as a map whose first entry is the record: the key is the first field and
    // its value the second. QMap sorts its keys, so of several entries the one with the smallest
    // key is taken. firstKey() and first() need a map that is not empty, which the test in the
    // loop ensures.
    QList<UnitRecord> units;
    for (const QVariantMap &unit : mapList(data.value(QStringLiteral("units")))) {
        // A unit without any entry names no quantity: nothing to record.
        if (!unit.isEmpty())
            units.append(UnitRecord(unit.firstKey(), unit.first().toString()));
    }

    // A refusal is both logged and sent as a database error, and the return keeps the stop point
    // from being reached for a run that was not initialized.
    if (!m_databaseHandler->initializeDatabase(data.value(QStringLiteral("kestrinName")).toString(), plugins, units,
                                               utf8Bytes(data.value(c_sequenceJson)),
                                               data.value(QStringLiteral("annexData")).toMap())) {
        D_LOG(critical) << "ERROR: Result database initialization failed";
        sendDatabaseError(ResultsManagerTexts::c_initError);
        return;
    }
    StationStopPoint::reached("runInitialized");
}

// Progress that bus observers follow; the database has nothing to keep of it.
void DResultsManager::cmdSequenceStarted(const QUuid &, const QString &, const QVariantMap &) {}
void DResultsManager::cmdSequenceEnded(const QUuid &, const QString &, const QVariantMap &) {}
void DResultsManager::cmdRunOutputsReady(const QUuid &, const QString &, const QVariantMap &) {}
void DResultsManager::cmdStepResumed(const QUuid &, const QString &, const QVariantMap &) {}
void DResultsManager::cmdStepStopped(const QUuid &, const QString &, const QVariantMap &) {}

void DResultsManager::cmdUpdateActionsData(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || (!data.contains(c_sequenceJson) && !data.contains(c_fullVersion)))
        return;

    // The flag separates a read that failed from an entry that holds nothing. A failed read skips
    // the comparison and the update and goes straight to the error at the end.
    bool readFailed = false;
    const Def::SequenceData::Row stored = m_databaseHandler->getSequenceDataEntry(
        c_fullVersion, { Def::SequenceData::Column::Name, Def::SequenceData::Column::Value }, &readFailed);
    if (!readFailed) {
        const QVariant version = data.value(c_fullVersion);
        // The versions are compared as texts, so a stored "3" and a requested number 3 count as
        // equal. In that case the actions data is not written again.
        if (stored.value(Def::SequenceData::Column::Value).toString() == version.toString())
            return;
        const bool updated = m_databaseHandler->updateActionsData(utf8Bytes(data.value(c_sequenceJson)));
        // Without a version of its own the request leaves the stored one alone.
        cmdUpdateSequenceData(QUuid(), QString(), { { c_name, c_fullVersion }, { c_value, version } });
        // A failed update drops out of this block and shares the log entry and the database error
        // with a failed read.
        if (updated)
            return;
    }
    D_LOG(critical) << "ERROR: Result database actions data update failed";
    sendDatabaseError(ResultsManagerTexts::c_initError);
}

// Unlike most commands here, this one reports a missing handler as a lost connection instead of
// returning silently. A request without a name is still ignored.
void DResultsManager::cmdRenameDatabase(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!data.contains(c_name))
        return;
    if (!m_databaseHandler) {
        D_LOG(critical) << "ERROR: command RenameDatabase failed";
        // The line number is part of what is reported, so it shifts when lines are added or
        // removed above.
        sendDbLostConnectionError(__LINE__);
        return;
    }
    const QString newPath = data.value(c_name).toString();
    QString oldPath;
    const bool renamed = m_databaseHandler->renameDatabase(newPath, &oldPath);
    if (renamed)
        StationStopPoint::reached("databaseRenamed");
    // The signal goes out on failure as well, so listeners get an outcome for each attempt. The
    // old path is then empty, while the new path is the one that was asked for.
    emit sigDatabaseRenamed(renamed, renamed ? oldPath : QString(), newPath);
}

void DResultsManager::cmdBeginStep(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("stepId")))
        return;
    if (!m_databaseHandler->beginStep(data.value(QStringLiteral("stepId")).toString()))
        D_LOG(critical) << "ERROR: command begin step failed";
}

// Without an execution order, or with a negative one, the current step is ended with the caller's
// verdict. With an order, the counted actions of that step decide, and the caller's verdict serves
// only when the counters cannot be read.
void DResultsManager::cmdEndStep(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("doneOk")))
        return;

    const bool doneOk = data.value(QStringLiteral("doneOk")).toBool();
    // -1 marks a missing order. Zero is a usable order and takes the branch with the counters.
    const int stepExecOrder = data.contains(c_stepExecOrder) ? data.value(c_stepExecOrder).toInt() : -1;
    bool ended = false;
    if (stepExecOrder < 0) {
        ended = m_databaseHandler->endStep(doneOk);
    } else {
        int done = 0;
        int failed = 0;
        int toDo = 0;
        if (!m_databaseHandler->getStepActionCounters(stepExecOrder, done, failed, toDo)) {
            ended = m_databaseHandler->endStep(stepExecOrder, doneOk);
        } else {
            // The counters are stored before the test for remaining actions, so they are refreshed
            // even when the step is not ended by this request.
            if (data.value(QStringLiteral("updateCounterDetails")).toBool())
                m_databaseHandler->setSequenceDataValue(QStringLiteral("counterDetails"),
                                                        counterDetails(toDo, done, failed));
            // Actions still to do: the step goes on.
            if (toDo > 0)
                return;
            // At least one action must be done and none failed. Three done and none failed is a
            // success, two done and one failed is not, and a step with no action done at all ends
            // as not OK even if the caller sent true. A differing verdict is logged as a warning
            // and the counted one is written.
            const bool result = done >= 1 && failed == 0;
            if (result != doneOk)
                D_LOG(warning) << ResultsManagerTexts::userText(
                    ResultsManagerTexts::c_stepResultCorrected,
                    { QString::number(done), QString::number(failed), QString::number(toDo) });
            ended = m_databaseHandler->endStep(stepExecOrder, result);
        }
    }
    if (!ended)
        D_LOG(critical) << "ERROR: command end step failed";
}

void DResultsManager::cmdAddSequenceComment(const QUuid &, const QString &, const QVariantMap &data)
{
    // Only the presence of the comment key is tested, so an empty comment is passed on. A missing
    // origin is passed as an empty text.
    if (!m_databaseHandler || !data.contains(c_comment))
        return;
    m_databaseHandler->addSequenceComment(data.value(c_commentOrigin).toString(), data.value(c_comment).toString(),
                                          commentDate(data), m_currentUserName);
}

void DResultsManager::cmdAddStepComment(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(c_comment))
        return;
    const QString origin = data.value(c_commentOrigin).toString();
    const QString comment = data.value(c_comment).toString();
    // With an execution order the comment goes to that step; without one the overload that takes
    // no order is used.
    const bool added = data.contains(c_stepExecOrder)
        ? m_databaseHandler->addStepComment(data.value(c_stepExecOrder).toInt(), origin, comment, commentDate(data),
                                            m_currentUserName)
        : m_databaseHandler->addStepComment(origin, comment, commentDate(data), m_currentUserName);
    if (!added)
        D_LOG(critical) << "ERROR: command add comment failed";
}

void DResultsManager::cmdSetActionAsToDo(const QUuid &, const QString &, const QVariantMap &data)
{
    // The same name is passed twice on purpose: the parameter types of setActionStatus pick the
    // overload, first the one with an execution order, then the one without.
    if (!setActionStatus(data, &ResultDatabaseHandler::setActionAsToDo, &ResultDatabaseHandler::setActionAsToDo))
        D_LOG(critical) << "ERROR: command begin action failed";
}

void DResultsManager::cmdSetActionAsDisabled(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!setActionStatus(data, &ResultDatabaseHandler::setActionAsDisabled,
                         &ResultDatabaseHandler::setActionAsDisabled))
        D_LOG(critical) << "ERROR: command disable action failed";
}

// Shared by the to-do and disabled commands, which differ only in the handler methods they pass in
// and in the text they log. The result is false only when the handler method that was called
// returned false.
bool DResultsManager::setActionStatus(const QVariantMap &data, ActionUpdateInExecution inExecution,
                                      ActionUpdate inCurrentExecution)
{
    // Nothing to do is no failure: the command stays silent.
    if (!m_databaseHandler || !data.contains(c_actionId))
        return true;
    const QString actionId = data.value(c_actionId).toString();
    // The member function pointers are called with ->* on a plain pointer, so the handler is taken
    // out of its smart pointer first.
    ResultDatabaseHandler *handler = m_databaseHandler.data();
    return data.contains(c_stepExecOrder) ? (handler->*inExecution)(actionId, data.value(c_stepExecOrder).toInt())
                                          : (handler->*inCurrentExecution)(actionId);
}

// Works in two steps: a comment, if there is one, is stored first because the event needs its id,
// then the action is ended with that event. The order of the two cannot be swapped.
void DResultsManager::cmdEndAction(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(c_actionId) || !data.contains(QStringLiteral("doneOk")))
        return;

    const QString json = eventJson(data.value(QStringLiteral("results")).toMap());
    const QString comment = data.value(c_comment).toString();
    QString commentReference;
    // An empty comment creates no entry, and the event's comment reference stays empty.
    if (!comment.isEmpty()) {
        const int commentId = m_databaseHandler->addComment(m_currentUserName, commentDate(data),
                                                            data.value(c_commentOrigin).toString(), comment);
        // Valid ids start at 1, so a smaller value means the comment was not stored. The action is
        // then not ended either, which avoids an event that lacks the comment it was sent with.
        if (commentId < 1) {
            D_LOG(critical) << "ERROR: command end action failed";
            return;
        }
        commentReference = QString::number(commentId);
    }

    const EventRecord event(data.value(QStringLiteral("screwInPlace")).toBool(), m_currentUserName, json,
                            data.value(QStringLiteral("binaryDataFilePath")).toString(), commentReference);
    const QString actionId = data.value(c_actionId).toString();
    // A missing status or retry count reads as 0, since toInt() gives 0 for an absent value.
    const int status = data.value(QStringLiteral("status")).toInt();
    const int retriesLeft = data.value(QStringLiteral("retriesLeft")).toInt();
    const QString abstract = data.value(QStringLiteral("abstract")).toString();
    const bool ended = data.contains(c_stepExecOrder)
        ? m_databaseHandler->endAction(actionId, data.value(c_stepExecOrder).toInt(), status, event, retriesLeft,
                                       abstract)
        : m_databaseHandler->endAction(actionId, status, event, retriesLeft, abstract);
    if (!ended)
        D_LOG(critical) << "ERROR: command end action failed";
}

// Skips the listed actions of one step with a single event shared by the whole call. "stepId" must
// be present, but its value is not used: the step is chosen by the execution order.
void DResultsManager::cmdSkipAllActions(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("stepId")) || !data.contains(QStringLiteral("actions")))
        return;

    // Empty ids are filtered out before the handler sees them: "a", "" and "b" leave "a" and "b".
    // When nothing remains the command ends without a log entry, as there is nothing to skip.
    QStringList ids;
    for (const QVariant &id : data.value(QStringLiteral("actions")).toList()) {
        const QString text = id.toString();
        if (!text.isEmpty())
            ids.append(text);
    }
    if (ids.isEmpty())
        return;

    // The order sent by the caller wins; the handler's current step is the fallback.
    const int stepExecOrder = data.contains(c_stepExecOrder) ? data.value(c_stepExecOrder).toInt()
                                                             : m_databaseHandler->currentStepExecOrder();
    const EventRecord event(false, m_currentUserName, QString(), QString(), QString());
    if (!m_databaseHandler->skipAllActions(stepExecOrder, ids, event,
                                           data.value(QStringLiteral("abstract")).toString()))
        D_LOG(critical) << "ERROR: command skip all actions failed :" << currentLastError();
}

// The check made before Done only informs: whatever it finds, the status is written afterwards.
void DResultsManager::cmdUpdateSequenceStatus(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("sequenceStatus")))
        return;

    const SequenceStatus status = toSequenceStatus(data.value(QStringLiteral("sequenceStatus")));
    if (status == SequenceStatus::Done) {
        // A positive result is the number of steps not OK, zero means none, and a negative one
        // means the count itself failed. Keep the negative case apart, or a failed count would
        // pass for a consistent run.
        const int notOk = m_databaseHandler->countStepsNotOk();
        if (notOk > 0)
            D_LOG(critical) << "[-- RES CMD --] : cmdUpdateSequenceStatus : WARNING — attempt to set sequence to DONE"
                            << "while" << notOk << "step(s) in step_exec are NOT in OK status."
                            << "This is likely a bug in the caller. Status update will still be applied.";
        else if (notOk < 0)
            D_LOG(critical) << "[-- RES CMD --] : cmdUpdateSequenceStatus : failed to verify step_exec consistency "
                               "before DONE";
    }
    if (!m_databaseHandler->setSequenceStatus(status)) {
        D_LOG(critical) << "ERROR: command UpdateSequenceStatus failed";
        return;
    }
    // Reached only after the write succeeded, and only for the two statuses named here.
    if (status == SequenceStatus::Done || status == SequenceStatus::Failed)
        StationStopPoint::reached("runStatusWritten");
}

// cmdUpdateActionsData also calls this directly to store the version, with an empty id and code,
// so the body must not depend on those two arguments.
void DResultsManager::cmdUpdateSequenceData(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || (!data.contains(c_name) && !data.contains(c_value)))
        return;
    QVariant value;
    // The || matters: a value that cannot be stored never reaches the handler, and both failures
    // end in the same log entry.
    if (!sequenceDataValue(data.value(c_value), &value)
        || !m_databaseHandler->setSequenceDataValue(data.value(c_name).toString(), value))
        D_LOG(critical) << "ERROR: command UpdateSequenceData failed";
}

// The polling sources are kept as one text separated by semicolons, which is read, changed and
// written back whole. From "a;b", stopping a leaves "b", and stopping b then leaves an empty text.
// A source name must not itself contain a semicolon, or it would be read back as two.
void DResultsManager::cmdUpdatePollingStatus(const QUuid &, const QString &, const QVariantMap &data)
{
    if (!m_databaseHandler || (!data.contains(c_name) && !data.contains(c_value)))
        return;

    const Def::SequenceData::Row stored = m_databaseHandler->getSequenceDataEntry(
        c_pollingState, { Def::SequenceData::Column::Name, Def::SequenceData::Column::Value });
    // Splitting an empty text gives a list with one empty item, not an empty list. Without its
    // removal, starting a would store ";a" instead of "a".
    QStringList sources = stored.value(Def::SequenceData::Column::Value).toString().split(QLatin1Char(';'));
    if (!sources.isEmpty() && sources.first().isEmpty())
        sources.removeFirst();

    const QString name = data.value(c_name).toString();
    const QString source = data.value(c_value).toString();
    // A source is listed once however often it is started, so a single stop is enough to remove
    // it; starts are not counted.
    if (name == QLatin1String("startPolling") && !sources.contains(source))
        sources.append(source);
    else if (name == QLatin1String("stopPolling"))
        sources.removeAll(source);
    // No source left is an empty text: an empty list joins to a null string, which would be stored as NULL.
    const QString state = sources.join(QLatin1Char(';'));
    m_databaseHandler->setSequenceDataValue(c_pollingState, state.isNull() ? QStringLiteral("") : state);
}
