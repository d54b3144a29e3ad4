/*
 * Passes a caller's list of points down to the device as one "loadPoints" instruction.
 * executeTheCommand() reads the list without looking into it and wraps it for the element. The
 * reply comes back through a lambda to copyDoneOk(), which gets this command to work on.
 */
#include "d_cmd_loadPoints.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

DCmdLoadPoints::DCmdLoadPoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("loadPoints"), parameters, parent)
{
    setDescription(QStringLiteral("Load multiple points to ART"));
    // The default is a list, so a caller that names no points sends an empty list down and not an
    // invalid value.
    declareAParameter(QStringLiteral("points"), QStringLiteral("varL"), QStringLiteral("Points to load to tessaro"), QVariantList());
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdLoadPoints::DCmdLoadPoints(QObject *parent)
    : DCmdLoadPoints(QVariantMap(), parent)
{
}

DCmdLoadPoints::~DCmdLoadPoints() = default;

QSharedPointer<ICommand> DCmdLoadPoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdLoadPoints>(new DCmdLoadPoints(parameters, parent()));
}

bool DCmdLoadPoints::executeTheCommand()
{
    commandExecute();
    // The list goes as it came: the element owns its content.
    const QVariant points = getParameterValue(QStringLiteral("points"), QVariant());
    addInstruction(c_deviceRole, QStringLiteral("loadPoints"), { { c_parametersKey, QVariantMap { { QStringLiteral("points"), points } } } },
        c_artTimeoutMs, DReplyCallback(this, [this](quint64, const QVariantMap &reply) { return copyDoneOk(*this, reply); }));
    return true;
}

} // namespace ArtPositioningTool
