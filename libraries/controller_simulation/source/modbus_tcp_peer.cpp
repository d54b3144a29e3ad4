#include <controller_simulation/modbus_tcp_peer.h>

#include <modbus.h>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ControllerSimulation {

namespace {

// Bounds how long serve() waits before it looks at m_stop again, and how long libmodbus waits for
// a request.
constexpr int c_pollMs = 50;
// Clients served at once; one beyond is let in and closed at once.
constexpr size_t c_maxClients = 16;
// The function code follows at byte 7, a start address at bytes 8 and 9, a count or single value
// at 10 and 11.
constexpr int c_headerLength = 7; // transaction, protocol, length, unit

// Modbus sends the high byte first: 0x03, 0xE8 gives 1000. The caller makes sure that offset + 1
// is still inside the buffer.
quint16 wordAt(const quint8 *bytes, int offset)
{
    return quint16((bytes[offset] << 8) | bytes[offset + 1]);
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

//! MBAP header and \a pdu, under the transaction of \a request.
QByteArray frameFor(const quint8 *request, const QByteArray &pdu)
{
    QByteArray frame(reinterpret_cast<const char *>(request), 2);
    frame.append(2, '\0');
    // The length field counts the unit byte too: a 5-byte echo of a write gives 6.
    appendWord(frame, quint16(pdu.size() + 1));
    frame.append(char(request[6]));
    frame.append(pdu);
    return frame;
}

} // namespace

// mapping lasts as long as the peer; modbus and the sockets exist only between a successful
// start() and stop(), with null and -1 standing for "not there".
struct ModbusTcpPeer::Context
{
    modbus_t *modbus = nullptr;
    modbus_mapping_t *mapping = nullptr;
    int listenSocket = -1;
    //! The connected clients, oldest first.
    std::vector<int> clients;
    //! The client whose request is being answered; -1 once a fault closed it.
    int clientSocket = -1;
};

ModbusTcpPeer::ModbusTcpPeer(int tableSize)
    : m_context(new Context)
    , m_tableSize(tableSize)
    , m_serverId(QByteArray::fromHex("2aff") + QByteArrayLiteral("STATION1"))
{
    // All four tables get the same size, so the one bound m_tableSize serves coils, discrete
    // inputs, holding and input registers alike. A failed allocation leaves null, and start() then
    // refuses.
    m_context->mapping = modbus_mapping_new(tableSize, tableSize, tableSize, tableSize);
}

ModbusTcpPeer::~ModbusTcpPeer()
{
    // The serving thread uses the table, so it has to be joined before the table is freed.
    stop();
    if (m_context->mapping)
        modbus_mapping_free(m_context->mapping);
}

bool ModbusTcpPeer::start(quint16 port)
{
    // A joinable thread means the peer is already started; assigning a new thread over it would
    // terminate the program.
    if (m_thread.joinable() || !m_context->mapping)
        return false;
    m_context->modbus = modbus_new_tcp("127.0.0.1", port);
    if (!m_context->modbus)
        return false;
    m_context->listenSocket = modbus_tcp_listen(m_context->modbus, int(c_maxClients));
    if (m_context->listenSocket < 0) {
        // A failed listen, on a port already taken for example, leaves the peer as it was, so that
        // start() can be tried again.
        modbus_free(m_context->modbus);
        m_context->modbus = nullptr;
        return false;
    }
    // With port 0 the system chooses the port, so the number actually bound is read back from the
    // socket.
    sockaddr_in address {};
    socklen_t size = sizeof(address);
    m_port = 0;
    if (getsockname(m_context->listenSocket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        m_port = ntohs(address.sin_port);
    modbus_set_indication_timeout(m_context->modbus, 0, c_pollMs * 1000);
    // Cleared before the thread exists; left over from an earlier stop(), it would end serve() at
    // once.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return m_port != 0;
}

// Joins the thread before it closes any socket, so no descriptor disappears under a running
// poll(). Each step checks its own state, which makes a call on a peer that never started, or a
// second call, harmless. The observer must not call it: a thread cannot join itself.
void ModbusTcpPeer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    // modbus_free() releases the context but closes no sockets, hence the explicit closing here.
    for (int client : m_context->clients)
        ::close(client);
    m_context->clients.clear();
    if (m_context->listenSocket >= 0)
        ::close(m_context->listenSocket);
    m_context->clientSocket = -1;
    m_context->listenSocket = -1;
    m_hasClient = false;
    if (m_context->modbus) {
        modbus_free(m_context->modbus);
        m_context->modbus = nullptr;
    }
}

void ModbusTcpPeer::serve()
{
    // One thread for every client: the listening socket and each client's
    // are watched together, and each request is answered whole before the
    // next is read, so every client sees the one table as it stands.
    while (!m_stop) {
        // Rebuilt on each pass because clients come and go. Entry 0 is the listening socket, so
        // clients start at index 1.
        std::vector<pollfd> descriptors { { m_context->listenSocket, POLLIN, 0 } };
        for (int client : m_context->clients)
            descriptors.push_back({ client, POLLIN, 0 });
        // Zero is a timeout and a negative result a failed or interrupted wait; both lead back to
        // the check of m_stop.
        if (poll(descriptors.data(), nfds_t(descriptors.size()), c_pollMs) <= 0)
            continue;
        // Walks the snapshot, so dropClient() may change the client list meanwhile. New clients
        // are accepted only after this loop: one that got the number of a socket just closed would
        // otherwise be taken for the old client.
        for (size_t index = 1; index < descriptors.size() && !m_stop; ++index) {
            // poll() reports hang-ups and errors unasked, so a client that left also gets here and
            // is dropped when reading from it fails.
            if (descriptors[index].revents != 0 && !serveClient(descriptors[index].fd))
                dropClient(descriptors[index].fd);
        }
        if (descriptors[0].revents & POLLIN)
            acceptClient();
    }
}

void ModbusTcpPeer::acceptClient()
{
    // libmodbus gets the address of a copy, so the stored descriptor stays as it is whatever the
    // call does with its argument.
    int listenSocket = m_context->listenSocket;
    const int client = modbus_tcp_accept(m_context->modbus, &listenSocket);
    if (client < 0)
        return;
    if (m_context->clients.size() >= c_maxClients) {
        ::close(client);
        return;
    }
    m_context->clients.push_back(client);
    // A client turned away above is not counted.
    ++m_acceptedClients;
    m_hasClient = true;
}

void ModbusTcpPeer::dropClient(int client)
{
    auto &clients = m_context->clients;
    const auto found = std::find(clients.begin(), clients.end(), client);
    if (found == clients.end())
        return;
    ::close(client);
    clients.erase(found);
    m_hasClient = !clients.empty();
}

// Returns false only when the caller is to close and forget the client. A request left unanswered
// on purpose, or a client already closed by a fault, gives true.
bool ModbusTcpPeer::serveClient(int client)
{
    quint8 request[MODBUS_TCP_MAX_ADU_LENGTH];
    // The one libmodbus context serves all clients, so it is pointed at this one before anything
    // is received or sent.
    modbus_set_socket(m_context->modbus, client);
    m_context->clientSocket = client;
    const int length = modbus_receive(m_context->modbus, request);
    if (length == 0)
        return true;
    // A timeout means only that no complete request came in time, so that client stays connected.
    if (length < 0)
        return errno == ETIMEDOUT; // the client left, or sent what libmodbus cannot read
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before any answer, so requests() also shows those that silence or a fault
        // swallowed.
        m_requests.append(QByteArray(reinterpret_cast<const char *>(request), length));
    }
    if (m_silent)
        return true;
    if (serveFault(request, length)) {
        if (m_context->clientSocket < 0) {
            // Closed by the fault: forgotten without a second close.
            auto &clients = m_context->clients;
            // dropClient() would close the number again, and by then it could belong to another
            // open file.
            clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
            m_hasClient = !clients.empty();
        }
        return true;
    }
    const int functionOffset = modbus_get_header_length(m_context->modbus);
    // modbus_reply() would answer function 17 with libmodbus's own identification instead of
    // m_serverId.
    if (request[functionOffset] == MODBUS_FC_REPORT_SLAVE_ID) {
        answerServerId(request, length);
    } else {
        // The reply reads or writes the table, so the lock keeps a request for several registers
        // whole against setHoldingRegisters().
        std::lock_guard<std::mutex> lock(m_mutex);
        modbus_reply(m_context->modbus, request, length, m_context->mapping);
    }
    // Called with m_mutex released, because the observer may set registers and would otherwise
    // block on its own thread. The answer is already sent, but no further request is read until
    // the observer returns.
    if (m_observer)
        m_observer(QByteArray(reinterpret_cast<const char *>(request), length));
    return true;
}

void ModbusTcpPeer::answerServerId(const quint8 *request, int length)
{
    Q_UNUSED(length)
    const QByteArray data = serverId();
    QByteArray reply;
    reply.append(reinterpret_cast<const char *>(request), 2); // the transaction of the request
    reply.append(2, '\0');
    // With 13 bytes of data this is 16, in a frame of 22 bytes: the 6 before the unit are not
    // counted.
    const int pduLength = 3 + data.size(); // unit, function, byte count, data
    reply.append(char(pduLength >> 8));
    reply.append(char(pduLength & 0xFF));
    reply.append(char(request[6]));
    reply.append(char(MODBUS_FC_REPORT_SLAVE_ID));
    reply.append(char(data.size()));
    reply.append(data);
    sendToClient(reply);
}

// Returns true when a fault has dealt with the request, false when it is to be answered normally.
bool ModbusTcpPeer::serveFault(const quint8 *request, int length)
{
    const quint8 function = request[c_headerLength];
    // A request without an address, such as function 17, gets -1 and matches only a fault set for
    // any address.
    const int address = length >= c_headerLength + 3 ? wordAt(request, c_headerLength + 1) : -1;
    Fault fault = Fault::None;
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fault == Fault::None || m_faultCount == 0 || function != m_faultFunction
            || (m_faultAddress >= 0 && address != m_faultAddress))
            return false;
        // Copied under the lock, since setFault() may change the fault while the answer is being
        // sent. A negative count never runs down; a positive one reaches 0, which disarms the
        // fault.
        fault = m_fault;
        if (m_faultCount > 0)
            --m_faultCount;

        // The answer a sound server gives, for the faults that alter it.
        QByteArray pdu(1, char(function));
        if (function == MODBUS_FC_READ_HOLDING_REGISTERS || function == MODBUS_FC_READ_INPUT_REGISTERS) {
            const int count = wordAt(request, c_headerLength + 3);
            const quint16 *table = function == MODBUS_FC_READ_HOLDING_REGISTERS
                ? m_context->mapping->tab_registers
                : m_context->mapping->tab_input_registers;
            pdu.append(char(2 * count));
            for (int i = 0; i < count; ++i)
                appendWord(pdu, address + i < m_tableSize ? table[address + i] : 0);
        } else {
            // Writes are answered with the echo of their address and value or count.
            pdu.append(reinterpret_cast<const char *>(request + c_headerLength + 1), 4);
        }
        answer = frameFor(request, pdu);
    }
    ++m_faultsServed;

    switch (fault) {
    case Fault::None:
        return false;
    case Fault::WrongTransactionId:
        // Inverting the high byte always yields a different transaction: 0x0001 becomes 0xFF01.
        answer[0] = char(~quint8(answer.at(0)));
        sendToClient(answer);
        break;
    case Fault::ShortFrame:
        // Keeps 8 bytes, header and function code. The length is rewritten to match, so the client
        // takes the frame as complete and does not wait for the rest.
        answer.truncate(c_headerLength + 1);
        answer[4] = 0;
        answer[5] = 2; // unit and function: nothing of the data
        sendToClient(answer);
        break;
    case Fault::ExceptionCode:
        modbus_reply_exception(m_context->modbus, request, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
        break;
    case Fault::CloseConnection:
        ::close(m_context->clientSocket);
        // Tells serveClient() that the socket is gone.
        m_context->clientSocket = -1;
        break;
    }
    return true;
}

// MSG_NOSIGNAL turns a send to a client that has left into an error; without it SIGPIPE could end
// the whole process.
void ModbusTcpPeer::sendToClient(const QByteArray &frame)
{
    ::send(m_context->clientSocket, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
}

// A count of 2 spoils the next two matching requests, a negative one every match until the next
// call. A negative address matches any. All four values change under one lock, so the serving
// thread never sees half a setting.
void ModbusTcpPeer::setFault(Fault fault, quint8 functionCode, int address, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
    m_faultFunction = functionCode;
    m_faultAddress = address;
    m_faultCount = fault == Fault::None ? 0 : count;
}

// The serving thread reads m_observer without the lock, so it is to be set before start().
void ModbusTcpPeer::setRequestObserver(std::function<void(const QByteArray &)> observer)
{
    m_observer = std::move(observer);
}

// The list is stored under one lock, so a client's read sees all of it or none. Values that fall
// outside the table are skipped.
void ModbusTcpPeer::setHoldingRegisters(int address, const QList<quint16> &values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < values.size(); ++i) {
        if (address + i >= 0 && address + i < m_tableSize)
            m_context->mapping->tab_registers[address + i] = values.at(i);
    }
}

void ModbusTcpPeer::setHoldingRegister(int address, quint16 value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < m_tableSize)
        m_context->mapping->tab_registers[address] = value;
}

// Gives 0 outside the table, the same as for a register that holds 0.
quint16 ModbusTcpPeer::holdingRegister(int address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return address >= 0 && address < m_tableSize ? m_context->mapping->tab_registers[address] : 0;
}

// Modbus clients can only read input registers, so their values come from here.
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

// Returns a copy, in order of arrival. The log keeps growing across stop() and start() until
// clearRequests().
QList<QByteArray> ModbusTcpPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Filters the copy from requests(), which takes the lock itself; locking here as well would
// deadlock.
QList<QByteArray> ModbusTcpPeer::requests(quint8 functionCode) const
{
    QList<QByteArray> matching;
    for (const QByteArray &request : requests()) {
        if (request.size() > 7 && quint8(request.at(7)) == functionCode)
            matching.append(request);
    }
    return matching;
}

// Indexes taken from the log before this call no longer fit, as the next request is number 0
// again.
void ModbusTcpPeer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace ControllerSimulation
