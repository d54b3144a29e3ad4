#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleTool {

/*!
 * "startTightening": readies the wrench for one tightening of `program`.
 *
 * Three device instructions follow each other, each sent on the reply to
 * the one before: "getPresetData" (the program's preset), "setProgram"
 * (the wrench takes the program, whatever the preset lookup answered;
 * stopped once it answered) and "setLock" {"lock": false}, stopped once it
 * told its outcome. Each carries `program` as received (the last
 * none) and the wrench's serial as "serialId".
 *
 * Once the unlock is confirmed ("doneOk"), the run answers "presetData"
 * (the device's preset as it came, empty when the lookup failed),
 * "lockingData" ("lockStatus" "locked" when `locking` is 1, else
 * "unlocked", and "fasteningLocked" and "looseningLocked" to match; the
 * wrench is unlocked either way) and "doneOk" true. An unlock that failed
 * answers "doneOk" false alone: the step must not take a wrench still
 * locked for a free one.
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! "lockingData" for the `locking` value \a locking.
    static QVariantMap lockingData(const QVariant &locking);

private:
    bool receivePresetData(quint64 instructionId, const QVariantMap &reply);
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);

    QVariantMap programParameters() const;

    QString m_serial;
    QVariantMap m_presetData;
    quint64 m_lastInstructionId = 0;
    bool m_programSent = false;
    bool m_unlockSent = false;
    bool m_reported = false;
};

} // namespace StahlwilleTool
