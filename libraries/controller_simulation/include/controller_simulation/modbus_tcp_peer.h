#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ControllerSimulation {

/*!
 * A Modbus TCP server on Debian's libmodbus, playing a device: it answers
 * requests to unit 0 from a table of coils, discrete inputs, holding and
 * input registers, on 127.0.0.1 and a free or given port, from a thread of
 * its own. The tests play their devices on it, and so does the controller
 * simulator.
 *
 * Report server id (function 17) is answered with the device's own
 * identification, serverId(), not libmodbus's. Every request is recorded
 * whole. setSilent() stops the answers (requests are still recorded).
 * Several clients are served at once (up to 16, as a controller serves
 * the station and a technician's tool side by side), each request answered
 * whole from the one table before the next is read.
 *
 * Its user can make the peer misbehave for chosen requests (setFault()) and
 * watch every request it answered normally (setRequestObserver()), for
 * instance to play a device that reacts to what is written to it. A peer
 * that runs for long forgets the requests it recorded (clearRequests()).
 *
 * The thread polls its sockets every 50 ms, so stop() and the destructor
 * end it within that time.
 */
class ModbusTcpPeer
{
public:
    explicit ModbusTcpPeer(int tableSize = 100);
    ~ModbusTcpPeer();

    ModbusTcpPeer(const ModbusTcpPeer &) = delete;
    ModbusTcpPeer &operator=(const ModbusTcpPeer &) = delete;

    /*!
     * Listens on \a port, a free one when 0, and starts serving; false when
     * the socket could not be opened or the peer is serving already. The
     * tables and the records are kept from an earlier run, so that a peer
     * stopped and started again on its port() is the same device back.
     */
    bool start(quint16 port = 0);
    //! Closes the clients' connections and the listening socket, within one poll period.
    void stop();
    //! The listening port, 0 before the first start(); kept after stop().
    quint16 port() const { return m_port; }

    void setHoldingRegister(int address, quint16 value);
    quint16 holdingRegister(int address) const;
    void setInputRegister(int address, quint16 value);
    void setCoil(int address, bool on);
    bool coil(int address) const;
    void setDiscreteInput(int address, bool on);

    //! The data bytes of the answer to function 17, after its byte count.
    QByteArray serverId() const;
    void setServerId(const QByteArray &data);

    void setSilent(bool silent) { m_silent = silent; }

    //! Holding registers from \a address on, written in one step: no request sees half of them.
    void setHoldingRegisters(int address, const QList<quint16> &values);

    //! How a request is answered in place of its own answer.
    enum class Fault {
        None,
        WrongTransactionId, //!< the right answer under another transaction id
        ShortFrame,         //!< the answer cut after its function code, its length field telling so
        ExceptionCode,      //!< exception 4 (server device failure)
        CloseConnection     //!< no answer: the connection of the client that asked is closed
    };
    /*!
     * Answers requests of \a functionCode whose first register or coil is
     * \a address (any when -1) with \a fault, the next \a count times
     * (always when -1). One fault is kept at a time; Fault::None clears it.
     */
    void setFault(Fault fault, quint8 functionCode, int address = -1, int count = 1);
    //! Requests answered with the fault so far.
    int faultsServed() const { return m_faultsServed; }

    /*!
     * Called on the peer's thread after each request answered normally,
     * with the request; a write is already applied to the table then. Set
     * it before start().
     */
    void setRequestObserver(std::function<void(const QByteArray &request)> observer);

    //! Every request received so far, in order.
    QList<QByteArray> requests() const;
    //! The requests with function code \a functionCode.
    QList<QByteArray> requests(quint8 functionCode) const;
    void clearRequests();
    //! Clients accepted so far.
    int acceptedClients() const { return m_acceptedClients; }
    //! Whether a client is connected now; false within one poll period of the last one's leaving.
    bool hasClient() const { return m_hasClient; }

private:
    struct Context;

    void serve();
    void acceptClient();
    //! Reads and answers one request of \a client; false when the client is to be dropped.
    bool serveClient(int client);
    void dropClient(int client);
    void answerServerId(const quint8 *request, int length);
    //! Serves the fault set for \a request, if any; true when it did.
    bool serveFault(const quint8 *request, int length);
    void sendToClient(const QByteArray &frame);

    std::unique_ptr<Context> m_context;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_silent { false };
    std::atomic<int> m_acceptedClients { 0 };
    std::atomic<bool> m_hasClient { false };
    quint16 m_port = 0;
    int m_tableSize;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    QByteArray m_serverId;
    Fault m_fault = Fault::None;
    quint8 m_faultFunction = 0;
    int m_faultAddress = -1;
    int m_faultCount = 0;
    std::atomic<int> m_faultsServed { 0 };
    std::function<void(const QByteArray &)> m_observer;
};

} // namespace ControllerSimulation
