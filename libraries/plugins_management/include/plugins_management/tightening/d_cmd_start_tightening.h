#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The generic "startTightening" of a tightening tool: readies the tool's
 * device for one tightening.
 *
 * It sends to the lower element in the role "device", one after the
 * other, each from the reply of the one before:
 * 1. "setProgram" {"program": the program as an unsigned number};
 * 2. "setLock" {"lock": the parameter "locking" as an unsigned number};
 * 3. "getPresetData" {"preset": the parameter "program" as the caller gave it}.
 *
 * Each also carries "spindle_Id" when the instruction or the tool's
 * parameters name a spindle other than 0. The caller gets the whole
 * "setLock" reply as "lockingData", the device's preset map as
 * "presetData" and "doneOk" true, together in one Reply. A rejected reply
 * ends the chain (after a refused program the tool is never unlocked); the
 * caller then gets what was set until then and "doneOk" false, with the
 * device's reason ("errDetails") when it gave one. A device that gives no
 * preset data ("cmd_success" false with its "reason") still frees the tool:
 * the caller gets an empty "presetData".
 *
 * Tools with their own way of starting declare a command of the same name,
 * which replaces this one. The reply handlers are virtual so that a derived
 * command can read another device's answers; an override hands the
 * translated reply to the handler it replaces, which alone marks that step
 * done.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DAbstractCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DAbstractCmdStartTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    //! Adds "doneOk": true only when the program, the lock and the preset all came through.
    bool finishTheCommand(bool &done) override;

    //! Takes the "getPresetData" reply: needs a "presetData" map and no "cmd_success" false.
    virtual bool receivePresetData(quint64 instructionId, const QVariantMap &reply);
    //! Takes the "setLock" reply: needs "lockStatus", "fasteningLocked" and "looseningLocked".
    virtual bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
    //! Takes the "setProgram" reply: needs "cmd_success" true.
    virtual bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);

private:
    quint64 sendToDevice(const QString &name, const QVariantMap &parameters,
        bool (DAbstractCmdStartTightening::*receive)(quint64, const QVariantMap &));

    quint16 m_spindleId = 0;
    bool m_programSet = false;
    bool m_lockingSet = false;
    bool m_presetSet = false;
    bool m_finished = false;
};
