#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "startTightening" of the Quendo screwdriver: selects the tightening
 * program ("program") on the controller, then sets the lock ("locking",
 * 2 — loosening locked — by default) and reads the preset's data back.
 *
 * The lock and the preset are asked for only once the device confirmed
 * the program ("doneOk" true): a screwdriver freed on the program it had
 * before would tighten the joint with the wrong program. A refused or
 * missing program leaves the tool as it was (locked, after the step's
 * stopTightening or the tool's init) and ends with "doneOk" false.
 *
 * The caller gets the device's "setLock" reply as "lockingData", the
 * preset's parameters as "presetData", and "doneOk" true when both came.
 * When the device refused a step with its reasons ("errDetails"), the
 * caller gets them as they came, under the same key, for the operator.
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
    bool receivePresetData(quint64 instructionId, const QVariantMap &reply);
    //! Keeps the "errDetails" of a refused device \a reply as the command's own.
    void relayDeviceDetails(const QVariantMap &reply);
    //! Reports "doneOk" true once the lock and the preset are both in.
    bool reportWhenComplete();

    bool m_lockingSet = false;
    bool m_presetSet = false;
};

} // namespace VelmarQuendoTool
