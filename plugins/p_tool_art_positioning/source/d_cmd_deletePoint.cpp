/*
 * Sends one delete instruction for a point to the ART device and takes the outcome from the reply.
 * The work is done in executeTheCommand(), whose callback passes the reply to the shared
 * copyDoneOk().
 */
#include "d_cmd_deletePoint.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

DCmdDeletePoint::DCmdDeletePoint(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("deletePoint"), parameters, parent)
{
    setDescription(QStringLiteral("Delete a point from ART"));
    declareAParameter(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("id of the point"), QString(QLatin1String("")));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdDeletePoint::DCmdDeletePoint(QObject *parent)
    : DCmdDeletePoint(QVariantMap(), parent)
{
}

DCmdDeletePoint::~DCmdDeletePoint() = default;

QSharedPointer<ICommand> DCmdDeletePoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDeletePoint>(new DCmdDeletePoint(parameters, parent()));
}

bool DCmdDeletePoint::executeTheCommand()
{
    commandExecute();
    // The cast keeps the low 16 bits: 65541 becomes 5, and text that is no number becomes 0.
    const quint16 pointId = quint16(getParameterValue(QStringLiteral("pointId"), QVariant()).toUInt());
    // The id travels inside a nested "parameters" map, not at the top level of the instruction.
    // Until a reply brings "doneOk", the result keeps its declared false.
    addInstruction(c_deviceRole, QStringLiteral("deletePoint"),
        { { c_parametersKey, QVariantMap { { QStringLiteral("pointId"), int(pointId) } } } }, c_artTimeoutMs,
        DReplyCallback(this, [this](quint64, const QVariantMap &reply) { return copyDoneOk(*this, reply); }));
    return true;
}

} // namespace ArtPositioningTool
