#include "d_wrench_command.h"

#include "stahlwille_timings.h"
#include <utilities/logging/d_utilities_log.h>
#include "d_wrench_answer_turn.h"
#include "d_wrench_frame.h"
#include <plugins_management/bus/i_instruction.h>
#include "p_device_stahlwille.h"

#include <QTimer>

namespace StahlwilleDevice {

namespace {
const QString c_driver = QStringLiteral("driver");
const QString c_failed = QStringLiteral("failed");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
} // namespace

DWrenchCommand::DWrenchCommand(const QString &commandName, const QString &stopCommandName,
                               const QString &successResult, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, stopCommandName, parameters, parent)
    , m_successResult(successResult)
{
}

void DWrenchCommand::declareSerialId(const QVariant &defaultValue)
{
    declareAParameter(QStringLiteral("serialId"), QStringLiteral("strg"), QStringLiteral("The serial ID of the device"),
                      defaultValue);
}

void DWrenchCommand::declareOutcomeResults()
{
    declareAResult(m_successResult, QStringLiteral("bool"), QStringLiteral("Command success status "), false);
    declareAResult(c_failed, QStringLiteral("bool"), QStringLiteral("Command failed status"), false);
}

void DWrenchCommand::readSerialId()
{
    m_serialId = getParameterValue(QStringLiteral("serialId")).toString();
    m_serialPrefix = serialIdBytes(m_serialId);
}

bool DWrenchCommand::isSerialAnswer(const QByteArray &line, const QByteArray &word) const
{
    return isStatusAnswer(line, m_serialPrefix, word);
}

QByteArray DWrenchCommand::frame(const char *letters) const
{
    return wrenchFrame(m_serialPrefix, letters);
}

bool DWrenchCommand::listenToWrench(const QVariantMap &parameters)
{
    m_listenInstructionId = sendWatched(c_driver, QStringLiteral("listenEventsData"), parameters,
                                        DReplyCallback(this, &DWrenchCommand::onListenReply));
    return m_listenInstructionId != 0;
}

bool DWrenchCommand::writeToWrench(const QByteArray &frame)
{
    return sendWatched(c_driver, QStringLiteral("write"), { { c_frame, frame } },
                       DReplyCallback(this, &DWrenchCommand::onWriteReply))
        != 0;
}

bool DWrenchCommand::exchange(const QVariantMap &listening, const QByteArray &frame)
{
    return listenToWrench(listening) && writeToWrench(frame);
}

bool DWrenchCommand::exchangeInTurn(const QVariantMap &listening, const QByteArray &frame)
{
    if (!listenToWrench(listening))
        return false;
    requestTurn([this, frame] {
        // The wait for the answer counts from the frame's write, not from the wait for the turn.
        if (m_timeOut && m_timeOut->isActive())
            m_timeOut->start();
        if (!writeToWrench(frame))
            reportOutcome(false);
    });
    return true;
}

void DWrenchCommand::requestTurn(const std::function<void()> &granted)
{
    auto *device = qobject_cast<PDeviceStahlwille *>(parent());
    if (!device) {
        granted();
        return;
    }
    m_answersInTurn = true;
    device->answerTurn()->request(this, [this, granted] {
        if (m_outcomeReported || m_finishing) {
            releaseTurn();
            return;
        }
        granted();
    });
}

bool DWrenchCommand::holdsTurn() const
{
    const auto *device = qobject_cast<const PDeviceStahlwille *>(parent());
    return device && device->answerTurn()->isHeldBy(this);
}

void DWrenchCommand::releaseTurn()
{
    if (auto *device = qobject_cast<PDeviceStahlwille *>(parent()))
        device->answerTurn()->release(this);
}

bool DWrenchCommand::switchWrench(const QString &validator, const char *onLetters, const char *offLetters)
{
    readSerialId();
    startTimeOut(Timings::confirmation.ms());
    const bool on = getParameterValue(QStringLiteral("lock")).toBool();
    return exchangeInTurn({ { QStringLiteral("validator"), validator } }, frame(on ? onLetters : offLetters));
}

quint64 DWrenchCommand::sendWatched(const QString &role, const QString &name, const QVariantMap &parameters,
                                    const DReplyCallback &handler)
{
    const quint64 id = addInstruction(role, name, parameters, driverTimeoutMs(), handler);
    if (id == 0)
        return 0;
    // The base hears of the end through a queued call, and finishes the
    // command then; watched directly, a failure is told before that.
    if (auto *instruction = dynamic_cast<QObject *>(getInstruction(id).data()))
        connect(instruction, SIGNAL(sigInstructionFinished(qulonglong, bool)), this,
                SLOT(sltWatchedInstructionFinished(qulonglong, bool)), Qt::DirectConnection);
    return id;
}

void DWrenchCommand::startTimeOut(int ms)
{
    if (!m_timeOut) {
        m_timeOut = new QTimer(this);
        m_timeOut->setSingleShot(true);
        connect(m_timeOut, &QTimer::timeout, this, [this] { reportOutcome(false); });
    }
    m_timeOut->start(ms);
}

void DWrenchCommand::stopTimeOut()
{
    if (m_timeOut)
        m_timeOut->stop();
}

bool DWrenchCommand::reportOutcome(bool success)
{
    if (m_outcomeReported || m_finishing)
        return false;
    m_outcomeReported = true;
    stopTimeOut();
    commandUpdateResults({ { m_successResult, success }, { c_failed, !success } });
    // A failure stands: a confirmation coming later must not turn it round.
    if (!success && m_listenInstructionId != 0 && getInstruction(m_listenInstructionId))
        stopTheInstruction(m_listenInstructionId);
    releaseTurn();
    outcomeTold(success);
    return true;
}

void DWrenchCommand::takeLine(const QByteArray &line)
{
    if (isSerialAnswer(line, "OK"))
        reportOutcome(true);
}

void DWrenchCommand::outcomeTold(bool success)
{
    Q_UNUSED(success)
}

void DWrenchCommand::stopOwnWork()
{
}

bool DWrenchCommand::finishTheCommand(bool &done)
{
    stopTimeOut();
    stopOwnWork();
    m_finishing = true;
    releaseTurn();
    return commandFinish(done);
}

void DWrenchCommand::sltWatchedInstructionFinished(qulonglong instructionId, bool doneOk)
{
    if (doneOk || m_outcomeReported || m_finishing)
        return;
    const QSharedPointer<IInstruction> instruction = getInstruction(instructionId);
    D_LOG(critical) << "ERROR: The driver instruction" << (instruction ? instruction->commandName() : QString())
                    << "of" << commandName() << "ended undone, orderId =" << getOrderId();
    reportOutcome(false);
}

bool DWrenchCommand::onListenReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_outcomeReported || m_finishing)
        return true;
    if (reply.contains(c_number)) {
        const quint64 number = reply.value(c_number).toULongLong();
        if (m_anyNumberTaken && number == m_lastNumber)
            return true;
        m_anyNumberTaken = true;
        m_lastNumber = number;
    }
    if (!reply.contains(c_frame))
        return true;
    const QList<QByteArray> lines = m_lines.append(reply.value(c_frame).toByteArray());
    for (const QByteArray &line : lines) {
        if (m_outcomeReported)
            break;
        // Before its frame went out, or after its turn passed, an "OK" answers another command.
        if (m_answersInTurn && !holdsTurn())
            continue;
        takeLine(line);
    }
    return true;
}

bool DWrenchCommand::onWriteReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // The driver's answer tells whether the bytes went out; it is no result of this command.
    if (reply.contains(c_cmdSuccess) && !reply.value(c_cmdSuccess).toBool()) {
        D_LOG(critical) << "ERROR: The driver did not write the frame of" << commandName()
                        << ", orderId =" << getOrderId();
        reportOutcome(false);
    }
    return true;
}

} // namespace StahlwilleDevice
