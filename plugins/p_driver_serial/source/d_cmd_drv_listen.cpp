/*
 * Opens a listening slot in the worker with one instruction and closes it with a second one. The
 * id kept in m_listenInstructionId links the two: execution stores it, and finishing uses it to
 * find the worker's order. No reply callback is given, since the worker's deliveries already carry
 * the result names "frame" and "number".
 */
#include "d_cmd_drv_listen.h"

#include <plugins_management/bus/i_instruction.h>

namespace SerialDriver {

namespace {
const QString c_validator = QStringLiteral("validator");
const QString c_stopListening = QStringLiteral("stopListening");
const int c_listenTimeout = 2000;
} // namespace

DCmdDrvListen::DCmdDrvListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), c_stopListening, parameters, parent)
{
    setDescription(QStringLiteral("Listen the serial connection to retrieve data"));
    declareAParameter(c_validator, QStringLiteral("strg"), QStringLiteral("Frame validator for parallel listening"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("frame"), QStringLiteral("byAr"), QStringLiteral("Contain raw frame from serial port"));
    // The worker raises this by one per delivered frame, so two equal frames in a row, say
    // numbered 7 and 8, still differ as results.
    declareAResult(QStringLiteral("number"), QStringLiteral("uint"),
        QStringLiteral("Arbitrary number to avoid receiving twice the same frame (due to recurrent cmd)"), 0);
}

DCmdDrvListen::DCmdDrvListen(QObject *parent)
    : DCmdDrvListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvListen>(new DCmdDrvListen(parameters, parent()));
}

bool DCmdDrvListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap parameters { { QStringLiteral("subscription"), true },
        { c_validator, getParameterValue(c_validator) } };
    m_listenInstructionId = addInstruction(QString(), QStringLiteral("listenEventsData"), parameters, c_listenTimeout);
    return m_listenInstructionId != 0;
}

bool DCmdDrvListen::finishTheCommand(bool &ok)
{
    // With 0 no listening was started, so ok passes on as the caller set it.
    if (m_listenInstructionId != 0) {
        // The worker knows the slot by its own order, not by this instruction.
        const QSharedPointer<IInstruction> instruction = getInstruction(m_listenInstructionId);
        // Taken before the instruction is stopped; with 0 the worker falls back to the id of the
        // "stopListening" order itself.
        const quint64 slotOrderId = instruction ? instruction->getOrderId() : 0;
        if (stopTheInstruction(m_listenInstructionId))
            ok = addInstruction(QString(), c_stopListening,
                     { { QStringLiteral("orderId"), QVariant::fromValue<quint64>(slotOrderId) } }, 0)
                != 0;
        else
            ok = false;
    }
    return commandFinish(ok);
}

} // namespace SerialDriver
