#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QList>

namespace StahlwilleTool {

struct WrenchOutcome;

/*!
 * "init": makes the wrench ready, through the device, in three steps, each
 * waiting for a device reply that tells an outcome ("doneOk" or "failed"
 * true; a reply with neither is waited through, except as noted):
 *
 * 1. "checkConnectionWithSerial": the wrench answers to its serial
 *    (skipped when no "serial" is configured);
 * 2. "setInitConfig" {"mode": "clic"}: its program is reset; a reply with
 *    neither flag moves on to the lock all the same;
 * 3. "setLock" {"lock": true}: it is locked until a tightening frees it.
 *
 * Every instruction carries the serial as "serialId". The run answers
 * "doneOk" true once the wrench is locked. A wrench that does not answer,
 * or a reset or lock that failed, is logged and answers "doneOk" false,
 * nothing further being sent: a wrench left unreset or free must not count
 * as ready.
 */
class DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveConnectionState(quint64 instructionId, const QVariantMap &reply);
    bool receiveInitConfig(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockState(quint64 instructionId, const QVariantMap &reply);

    //! Sends \a name to the device as the current step.
    void sendStep(const QString &name, QVariantMap parameters, bool (DCmdInit::*handler)(quint64, const QVariantMap &));
    //! Whether \a instructionId is the current step's: an earlier step has nothing more to say.
    bool isCurrent(quint64 instructionId) const { return instructionId == m_currentInstructionId; }
    //! Stops the step \a instructionId once.
    void stopStep(quint64 instructionId);
    //! Stops every step still running and answers \a doneOk.
    bool conclude(bool doneOk);
    void logNotConnected();

    quint64 m_currentInstructionId = 0;
    //! The steps sent and not stopped yet.
    QList<quint64> m_sentInstructions;
    QString m_serial;
};

} // namespace StahlwilleTool
