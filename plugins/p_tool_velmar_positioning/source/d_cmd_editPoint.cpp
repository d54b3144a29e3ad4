/*
 * Sends new tolerances for a stored point. Unlike the sibling commands that use writeBlock,
 * executeTheCommand checks the id and lays out the registers itself, then writes them without
 * waiting for a reply of its own.
 */
#include "d_cmd_editPoint.h"

#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

// The controller's command code: new tolerances for a stored point.
constexpr int c_editPoint = 3;

} // namespace

DCmdEditPoint::DCmdEditPoint(const QVariantMap &parameters, QObject *parent)
    : DCmdPointBlock(QStringLiteral("editPoint"), parameters, parent)
{
    setDescription(QStringLiteral("Edit tolerences of a point in tessaro"));
    declareAParameter(QStringLiteral("id"), QStringLiteral("ui16"), QStringLiteral("id of the point"), QString());
    for (int axis = 1; axis <= 4; ++axis) {
        declareAParameter(QStringLiteral("tolerance%1").arg(axis), QStringLiteral("ui16"),
            QStringLiteral("new tolerence on axis %1").arg(axis), 400);
    }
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
    // A value that is not a number becomes 0 here and so reaches the check outside the accepted
    // range of 1 to 2000.
    const quint16 id = quint16(getParameterValue(QStringLiteral("id")).toUInt());
    if (!isAcceptedId(id)) {
        D_LOG(critical) << c_invalidIdText;
        return false;
    }
    // Six values, the point id first and no memory flag: the controller's layout for this code.
    QVariantList values { int(id) };
    for (int axis = 1; axis <= 4; ++axis)
        values.append(getParameterValue(QStringLiteral("tolerance%1").arg(axis)));
    // The command code closes the list: point 7 with the default tolerances gives 7, 400, 400,
    // 400, 400, 3.
    values.append(c_editPoint);
    // The empty callback means that no method here sees the controller's answer; only a failure to
    // send is reported, as false.
    return write(QStringLiteral("cmdRegisters"), values, DReplyCallback()) != 0;
}

} // namespace PositioningTool
