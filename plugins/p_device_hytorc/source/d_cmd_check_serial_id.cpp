/*
 * Answers at once whether a tool address is available, without touching the tool. The value is
 * read, trimmed and published as results before the command finishes, so a missing address shows
 * in the results and not as a command failure.
 */
#include "d_cmd_check_serial_id.h"

namespace HytorcDevice {

namespace {
const QString c_serialId = QStringLiteral("serialId");
const QString c_doneOk = QStringLiteral("doneOk");
} // namespace

DCmdCheckSerialId::DCmdCheckSerialId(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("checkSerialId"), parameters, parent)
{
    setDescription(QStringLiteral("Check if serialId (MAC address) is provided and return it"));
    declareAResult(c_serialId, QStringLiteral("strg"), QStringLiteral("The provided serial ID"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("True if serialId is present"), false);
}

DCmdCheckSerialId::DCmdCheckSerialId(QObject *parent)
    : DCmdCheckSerialId(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdCheckSerialId::clone(const QVariantMap &parameters)
{
    // The clone gets the same parent, so it belongs to the same device.
    return QSharedPointer<DCmdCheckSerialId>(new DCmdCheckSerialId(parameters, parent()));
}

bool DCmdCheckSerialId::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A value of blanks alone becomes empty here and gives doneOk false, just like a missing one.
    const QString serialId = getParameterValue(c_serialId, QString()).toString().trimmed();
    commandUpdateResults({ { c_serialId, serialId }, { c_doneOk, !serialId.isEmpty() } });
    bool done = true;
    return commandFinish(done);
}

} // namespace HytorcDevice
