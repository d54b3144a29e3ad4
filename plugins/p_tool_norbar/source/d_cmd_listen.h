#pragma once

#include "d_subscription_listen.h"

namespace NorbarTool {

/*!
 * "startListening" of the Norbar tool (stop "stopListening"): every
 * reading the Haitor device reports ("eventData") becomes one "eventData"
 * update holding only:
 * - "status": 0 for a reading that is no fastening (direction other than
 *   "C"), else 1 when both the torque and the angle status are "OK" and 2
 *   otherwise;
 * - "presetNo": the reading's "progId";
 * - the tool's identity ("serialNumber", "validityDate", "toolName");
 * - "abstract": the translated one-line summary of program, torque and
 *   angle. The torque shows as the decimal number the wrench sent (12.5
 *   shows 12.5, never 0); the angle as a whole number.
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
