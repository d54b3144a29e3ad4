/*
 * Rewrites the four tolerances of a point by writing a block of register values to the ART device.
 * The id is checked first, then the block is put together in a fixed order and sent as a single
 * "setValues" instruction. The command declares no results and passes no reply callback.
 */
#include "d_cmd_editPoint.h"

#include "art_command_common.h"
#include <utilities/logging/d_utilities_log.h>

namespace ArtPositioningTool {

namespace {

constexpr uint c_highestTessaroId = 249;
// The command code of a tolerance rewrite in the controller's command block.
constexpr int c_editTolerancesCode = 3;
// The order of these names is the order of the tolerances in the block sent.
const QStringList c_tolerances { QStringLiteral("tolerance1"), QStringLiteral("tolerance2"), QStringLiteral("tolerance3"),
    QStringLiteral("tolerance4") };

} // namespace

DCmdEditPoint::DCmdEditPoint(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("editPoint"), parameters, parent)
{
    setDescription(QStringLiteral("Edit tolerences of a point in tessaro"));
    declareAParameter(QStringLiteral("id"), QStringLiteral("ui16"), QStringLiteral("id of the point"), QString(QLatin1String("")));
    for (int axis = 1; axis <= 4; ++axis)
        declareAParameter(QStringLiteral("tolerance%1").arg(axis), QStringLiteral("ui16"),
            QStringLiteral("new tolerence on axis %1").arg(axis), 400);
}

DCmdEditPoint::DCmdEditPoint(QObject *parent)
    : DCmdEditPoint(QVariantMap(), parent)
{
}

DCmdEditPoint::~DCmdEditPoint() = default;

QSharedPointer<ICommand> DCmdEditPoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEditPoint>(new DCmdEditPoint(parameters, parent()));
}

bool DCmdEditPoint::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariant id = getParameterValue(QStringLiteral("id"), QVariant());
    const uint pointId = quint16(id.toUInt());
    // 1 and 249 pass, 250 is refused. Zero also covers an id that isn't a number, since toUInt()
    // then gives 0.
    if (pointId == 0 || pointId > c_highestTessaroId) {
        D_LOG(critical) << "ERROR: invalid tessaro id, the id must be between 1 and 249";
        return false;
    }
    // Position gives each value its meaning: id 12 with four tolerances of 400 is sent as 12, 400,
    // 400, 400, 400, 3.
    QVariantList values { id };
    for (const QString &tolerance : c_tolerances)
        values.append(getParameterValue(tolerance, QVariant()));
    values.append(c_editTolerancesCode);
    // An instruction id of 0 is reported to the caller as a failed start.
    return addInstruction(c_deviceRole, QStringLiteral("setValues"),
               { { QStringLiteral("channel"), QStringLiteral("cmdRegisters") }, { QStringLiteral("values"), values } },
               c_artTimeoutMs)
        != 0;
}

} // namespace ArtPositioningTool
