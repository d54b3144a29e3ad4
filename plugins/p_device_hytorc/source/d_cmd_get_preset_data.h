#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HytorcDevice {

/*!
 * "getPresetData": the preset of the program "progId" (default 1) from
 * the listing stored on the device instance ("programList"), without
 * talking to the tool: {"cmd_success" true, "presetData":
 * HytorcProgram::buildPresetData()}. A number below 1 or no number, a
 * stored value that is no list, or a number that is not in it answer
 * "cmd_success" false with an empty "presetData" (the first two with a
 * warning).
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    void answer(bool success, const QVariantMap &presetData);
};

} // namespace HytorcDevice
