/*
 * Starts the automatic tolerance calculation in the controller and reports its answer as the
 * result. executeTheCommand sends a block with command code 2 through the base class, and rplDone
 * turns the reply into doneOk.
 */
#include "d_cmd_addPointAuto.h"

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
// The controller's command code: start the automatic tolerance calculation.
constexpr int c_startAuto = 2;

} // namespace

DCmdAddPointAuto::DCmdAddPointAuto(const QVariantMap &parameters, QObject *parent)
    : DCmdPointBlock(QStringLiteral("startPointAuto"), parameters, parent)
{
    setDescription(QStringLiteral("start tolerances calculation in tessaro"));
    declareBlockParameters();
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdAddPointAuto::DCmdAddPointAuto(QObject *parent)
    : DCmdAddPointAuto(QVariantMap(), parent)
{
}

DCmdAddPointAuto::~DCmdAddPointAuto() = default;

QSharedPointer<ICommand> DCmdAddPointAuto::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdAddPointAuto>(new DCmdAddPointAuto(parameters, parent()));
}

bool DCmdAddPointAuto::executeTheCommand()
{
    if (!commandExecute() || !readBlockParameters())
        return false;
    // Four zeros fill the places where addPoint passes its tolerances; a return of 0 from
    // writeBlock makes the command fail.
    return writeBlock({ 0, 0, 0, 0 }, c_startAuto, DReplyCallback(this, &DCmdAddPointAuto::rplDone)) != 0;
}

bool DCmdAddPointAuto::rplDone(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const bool doneOk = reply.value(c_doneOk, false).toBool();
    // A reply without doneOk counts as false, and false is written as well as true.
    commandUpdateResult(c_doneOk, doneOk);
    return doneOk;
}

} // namespace PositioningTool
