/*
 * Opens one long-lived device instruction and publishes each tightening it reports as an update of
 * a single result. receiveEventData() handles the replies: it copies the event, adds the verdict,
 * the identity and the summary, and hands the map on. The order ends in one of two ways, through
 * finishTheCommand() for a stop or sltListeningEnded() when the device's instruction finishes, and
 * both lead to commandFinish().
 */
#include "d_cmd_listen.h"

#include "d_stahlwille_wrench.h"
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>
#include <wrench_tool/d_wrench_values.h>

#include <cmath>

namespace StahlwilleTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");
constexpr int c_listenTimeoutMs = 4000;

//! Halves go up, toward positive infinity: 2.5 gives 3, -2.5 gives -2.
double roundHalfUp(double value)
{
    return std::floor(value + 0.5);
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

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

// The link to sltListeningEnded() is made by signature text, which Qt checks only at run time: a
// changed signal or slot signature would still compile but leave the connection unmade.
bool DCmdListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_serial = wrenchSerial(*this);
    m_listenInstructionId = addInstruction(c_device, QStringLiteral("listenEventsData"),
        { { QStringLiteral("serialId"), m_serial } }, c_listenTimeoutMs,
        DReplyCallback(this, &DCmdListen::receiveEventData));
    if (m_listenInstructionId == 0)
        return false;
    // A device listening that ends well, on its own, ends no recurrent command:
    // the step would listen on to a tool that hears nothing any more.
    if (auto *instruction = dynamic_cast<QObject *>(getInstruction(m_listenInstructionId).data()))
        connect(instruction, SIGNAL(sigInstructionFinished(qulonglong, bool)), this,
            SLOT(sltListeningEnded(qulonglong, bool)));
    return true;
}

// Both arguments are ignored: even an instruction that finished well ends the order as not done.
void DCmdListen::sltListeningEnded(qulonglong instructionId, bool doneOk)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(doneOk)
    bool done = false;
    commandFinish(done);
}

bool DCmdListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.contains(c_eventData)) {
        D_LOG(critical) << "ERROR: No eventData provided for instructionId =" << instructionId;
        return false;
    }
    QVariantMap event = reply.value(c_eventData).toMap();
    // A missing eventStatus reads as NOK and the comparison is case-sensitive, so "ok" or an
    // absent value gives status 2.
    const QString verdict = event.value(QStringLiteral("eventStatus"), QStringLiteral("NOK")).toString();
    event.insert(QStringLiteral("status"), verdict == QLatin1String("OK") ? 1 : 2);
    stampToolIdentity(*this, event);

    bool isNumber = false;
    int program = event.value(QStringLiteral("presetNo"), QString()).toInt(&isNumber);
    if (!isNumber)
        program = 0;
    const double torque = event.value(QStringLiteral("convertedTorque"), QString()).toDouble();
    const double angle = event.value(QStringLiteral("snugTorqueAngle"), QString()).toDouble();
    event.insert(QStringLiteral("abstract"), summary(program, torque, angle));
    return commandUpdateResult(c_eventData, event);
}

// Rounding is done on the scaled number: 1234.5 hundredths become 1235, shown as 12.35, and an
// angle of 45.25 becomes 453 tenths, shown as 45.3. The 'g' format drops trailing zeros, so 1200
// hundredths read 12.
QString DCmdListen::summary(int program, double hundredths, double angle)
{
    const auto shown = [](double number) { return QString::number(number, 'g', 6); };
    return WrenchTool::resultSummary(
        QString::number(program), shown(roundHalfUp(hundredths) / 100.0), shown(roundHalfUp(angle * 10.0) / 10.0));
}

bool DCmdListen::finishTheCommand(bool &ok)
{
    // The device's listening would poll the wrench for ever without its stop,
    // and the order ends only here: the caller gets its last reply.
    stopTheInstruction(m_listenInstructionId);
    return commandFinish(ok);
}

} // namespace StahlwilleTool
