#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "getDirection" of the Quendo screwdriver: after the device's "getInfo"
 * (which fixes the controller's generation, and so its channels), reads
 * the channel "direction" and reports "direction" 1 for loosening, 0 for
 * fastening. A reply without a first value sets no direction.
 */
class DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveInfo(quint64 instructionId, const QVariantMap &reply);
    bool receiveDirection(quint64 instructionId, const QVariantMap &reply);
};

} // namespace VelmarQuendoTool
