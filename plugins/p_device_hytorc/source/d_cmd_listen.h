#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

/*!
 * "listenEventsData" (stopped by "stopListening"): the standing listener
 * for the tightening events the tool sends unasked. It listens on the
 * driver under the validator "listen"; its link acknowledges every event
 * message and hands its lines over whole, and each record in them becomes
 * one "eventData" update. The command sends no command text of its own;
 * link errors and noise leave it listening.
 *
 * A record is the text after "SET EVENT LOG" on the marker line, or a
 * following line of the same message with more than 14 commas; split at
 * commas (empty fields kept) it needs 15 fields: 0 "date", 1 "time",
 * 2 "duration" (whole number), 3 "jobId", 4 "profileName", 5 "mode",
 * 8 "snugTorqueAngle" (text), 10 "torqueUnit", 11 "direction",
 * 13 "status", 14 "convertedTorque" (hundredths, truncated toward zero),
 * plus "angleUnit" "DEG", "progId" (the instance's "currentProgId") and
 * "eventCountNo" (the driver delivery that completed the message).
 */
class DCmdListen : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool receiveEventData(qulonglong instructionId, QVariantMap replyData) override;

public slots:
    //! One complete event message of the tool.
    void onEventReady(QStringList payloadLines);

private:
    QVariantMap eventData(const QStringList &fields) const;

    PDeviceHytorc *m_device = nullptr;
    int m_deliveryNumber = -1;
};

} // namespace HytorcDevice
