#pragma once

#include <receiver_device/d_abstract_receiver_listen.h>
#include <receiver_device/d_delivery_filter.h>
#include <receiver_device/d_frame_id_sequence.h>
#include <receiver_device/d_line_assembler.h>

#include <optional>

namespace MitutoyoCaliperDevice {

/*!
 * "listenEventsData" (stopped by "stopListening") of the caliper receiver:
 * listens to the serial driver below and reports every caliper reading as
 * one non-final reply {"value": the measured value (double), "frameId":
 * the reading's own id}. The id is the number of the driver delivery that
 * completed the reading, or one more than the last id given when that
 * delivery completed a reading already (ReceiverDevice::DFrameIdSequence):
 * two readings of one delivery, equal or not, are two measurements, and
 * the steps above drop a reply whose "frameId" repeats the one before.
 *
 * A reading ends with CR; its value is the first decimal number with a
 * point in it ("01A+0012.30 mm" reads 12.3). What else the reading holds
 * (channel, unit, an LF left from the line end before) is not read. A
 * reading without such a number is no measurement: it is skipped with a
 * warning naming it, never reported as 0.
 *
 * A delivery whose number repeats the last one taken is dropped, and the
 * first one of an order is always taken (ReceiverDevice::DDeliveryFilter).
 * At most 4096 bytes wait for their CR (ReceiverDevice::DLineAssembler);
 * more are discarded with a critical line, and listening goes on. The stop
 * ends the driver's listening and the order, with its final reply.
 */
class DCmdListen : public ReceiverDevice::DAbstractReceiverListen
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The first decimal number with a point in \a reading; none when it holds none.
    static std::optional<double> measuredValue(const QByteArray &reading);

protected:
    bool takeDelivery(const QByteArray &chunk, quint32 number) override;

private:
    ReceiverDevice::DDeliveryFilter m_deliveries;
    ReceiverDevice::DFrameIdSequence m_frameIds;
    ReceiverDevice::DLineAssembler m_readings { ReceiverDevice::DLineAssembler::LineEnd::Cr };
};

} // namespace MitutoyoCaliperDevice
