#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace IoScrewdriverTool {

/*!
 * "startTightening": records the requested "program" and "locking" in the
 * instance's properties, releases the tool (every lock state but 1) or
 * locks it (1) through "lock", and reports the targets of the program's
 * preset in "presetData" (taken only when the preset has "tcamActm" and a
 * "targetAngle" or a "torque") and the lock it drove in "lockingData".
 *
 * "lockingData" comes only once the device took the write; a device that
 * reports it could not ends the command with "doneOk" false.
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbSetValuesReply(quint64 instructionId, const QVariantMap &reply);
    //! Reports the targets of \a program's preset, when it is one to take.
    void takePreset(quint16 program);

    quint16 m_locking = 1;
};

} // namespace IoScrewdriverTool
