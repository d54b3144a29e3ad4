/*
 * Orders the controller to store a point and leaves the answer to the read-back of the base class.
 * executeTheCommand runs the base checks, gathers the four tolerances and sends them as one block
 * with command code 1; the reply goes to the inherited rplWrite, and isStoredPoint compares a
 * stored id with the ordered one.
 */
#include "d_cmd_addPoint.h"

namespace PositioningTool {

namespace {

// The controller's command code: store the point.
constexpr int c_addPoint = 1;

} // namespace

DCmdAddPoint::DCmdAddPoint(const QVariantMap &parameters, QObject *parent)
    : DCmdPointReadBack(QStringLiteral("addPoint"), parameters, parent)
{
    setDescription(QStringLiteral("Add a point to tessaro"));
    declareAParameter(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("id of the new point"));
    for (int axis = 1; axis <= 4; ++axis) {
        declareAParameter(QStringLiteral("tolerance%1").arg(axis), QStringLiteral("ui16"),
            QStringLiteral("tolerence on axis %1").arg(axis), 400);
    }
    declareBlockParameters();
    declareReadBackResults();
}

DCmdAddPoint::DCmdAddPoint(QObject *parent)
    : DCmdAddPoint(QVariantMap(), parent)
{
}

DCmdAddPoint::~DCmdAddPoint() = default;

QSharedPointer<ICommand> DCmdAddPoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdAddPoint>(new DCmdAddPoint(parameters, parent()));
}

bool DCmdAddPoint::executeTheCommand()
{
    if (!commandExecute() || !readBlockParameters())
        return false;
    QVariantList tolerances;
    // The list goes out in axis order, so tolerance1 must be appended first; with the defaults it
    // holds 400, 400, 400, 400.
    for (int axis = 1; axis <= 4; ++axis)
        tolerances.append(getParameterValue(QStringLiteral("tolerance%1").arg(axis)));
    return writeBlock(tolerances, c_addPoint, DReplyCallback(this, &DCmdAddPoint::rplWrite)) != 0;
}

bool DCmdAddPoint::isStoredPoint(quint16 storedId) const
{
    return storedId == pointId();
}

} // namespace PositioningTool
