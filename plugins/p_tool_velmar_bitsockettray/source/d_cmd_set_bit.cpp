/*
 * Forwards the step's "program" to the controller through the base's sendProgram(), whose reply
 * handler fills "doneOk". When the parameter is missing, it logs the order id and gives up before
 * anything is sent.
 */
#include "d_cmd_set_bit.h"

#include <utilities/logging/d_utilities_log.h>

namespace BitSocketTrayTool {

DCmdSetBit::DCmdSetBit(const QVariantMap &parameters, QObject *parent)
    : DTrayProgramCommand(QStringLiteral("setBit"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("ui16"), QStringLiteral("Program to set"));
    // The default false is what gets reported when the command ends without a verdict.
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdSetBit::DCmdSetBit(QObject *parent)
    : DCmdSetBit(QVariantMap(), parent)
{
}

DCmdSetBit::~DCmdSetBit() = default;

QSharedPointer<ICommand> DCmdSetBit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetBit>(new DCmdSetBit(parameters, parent()));
}

bool DCmdSetBit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Declared without default: not given anywhere, it reads as invalid.
    const QVariant program = getParameterValue(QStringLiteral("program"));
    if (!program.isValid()) {
        D_LOG(critical) << "ERROR: Failure to get parameter program for the command setBit orderId =" << getOrderId();
        return false;
    }
    // The variant goes on unconverted: the text "3" stays a text despite the declared type.
    return sendProgram(program);
}

} // namespace BitSocketTrayTool
