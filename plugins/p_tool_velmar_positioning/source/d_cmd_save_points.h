#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "savePoints": the controller copies the points it holds in RAM to its
 * flash memory (8 into the command register). "doneOk" is the
 * controller's answer.
 */
class DCmdSavePoints : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSavePoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSavePoints(QObject *parent);
    ~DCmdSavePoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PositioningTool
