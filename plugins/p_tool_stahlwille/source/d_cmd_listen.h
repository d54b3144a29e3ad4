#pragma once

#include "d_abstract_command.h"

namespace StahlwilleTool {

/*!
 * "startListening" (stop "stopListening"): relays every tightening the
 * Stahlwille device reports as an update of the result "eventData".
 *
 * The device's event passes unchanged, with five entries added: "status"
 * (1 when its "eventStatus" is exactly "OK", else 2), "serialNumber",
 * "validityDate" and "toolName" (the tool's identity), and "abstract", the
 * one-line summary "DCmdStart_Prog___1__C___2Nm__A___3_" as translated,
 * its place markers given the program ("presetNo"), the torque in
 * newton-metres ("convertedTorque" / 100, to two decimals) and the angle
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
     * The summary of a tightening: \a format's lowest-numbered place marker
     * takes \a program, the next the torque \a hundredths / 100 and the
     * next \a angle, each number rounded half up (to two and one decimals)
     * and written with at most six significant digits. A format without
     * markers stands as it is.
     */
    static QString summary(const QString &format, int program, double hundredths, double angle);

private slots:
    void sltListeningEnded(qulonglong instructionId, bool doneOk);

private:
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);

    quint64 m_listenInstructionId = 0;
    QString m_serial;
};

} // namespace StahlwilleTool
