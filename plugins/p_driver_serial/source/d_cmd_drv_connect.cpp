/*
 * Opens a serial link and keeps the order alive to follow its state. executeTheCommand() sends the
 * connect directly for the Bluetooth path; for USB it first subscribes to a device that matches a
 * hint, and the answer leads through openDevice() to the same sendConnect(). The worker's answers
 * reach cbConnectReply(), which publishes changes and ends the order when an open link is lost.
 * takeDeviceArrived() opens again for a device plugged in later. m_connectInstructionId,
 * m_answered and m_connected carry the state between these callbacks.
 */
#include "d_cmd_drv_connect.h"

#include "d_bluetooth_preparation.h"
#include "d_worker_serial.h"

#include <utilities/d_utilities.h>

#include <QUuid>

namespace SerialDriver {

namespace {

const QString c_connected = QStringLiteral("connected");
const QString c_baudRate = QStringLiteral("baud_rate");
const QString c_timeout = QStringLiteral("timeout");
const QUuid c_usbServiceId { QStringLiteral("{bda37598-42df-4a9a-9786-06da1d4815b6}") };
const int c_subscribeTimeout = 9000;
// The controller's preparation runs up to four bluetoothctl calls, each bounded on its own.
const int c_bluetoothTimeout = 4 * DBluetoothPreparation::callTimeout;

} // namespace

DCmdDrvConnect::DCmdDrvConnect(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("connect"), QStringLiteral("disconnect"), parameters, parent)
{
    setDescription(QStringLiteral("Configure serial connection"));
    declareAParameter(QStringLiteral("devicePath"), QStringLiteral("strg"), QStringLiteral("Serial file path in /dev"));
    declareAParameter(c_baudRate, QStringLiteral("ui16"), QStringLiteral("Transfer speed"), 9600);
    declareAParameter(QStringLiteral("data_bits"), QStringLiteral("ui16"), QStringLiteral("Data bits per bytes"), 8);
    declareAParameter(QStringLiteral("parity"), QStringLiteral("ui16"), QStringLiteral("Parity bit (see qserialport doc)"),
        0);
    declareAParameter(QStringLiteral("stop_bits"), QStringLiteral("ui16"), QStringLiteral("Stop bits"), 1);
    declareAParameter(QStringLiteral("flow_control"), QStringLiteral("ui16"),
        QStringLiteral("Enable RTS/CTS or software for flow control (see qserialport doc)"), 0);
    declareAParameter(c_timeout, QStringLiteral("ui16"), QStringLiteral("maximum delay to answer to a request"), 2000);
    declareAResult(c_connected, QStringLiteral("bool"), QStringLiteral("Return TRUE if connected, FALSE otherwise"));
    DUsbDevice::registerMetaTypes();
}

DCmdDrvConnect::DCmdDrvConnect(QObject *parent)
    : DCmdDrvConnect(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvConnect::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvConnect>(new DCmdDrvConnect(parameters, parent()));
}

// Splits the text into exactly four fields: serial number, subsystem, vendor and product.
// "S1;tty;12ab;34cd" fills all four, and ";tty;12ab;34cd" still has four parts, with an empty
// serial number. Any other count sets ok to false and returns a default hint.
DUsbDevice DCmdDrvConnect::hintFromUsbPath(const QString &usbPath, bool *ok)
{
    const QStringList parts = usbPath.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    *ok = parts.size() == 4;
    DUsbDevice hint;
    if (!*ok)
        return hint;
    // An empty part stays an empty text, not a null one: it asks for an empty field.
    const auto text = [](const QString &part) { return part.isNull() ? QString(QLatin1String("")) : part; };
    hint.serialNumber = text(parts.at(0));
    hint.subsystem = text(parts.at(1));
    hint.vendorId = text(parts.at(2));
    hint.productId = text(parts.at(3));
    return hint;
}

// Takes the first path that contains "/dev/": from "/sys/x" and "/dev/ttyUSB0" it returns the
// second. A null string means that there is none, which openDevice() treats as a failed
// connection.
QString DCmdDrvConnect::devicePathOf(const DUsbDevice &device)
{
    for (const QString &path : device.devicePaths)
        if (path.contains(QLatin1String("/dev/")))
            return path;
    return QString();
}

bool DCmdDrvConnect::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString usbPath = getParameterById(QStringLiteral("usbPath"), QMetaType::QString).toString();
    if (usbPath.isEmpty()) {
        D_LOG(critical) << "ERROR: serial usb path is empty";
        return true;
    }
    // This path names no USB device, so the subscription is skipped and the worker is asked at
    // once.
    if (usbPath == DWorkerSerial::bluetoothPath) {
        QVariantMap parameters = connectParameters(DWorkerSerial::bluetoothPath);
        parameters.insert(c_baudRate, getParameterValue(c_baudRate).toUInt());
        parameters.insert(c_timeout, getParameterValue(c_timeout).toUInt());
        // The instruction may wait 4 * 5000 = 20000 ms, while the timeout inside the parameters
        // keeps the command's own value, declared with a default of 2000. Using that shorter value
        // here could end the wait before the preparation is through.
        sendConnect(parameters, c_bluetoothTimeout);
        return true;
    }

    bool wellFormed = false;
    const DUsbDevice hint = hintFromUsbPath(usbPath, &wellFormed);
    if (!wellFormed) {
        D_LOG(critical) << "ERROR: usb path parameters does not have the correct size";
        return true;
    }
    // The hint travels as a QVariant holding a DUsbDevice, the same type that openDevice() unpacks
    // from "usbDev" in the answer.
    const QVariantMap subscription { { QStringLiteral("hint"), QVariant::fromValue(hint) },
        { QStringLiteral("orderId"), QVariant::fromValue<quint64>(getOrderId()) } };
    return addInstruction(c_usbServiceId, QStringLiteral("subscribe"), subscription, c_subscribeTimeout,
               DReplyCallback(this, &DCmdDrvConnect::cbSubscribeReply))
        != 0;
}

bool DCmdDrvConnect::cbSubscribeReply(quint64 instructionId, const QVariantMap &reply)
{
    // Success without a device is no use, so both are required. m_answered stays false here, so if
    // the device arrives later, the first connect answer is still published as a first outcome.
    if (!reply.value(QStringLiteral("cmd_success")).toBool() || !reply.contains(QStringLiteral("usbDev")))
        return commandUpdateResult(c_connected, false);
    return openDevice(instructionId, reply);
}

void DCmdDrvConnect::takeDeviceArrived(const QVariantMap &notification)
{
    // A link that is up has its device already.
    if (m_connected || !notification.value(QStringLiteral("cmd_success")).toBool()
        || !notification.contains(QStringLiteral("usbDev")))
        return;
    // An earlier open of this order that failed goes before the new one.
    if (m_connectInstructionId != 0) {
        stopTheInstruction(m_connectInstructionId);
        // Cleared before openDevice(), which can return early when the device has no usable path;
        // the id would otherwise still name the stopped instruction.
        m_connectInstructionId = 0;
    }
    D_LOG(info) << "INFO: Serial driver: the device the connection waits for is plugged in; order" << getOrderId();
    // No subscription reply stands behind this call, hence the 0; openDevice() uses the id only in
    // its log line.
    openDevice(0, notification);
}

bool DCmdDrvConnect::openDevice(quint64 instructionId, const QVariantMap &reply)
{
    const QVariant device = reply.value(QStringLiteral("usbDev"));
    // A value of another type becomes an empty device, which has no path and so takes the failure
    // branch below.
    m_usbDevice = device.canConvert<DUsbDevice>() ? device.value<DUsbDevice>() : DUsbDevice();
    const QString devicePath = devicePathOf(m_usbDevice);
    if (devicePath.isEmpty()) {
        D_LOG(critical) << "ERROR: Invalid path for usb device. instructionId =" << instructionId;
        return commandUpdateResult(c_connected, false);
    }

    QVariantMap parameters = connectParameters(devicePath);
    bool ok = false;
    // Read as Int, with -1 standing for a value not given. 115200 is used as it is; -1 converts
    // well but fails the >= 0 test, so the rate then comes from getParameterValue().
    const int configuredBaudRate = getParameterById(c_baudRate, QMetaType::Int, -1).toInt(&ok);
    parameters.insert(c_baudRate, ok && configuredBaudRate >= 0 ? configuredBaudRate
                                                                 : int(getParameterValue(c_baudRate).toUInt()));
    const int timeout = int(getParameterValue(c_timeout).toUInt());
    parameters.insert(c_timeout, timeout);
    // The same limit serves twice: as the worker's parameter and as the time allowed for this
    // instruction.
    return sendConnect(parameters, timeout) != 0;
}

// Builds the part common to both kinds of link. Baud rate and timeout are left to the callers,
// which derive them in different ways.
QVariantMap DCmdDrvConnect::connectParameters(const QString &devicePath)
{
    QVariantMap parameters { { QStringLiteral("devicePath"), devicePath },
        // Held open, so that a link lost later reaches this order.
        { QStringLiteral("subscription"), true } };
    for (const char *name : { "data_bits", "parity", "stop_bits", "flow_control" }) {
        const QString key = QString::fromLatin1(name);
        parameters.insert(key, getParameterValue(key).toUInt());
    }
    return parameters;
}

quint64 DCmdDrvConnect::sendConnect(const QVariantMap &parameters, int timeoutMs)
{
    // The id is kept because the subscription stays open: takeDeviceArrived() and
    // finishTheCommand() need it to stop the instruction. It is 0 when none was created.
    m_connectInstructionId = addInstruction(QString(), QStringLiteral("connect"), parameters, timeoutMs,
        DReplyCallback(this, &DCmdDrvConnect::cbConnectReply));
    return m_connectInstructionId;
}

// Runs for each answer of the open subscription, not just once. For the answers empty, true, true,
// false it ignores the first, publishes the second, skips the repeat and ends the order on the
// last. A first answer of false is published but leaves the order open, so a later true can still
// be told.
bool DCmdDrvConnect::cbConnectReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_connected)) {
        // The subscription's first, empty answer carries no link state yet.
        if (reply.isEmpty())
            return true;
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    const bool connected = reply.value(c_connected).toBool();
    if (!m_answered) {
        // The first outcome is told either way, so that a caller hears of a port that would not open.
        m_answered = true;
        m_connected = connected;
        return commandUpdateResult(c_connected, connected);
    }
    if (connected == m_connected)
        return true;
    // Updated before the order is finished, because cbDisconnectReply() publishes m_connected and
    // must find the lost state there.
    m_connected = connected;
    if (connected)
        return commandUpdateResult(c_connected, true);
    // The link is gone: the order ends, and the port with it.
    bool ok = false;
    finishTheCommand(ok);
    return true;
}

// Stops the subscription first and asks for the disconnect only if that worked; ok then tells
// whether the disconnect instruction was created. If no connect was ever sent, the caller's ok
// goes to commandFinish() unchanged.
bool DCmdDrvConnect::finishTheCommand(bool &ok)
{
    if (m_connectInstructionId != 0) {
        if (stopTheInstruction(m_connectInstructionId))
            ok = addInstruction(QString(), QStringLiteral("disconnect"), QVariantMap(), 0,
                     DReplyCallback(this, &DCmdDrvConnect::cbDisconnectReply))
                != 0;
        else
            ok = false;
    }
    return commandFinish(ok);
}

bool DCmdDrvConnect::cbDisconnectReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_connected)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    const bool published = commandUpdateResult(c_connected, m_connected);
    // commandFinish() gets a copy, so the return value remains the outcome of publishing.
    bool done = published;
    commandFinish(done);
    return published;
}

} // namespace SerialDriver
