#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>

namespace ToolGpio {

/*!
 * "switchValue": reads an output tool channel's level on the device
 * ("getValue") and writes the opposite one ("setValues" with "values" 0 or
 * 1). A reply without "value" writes nothing, and the command ends with
 * "doneOk" false. The channel is refused as "setValue" refuses it.
 */
class DCmdSwitchValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSwitchValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSwitchValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    bool finishTheCommand(bool &finishedNow) override;

private:
    bool receiveReadReply(quint64 instructionId, const QVariantMap &reply);
    bool receiveWriteReply(quint64 instructionId, const QVariantMap &reply);

    QString m_deviceChannel;
};

} // namespace ToolGpio
