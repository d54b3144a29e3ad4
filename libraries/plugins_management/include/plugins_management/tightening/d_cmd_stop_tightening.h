#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The generic "stopTightening" of a tightening tool: locks the tool in both
 * directions.
 *
 * It sends "setLock" {"lock": 1} to the lower element in the role
 * "device", with "spindle_Id" when the instruction or the tool's
 * parameters name a spindle other than 0, and answers the device's
 * "lockStatus".
 *
 * Tools with their own way of stopping declare a command of the same name,
 * which replaces this one.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractCmdStopTightening : public DAbstractCommand
{
public:
    DAbstractCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DAbstractCmdStopTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes the "setLock" reply: needs "lockStatus", a text.
    virtual bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
};
