/*
 * Runs a Modbus TCP server on a loopback port in its own thread, answering from libmodbus tables
 * that the test fills and inspects. start() opens the listening socket and launches serve(), which
 * alternates between waiting for a client and serving it until it leaves. m_stop ends both loops,
 * and stop() joins the thread before it releases the sockets. One mutex guards the tables, the
 * server id and the recorded requests, which the test and the thread share.
 */
#include "modbus_tcp_peer.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

namespace {

// Bounds how long either loop waits before it looks at m_stop again, and so how long stop() may
// wait on an idle peer.
constexpr int c_pollMs = 50;

} // namespace

struct ModbusTcpPeer::Context
{
    modbus_t *modbus = nullptr;
    modbus_mapping_t *mapping = nullptr;
    int listenSocket = -1;
    int clientSocket = -1;
};

ModbusTcpPeer::ModbusTcpPeer(int tableSize)
    : m_context(new Context)
    , m_tableSize(tableSize)
    , m_serverId(QByteArray::fromHex("2aff") + QByteArrayLiteral("STATION1"))
{
    // All four tables get the same size, so one check against m_tableSize fits each of them. A
    // failed allocation leaves null, which start() refuses.
    m_context->mapping = modbus_mapping_new(tableSize, tableSize, tableSize, tableSize);
}

ModbusTcpPeer::~ModbusTcpPeer()
{
    // The thread replies out of the mapping, so it must have ended before the mapping is freed.
    stop();
    if (m_context->mapping)
        modbus_mapping_free(m_context->mapping);
}

bool ModbusTcpPeer::start()
{
    if (m_thread.joinable() || !m_context->mapping)
        return false;
    // Port 0 lets the system pick a free port; getsockname() below reads back which one it was.
    m_context->modbus = modbus_new_tcp("127.0.0.1", 0);
    if (!m_context->modbus)
        return false;
    m_context->listenSocket = modbus_tcp_listen(m_context->modbus, 1);
    if (m_context->listenSocket < 0) {
        modbus_free(m_context->modbus);
        m_context->modbus = nullptr;
        return false;
    }
    sockaddr_in address {};
    socklen_t size = sizeof(address);
    if (getsockname(m_context->listenSocket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        m_port = ntohs(address.sin_port);
    // The timeout is given in seconds and microseconds: 50 ms becomes 0 and 50000.
    modbus_set_indication_timeout(m_context->modbus, 0, c_pollMs * 1000);
    // Must come before the thread starts: after an earlier stop() the flag is still set and
    // serve() would return at once.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return m_port != 0;
}

void ModbusTcpPeer::stop()
{
    m_stop = true;
    // Joining comes first because the thread uses both sockets and the libmodbus context released
    // below.
    if (m_thread.joinable())
        m_thread.join();
    if (m_context->clientSocket >= 0)
        ::close(m_context->clientSocket);
    if (m_context->listenSocket >= 0)
        ::close(m_context->listenSocket);
    // With the descriptors back at -1, a second stop(), such as the one in the destructor, closes
    // nothing twice.
    m_context->clientSocket = -1;
    m_context->listenSocket = -1;
    if (m_context->modbus) {
        modbus_free(m_context->modbus);
        m_context->modbus = nullptr;
    }
}

void ModbusTcpPeer::serve()
{
    while (!m_stop) {
        if (acceptClient())
            serveClient();
    }
}

bool ModbusTcpPeer::acceptClient()
{
    pollfd descriptor { m_context->listenSocket, POLLIN, 0 };
    // Polling first keeps the accept from blocking with no client there, which would hold up
    // stop().
    if (poll(&descriptor, 1, c_pollMs) <= 0)
        return false;
    // The call takes the descriptor by pointer; a local copy keeps the stored one from being
    // changed by it.
    int listenSocket = m_context->listenSocket;
    m_context->clientSocket = modbus_tcp_accept(m_context->modbus, &listenSocket);
    if (m_context->clientSocket < 0)
        return false;
    ++m_acceptedClients;
    return true;
}

void ModbusTcpPeer::serveClient()
{
    quint8 request[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!m_stop) {
        const int length = modbus_receive(m_context->modbus, request);
        if (length == 0)
            continue;
        if (length < 0) {
            // An idle client only times out; it stays connected and the loop checks m_stop again.
            if (errno == ETIMEDOUT)
                continue;
            break; // the client left, or sent what libmodbus cannot read
        }
        {
            // Recorded before any answer goes out, so a client that has its reply finds the
            // request in requests(). A silent peer records too.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.append(QByteArray(reinterpret_cast<const char *>(request), length));
        }
        if (m_silent)
            continue;
        // For TCP this is 7, the length of the MBAP header, so the function code is request[7].
        const int functionOffset = modbus_get_header_length(m_context->modbus);
        if (request[functionOffset] == MODBUS_FC_REPORT_SLAVE_ID) {
            // Called without the mutex: serverId() takes it, and a std::mutex locked twice by one
            // thread deadlocks.
            answerServerId(request, length);
        } else {
            // modbus_reply() reads and writes the tables, so setters called by the test wait until
            // the request is done.
            std::lock_guard<std::mutex> lock(m_mutex);
            modbus_reply(m_context->modbus, request, length, m_context->mapping);
        }
    }
    ::close(m_context->clientSocket);
    m_context->clientSocket = -1;
}

// Builds the whole reply by hand from the stored id bytes instead of using modbus_reply().
// MSG_NOSIGNAL turns a send to a client that has left into an error return, where SIGPIPE would
// end the test process.
void ModbusTcpPeer::answerServerId(const quint8 *request, int length)
{
    Q_UNUSED(length)
    const QByteArray data = serverId();
    QByteArray reply;
    reply.append(reinterpret_cast<const char *>(request), 2); // the transaction of the request
    // The protocol identifier, zero for Modbus.
    reply.append(2, '\0');
    // The length field counts what follows it. The initial id has 2 + 8 = 10 bytes, so the field
    // is 13 (00 0D) and the frame has 6 + 13 = 19 bytes.
    const int pduLength = 3 + data.size(); // unit, function, byte count, data
    reply.append(char(pduLength >> 8));
    reply.append(char(pduLength & 0xFF));
    reply.append(char(request[6]));
    reply.append(char(MODBUS_FC_REPORT_SLAVE_ID));
    reply.append(char(data.size()));
    reply.append(data);
    ::send(m_context->clientSocket, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
}

void ModbusTcpPeer::setHoldingRegister(int address, quint16 value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An address outside the table is ignored without a sign to the caller.
    if (address >= 0 && address < m_tableSize)
        m_context->mapping->tab_registers[address] = value;
}

quint16 ModbusTcpPeer::holdingRegister(int address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An address outside the table reads as 0, the same as a register holding zero.
    return address >= 0 && address < m_tableSize ? m_context->mapping->tab_registers[address] : 0;
}

void ModbusTcpPeer::setInputRegister(int address, quint16 value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < m_tableSize)
        m_context->mapping->tab_input_registers[address] = value;
}

void ModbusTcpPeer::setCoil(int address, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < m_tableSize)
        m_context->mapping->tab_bits[address] = on ? 1 : 0;
}

bool ModbusTcpPeer::coil(int address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return address >= 0 && address < m_tableSize && m_context->mapping->tab_bits[address] != 0;
}

void ModbusTcpPeer::setDiscreteInput(int address, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < m_tableSize)
        m_context->mapping->tab_input_bits[address] = on ? 1 : 0;
}

QByteArray ModbusTcpPeer::serverId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverId;
}

void ModbusTcpPeer::setServerId(const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverId = data;
}

QList<QByteArray> ModbusTcpPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QList<QByteArray> ModbusTcpPeer::requests(quint8 functionCode) const
{
    QList<QByteArray> matching;
    // requests() returns a copy taken under the mutex, so the filter runs unlocked. Holding the
    // mutex here would deadlock.
    for (const QByteArray &request : requests()) {
        if (request.size() > 7 && quint8(request.at(7)) == functionCode)
            matching.append(request);
    }
    return matching;
}

void ModbusTcpPeer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace StationTest
