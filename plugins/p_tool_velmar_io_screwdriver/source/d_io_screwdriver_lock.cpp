/*
 * Supplies the log text, the polarity lookup and the "setValues" instruction for driving the lock;
 * the caller works out the level.
 */
#include "d_io_screwdriver_lock.h"

namespace IoScrewdriverTool {

QString unlinkedLockText(DAbstractCommand &command)
{
    return QStringLiteral("CRITICAL: Lock channel of tool %1 is not linked to it's device")
        .arg(command.getParameterValue(QStringLiteral("name")).toString());
}

bool isActiveHigh(DAbstractCommand &command, const QString &channel)
{
    return command.getInfoFromChannel(channel, QStringLiteral("activeLevelHigh"), QMetaType::Bool, true).toBool();
}

quint64 sendLockLevel(DAbstractCommand &command, const QString &deviceChannel, const QVariant &level,
    const DReplyCallback &callback)
{
    // The level leaves with the type the caller gave it: a bool stays a bool, an int an int.
    return command.addInstruction(c_deviceRole, QStringLiteral("setValues"),
        { { QStringLiteral("channel"), deviceChannel }, { QStringLiteral("values"), level } }, c_deviceTimeoutMs,
        callback);
}

} // namespace IoScrewdriverTool
