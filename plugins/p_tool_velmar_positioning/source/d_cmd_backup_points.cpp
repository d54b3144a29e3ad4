/*
 * Forwards a channel and a value to the element in the role driver as its instruction
 * coilsRegister, and fails at once when that instruction cannot be sent.
 */
#include "d_cmd_backup_points.h"

#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
constexpr int c_replyTimeoutMs = 4000;

} // namespace

DCmdBackupPoints::DCmdBackupPoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setValue"), parameters, parent)
{
}

DCmdBackupPoints::DCmdBackupPoints(QObject *parent)
    : DCmdBackupPoints(QVariantMap(), parent)
{
}

DCmdBackupPoints::~DCmdBackupPoints() = default;

QSharedPointer<ICommand> DCmdBackupPoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdBackupPoints>(new DCmdBackupPoints(parameters, parent()));
}

bool DCmdBackupPoints::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Both values go on as they came, with no conversion or range check at this level.
    const QVariantMap parameters { { c_channel, getParameterValue(c_channel) }, { c_value, getParameterValue(c_value) } };
    // An id of 0 means that nothing was sent; no callback is passed, so this class handles no
    // reply itself.
    if (addInstruction(QStringLiteral("driver"), QStringLiteral("coilsRegister"), parameters, c_replyTimeoutMs) != 0)
        return true;
    D_LOG(critical) << "ERROR: setValue: no element in the role driver to pass the value to";
    return false;
}

} // namespace PositioningTool
