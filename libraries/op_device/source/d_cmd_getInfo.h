#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpDevice {

/*!
 * "getInfo": the identification of the tool attached to the controller
 * (tool data upload, MID 40 answered by MID 41): controller and tool
 * serial numbers, the tool's total number of tightenings and its last
 * calibration date, passed on as the controller sent them.
 */
class DCmdGetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The answer to MID 40.
    bool replyToolData(quint64 instructionId, const QVariantMap &reply);
};

} // namespace OpDevice
