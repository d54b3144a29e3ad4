#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace CameraTool {

/*!
 * "startTightening" of a camera tool: switches the sensor to the action's
 * program through the tool's own "setProgram" (role "myself") and releases
 * the tool once the sensor took it.
 *
 * Declared as the screwdriver tools declare it, so that a tightening step
 * drives a camera as any tool: "program" and "locking" (accepted, unused:
 * the sensor has nothing to lock), results "lockingData" and "presetData".
 *
 * - "setProgram" answered "doneOk" true: "presetNo" becomes the program,
 *   "locking" 0, and the caller gets "lockingData" {"lockStatus":
 *   "unlocked", "fasteningLocked": false, "looseningLocked": true} and an
 *   empty "presetData" (the sensor has no preset values to show).
 * - Anything else (refused, unanswered, failed): "presetNo" -1, "locking"
 *   1, no result; the caller's one reply says "doneOk" false.
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);
    ~DCmdStartTightening() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    bool receiveProgram(quint64 instructionId, const QVariantMap &reply);

    int m_program = 0;
    bool m_released = false;
    bool m_ended = false;
};

} // namespace CameraTool
