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
//
// Making a worker and its link costs more than most inputs, so the inputs
// that set flag 0x01 share one worker whose link is up (Bench): between two
// of them the orders the last one started are stopped and the link forgets
// the bytes and requests it held (DOpenProtocol::dropPending()). A bench
// that lost its link, or served Bench::c_inputsPerBench inputs, is made
// anew. Inputs without flag 0x01 meet a new worker, since they speak the
// handshake.

#include "d_worker_open_protocol.h"
#include "open_protocol_timings.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <openprotocollib/d_open_protocol.h>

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

//! The order of \a flag (one of 0x02 … 0x80), as the devices above the driver send it.
QVariantMap orderParameters(quint8 flag)
{
    switch (flag) {
    case 0x02:
        return subscription(60, 61, 62, 1);
    case 0x04:
        return subscription(60, 61, 62, 2);
    case 0x08:
        return subscription(34, 35, 36, 1);
    case 0x10:
        return { { "mid_id", 10 } };
    case 0x20:
        return { { "mid_id", 63 } };
    case 0x40:
        return { { "mid_id", 12 }, { "mid_param", QVariantMap { { "-1", "004" } } } };
    default:
        return { { "mid_id", 40 } };
    }
}

/*!
 * Starts the orders that \a flags name, their ids from \a firstId on; the
 * ids started. Only the orders started are made: most inputs start few.
 */
QList<quint64> startOrders(DWorkerOpenProtocol &worker, quint8 flags, quint64 firstId = 100)
{
    static const QString subscribe = QStringLiteral("sendMidSubscribe");
    static const QString send = QStringLiteral("sendMid");
    QList<quint64> started;
    quint64 orderId = firstId;
    for (quint8 flag = 0x02; flag != 0; flag = quint8(flag << 1)) {
        ++orderId;
        if (flags & flag) {
            worker.sltStartOrder(orderId, flag <= 0x08 ? subscribe : send, orderParameters(flag), 2000);
            started.append(orderId);
        }
    }
    return started;
}

/*!
 * A worker connected to its controller, past the handshake, kept for the
 * next input: the link stays up, and each input starts on a link with
 * nothing held and nothing asked.
 */
class Bench
{
public:
    //! Inputs one bench serves before it is made anew.
    static constexpr int c_inputsPerBench = 500;

    //! The bench of the process, made anew when needed; null when the link does not come up.
    static Bench *next()
    {
        // Never destroyed at exit: the application, which the worker's timers need, is not either.
        static std::unique_ptr<Bench> &bench = *new std::unique_ptr<Bench>;
        if (bench && (!bench->isUp() || ++bench->m_served >= c_inputsPerBench))
            bench.reset();
        if (!bench) {
            bench = std::make_unique<Bench>();
            if (!bench->isUp()) {
                bench.reset();
                return nullptr;
            }
        }
        return bench.get();
    }

    Bench()
        : m_worker(std::make_unique<DWorkerOpenProtocol>(QStringLiteral("openprotocol")))
    {
        StationFuzz::traceAnswers(m_worker.get());
        m_worker->sltStartOrder(1, QStringLiteral("connect"),
                                { { "host", "127.0.0.1" }, { "port", 4545 }, { "opRev", 1 } }, 2000);
        StationFuzz::deliverPostedEvents();
        m_link = m_worker->link();
        m_controller = controllerSocket();
        if (!m_link || !m_controller || m_controller->parent() != m_link || !m_controller->isOpen())
            return;
        m_controller->feed(communicationStartAck());
        StationFuzz::deliverPostedEvents();
        m_controller->clearWritten();
    }
    ~Bench()
    {
        m_worker.reset();
        StationFuzz::deliverPostedEvents();
    }

    bool isUp() const
    {
        return m_controller && m_link && m_worker->link() == m_link && m_worker->isConnected();
    }

    DWorkerOpenProtocol &worker() { return *m_worker; }
    StationFuzz::InProcessSocket &controller() { return *m_controller; }

    //! Starts the orders of \a flags, their ids apart from every earlier input's.
    void startOrders(quint8 flags)
    {
        m_idBase += 1 << 8;
        m_started = ::startOrders(*m_worker, flags, m_idBase);
        StationFuzz::deliverPostedEvents();
        if (m_controller)
            m_controller->clearWritten();
    }

    //! Stops the orders of the last input and makes the link forget what it held.
    void reset()
    {
        for (const quint64 id : qAsConst(m_started))
            m_worker->sltStopOrder(id);
        m_started.clear();
        StationFuzz::deliverPostedEvents();
        if (!isUp())
            return;
        m_link->dropPending();
        m_controller->clearWritten();
    }

private:
    std::unique_ptr<DWorkerOpenProtocol> m_worker;
    QPointer<DOpenProtocol> m_link;
    QPointer<StationFuzz::InProcessSocket> m_controller;
    QList<quint64> m_started;
    quint64 m_idBase = 100;
    int m_served = 0;
};

//! An input that lets the well-formed handshake answer: on the bench, the link already up.
void onBench(StationFuzz::InputReader &input, quint8 flags)
{
    Bench *const bench = Bench::next();
    if (!bench)
        return;
    bench->startOrders(flags);
    while (bench->isUp() && !input.atEnd()) {
        bench->controller().feed(input.chunk());
        StationFuzz::deliverPostedEvents();
        if (bench->isUp())
            bench->controller().clearWritten();
    }
    bench->reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    // For the whole run: no link the worker makes ever times out on its own.
    static const StationTimings::Override neverDue { { OpenProtocolDriver::Timings::linkConnect, c_neverDue },
        { OpenProtocolDriver::Timings::linkAnswer, c_neverDue }, { OpenProtocolDriver::Timings::linkKeepAlive, c_neverDue } };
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
    if (flags & 0x01) {
        onBench(input, flags);
        return 0;
    }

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

    bool fed = true;
    while (fed && !input.atEnd())
        fed = feed(input.chunk());

    worker.reset();
    StationFuzz::deliverPostedEvents();
    return 0;
}
