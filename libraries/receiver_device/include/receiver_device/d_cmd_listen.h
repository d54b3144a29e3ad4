#pragma once

#include <receiver_device/d_abstract_receiver_listen.h>
#include <receiver_device/d_delivery_filter.h>
#include <receiver_device/d_frame_id_sequence.h>
#include <receiver_device/d_line_assembler.h>

namespace ReceiverDevice {

/*!
 * "listenEventsData" of the Tohnichi receivers (MFD, MFH): passes every
 * line that the receiver sends, without its CR LF, up to the caller.
 *
 * Each line is one non-final reply {"frame": the line's bytes, "ignore":
 * the order's "ignoreWrongSerial", "frameId": the line's id}. "ignore" only
 * carries the caller's flag back (the instruction's value, else the
 * element's configured one, else false); the device never reads a serial
 * number itself.
 *
 * - A delivery that repeats the number of the last one taken is dropped;
 *   the first delivery of the order is always taken (DDeliveryFilter).
 * - Every complete line of a delivery is reported, in order
 *   (DLineAssembler, CR LF line ends, at most 4096 bytes per line).
 * - "frameId" follows DFrameIdSequence: the number of the delivery that
 *   completed the line when that is above the last id given, else the last
 *   id plus one. Ids of one order start at 1 or above and never repeat, so
 *   a caller that drops repeated ids drops only keep-alive repeats.
 */
class DCmdListen : public DAbstractReceiverListen
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);
    ~DCmdListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool prepareListening() override;
    bool takeDelivery(const QByteArray &chunk, quint32 number) override;

private:
    DDeliveryFilter m_deliveries;
    DLineAssembler m_lines { DLineAssembler::LineEnd::CrLf };
    DFrameIdSequence m_frameIds;
    bool m_ignoreWrongSerial = false;
};

} // namespace ReceiverDevice
