#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "init" of the Quendo screwdriver: brings a connected tool to its
 * starting state, one instruction after the reply to the one before:
 * the device's "getInfo", "setLock" with lock 1 (both directions locked),
 * then "setLockScreen".
 *
 * "doneOk" is true only when the lock was confirmed ("doneOk" true and
 * "lockStatus" "locked") and the screen lock set: a tool that may still be
 * free is never reported ready.
 */
class DCmdInitQuendo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitQuendo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitQuendo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveInfo(quint64 instructionId, const QVariantMap &reply);
    bool receiveLock(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockScreen(quint64 instructionId, const QVariantMap &reply);

    bool m_locked = false;
};

} // namespace VelmarQuendoTool
