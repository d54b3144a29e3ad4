/*
 * Answers from configuration alone: the run looks up "serialId", publishes it as text with the
 * success flag and finishes within the same call, so no reply is awaited.
 */
#include "d_cmd_check_serial_id.h"

namespace HaitorDevice {

DCmdCheckSerialId::DCmdCheckSerialId(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("checkSerialId"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Check if serialId is provided and return it"));
    declareAResult(QStringLiteral("serialId"), QStringLiteral("strg"), QStringLiteral("The provided serial ID"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Success"), false);
}

DCmdCheckSerialId::DCmdCheckSerialId(QObject *parent)
    : DCmdCheckSerialId(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdCheckSerialId::clone(const QVariantMap &parameters)
{
    // The copy gets the new parameters but keeps this command's parent.
    return QSharedPointer<DCmdCheckSerialId>(new DCmdCheckSerialId(parameters, parent()));
}

bool DCmdCheckSerialId::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Results are set before commandFinish, so they are in place when the run ends. A missing
    // serial number becomes an empty string.
    commandUpdateResults({ { QStringLiteral("serialId"), getParameterValue(QStringLiteral("serialId")).toString() },
        { QStringLiteral("cmd_success"), true } });
    bool done = true;
    return commandFinish(done);
}

} // namespace HaitorDevice
