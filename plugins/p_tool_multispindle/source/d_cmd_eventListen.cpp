#include "d_cmd_eventListen.h"

#include <op_tool/d_op_result_subscription.h>
#include <op_tool/d_spindle_answers.h>
#include <plugins_management/tightening/d_tool_identity.h>

namespace MultispindleTool {

using namespace OpTool;

using namespace OpResultSubscription;

namespace {

const QString c_status = QStringLiteral("status");

//! A spindle's status: its tightening status, and a finished batch besides.
int spindleStatus(const QVariantMap &fields)
{
    if (numberField(fields, CeFieldTighteningStatus) == 0)
        return CeStatusNotOk;
    return numberField(fields, CeFieldBatchStatus) == 1 ? CeStatusOk : CeStatusOther;
}

} // namespace

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DOpEventListen(parameters, parent)
{
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

DCmdEventListen::~DCmdEventListen() = default;

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

bool DCmdEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint16 spindles = Spindles::spindleCount(*this);
    for (int spindle = 1; spindle <= spindles; ++spindle) {
        // Every spindle subscribes on its own number: a given "spindle_Id" would merge them.
        if (!listen(spindle))
            return false;
        m_spindleStates.insert(spindle, CeWaiting);
        m_allSpindlesOk = true;
    }
    return true;
}

bool DCmdEventListen::takeResult(const QVariantMap &fields)
{
    const auto spindleId = fields.constFind(QStringLiteral("spindleId"));
    int spindle = spindleId == fields.constEnd() ? 0 : spindleId->toInt();
    // A controller that leaves the spindle blank runs one spindle: the first.
    if (spindleId != fields.constEnd() && spindle == 0)
        spindle = 1;
    if (!m_spindleStates.contains(spindle) || !holdsDataFields(fields))
        return true;
    const auto last = m_lastParameters.constFind(spindle);
    if (last != m_lastParameters.constEnd() && *last == fields)
        return true;
    m_lastParameters.insert(spindle, fields);

    m_spindleStates.insert(spindle, CeReceived);
    const QVariantMap event = spindleEvent(spindle, fields);
    if (event.value(c_status).toInt() != CeStatusOk)
        m_allSpindlesOk = false;
    if (spindle == 1)
        m_mainEventData = event;
    else
        m_annexEventData.insert(QString::number(spindle), event);

    for (int state : qAsConst(m_spindleStates)) {
        if (state < CeReceived)
            return true;
    }
    QVariantMap cycle = m_mainEventData;
    cycle.insert(c_status, int(m_allSpindlesOk ? CeStatusOk : CeStatusNotOk));
    cycle.insert(QStringLiteral("annexData"), QVariantList(m_annexEventData.values()));
    const bool reported = commandUpdateResult(QStringLiteral("eventData"), cycle);
    resetCycle();
    return reported;
}

QVariantMap DCmdEventListen::spindleEvent(int spindle, const QVariantMap &fields)
{
    QVariantMap event {
        { QStringLiteral("eventCountNo"), QVariant::fromValue<quint64>(m_eventCount++) },
        { QStringLiteral("convertedTorque"), numberField(fields, CeFieldTorque) },
        { QStringLiteral("snugTorqueAngle"), numberField(fields, CeFieldAngle) },
        { QStringLiteral("presetNo"), presetNo(fields) },
        { c_status, spindleStatus(fields) },
        { QStringLiteral("spindleId"), spindle },
    };
    stampToolIdentity(*this, event);
    return event;
}

void DCmdEventListen::resetCycle()
{
    for (auto it = m_spindleStates.begin(); it != m_spindleStates.end(); ++it)
        it.value() = CeWaiting;
    m_mainEventData.clear();
    m_annexEventData.clear();
    m_allSpindlesOk = true;
}

} // namespace MultispindleTool
