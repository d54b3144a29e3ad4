#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace IoScrewdriverTool {

/*!
 * "stopTightening": records program 0 and lock state 1, drives "lock" to
 * its locked level and answers "lockStatus" "locked" once the device took
 * the write.
 *
 * The tool is never said locked when nothing locked it: a lock without a
 * device channel, or a device that reports it could not write, ends the
 * command with "doneOk" false and no "lockStatus".
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbSetValuesReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace IoScrewdriverTool
