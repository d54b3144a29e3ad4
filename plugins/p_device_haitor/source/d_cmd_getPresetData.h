#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HaitorDevice {

/*!
 * "getPresetData": the preset of the program "progId" (1 when not given)
 * from the program list the last "listProgram" stored on the device,
 * without talking to the wrench. An id missing from the list is logged and
 * answered with "cmd_success" false and an empty "presetData".
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HaitorDevice
