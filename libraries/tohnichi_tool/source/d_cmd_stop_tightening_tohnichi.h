#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TohnichiTool {

/*!
 * "stopTightening" of a Tohnichi tool: sets the virtual lock, so that
 * clicks are discarded until the next "startTightening" unlocks, and
 * answers "lockStatus" "locked". The device is not asked and the virtual
 * preset stays as it was.
 */
class DCmdStopTighteningTohnichi : public DAbstractCommand
{
public:
    DCmdStopTighteningTohnichi(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTighteningTohnichi(QObject *parent);
    ~DCmdStopTighteningTohnichi() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace TohnichiTool
