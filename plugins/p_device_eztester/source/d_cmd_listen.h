#pragma once

#include <receiver_device/d_abstract_receiver_listen.h>
#include <receiver_device/d_line_assembler.h>

namespace EzTesterDevice {

/*!
 * "listenEventsData" (stopped by "stopListening") of the EzTester: listens
 * to the serial driver below and passes every result line of the tester,
 * unparsed and without its line end, up to the tool as one non-final reply
 * {"frame": the line}.
 *
 * Every CR and every LF ends a line, but a line of 30 bytes or fewer is no
 * result line of its own: its line end is dropped and the next bytes join
 * it. So the LF of a CR LF meets an empty line and vanishes, and a short
 * line runs on into the next one. Every delivery of the driver is taken,
 * a repeated one again. At most 4096 bytes wait for their line end; more
 * are discarded with a critical line, and listening goes on.
 *
 * The stop ends the driver's listening and the order, with its final reply.
 */
class DCmdListenEz : public ReceiverDevice::DAbstractReceiverListen
{
    Q_OBJECT

public:
    //! The longest text that does not make a result line of its own.
    static constexpr int c_shortLineLimit = 30;

    DCmdListenEz(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEz(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeDelivery(const QByteArray &chunk, quint32 number) override;
    //! A delivery without "frame" is logged and dealt with: it is no result of this command.
    bool onDriverReply(quint64 instructionId, const QVariantMap &reply) override;

private:
    ReceiverDevice::DLineAssembler m_lines { ReceiverDevice::DLineAssembler::LineEnd::CrOrLf };
};

} // namespace EzTesterDevice
