#include "d_worker_serial.h"

#include "d_bluetooth_preparation.h"

#include <utilities/d_utilities.h>

#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <cerrno>

#include <poll.h>

namespace SerialDriver {

namespace {

const QByteArray c_validatorSeparator = QByteArrayLiteral("||");

const QString c_devicePath = QStringLiteral("devicePath");
const QString c_baudRate = QStringLiteral("baud_rate");
const QString c_dataBits = QStringLiteral("data_bits");
const QString c_parity = QStringLiteral("parity");
const QString c_stopBits = QStringLiteral("stop_bits");
const QString c_flowControl = QStringLiteral("flow_control");
const QString c_timeout = QStringLiteral("timeout");
const QString c_rawMode = QStringLiteral("rawMode");
const QString c_parallelListening = QStringLiteral("parallelListening");
const QString c_validator = QStringLiteral("validator");
const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
const QString c_responseFrame = QStringLiteral("responseFrame");
const QString c_ackFrame = QStringLiteral("ackFrame");
const QString c_orderId = QStringLiteral("orderId");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_connected = QStringLiteral("connected");
const QString c_cmdSuccess = QStringLiteral("cmd_success");

//! A value the caller really gave: present and valid.
bool given(const QVariantMap &map, const QString &key)
{
    return map.value(key).isValid();
}

//! Whether the line behind \a descriptor is gone: its far end closed, or the adapter unplugged.
bool lineHungUp(int descriptor)
{
    pollfd line { descriptor, POLLIN, 0 };
    int polled = 0;
    do
        polled = ::poll(&line, 1, 0);
    while (polled < 0 && errno == EINTR);
    return polled < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

const QString DWorkerSerial::bluetoothPath = QStringLiteral("bluetooth");

DWorkerSerial::DWorkerSerial(const QString &name)
    : DAbstractWorker(name)
    , m_receptionTimer(new QTimer(this))
    , m_keepAliveTimer(new QTimer(this))
    , m_bluetooth(new DBluetoothPreparation(this))
{
    m_receptionTimer->setSingleShot(true);
    m_keepAliveTimer->setSingleShot(true);

    declareFunction(QStringLiteral("connect"), DWorkerFunction(this, &DWorkerSerial::cbSerialConnect));
    declareFunction(QStringLiteral("disconnect"), DWorkerFunction(this, &DWorkerSerial::cbSerialDisconnect));
    declareFunction(QStringLiteral("listenEventsData"), DWorkerFunction(this, &DWorkerSerial::cbListenEventsData));
    declareFunction(QStringLiteral("stopListening"), DWorkerFunction(this, &DWorkerSerial::cbStopListening));
    declareFunction(QStringLiteral("write"), DWorkerFunction(this, &DWorkerSerial::cbWrite));
    declareFunction(QStringLiteral("setKeepAliveFonction"),
        DWorkerFunction(this, &DWorkerSerial::cbSetKeepAliveFunction));
    declareFunction(QStringLiteral("changeDevicePath"), DWorkerFunction(this, &DWorkerSerial::cbChangeDevicePath));
    declareFunction(QStringLiteral("setParallelListening"),
        DWorkerFunction(this, &DWorkerSerial::cbSetParallelListening));

    connect(m_receptionTimer, &QTimer::timeout, this, &DWorkerSerial::onReceptionTimeout);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &DWorkerSerial::onKeepAliveTimeout);
    connect(m_bluetooth, &DBluetoothPreparation::finished, this, &DWorkerSerial::onBluetoothPrepared);
    // The base ends orders of its own accord too: it gives up a link whose orders keep failing.
    connect(this, &DAbstractWorker::sigOrderDone, this, &DWorkerSerial::onOrderEnded);
    connect(this, &DAbstractWorker::sigOrderError, this, &DWorkerSerial::onOrderEnded);
}

DWorkerSerial::~DWorkerSerial()
{
    m_bluetooth->abort();
    closePort(true);
}

bool DWorkerSerial::isConnected()
{
    return m_bluetoothReady || (m_serialPort && m_serialPort->isOpen());
}

QVariantMap DWorkerSerial::analyseReceivedData(const QByteArray &data)
{
    Q_UNUSED(data)
    return QVariantMap();
}

bool DWorkerSerial::frameMatchesValidator(const QByteArray &frame, const QByteArray &validator)
{
    const int separator = validator.indexOf(c_validatorSeparator);
    if (separator >= 0)
        return frame.contains(validator.mid(separator + c_validatorSeparator.size()));
    return frame.startsWith(validator);
}

void DWorkerSerial::sltStopOrder(qulonglong orderId)
{
    removeListener(orderId);
    if (orderId != 0 && orderId == m_connectOrderId) {
        // The link lives as long as its connect order: a stopped one leaves the port closed, whatever becomes of
        // the "disconnect" sent after it.
        m_connectOrderId = 0;
        m_bluetooth->abort();
        m_bluetoothOrderId = 0;
        closePort(true);
    }
    DAbstractWorker::sltStopOrder(orderId);
}

void DWorkerSerial::onOrderEnded(qulonglong orderId)
{
    removeListener(orderId);
    if (orderId == 0 || orderId != m_connectOrderId || !m_connectHeld)
        return;
    m_connectOrderId = 0;
    if (!isConnected() && !m_bluetooth->isRunning())
        return;
    // The element was told that its link is gone: the port must not stay open behind its back. Closed once the
    // base is done with the order, before any later order runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_connectOrderId != 0)
                return; // a new connect took the link over meanwhile
            m_bluetooth->abort();
            m_bluetoothOrderId = 0;
            closePort(true);
        },
        Qt::QueuedConnection);
}

// -------------------------------------------------------------- functions

bool DWorkerSerial::cbSerialConnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    const QString path = in.value(c_devicePath).toString();
    bool usable = checkParameters(in, orderId);
    if (usable && path.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  No device path specified";
        usable = false;
    }
    if (!usable) {
        // Answered at once: a connect order held open as a subscription would otherwise never hear of it.
        setStatus(CePsFailure);
        setAsyncResult(orderId, out);
        out.insert(c_connected, false);
        setAsyncResults(orderId, { { c_doneOk, true }, { c_connected, false } });
        return true;
    }

    m_bluetooth->abort();
    m_bluetoothOrderId = 0;
    closePort(true);
    m_connectionParameters = in;
    applyModes(in);
    m_connectOrderId = orderId;
    m_connectHeld = in.value(QStringLiteral("subscription")).toBool();
    setAsyncResult(orderId, out);
    out.insert(c_connected, false);

    if (path == bluetoothPath) {
        // The outcome comes once bluetoothctl has answered.
        m_bluetoothOrderId = orderId;
        m_bluetooth->start();
        return true;
    }
    const bool opened = openPort(in);
    m_connectionParameters = in;
    setAsyncResults(orderId, { { c_doneOk, true }, { c_connected, opened } });
    return true;
}

void DWorkerSerial::onBluetoothPrepared(bool ready)
{
    const quint64 orderId = m_bluetoothOrderId;
    m_bluetoothOrderId = 0;
    if (orderId == 0)
        return;
    m_bluetoothReady = ready;
    setStatus(ready ? CePsConnected : CePsFailure);
    setAsyncResults(orderId, { { c_doneOk, true }, { c_connected, ready } });
}

bool DWorkerSerial::cbSerialDisconnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(in)
    setStatus(CePsDisconnecting);
    removeListener(orderId);
    m_bluetooth->abort();
    m_bluetoothOrderId = 0;
    closePort(true);
    out = { { c_doneOk, true }, { c_connected, false } };
    return true;
}

bool DWorkerSerial::cbListenEventsData(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(out)
    const QByteArray validator = in.value(c_validator).toByteArray();
    // After the listeners of the same validator: a newcomer joins them.
    const auto place = std::upper_bound(m_listeners.begin(), m_listeners.end(), validator,
        [](const QByteArray &value, const Listener &listener) { return value < listener.validator; });
    m_listeners.insert(place, Listener { validator, orderId });
    // The empty first answer tells the listening that its slot is open.
    return true;
}

bool DWorkerSerial::cbStopListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(out)
    const quint64 target = in.value(c_orderId).toULongLong();
    removeListener(target != 0 ? target : orderId);
    return true;
}

bool DWorkerSerial::cbWrite(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!m_serialPort || !m_serialPort->isOpen()) {
        // Connected to the Bluetooth controller with no device file bound: nothing can go out.
        D_LOG(critical) << "[-- Serial Worker --] Serial pointer is null";
        out = { { c_cmdSuccess, false } };
        return false;
    }
    if (!checkParameters(in, orderId)) {
        out = { { c_cmdSuccess, false } };
        return false;
    }
    if (!in.contains(c_frame)) {
        D_LOG(critical) << "ERROR: No frame provided for orderId =" << orderId;
        out = { { c_cmdSuccess, false } };
        return false;
    }
    bool ok = false;
    int timeout = int(in.value(c_timeout).toUInt(&ok));
    if (!ok)
        timeout = defaultWriteTimeout;

    const QByteArray frame = in.value(c_frame).toByteArray();
    if (m_serialPort->write(frame) != -1 && m_serialPort->waitForBytesWritten(timeout)) {
        out = { { c_cmdSuccess, true } };
        return true;
    }
    D_LOG(critical) << "ERROR: Could not write data to serial port for orderId =" << orderId
                    << m_serialPort->errorString();
    out = { { c_cmdSuccess, false } };
    return false;
}

bool DWorkerSerial::cbSetKeepAliveFunction(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    if (!in.contains(c_frame)) {
        D_LOG(critical) << "Request parameters does not contain frame";
        return false;
    }
    m_keepAliveFrame = in.value(c_frame).toByteArray();
    m_keepAliveResponseFrame = in.value(c_responseFrame).toByteArray();
    m_keepAliveAckFrame = in.value(c_ackFrame).toByteArray();
    if (given(in, c_parallelListening))
        m_parallelListening = in.value(c_parallelListening).toBool();
    if (given(in, c_timeout))
        m_connectionParameters.insert(c_timeout, in.value(c_timeout));
    m_missedKeepAlives = 0;
    m_keepAliveEnabled = true;
    m_awaitingKeepAliveAnswer = false;
    startKeepAliveTimer(configuredKeepAliveInterval());
    out = { { c_doneOk, true } };
    return true;
}

bool DWorkerSerial::cbChangeDevicePath(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    if (!checkParameters(in, orderId) || !given(in, c_devicePath)) {
        if (!in.isEmpty())
            D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  No device path specified";
        setStatus(CePsFailure);
        out = { { c_doneOk, false } };
        return true;
    }
    m_connectionParameters.insert(c_devicePath, in.value(c_devicePath).toString());
    closePort(false);
    applyModes(in);
    out = { { c_doneOk, openPort(m_connectionParameters) } };
    return true;
}

bool DWorkerSerial::cbSetParallelListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    if (given(in, c_parallelListening))
        m_parallelListening = in.value(c_parallelListening).toBool();
    out = { { c_doneOk, true } };
    return true;
}

// --------------------------------------------------------------- the link

bool DWorkerSerial::checkParameters(const QVariantMap &in, quint64 orderId) const
{
    if (!in.isEmpty())
        return true;
    D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
    return false;
}

bool DWorkerSerial::openPort(const QVariantMap &parameters)
{
    setStatus(CePsConnecting);
    const QString path = parameters.value(c_devicePath).toString();
    m_serialPort.reset(new QSerialPort(path));
    m_serialPort->setBaudRate(qint32(parameters.value(c_baudRate).toUInt()));
    m_serialPort->setDataBits(QSerialPort::DataBits(parameters.value(c_dataBits).toUInt()));
    m_serialPort->setParity(QSerialPort::Parity(parameters.value(c_parity).toUInt()));
    m_serialPort->setStopBits(QSerialPort::StopBits(parameters.value(c_stopBits).toUInt()));
    m_serialPort->setFlowControl(QSerialPort::FlowControl(parameters.value(c_flowControl).toUInt()));
    // What the device sends past this waits in the system's buffers while the worker is busy.
    m_serialPort->setReadBufferSize(64 * 1024);
    connect(m_serialPort.data(), &QSerialPort::readyRead, this, &DWorkerSerial::onReadyRead);
    connect(m_serialPort.data(), &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) { onPortError(int(error)); });
    if (!m_serialPort->open(QIODevice::ReadWrite)) {
        // Told once: the command does not retry, the caller decides when to connect again.
        D_LOG(critical) << "ERROR: Could not open serial port" << path << ":" << m_serialPort->errorString();
        m_serialPort->disconnect(this);
        setStatus(CePsFailure);
        return false;
    }
    setStatus(CePsConnected);
    m_connectionParameters = parameters;
    return true;
}

void DWorkerSerial::closePort(bool report)
{
    m_bluetoothReady = false;
    if (m_serialPort) {
        m_serialPort->disconnect(this);
        m_serialPort->close();
    }
    m_frames.clear();
    // The listenings stood on this link: each hears that it has ended, or
    // its device would listen on to a port that brings nothing.
    const QList<Listener> listeners = std::exchange(m_listeners, {});
    for (const Listener &listener : listeners)
        failOrder(listener.orderId, QStringLiteral("Link closed"));
    m_receptionTimer->stop();
    m_keepAliveTimer->stop();
    m_missedKeepAlives = 0;
    m_keepAliveEnabled = false;
    m_awaitingKeepAliveAnswer = false;
    if (report)
        setStatus(CePsDisconnected);
}

void DWorkerSerial::onPortError(int error)
{
    // A line whose far end is gone fails every read from then on (a pseudo-terminal reports a read error, an
    // unplugged adapter a resource error): kept open, the port would report it again at once, for ever.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !m_serialPort
        || !m_serialPort->isOpen())
        return;
    // The port reads without waiting, so a read that finds the bytes already taken comes back empty, which
    // the port reports as a read error as well; only a line that is hung up is lost.
    if (error == QSerialPort::ReadError && !lineHungUp(int(m_serialPort->handle()))) {
        D_LOG(debug) << "[-- Serial Worker --] A read found nothing on a line still there:"
                     << m_serialPort->errorString();
        m_serialPort->clearError();
        return;
    }
    D_LOG(critical) << "[-- Serial Worker --] Serial port lost:" << m_serialPort->errorString();
    closePort(true);
    reportLinkLost();
}

void DWorkerSerial::reportLinkLost()
{
    setAsyncResults(m_connectOrderId, { { c_doneOk, true }, { c_connected, false } });
}

void DWorkerSerial::applyModes(const QVariantMap &parameters)
{
    if (given(parameters, c_rawMode))
        m_rawMode = parameters.value(c_rawMode).toBool();
    if (given(parameters, c_parallelListening))
        m_parallelListening = parameters.value(c_parallelListening).toBool();
}

int DWorkerSerial::configuredKeepAliveInterval() const
{
    bool ok = false;
    const int interval = m_connectionParameters.value(c_timeout).toInt(&ok);
    return ok ? interval : defaultKeepAliveInterval;
}

void DWorkerSerial::startKeepAliveTimer(int interval)
{
    if (!m_keepAliveEnabled)
        return;
    m_keepAliveTimer->start(interval > 0 ? interval : configuredKeepAliveInterval());
}

// -------------------------------------------------------------- reception

void DWorkerSerial::onReadyRead()
{
    if (!m_serialPort) {
        D_LOG(critical) << "Serial pointer is null";
        return;
    }
    m_receptionTimer->stop();
    const QByteArray chunk = m_serialPort->readAll();
    if (m_rawMode) {
        if (!chunk.isEmpty())
            analyseFrame(chunk);
        return;
    }

    m_frames.append(chunk);
    QByteArray frame;
    // A frame handed on may close the link, which empties the cutter: the loop ends there.
    while (m_frames.takeFrame(frame))
        analyseFrame(frame);
    if (m_frames.settle())
        m_receptionTimer->start(receptionDelay);
}

void DWorkerSerial::onReceptionTimeout()
{
    if (m_frames.isEmpty())
        return;
    analyseFrame(m_frames.takeRemainder());
}

void DWorkerSerial::analyseFrame(const QByteArray &frame)
{
    if (m_awaitingKeepAliveAnswer) {
        if (m_keepAliveResponseFrame.isEmpty()) {
            // Without an answer of its own, whatever the device sends shows that it is there; it is data all
            // the same.
            m_awaitingKeepAliveAnswer = false;
            m_missedKeepAlives = 0;
            startKeepAliveTimer(configuredKeepAliveInterval());
            dispatchFrame(frame);
            return;
        }
        if (frame.contains(m_keepAliveResponseFrame)) {
            m_awaitingKeepAliveAnswer = false;
            if (!m_keepAliveAckFrame.isEmpty() && m_serialPort) {
                const qint64 written = m_serialPort->write(m_keepAliveAckFrame);
                if (written != m_keepAliveAckFrame.size())
                    D_LOG(critical) << "[-- Serial Worker --] Failed to send Keep-Alive ACK. Written:" << written
                                    << "Expected:" << m_keepAliveAckFrame.size();
            }
            m_missedKeepAlives = 0;
            startKeepAliveTimer(configuredKeepAliveInterval());
            return;
        }
        // A result the device sends while its answer is awaited is a result:
        // it goes to its listeners, and the answer is still awaited, its wait
        // running on, so a device that never answers is still found out.
        dispatchFrame(frame);
        return;
    }
    m_missedKeepAlives = 0;
    startKeepAliveTimer(configuredKeepAliveInterval());
    dispatchFrame(frame);
}

bool DWorkerSerial::countMiss()
{
    ++m_missedKeepAlives;
    if (m_missedKeepAlives < missLimit)
        return false;
    D_LOG(critical) << "[-- Serial Worker --] Keep-alive unanswered" << m_missedKeepAlives << "times: link lost";
    closePort(true);
    reportLinkLost();
    return true;
}

void DWorkerSerial::onKeepAliveTimeout()
{
    if (!m_serialPort || !m_serialPort->isOpen())
        return;
    if (m_awaitingKeepAliveAnswer && countMiss())
        return;
    m_awaitingKeepAliveAnswer = true;
    m_serialPort->write(m_keepAliveFrame);
    if (m_keepAliveEnabled)
        m_keepAliveTimer->start(keepAliveAnswerDelay);
}

void DWorkerSerial::dispatchFrame(const QByteArray &frame)
{
    if (m_parallelListening) {
        QList<quint64> everyone;
        for (const Listener &listener : qAsConst(m_listeners))
            if (listener.orderId != 0)
                everyone << listener.orderId;
        deliver(everyone, frame);
        return;
    }

    const auto takes = [&frame](const Listener &listener, bool withSeparator) {
        return listener.orderId != 0 && !listener.validator.isEmpty()
            && listener.validator.contains(c_validatorSeparator) == withSeparator
            && frameMatchesValidator(frame, listener.validator);
    };
    auto chosen = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
        [&takes](const Listener &listener) { return takes(listener, false); });
    if (chosen == m_listeners.cend())
        chosen = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
            [&takes](const Listener &listener) { return takes(listener, true); });
    if (chosen == m_listeners.cend())
        chosen = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
            [](const Listener &listener) { return listener.orderId != 0 && listener.validator.isEmpty(); });
    if (chosen == m_listeners.cend())
        return;

    QList<quint64> selected;
    for (const Listener &listener : qAsConst(m_listeners))
        if (listener.orderId != 0 && listener.validator == chosen->validator)
            selected << listener.orderId;
    deliver(selected, frame);
}

void DWorkerSerial::deliver(const QList<quint64> &orderIds, const QByteArray &frame)
{
    const QVariantMap delivery { { c_frame, frame }, { c_number, QVariant::fromValue<quint32>(m_frameNumber) } };
    for (quint64 orderId : orderIds)
        setAsyncResults(orderId, delivery);
    ++m_frameNumber;
}

bool DWorkerSerial::removeListener(quint64 orderId)
{
    if (orderId == 0)
        return false;
    const auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
        [orderId](const Listener &listener) { return listener.orderId == orderId; });
    if (found == m_listeners.end())
        return false;
    m_listeners.erase(found);
    return true;
}

} // namespace SerialDriver
