#pragma once

#include "d_moxa_output_command.h"

namespace GpioMoxaTool {

/*!
 * "switchValue": toggles one output tool channel ("direction" "out"): reads
 * the linked unit channel ("getValue"), then writes the opposite level with
 * "setValues" {"channel", "values": [level]}. "doneOk" is the unit's answer
 * to that write.
 *
 * A reading without "value" is logged and nothing is written: the order
 * ends with "doneOk" false. An empty channel, one that is no output or has
 * no linked unit channel is refused before anything is sent.
 */
class DCmdSwitchValue : public DMoxaOutputCommand
{
    Q_OBJECT

public:
    DCmdSwitchValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSwitchValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplToggle(quint64 instructionId, const QVariantMap &reply);

    QString m_deviceChannel;
};

} // namespace GpioMoxaTool
