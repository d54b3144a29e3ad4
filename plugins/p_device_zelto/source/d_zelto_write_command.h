#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ZeltoDevice {

/*!
 * The base of the ZELTO commands that write one register ("program",
 * "mode"): one "write" to the driver, and the result "doneOk" from its
 * reply. A reply without "values" counts as done; otherwise the first value
 * tells whether the controller echoed the write. An empty or malformed list
 * is logged and not done.
 */
class DZeltoWriteCommand : public DAbstractCommand
{
    Q_OBJECT

protected:
    DZeltoWriteCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Declares the result "doneOk", false by default.
    void declareDoneOk();
    //! Writes \a word at the register of \a channel; false when nothing could be sent.
    bool writeRegister(const QString &channel, uint word);

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace ZeltoDevice
