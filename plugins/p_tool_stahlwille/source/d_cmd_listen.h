#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleTool {

/*!
 * "startListening" (stop "stopListening"): relays every tightening the
 * Stahlwille device reports as an update of the result "eventData".
 *
 * The device's event passes unchanged, with five entries added: "status"
 * (1 when its "eventStatus" is exactly "OK", else 2), "serialNumber",
 * "validityDate" and "toolName" (the tool's identity), and "abstract", the
 * one-line summary of WrenchTool::resultSummary(): the program
 * ("presetNo"), the torque in newton-metres ("convertedTorque", which the
 * device gives in hundredths, / 100, to two decimals) and the angle
 * ("snugTorqueAngle", to one decimal). The wrench judges its tightenings
 * and the device picks them by serial: the tool compares nothing.
 *
 * A reply without "eventData" is a logged error and no event. A stop, or
 * the end of the device's listening, stops that listening and ends the
 * order with its last reply.
 */
class DCmdListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &ok) override;

    /*!
     * The summary of a tightening (WrenchTool::resultSummary()): \a program,
     * the torque \a hundredths / 100 and \a angle, each number rounded half
     * up (to two and one decimals) and written with at most six
     * significant digits.
     */
    static QString summary(int program, double hundredths, double angle);

private slots:
    void sltListeningEnded(qulonglong instructionId, bool doneOk);

private:
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);

    quint64 m_listenInstructionId = 0;
    QString m_serial;
};

} // namespace StahlwilleTool
