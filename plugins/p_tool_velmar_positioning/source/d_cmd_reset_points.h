#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "resetPoints": clears every point of the controller and gives it the
 * arm's axis configuration again. The memory mode ("volatileMode": 1 keeps
 * points in RAM, 0 in flash memory) is written first; only once the
 * controller confirmed it is the axes register written ([6, 0, 0, axis
 * mask, arm-type code], as "loadPoints" does). "doneOk" is the
 * controller's answer to that write; a refused memory mode writes nothing
 * further and gives "doneOk" false.
 */
class DCmdResetPoints : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdResetPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdResetPoints(QObject *parent);
    ~DCmdResetPoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplMemoryMode(quint64 instructionId, const QVariantMap &reply);
    bool rplAxes(quint64 instructionId, const QVariantMap &reply);

    quint8 m_axisMask = 0;
    quint8 m_armTypeCode = 0;
};

} // namespace PositioningTool
