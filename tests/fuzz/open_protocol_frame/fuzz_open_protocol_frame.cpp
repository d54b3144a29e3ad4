// Open Protocol frames as a controller sends them to the Open Protocol
// driver's worker and the link under it.
//
// The worker connects, as its "connect" order does, over an in-process
// socket (DOpenProtocol::setSocketFactory()) whose peer plays the
// controller with the input's bytes, each chunk handed straight to the
// link's reading:
//
//     input  := flags byte, chunk…
//     chunk  := length byte, that many bytes
//
// Flag 0x01 answers the communication start with a well-formed MID 0002
// before the input speaks, so that most runs get past the handshake;
// without it the input's own bytes must answer MID 0001. Once the link is
// up, each further flag starts an order, as the devices above the driver
// do: 0x02 and 0x04 subscriptions to the last tightening result (MID
// 0060/0061/0062) on spindles 1 and 2, 0x08 to the job info (0034/0035/
// 0036), 0x10 the parameter set ids (0010), 0x20 an unsubscription (0063),
// 0x40 the parameter set data (0012), 0x80 the tool data (0040). Every
// chunk is taken in by the link before the next is written, so that frames
// meet the link cut anywhere and joined; answers, pushed results,
// keep-alives and garbage come in whatever order the input has them.

#include "d_worker_open_protocol.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <d_open_protocol.h>

#include <QPointer>

#include <memory>

using namespace OpenProtocolDriver;

namespace {

//! An hour: no time-out of the link comes due within a run.
constexpr int c_neverDue = 3600 * 1000;

//! MID 0002 as a controller answers the communication start: cell 1, channel 1, its name.
QByteArray communicationStartAck()
{
    return "00570002001         010001020103" + QByteArray("Fuzzed controller").leftJustified(25, ' ') + '\0';
}

//! The socket of the link made last: the controller's end of it.
QPointer<StationFuzz::InProcessSocket> &controllerSocket()
{
    static QPointer<StationFuzz::InProcessSocket> socket;
    return socket;
}

QVariantMap subscription(int request, int result, int ack, int spindle)
{
    return { { "mid_id", request }, { "mid_id_result", result }, { "mid_id_ack", ack }, { "revision", 1 },
             { "spindle_Id", spindle }, { "subscription", true } };
}

//! Starts the orders that \a flags name.
void startOrders(DWorkerOpenProtocol &worker, quint8 flags)
{
    struct Order
    {
        quint8 flag;
        const char *command;
        QVariantMap parameters;
    };
    const Order orders[] = {
        { 0x02, "sendMidSubscribe", subscription(60, 61, 62, 1) },
        { 0x04, "sendMidSubscribe", subscription(60, 61, 62, 2) },
        { 0x08, "sendMidSubscribe", subscription(34, 35, 36, 1) },
        { 0x10, "sendMid", { { "mid_id", 10 } } },
        { 0x20, "sendMid", { { "mid_id", 63 } } },
        { 0x40, "sendMid", { { "mid_id", 12 }, { "mid_param", QVariantMap { { "-1", "004" } } } } },
        { 0x80, "sendMid", { { "mid_id", 40 } } },
    };
    quint64 orderId = 100;
    for (const Order &order : orders) {
        ++orderId;
        if (flags & order.flag)
            worker.sltStartOrder(orderId, QLatin1String(order.command), order.parameters, 2000);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::quietApplication();
    DOpenProtocol::setConnectTimeout(c_neverDue);
    DOpenProtocol::setAnswerTimeout(c_neverDue);
    DOpenProtocol::setKeepAliveInterval(c_neverDue);
    DOpenProtocol::setSocketFactory([](QObject *parent) {
        auto *socket = new StationFuzz::InProcessSocket(parent, StationFuzz::InProcessSocket::Start::Unconnected);
        controllerSocket() = socket;
        return socket;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::InputReader input(data, size);
    const quint8 flags = input.byte();

    auto worker = std::make_unique<DWorkerOpenProtocol>(QStringLiteral("openprotocol"));
    StationFuzz::traceAnswers(worker.get());
    worker->sltStartOrder(1, QStringLiteral("connect"),
                          { { "host", "127.0.0.1" }, { "port", 4545 }, { "opRev", 1 } }, 2000);
    // The order runs, the link connects and writes the communication start, MID 0001.
    StationFuzz::deliverPostedEvents();

    DOpenProtocol *const link = worker->link();
    const QPointer<StationFuzz::InProcessSocket> controller = controllerSocket();
    if (!link || !controller || controller->parent() != link || !controller->isOpen()) {
        worker.reset();
        StationFuzz::deliverPostedEvents();
        return 0;
    }
    bool lost = false;
    QObject::connect(link, &DOpenProtocol::disconnected, [&lost] { lost = true; });

    bool ordersStarted = false;
    const auto feed = [&](const QByteArray &bytes) {
        if (lost || !controller || worker->link() != link)
            return false;
        controller->feed(bytes);
        StationFuzz::deliverPostedEvents();
        if (!ordersStarted && worker->isConnected()) {
            ordersStarted = true;
            startOrders(*worker, flags);
            StationFuzz::deliverPostedEvents();
        }
        if (controller)
            controller->clearWritten();
        return !lost && worker->link() == link;
    };

    bool fed = !(flags & 0x01) || feed(communicationStartAck());
    while (fed && !input.atEnd())
        fed = feed(input.chunk());

    worker.reset();
    StationFuzz::deliverPostedEvents();
    return 0;
}
