#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleTool {

/*!
 * "stopTightening": locks the wrench through the device ("setLock"
 * {"lock": true} with the wrench's serial as "serialId") and, once the
 * lock is confirmed ("doneOk"), answers "lockStatus" "locked" and "doneOk"
 * true. A lock that failed answers "doneOk" false alone: the step must not
 * believe locked a wrench that may still be free.
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);

    QString m_serial;
    quint64 m_lockInstructionId = 0;
    bool m_reported = false;
};

} // namespace StahlwilleTool
