#pragma once

#include <wrench_tool/d_subscription_listen.h>

namespace NorbarTool {

/*!
 * "startListening" of the Norbar tool (stop "stopListening"): every
 * reading the Haitor device reports ("eventData") becomes one "eventData"
 * update holding:
 * - "status": 0 for a reading that is no fastening (direction other than
 *   "C"), else 1 when both the torque and the angle status are "OK" and 2
 *   otherwise;
 * - "presetNo": the reading's "progId";
 * - the tool's identity ("serialNumber", "validityDate", "toolName");
 * - "abstract": the translated one-line summary of program, torque and
 *   angle. The torque shows as the decimal number the wrench sent (12.5
 *   shows 12.5, never 0); the angle as a whole number;
 * - "convertedTorque": the wrench's torque in hundredths of its unit, read
 *   from its digits (12.5 gives 1250; 0 for a text that is no number), and
 *   "snugTorqueAngle": the angle as a whole number, as the summary shows
 *   it: what the results keep of the tightening;
 * - "eventCountNo": the wrench's number of the reading ("readingNumber"),
 *   or the device's number of its delivery when the reading has none: two
 *   equal tightenings have two numbers, while the step counts a reading
 *   whose number repeats the one before as that one again.
 *
 * Every reading is reported: the wrench's own lock keeps it from
 * fastening, so there is no lock or preset to check here.
 */
class DCmdListen : public WrenchTool::DSubscriptionListen
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);
    ~DCmdListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool eventDataReceived(quint64 instructionId, const QVariantMap &reply) override;
};

} // namespace NorbarTool
