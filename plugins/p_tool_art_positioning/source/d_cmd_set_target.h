#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "setTarget": names the point the operator has to reach next in a
 * sequential run ("targetId", its low 16 bits; 0 when absent). Only the
 * element's "doneOk" true is taken: any other reply leaves the result
 * unset, and the order ends without a confirmation.
 */
class DCmdSetTarget : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetTarget(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetTarget(QObject *parent);
    ~DCmdSetTarget() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveTarget(quint64 instructionId, const QVariantMap &reply);
};

} // namespace ArtPositioningTool
