/*
 * Removes a stored point by sending a block with command code 4 and reports success only when the
 * controller confirms it. executeTheCommand refuses a bad id before anything goes out, and
 * rplWrite takes the reply to the block.
 */
#include "d_cmd_deletePoint.h"

#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
// The controller's command code: remove the point.
constexpr int c_deletePoint = 4;

} // namespace

DCmdDeletePoint::DCmdDeletePoint(const QVariantMap &parameters, QObject *parent)
    : DCmdPointBlock(QStringLiteral("deletePoint"), parameters, parent)
{
    setDescription(QStringLiteral("Delete a point from tessaro"));
    declareAParameter(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("id of the point"), QString());
    declareAParameter(QStringLiteral("volatileMode"), QStringLiteral("ui16"),
        QStringLiteral("save mode: volatile: true, save in SPIFFS memory: false"), true);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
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
    if (!commandExecute())
        return false;
    // A refused id is answered at once: nothing is sent that could answer it later.
    if (!readBlockParametersQuietly()) {
        D_LOG(critical) << c_invalidIdText;
        return false;
    }
    // The tolerance places of the block stay 0, as a removal has no tolerances to give; for point
    // 7 in volatile mode the registers get 1, 7, 0, 0, 0, 0, 4.
    return writeBlock({ 0, 0, 0, 0 }, c_deletePoint, DReplyCallback(this, &DCmdDeletePoint::rplWrite)) != 0;
}

bool DCmdDeletePoint::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.value(c_doneOk).toBool())
        commandUpdateResult(c_doneOk, true);
    // True is returned for a refusal too, so this return value does not tell whether the point is
    // gone; only the result doneOk does.
    return true;
}

} // namespace PositioningTool
