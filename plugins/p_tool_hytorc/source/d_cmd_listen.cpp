#include "d_cmd_listen.h"

#include "d_hytorc_values.h"
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>
#include <wrench_tool/d_wrench_values.h>

#include <QtGlobal>

#include <utility>

namespace HytorcTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");
constexpr int c_deviceTimeoutMs = 4000;

enum EventStatus { CeNoTightening = 0, CeTighteningOk = 1, CeTighteningNok = 2 };

int eventStatus(const QVariantMap &event)
{
    if (event.value(QStringLiteral("direction")).toString() != QLatin1String("T"))
        return CeNoTightening;
    return event.value(QStringLiteral("status")).toString() == QLatin1String("OK") ? CeTighteningOk : CeTighteningNok;
}

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Start listening"));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Data from subscription"));
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

DCmdListen::~DCmdListen() = default;

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_listenId = addInstruction(QStringLiteral("device"), QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, c_deviceTimeoutMs, DReplyCallback(this, &DCmdListen::receiveEvent));
    return m_listenId != 0;
}

bool DCmdListen::finishTheCommand(bool &done)
{
    bool stopped = true;
    if (m_listenId != 0)
        stopped = stopTheInstruction(std::exchange(m_listenId, 0));
    // A recurrent order ends only here: without it the caller would wait
    // for ever for its last reply, and the device would go on listening.
    const bool finished = commandFinish(done);
    return stopped && finished;
}

bool DCmdListen::receiveEvent(quint64 instructionId, const QVariantMap &reply)
{
    const auto found = reply.constFind(c_eventData);
    if (found == reply.constEnd()) {
        D_LOG(critical) << "ERROR: No event data provided for instructionId =" << instructionId;
        return false;
    }
    // An event that is no map has no entry to read: it is dropped, so that
    // the default handling cannot pass it on as this command's result.
    if (found->userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: No event data provided for instructionId =" << instructionId;
        return true;
    }
    QVariantMap event = found->toMap();
    const int program = event.value(QStringLiteral("progId")).toInt();
    // The torque as the tool measured it, to the hundredth the device gives:
    // 12.5 N·m is no 12 N·m on the operator's screen and in the results.
    const qint64 hundredths = roundedInteger(event.value(QStringLiteral("convertedTorque")));
    const QString torque = QString::number(double(hundredths) / 100.0, 'g', 15);
    const qint64 angle = truncatedInteger(event.value(QStringLiteral("snugTorqueAngle")));

    event.insert(QStringLiteral("status"), eventStatus(event));
    event.insert(QStringLiteral("presetNo"), program);
    stampToolIdentity(*this, event);
    event.insert(QStringLiteral("abstract"),
        WrenchTool::resultSummary(QString::number(program), torque, QString::number(angle)));
    return commandUpdateResult(c_eventData, event);
}

} // namespace HytorcTool
