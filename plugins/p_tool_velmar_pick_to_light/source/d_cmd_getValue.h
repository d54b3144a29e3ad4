#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PickToLightTool {

/*!
 * "getValue": reads the device channel linked to the tool channel
 * "channel" once ("getValue") and answers its "value" as an unsigned
 * number. The maintenance panel polls lights and detectors with it.
 *
 * An empty or unlinked "channel" is refused with a critical line before
 * anything is sent, and the caller is answered at once, without "value".
 * A device answer without "value" is logged and gives no "value".
 */
class DCmdGetValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetValue(QObject *parent);
    ~DCmdGetValue() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveValue(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PickToLightTool
