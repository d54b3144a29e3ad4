#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace IoScrewdriverTool {

/*!
 * "init": drives "lock" to its locked level (the inverse of its active
 * level), so that a station starts with its screwdriver locked, and
 * records the lock state 1 when the tool has none yet.
 *
 * "doneOk" is true only when the device took the write. A lock without a
 * device channel is logged and answered "doneOk" false: nothing locked
 * the tool, and a step must not believe it is.
 */
class DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbSetValuesReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace IoScrewdriverTool
