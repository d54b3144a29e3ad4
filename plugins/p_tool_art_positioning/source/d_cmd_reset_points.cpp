/*
 * Sends one "resetPoints" instruction to the device and gives the reply to copyDoneOk() together
 * with this command, whose result it works on.
 */
#include "d_cmd_reset_points.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

DCmdResetPoints::DCmdResetPoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("resetPoints"), parameters, parent)
{
    setDescription(QStringLiteral("Delete all points from ART"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job Done"));
}

DCmdResetPoints::DCmdResetPoints(QObject *parent)
    : DCmdResetPoints(QVariantMap(), parent)
{
}

DCmdResetPoints::~DCmdResetPoints() = default;

QSharedPointer<ICommand> DCmdResetPoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdResetPoints>(new DCmdResetPoints(parameters, parent()));
}

bool DCmdResetPoints::executeTheCommand()
{
    commandExecute();
    // The map stays empty, without even the c_parametersKey wrapper: a "pointId" given by the
    // caller does not travel down and cannot narrow the reset.
    addInstruction(c_deviceRole, QStringLiteral("resetPoints"), QVariantMap(), c_artTimeoutMs,
        DReplyCallback(this, [this](quint64, const QVariantMap &reply) { return copyDoneOk(*this, reply); }));
    return true;
}

} // namespace ArtPositioningTool
