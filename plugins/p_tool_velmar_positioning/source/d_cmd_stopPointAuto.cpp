/*
 * Writes 0 to "cmdRegister" and hands the answer to the inherited rplWrite(), with isStoredPoint()
 * supplying this command's own test of a stored id.
 */
#include "d_cmd_stopPointAuto.h"

namespace PositioningTool {

DCmdStopPointAuto::DCmdStopPointAuto(const QVariantMap &parameters, QObject *parent)
    : DCmdPointReadBack(QStringLiteral("stopPointAuto"), parameters, parent)
{
    setDescription(QStringLiteral("Stop auto tolerence calculation and save the point to tessaro"));
    declareReadBackResults();
}

DCmdStopPointAuto::DCmdStopPointAuto(QObject *parent)
    : DCmdStopPointAuto(QVariantMap(), parent)
{
}

DCmdStopPointAuto::~DCmdStopPointAuto() = default;

QSharedPointer<ICommand> DCmdStopPointAuto::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopPointAuto>(new DCmdStopPointAuto(parameters, parent()));
}

bool DCmdStopPointAuto::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // An instruction id of 0 means nothing went out, so the command fails here instead of waiting
    // for an answer.
    return write(QStringLiteral("cmdRegister"), QVariantList { 0 }, DReplyCallback(this, &DCmdStopPointAuto::rplWrite)) != 0;
}

bool DCmdStopPointAuto::isStoredPoint(quint16 storedId) const
{
    // Any id from 1 to 65535 passes, as this command names no point of its own to compare with.
    return storedId != 0;
}

} // namespace PositioningTool
