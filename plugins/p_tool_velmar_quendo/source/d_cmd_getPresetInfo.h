#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "getPresetInfo" of the Quendo screwdriver: reads the preset "prog" from
 * the device and summarises it for display, each value under a translated
 * label: the control mode ("GetPresetInfo_Control_Mode": angle when the
 * preset's "tcamActm" is not 0, else torque), the target torque
 * ("GetPresetInfo_Target_torque", the preset's hundredths as a double) and
 * the target angle ("GetPresetInfo_Target_Angle"). An empty preset gives
 * an empty summary.
 */
class DCmdGetPresetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receivePresetData(quint64 instructionId, const QVariantMap &reply);
};

} // namespace VelmarQuendoTool
