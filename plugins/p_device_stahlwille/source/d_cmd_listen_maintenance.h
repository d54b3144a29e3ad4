#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <receiver_device/d_delivery_filter.h>
#include "d_wrench_line_assembler.h"

namespace StahlwilleDevice {

/*!
 * "listenMaintenance" (stopped by "stopListening"): the maintenance
 * panel's look at the wrench's lines, beside the tool's own listening.
 *
 * It only observes: it listens on the driver under the name "maintenance"
 * (so, like the tool's listening, it hears the wrench only while the
 * driver's parallel listening is on), writes nothing to the wrench, runs
 * no polling and no watchdog, and takes no listening slot from anybody.
 * Each line the wrench sends is reported once as {"frame": the line
 * without its end, "number": the driver's number of the delivery that
 * ended it}.
 */
class DCmdListenMaintenance : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenMaintenance(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenMaintenance(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &ok) override;

private:
    bool cbListenReply(quint64 instructionId, const QVariantMap &reply);

    DWrenchLineAssembler m_lines;
    ReceiverDevice::DDeliveryFilter m_deliveries;
    bool m_finished = false;
};

} // namespace StahlwilleDevice
