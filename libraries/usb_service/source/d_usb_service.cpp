#include <usb_service/d_usb_service.h>
#include <usb_service/d_usb_device_watcher.h>
#include <usb_service/d_usb_register.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QSequentialIterable>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_GLOBAL_STATIC(QPointer<DUsbService>, g_usbSrvcInstance)

constexpr char permanentDisconnectCode[] = "usbPermanentDisconnect";
constexpr char connectCode[] = "usbConnect";
constexpr char disconnectCode[] = "usbDisconnect";
constexpr char soundSubsystem[] = "sound";
constexpr char successKey[] = "cmd_success";
constexpr char orderIdKey[] = "orderId";
constexpr char reserveKey[] = "reserve";
constexpr char productIdKey[] = "productId";

// The hints of a "hintList": the records of any sequence the value holds;
// a value that is no sequence, or holds no record, gives no hint.
QList<DUsbDevice> hintsOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QList<DUsbDevice>>())
        return value.value<QList<DUsbDevice>>();
    QList<DUsbDevice> hints;
    if (!value.canConvert<QVariantList>())
        return hints;
    const QSequentialIterable items = value.value<QSequentialIterable>();
    for (const QVariant &item : items) {
        if (item.canConvert<DUsbDevice>())
            hints.append(item.value<DUsbDevice>());
    }
    return hints;
}

bool isTextMatching(const QString &field, const QString &wanted)
{
    return wanted.isNull() || field.compare(wanted, Qt::CaseSensitive) == 0;
}

} // namespace

bool DUsbService::ClientRegister::operator==(const ClientRegister &other) const
{
    return clientId == other.clientId && orderId == other.orderId && productId == other.productId
        && hints == other.hints;
}

QString DUsbService::serviceName()
{
    return QStringLiteral("Service USB");
}

QUuid DUsbService::serviceId()
{
    return QUuid(QStringLiteral("{bda37598-42df-4a9a-9786-06da1d4815b6}"));
}

const QString DUsbService::c_systemRegisterPath = QStringLiteral("/tmp/usb-register.csv");

QString DUsbService::stationRegisterPath(const QString &configurationDirectory, const QString &systemPath)
{
    const QString own = QDir(configurationDirectory).filePath(QStringLiteral("usb-register.csv"));
    if (QFileInfo::exists(own))
        return own;
    struct stat status {};
    if (::stat(QFile::encodeName(systemPath).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && (status.st_uid == ::geteuid() || status.st_uid == 0) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return systemPath;
    if (QFileInfo::exists(systemPath))
        D_STATIC_LOG(critical) << "ERROR: The USB device register" << systemPath
                               << "is not read: another account may write it";
    return own;
}

QPointer<DUsbService> DUsbService::initService(const QString &registerFilePath, QObject *parent)
{
    if (g_usbSrvcInstance.isDestroyed()) {
        D_STATIC_LOG(critical) << "DUsbService::initService: g_usbSrvcInstance is null";
        return {};
    }
    if (!g_usbSrvcInstance->isNull())
        D_STATIC_LOG(critical) << "ERROR: Usb service already initialized";
    else
        new DUsbService(registerFilePath, parent);
    return *g_usbSrvcInstance;
}

DUsbService::DUsbService(const QString &registerFilePath, QObject *parent)
    : QObject(parent)
    , m_registerFilePath(registerFilePath)
{
    DUsbDevice::registerMetaTypes();
    // The messenger announces itself on the bus under its parent's name.
    setObjectName(serviceName());

    QFile file(m_registerFilePath);
    const bool opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!opened)
        D_LOG(critical) << "ERROR: DUsbService: Could not open" << m_registerFilePath << ":" << file.errorString();

    if (!g_usbSrvcInstance.isDestroyed())
        *g_usbSrvcInstance = this;

    if (!opened || !openEndpoint())
        return;
    readRegister(file);
}

DUsbService::~DUsbService() = default;

bool DUsbService::openEndpoint()
{
    m_messenger = DMessenger::createAndInitMessenger(serviceName(), serviceId(), this);
    if (m_messenger.isNull() || !m_messenger->connectToManager()) {
        D_LOG(critical) << "ERROR: USB Service: failed to initialise DMessenger instance";
        m_messenger.reset();
        return false;
    }

    const struct
    {
        const char *name;
        bool (DUsbService::*handler)(quint64, const QUuid &, const QString &, const QVariantMap &, int);
    } instructions[] = {
        { "subscribe", &DUsbService::subscribe },
        { "unsubscribe", &DUsbService::unsubscribe },
        { "list", &DUsbService::getList },
        { "listenLastUsbConnected", &DUsbService::startListenToLastUsbConnected },
        { "stopListening", &DUsbService::stopListenToLastUsbConnected },
    };
    for (const auto &instruction : instructions) {
        if (!m_messenger->declareInstruction(QLatin1String(instruction.name),
                                             DMessenger::InstructionHandler(this, instruction.handler)))
            D_LOG(critical) << "ERROR: USB Service: cannot declare the instruction" << instruction.name;
    }
    return true;
}

void DUsbService::readRegister(QIODevice &file)
{
    QString badLine;
    const QList<DUsbDevice> devices = UsbRegister::read(file, &badLine);
    if (!badLine.isNull()) {
        D_LOG(critical) << "ERROR: Config file contain less than 4 fields at line" << badLine;
        D_LOG(critical) << "ERROR: Invalid line in config file" << m_registerFilePath << "at line" << badLine;
    }
    for (const DUsbDevice &device : devices) {
        m_devices.append(device);
        if (device.subsystem == QLatin1String(soundSubsystem))
            m_soundDevices.append(device);
    }
}

bool DUsbService::subscribe(quint64 orderId, const QUuid &source, const QString &commandName,
                            const QVariantMap &parameters, int replyTimeoutMs)
{
    Q_UNUSED(commandName)
    Q_UNUSED(replyTimeoutMs)
    const bool reserving = parameters.value(QLatin1String(reserveKey), false).toBool();

    const QVariant hint = parameters.value(QLatin1String(DUsbDeviceKeys::hint));
    const QVariant hintList = parameters.value(QLatin1String(DUsbDeviceKeys::hintList));
    const bool hasHintList = parameters.contains(QLatin1String(DUsbDeviceKeys::hintList));
    if (!hint.canConvert<DUsbDevice>() && !(hasHintList && hintList.canConvert<QVariantList>())) {
        D_LOG(critical) << "ERROR: USB Service: Missing hint parameter at subscribe. src =" << source
                        << "orderId =" << orderId;
        return false;
    }

    ClientRegister client;
    client.clientId = source;
    client.orderId = parameters.contains(QLatin1String(orderIdKey))
        ? parameters.value(QLatin1String(orderIdKey)).toULongLong()
        : orderId;
    client.hints = hasHintList ? hintsOf(hintList) : QList<DUsbDevice>{ hint.value<DUsbDevice>() };

    int success = 0;
    DUsbDevice matched;
    const auto match = std::find_if(m_devices.cbegin(), m_devices.cend(), [&client](const DUsbDevice &device) {
        return isHintMatching(device, client.hints);
    });
    if (match != m_devices.cend()) {
        matched = *match;
        success = 1;
        if (reserving) {
            reserve(matched, client);
            m_subscriptions.insert(matched, { client });
        } else {
            m_subscriptions[matched].append(client);
        }
    } else {
        addPending(client);
    }

    if (m_messenger.isNull()) {
        D_LOG(critical) << "DUsbService::subscribe: m_messenger is null";
        return false;
    }
    return m_messenger->sendAnOrderReply(source, orderId,
                                         { { QLatin1String(successKey), success },
                                           { QLatin1String(DUsbDeviceKeys::usbDev), QVariant::fromValue(matched) } })
        != 0;
}

bool DUsbService::unsubscribe(quint64 orderId, const QUuid &source, const QString &commandName,
                              const QVariantMap &parameters, int replyTimeoutMs)
{
    Q_UNUSED(commandName)
    Q_UNUSED(replyTimeoutMs)
    const QVariant value = parameters.value(QLatin1String(DUsbDeviceKeys::usbDev));
    if (!value.canConvert<DUsbDevice>()) {
        D_LOG(critical) << "ERROR: USB Service: Missing device at unsubscribe. src =" << source
                        << ", orderId =" << orderId;
        return false;
    }
    const DUsbDevice device = value.value<DUsbDevice>();
    const auto isSource = [&source](const ClientRegister &client) { return client.clientId == source; };

    bool found = false;
    const auto subscription = m_subscriptions.find(device);
    if (subscription != m_subscriptions.end()) {
        QList<ClientRegister> &clients = subscription.value();
        const auto client = std::find_if(clients.begin(), clients.end(), isSource);
        if (client != clients.end()) {
            clients.erase(client);
            found = true;
        }
        if (clients.isEmpty())
            m_subscriptions.erase(subscription);
    }

    // A reservation belongs to its holder: another client's unsubscribe
    // must not hand the device back to everyone.
    const auto reservation = m_reservations.find(device);
    if (reservation != m_reservations.end()) {
        if (reservation->clientId == source)
            m_reservations.erase(reservation);
        else
            D_LOG(warning) << "WARNING: USB Service: the reservation of" << device << "stays with"
                           << reservation->clientId << ", not" << source;
    }

    if (!found) {
        const auto pending = std::find_if(m_pendingSubscriptions.begin(), m_pendingSubscriptions.end(),
                                          [&](const ClientRegister &client) {
                                              return isSource(client) && isHintMatching(device, client.hints);
                                          });
        if (pending != m_pendingSubscriptions.end()) {
            m_pendingSubscriptions.erase(pending);
            found = true;
        }
    }

    if (m_messenger.isNull()) {
        D_LOG(critical) << "DUsbService::unsubscribe: m_messenger is null";
        return false;
    }
    return m_messenger->sendAnOrderReply(source, orderId, { { QLatin1String(successKey), found } }) != 0;
}

bool DUsbService::getList(quint64 orderId, const QUuid &source, const QString &commandName,
                          const QVariantMap &parameters, int replyTimeoutMs)
{
    Q_UNUSED(commandName)
    Q_UNUSED(parameters)
    Q_UNUSED(replyTimeoutMs)
    if (m_messenger.isNull()) {
        D_LOG(critical) << "DUsbService::getList: m_messenger is null";
        return false;
    }
    return m_messenger->sendAnOrderReply(
               source, orderId, { { QLatin1String(DUsbDeviceKeys::usbList), QVariant::fromValue(m_devices) } })
        != 0;
}

bool DUsbService::startListenToLastUsbConnected(quint64 orderId, const QUuid &source, const QString &commandName,
                                                const QVariantMap &parameters, int replyTimeoutMs)
{
    Q_UNUSED(commandName)
    Q_UNUSED(replyTimeoutMs)
    m_lastUsbListener.clientId = source;
    m_lastUsbListener.orderId = orderId;
    if (parameters.contains(QLatin1String(productIdKey)))
        m_lastUsbListener.productId = parameters.value(QLatin1String(productIdKey)).toString();
    return true;
}

bool DUsbService::stopListenToLastUsbConnected(quint64 orderId, const QUuid &source, const QString &commandName,
                                               const QVariantMap &parameters, int replyTimeoutMs)
{
    Q_UNUSED(orderId)
    Q_UNUSED(commandName)
    Q_UNUSED(parameters)
    Q_UNUSED(replyTimeoutMs)
    // Only the listener itself may stop listening; any other endpoint would
    // silently take the arrivals away from it.
    if (source != m_lastUsbListener.clientId) {
        D_LOG(warning) << "WARNING: USB Service: stopListening refused, src =" << source
                       << "is not the listener" << m_lastUsbListener.clientId;
        return false;
    }
    m_lastUsbListener = ClientRegister();
    return true;
}

void DUsbService::reserve(const DUsbDevice &device, const ClientRegister &client)
{
    const auto subscription = m_subscriptions.find(device);
    if (subscription != m_subscriptions.end()) {
        sendNotification(QLatin1String(permanentDisconnectCode), subscription.value(), subscription.key());
        subscription.value() = { client };
    }
    m_reservations.insert(device, client);
}

void DUsbService::sendNotification(const QString &code, const QUuid &destination, quint64 orderId,
                                   const DUsbDevice &device)
{
    if (m_messenger.isNull())
        return;
    m_messenger->sendACommand(destination, code,
                              { { QLatin1String(successKey), true },
                                { QLatin1String(orderIdKey), QVariant::fromValue<qulonglong>(orderId) },
                                { QLatin1String(DUsbDeviceKeys::usbDev), QVariant::fromValue(device) } });
}

void DUsbService::sendNotification(const QString &code, const QList<ClientRegister> &clients,
                                   const DUsbDevice &device)
{
    for (const ClientRegister &client : clients)
        sendNotification(code, client.clientId, client.orderId, device);
}

bool DUsbService::isHintMatching(const DUsbDevice &device, const DUsbDevice &hint)
{
    const bool textsMatch = isTextMatching(device.serialNumber, hint.serialNumber)
        && isTextMatching(device.subsystem, hint.subsystem) && isTextMatching(device.busPath, hint.busPath)
        && isTextMatching(device.vendorId, hint.vendorId) && isTextMatching(device.productId, hint.productId);
    if (!textsMatch)
        return false;
    return std::all_of(hint.devicePaths.cbegin(), hint.devicePaths.cend(),
                       [&device](const QString &path) { return device.devicePaths.contains(path); });
}

bool DUsbService::isHintMatching(const DUsbDevice &device, const QList<DUsbDevice> &hints)
{
    return std::any_of(hints.cbegin(), hints.cend(),
                       [&device](const DUsbDevice &hint) { return isHintMatching(device, hint); });
}

bool DUsbService::isSoundAvailable() const
{
    return !m_soundDevices.isEmpty();
}

bool DUsbService::watchDevices(const QString &rootPath)
{
    if (m_watcher) {
        D_LOG(critical) << "ERROR: USB Service: devices are watched already under" << m_watcher->rootPath();
        return false;
    }
    // Without a register file the service answers nobody; with detection
    // it still has the devices plugged in to offer.
    if (m_messenger.isNull() && !openEndpoint())
        return false;

    m_watcher = new DUsbDeviceWatcher(rootPath, this);
    connect(m_watcher, &DUsbDeviceWatcher::deviceArrived, this, &DUsbService::addDevice);
    connect(m_watcher, &DUsbDeviceWatcher::deviceLeft, this, &DUsbService::removeDevice);
    const bool watching = m_watcher->start();
    const QList<DUsbDevice> present = m_watcher->devices();
    for (const DUsbDevice &device : present)
        addDevice(device);
    return watching;
}

void DUsbService::addDevice(const DUsbDevice &device)
{
    if (m_devices.mid(0, m_detectedCount).contains(device))
        return;
    m_devices.insert(m_detectedCount++, device);
    if (device.subsystem == QLatin1String(soundSubsystem)) {
        m_soundDevices.append(device);
        if (m_soundDevices.size() == 1)
            emit sigUpdateSoundStatus(true);
    }

    // A reserved device that comes back is its holder's alone.
    const auto reservation = m_reservations.constFind(device);
    const bool reserved = reservation != m_reservations.cend();
    const auto takes = [&](const ClientRegister &client) {
        return isHintMatching(device, client.hints) && (!reserved || client.clientId == reservation->clientId);
    };

    QList<ClientRegister> served;
    for (auto pending = m_pendingSubscriptions.begin(); pending != m_pendingSubscriptions.end();) {
        if (takes(*pending)) {
            served.append(*pending);
            pending = m_pendingSubscriptions.erase(pending);
        } else {
            ++pending;
        }
    }
    // A subscription answered with a register line that names no device node
    // (a kind of device the station knows) waits for a device it can open.
    for (auto subscription = m_subscriptions.begin(); subscription != m_subscriptions.end();) {
        if (!subscription.key().devicePaths.isEmpty() || subscription.key() == device) {
            ++subscription;
            continue;
        }
        QList<ClientRegister> &clients = subscription.value();
        for (auto client = clients.begin(); client != clients.end();) {
            if (takes(*client)) {
                served.append(*client);
                client = clients.erase(client);
            } else {
                ++client;
            }
        }
        subscription = clients.isEmpty() ? m_subscriptions.erase(subscription) : std::next(subscription);
    }

    if (!served.isEmpty()) {
        m_subscriptions[device].append(served);
        sendNotification(QLatin1String(connectCode), served, device);
    }
    answerLastUsbListener(device);
}

void DUsbService::removeDevice(const DUsbDevice &device)
{
    const int index = m_devices.mid(0, m_detectedCount).indexOf(device);
    if (index < 0)
        return;
    m_devices.removeAt(index);
    --m_detectedCount;
    if (m_soundDevices.removeOne(device) && m_soundDevices.isEmpty())
        emit sigUpdateSoundStatus(false);

    // The subscribers wait for the device to come back; a reservation stays
    // with its holder until it unsubscribes.
    const QList<ClientRegister> clients = m_subscriptions.take(device);
    sendNotification(QLatin1String(disconnectCode), clients, device);
    for (const ClientRegister &client : clients)
        addPending(client);
}

void DUsbService::addPending(const ClientRegister &client)
{
    // A client that asks again for what it waits for (a driver connecting
    // again and again to an absent adapter) waits once, under its newest
    // order. A wait without hints can never be served and stays as it came.
    const auto earlier = client.hints.isEmpty() ? m_pendingSubscriptions.end() : std::find_if(m_pendingSubscriptions.begin(), m_pendingSubscriptions.end(),
                                      [&client](const ClientRegister &pending) {
                                          return pending.clientId == client.clientId && pending.hints == client.hints;
                                      });
    if (earlier != m_pendingSubscriptions.end())
        m_pendingSubscriptions.erase(earlier);
    m_pendingSubscriptions.append(client);
}

void DUsbService::answerLastUsbListener(const DUsbDevice &device)
{
    if (m_lastUsbListener.clientId.isNull() || m_messenger.isNull())
        return;
    if (!m_lastUsbListener.productId.isEmpty() && m_lastUsbListener.productId != device.productId)
        return;
    // The listener's order ends with this reply: it listens for one device.
    const ClientRegister listener = m_lastUsbListener;
    m_lastUsbListener = ClientRegister();
    m_messenger->sendAnOrderReply(listener.clientId, listener.orderId,
                                  { { QLatin1String(DUsbDeviceKeys::usbDev), device.toUsbPath() } });
}
