/*
 * Builds the events a tightening step sends while it runs and handles the tool's answer about its
 * direction. The two enter methods pick the action count and pass it to sendStepStarted, which
 * adds the display fields and, without a positioning tool, starts the run. A failed start goes
 * through reportStepError instead, which uses the same event type with an error flag. Events leave
 * through sendEvent, which wraps them as an event type plus a map of returns.
 */
#include "d_cmd_tightening.h"

#include <utilities/logging/d_utilities_log.h>

namespace TighteningStep {

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_errorPrefix = QStringLiteral("ERROR:");

//! One display field as announced: no target or current value yet.
struct FieldRecord
{
    const char *fieldId;
    // Translation id, not text: toRecord resolves it on each call, so the label follows the
    // translations loaded at that moment.
    const char *labelId;
    bool grouped;
    QVariant proximity; //!< invalid: the record has no "proximity"
    QVariant visible; //!< invalid: the record has no "visible"
};

QVariantMap toRecord(const FieldRecord &field)
{
    QVariantMap record { { QStringLiteral("fieldId"), QString::fromLatin1(field.fieldId) },
                         { QStringLiteral("label"), qtTrId(field.labelId) },
                         { QStringLiteral("target"), QVariant() },
                         { QStringLiteral("current"), QVariant() },
                         { QStringLiteral("grouped"), field.grouped } };
    // Only an invalid QVariant leaves the key out. A plain false is valid, so the "angle" field is
    // sent with "visible" false, while "prog" has no "visible" at all.
    if (field.proximity.isValid())
        record.insert(QStringLiteral("proximity"), field.proximity);
    if (field.visible.isValid())
        record.insert(QStringLiteral("visible"), field.visible);
    return record;
}

QVariantMap toGroup(const QString &role, const QList<FieldRecord> &fields)
{
    QVariantList records;
    for (const FieldRecord &field : fields)
        records.append(toRecord(field));
    return QVariantMap { { QStringLiteral("role"), role }, { QStringLiteral("data"), records } };
}

} // namespace

void DCmdStart::sendEvent(const QString &eventType, const QVariantMap &returns)
{
    commandUpdateResults(
        QVariantMap { { QStringLiteral("eventType"), eventType }, { QStringLiteral("returns"), returns } });
}

void DCmdStart::sendStepStarted(int actionsNumber)
{
    QVariantMap returns { { c_stepId, m_stepId },
                          { QStringLiteral("actionsNumber"), actionsNumber },
                          { c_toolsData, buildToolsData() },
                          { QStringLiteral("isContinue"), m_isContinue } };
    if (m_stepType == QLatin1String("externalTightening")) {
        QVariantMap labels;
        const auto addLabel = [&labels](const QSharedPointer<Action> &action) {
            labels.insert(action->getParameter(QStringLiteral("id")).toString(),
                          action->getParameter(QStringLiteral("label")).toString());
        };
        for (const QSharedPointer<Action> &action : qAsConst(m_todoActions.m_items)) {
            if (action)
                addLabel(action);
        }
        // Done actions stay in their list even when the extracted data has no row for them, so
        // they are filtered here. To-do actions without a row were already removed by
        // onUpdateSequenceParameters.
        for (const QSharedPointer<Action> &action : qAsConst(m_doneActions.m_items)) {
            if (action && m_externalActionsParameters.contains(action->getParameter(QStringLiteral("id")).toString()))
                addLabel(action);
        }
        returns.insert(QStringLiteral("actions"), labels);
        returns.insert(QStringLiteral("externalDataActionsParameters"), m_externalActionsParameters);
    }
    // The start is announced before startRun, so that events sent by the run cannot come ahead of
    // it.
    sendEvent(QStringLiteral("stepStarted"), returns);
    // With a positioning tool the run starts once the tool has its points.
    if (!m_hasPositioning)
        startRun();
}

QVariantList DCmdStart::buildToolsData() const
{
    const QString out = QStringLiteral("out");
    // Role and field id together form the path used by later updates, such as
    // "tool.lockStatus.target" in onDirectionReply. Renaming one here means changing those paths
    // too.
    QVariantList groups { toGroup(QStringLiteral("tool"),
        //% "Status"
        { { "lockStatus", QT_TRID_NOOP("DCmdStart_Status"), true, out, QVariant() },
            //% "Prog."
            { "prog", QT_TRID_NOOP("DCmdStart_Prog_"), true, QVariant(), QVariant() },
            //% "Torque (Nm)"
            { "torque", QT_TRID_NOOP("DCmdStart_Torque__Nm_"), true, QVariant(),
                m_stepType != QLatin1String("vision") },
            //% "Angle (°)"
            { "angle", QT_TRID_NOOP("DCmdStart_Angle____"), true, QVariant(), false },
            //% "Retries remaining"
            { "retries", QT_TRID_NOOP("DCmdStart_Retries_remaining"), true, QStringLiteral("near"), false } }) };
    if (m_hasPositioning)
        groups.append(toGroup(QStringLiteral("positioning"),
            //% "Position"
            { { "targetId", QT_TRID_NOOP("DCmdStart_Position"), false, out, QVariant() },
                { "posStatusId", QT_TRID_NOOP("DCmdStart_Status"), true, out, false } }));
    if (m_hasBitSocket)
        //% "Bit slot"
        groups.append(toGroup(
            QStringLiteral("bitSocket"), { { "bitId", QT_TRID_NOOP("DCmdStart_Bit_slot"), true, out, QVariant() } }));
    return groups;
}

void DCmdStart::reportStepError(const QString &message, const QString &logText)
{
    m_stepValid = false;
    QString line = logText;
    // Only the logged line gets the prefix; the event carries the message unchanged. With no log
    // text, "No data" is logged as "ERROR: No data", while "ERROR: No data" is logged as it is.
    if (line.isEmpty())
        line = message.startsWith(c_errorPrefix) ? message : QStringLiteral("ERROR: ") + message;
    D_LOG(critical).noquote() << line;
    sendEvent(QStringLiteral("stepStarted"), QVariantMap { { c_stepId, m_stepId },
                                                          { QStringLiteral("actionsNumber"), 0 },
                                                          { QStringLiteral("errorOccurred"), true },
                                                          { QStringLiteral("message"), message } });
}

void DCmdStart::sendPlaySound(const QString &soundName)
{
    sendEvent(QStringLiteral("playSound"), QVariantMap { { QStringLiteral("soundName"), soundName } });
}

bool DCmdStart::onDirectionReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariant direction = reply.value(QStringLiteral("direction"));
    // A reply without "direction" leaves the direction and the display as they were, and sends no
    // event.
    if (!direction.isValid())
        return false;
    // True means loosening. By QVariant's rules, an empty text, "0" or "false" counts as fastening
    // and other text as loosening.
    m_direction = direction.toBool() ? QStringLiteral("loosening") : QStringLiteral("fastening");
    // Must stay ahead of the event, which reads m_lockLabel and m_lockProximity as they stand.
    refreshLockDisplay();
    sendEvent(QStringLiteral("actionChanged"),
              QVariantMap { { c_stepId, m_stepId },
                            { c_actionId, currentActionId() },
                            { c_toolsData, QVariantMap { { QStringLiteral("tool.lockStatus.target"), m_lockLabel },
                                                         { QStringLiteral("tool.lockStatus.proximity"),
                                                           m_lockProximity } } } });
    return true;
}

void DCmdStart::enterSequential()
{
    sendStepStarted(m_todoCount);
}

void DCmdStart::enterNonSequential()
{
    // Done actions count too: with 3 to do and 2 done, 5 are announced.
    sendStepStarted(m_todoActions.length() + m_doneActions.length());
}

QString DCmdStart::currentActionId() const
{
    return m_currentAction ? m_currentAction->id() : QStringLiteral("na");
}

uint DCmdStart::programInUse() const
{
    // A retry program of 0 means none is set. With m_prog 3 and m_retryProg 7, retry mode gives 7,
    // but rework mode gives 3.
    return m_retryMode && !m_reworkMode && m_retryProg != 0 ? m_retryProg : m_prog;
}

bool DCmdStart::retriesShown() const
{
    // Does not look at m_retryProg, so retries can show while programInUse still returns m_prog.
    return m_retryMode && !m_reworkMode;
}

} // namespace TighteningStep
