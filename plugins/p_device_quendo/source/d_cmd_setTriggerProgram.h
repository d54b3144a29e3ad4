#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QPointer>

namespace QuendoDevice {

class PDeviceQuendo;

/*!
 * "SetTriggerProgram": turns program 15 of the controller into a fixed
 * trigger program, and with "resetMode" puts its former values back.
 *
 * Without "resetMode" the first six registers of program 15 are read and
 * kept on the instance ("triggerBackupRegister"), then 1, 100, 0, 1, 0, 3
 * are written into them. While kept values have not been written back, a
 * new run keeps them and only writes the trigger values, so the original
 * program is never lost. With "resetMode" the kept values are written back
 * and then dropped.
 *
 * Exchanges go one at a time, each waiting for the reply to the previous
 * one. A read without values or a refused write ends the command with
 * doneOk false.
 */
class DCmdSetTriggerProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetTriggerProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetTriggerProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    //! Sends the next exchange of the current pass, or ends the command.
    bool step();
    bool rplStep(quint64 instructionId, const QVariantMap &reply);
    //! Reports doneOk false after \a reason, without sending anything more.
    bool fail(const QString &reason);
    //! Keeps \a instructionId as the one whose reply is awaited; false for 0, nothing sent.
    bool sent(quint64 instructionId);
    quint16 currentRegister() const;
    //! Sends \a name for the current register, one register of \a registerType, with \a entries.
    quint64 exchange(const QString &name, const QString &registerType, QVariantMap entries);

    QVariantList m_values;
    QVariantList m_readValues;
    quint16 m_baseRegister = 0;
    qint32 m_index = 0;
    quint64 m_instructionId = 0;
    QString m_suffix;
    bool m_writing = false;
    //! True when this run writes kept values back, which it then drops.
    bool m_restoring = false;
    QPointer<PDeviceQuendo> m_plugin;
};

} // namespace QuendoDevice
