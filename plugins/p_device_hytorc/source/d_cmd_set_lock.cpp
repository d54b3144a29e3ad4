/*
 * Sends the lock or unlock text to the tool and records the new state on the device instance. The
 * device and the wanted state are kept in members because settingTaken() needs them after
 * executeTheCommand() has returned.
 */
#include "d_cmd_set_lock.h"

#include "p_device_hytorc.h"

namespace HytorcDevice {

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DHcpSettingCommand(QStringLiteral("setLock"), parameters, parent)
{
    setDescription(QStringLiteral("Set HYTORC tool lock state"));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("bool"), QStringLiteral("True to lock, false to unlock"));
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The lock state is kept on the instance: without one there is nowhere to keep it.
    m_device = device();
    if (!m_device)
        return false;
    // An absent value converts to false and so unlocks. Of texts, QVariant reads "false", "0" and
    // the empty one as false, others as true.
    m_lock = getParameterValue(QStringLiteral("lock")).toBool();
    // The line break is sent in both cases; when unlocking, nothing follows it.
    QString text = QStringLiteral("SET FLAGS OPEN_PROTOCOL\r\n");
    if (m_lock)
        text += QStringLiteral("OPEN_PROTOCOL_LOCK");
    return applySetting({ { QStringLiteral("subscription"), true }, { QStringLiteral("validator"), QStringLiteral("lock") } },
                        text);
}

void DCmdSetLock::settingTaken()
{
    if (m_device)
        m_device->setProperty(QStringLiteral("lock"), m_lock, true);
}

} // namespace HytorcDevice
