#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "setProgram": makes the controller switch to the tightening program
 * "program" by writing it into the register of the channel "presetChange"
 * (of the controller's generation), and answers doneOk as the controller
 * acknowledged it.
 */
class DCmdSetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplWrite(qulonglong instructionId, const QVariantMap &reply);
};

} // namespace QuendoDevice
