#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace CameraTool {

/*!
 * "stopTightening" of a camera tool: locks the tool ("presetNo" 0,
 * "locking" 1) and answers "lockStatus" "locked" at once; the sensor is not
 * asked, its judgements are simply no longer passed on.
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);
    ~DCmdStopTightening() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace CameraTool
