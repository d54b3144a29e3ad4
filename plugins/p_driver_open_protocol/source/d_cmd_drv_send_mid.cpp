/*
 * Describes the parameters and results of "sendMid" and, when it runs, hands them to the driver's
 * worker as one instruction, whose reply fills the results.
 */
#include "d_cmd_drv_send_mid.h"

#include "d_cmd_drv_open_protocol_names.h"

namespace OpenProtocolDriver {

using namespace OpenProtocolKeys;

DCmdDrvSendMid::DCmdDrvSendMid(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("sendMid"), parameters, parent)
{
    setDescription(QStringLiteral("Send a message with Open Protocol protocol"));
    declareAParameter(midId, ui16, QStringLiteral("identifier of the message to send"));
    declareAParameter(revision, ui16, revisionDescription, QVariant(1));
    declareAParameter(spindleId, ui16, spindleDescription, QVariant(1));
    declareAParameter(midParam, varM, payloadDescription);
    declareAResult(responseId, QStringLiteral("int"), responseIdDescription);
    // The qualified name is needed: the constructor's own argument "parameters" hides the key of
    // that name.
    declareAResult(OpenProtocolKeys::parameters, varM, parametersDescription);
}

DCmdDrvSendMid::DCmdDrvSendMid(QObject *parent)
    : DCmdDrvSendMid(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSendMid::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSendMid>(new DCmdDrvSendMid(parameters, parent()));
}

bool DCmdDrvSendMid::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap request { { midId, getParameterValue(midId) }, { revision, getParameterValue(revision) },
        { midParam, getParameterValue(midParam) }, { spindleId, getParameterValue(spindleId) } };
    // An id of 0 means that the instruction was not issued. True says only that it is on its way;
    // the controller's answer comes later.
    return addInstruction(QString(), QStringLiteral("sendMid"), request, workerTimeoutMs) != 0;
}

} // namespace OpenProtocolDriver
