#include <usb_service/d_usb_device_watcher.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct ByIdFolder
{
    const char *path;      // under the tree's root
    const char *subsystem; // of every device it links to
};

constexpr ByIdFolder c_folders[] = {
    { "dev/serial/by-id", "tty" },
    { "dev/input/by-id", "input" },
    { "dev/snd/by-id", "sound" },
};

// A sysfs attribute as the kernel writes it: one line; an empty text when
// the device has none (many devices have no serial number).
QString attribute(const QDir &device, const char *name)
{
    QFile file(device.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("");
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

} // namespace

DUsbDeviceWatcher::DUsbDeviceWatcher(const QString &rootPath, QObject *parent)
    : QObject(parent)
    , m_rootPath(rootPath)
    , m_settling(new QTimer(this))
{
    DUsbDevice::registerMetaTypes();
    m_settling->setSingleShot(true);
    m_settling->setInterval(c_settlingMs);
    connect(m_settling, &QTimer::timeout, this, &DUsbDeviceWatcher::rescan);
}

DUsbDeviceWatcher::~DUsbDeviceWatcher()
{
    if (m_notices >= 0)
        ::close(m_notices);
}

bool DUsbDeviceWatcher::start()
{
    m_started = true;
    m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notices >= 0) {
        m_noticesReady = new QSocketNotifier(m_notices, QSocketNotifier::Read, this);
        connect(m_noticesReady, &QSocketNotifier::activated, this, &DUsbDeviceWatcher::takeChanges);
    } else {
        D_LOG(critical) << "ERROR: USB Service: the kernel's change notices cannot be had:" << std::strerror(errno);
    }
    // Watched before they are read, so that no link added in between goes unseen.
    watchFolders();
    m_devices = readDevices();
    const bool watching = !m_folders.isEmpty();
    if (!watching)
        D_LOG(critical) << "ERROR: USB Service: no folder of" << m_rootPath << "can be watched for USB devices";
    return watching;
}

void DUsbDeviceWatcher::takeChanges()
{
    if (m_notices < 0)
        return;
    // Each notice is a header and the name it is about, aligned as the header.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(m_notices, buffer, sizeof buffer);
        if (length <= 0)
            break;
        changed = true;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // A folder removed (udev removes a by-id folder with its last
            // link) is no longer watched: made again, it is watched anew.
            if (event->mask & IN_IGNORED) {
                m_folders.remove(event->wd);
                continue;
            }
            if (!(event->mask & (IN_DELETE | IN_MOVED_FROM)) || event->len == 0)
                continue;
            const auto folder = m_folders.constFind(event->wd);
            if (folder != m_folders.cend())
                m_removedLinks.insert(QDir(*folder).filePath(QFile::decodeName(event->name)));
        }
    }
    // The first change starts the settling time; later ones within it are
    // read with it, so a steady stream of changes is still read in time.
    if (changed && !m_settling->isActive())
        m_settling->start();
}

void DUsbDeviceWatcher::rescan()
{
    if (!m_started)
        return;
    m_settling->stop();
    // A folder that appeared since is watched before it is read, so that no
    // link added in between goes unseen; the notices queued so far are
    // taken with the reading they lead to.
    watchFolders();
    takeChanges();
    m_settling->stop();
    const QMap<QString, DUsbDevice> now = readDevices();
    const QMap<QString, DUsbDevice> before = m_devices;
    const QSet<QString> removed = m_removedLinks;
    m_removedLinks.clear();
    m_devices = now;
    // The same device under the same link, which was not removed meanwhile.
    const auto unchanged = [&](const QString &link) {
        const auto current = now.constFind(link);
        const auto earlier = before.constFind(link);
        return current != now.cend() && earlier != before.cend() && *current == *earlier && !removed.contains(link);
    };

    // Removals first: a link that now names another device, or that was
    // made again since, leaves, then arrives.
    for (auto device = before.cbegin(); device != before.cend(); ++device) {
        if (!unchanged(device.key())) {
            D_LOG(debug) << "USB Service: device removed:" << *device;
            emit deviceLeft(*device);
        }
    }
    for (auto device = now.cbegin(); device != now.cend(); ++device) {
        if (!unchanged(device.key())) {
            D_LOG(debug) << "USB Service: device plugged in:" << *device;
            emit deviceArrived(*device);
        }
    }
}

QMap<QString, DUsbDevice> DUsbDeviceWatcher::readDevices() const
{
    QMap<QString, DUsbDevice> devices;
    for (const ByIdFolder &folder : c_folders) {
        const QDir links(QDir(m_rootPath).filePath(QLatin1String(folder.path)));
        const QFileInfoList entries = links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const DUsbDevice device = readDevice(entry.filePath(), QLatin1String(folder.subsystem));
            if (!device.isEmpty())
                devices.insert(entry.filePath(), device);
        }
    }
    return devices;
}

DUsbDevice DUsbDeviceWatcher::readDevice(const QString &linkPath, const QString &subsystem) const
{
    const QString node = QFileInfo(linkPath).canonicalFilePath();
    struct stat status {};
    if (node.isEmpty() || ::stat(QFile::encodeName(node).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};

    // The kernel's entry of the node, then up to the USB device it belongs to.
    const QString sysfs = QFileInfo(QDir(m_rootPath).filePath(QStringLiteral("sys"))).canonicalFilePath();
    const QString entry = QFileInfo(QDir(sysfs).filePath(
                                        QStringLiteral("dev/char/%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev))))
                              .canonicalFilePath();
    if (sysfs.isEmpty() || entry.isEmpty())
        return {};
    QDir device(entry);
    while (!(device.exists(QStringLiteral("idVendor")) && device.exists(QStringLiteral("idProduct")))) {
        if (!device.cdUp() || !device.absolutePath().startsWith(sysfs + QLatin1Char('/')))
            return {};
    }

    DUsbDevice record;
    record.busPath = device.dirName();
    record.vendorId = attribute(device, "idVendor");
    record.productId = attribute(device, "idProduct");
    record.serialNumber = attribute(device, "serial");
    record.subsystem = subsystem;
    record.devicePaths = QStringList { node, linkPath };
    return record;
}

void DUsbDeviceWatcher::watchFolders()
{
    QStringList wanted;
    for (const ByIdFolder &folder : c_folders) {
        QString path = QDir::cleanPath(QDir(m_rootPath).filePath(QLatin1String(folder.path)));
        while (!QFileInfo(path).isDir()) {
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
        if (QFileInfo(path).isDir() && !wanted.contains(path))
            wanted.append(path);
    }
    if (m_notices < 0)
        return;
    for (auto folder = m_folders.begin(); folder != m_folders.end();) {
        if (wanted.contains(*folder)) {
            ++folder;
            continue;
        }
        ::inotify_rm_watch(m_notices, folder.key());
        folder = m_folders.erase(folder);
    }
    const QList<QString> watched = m_folders.values();
    for (const QString &path : qAsConst(wanted)) {
        if (watched.contains(path))
            continue;
        const int descriptor = ::inotify_add_watch(m_notices, QFile::encodeName(path).constData(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (descriptor >= 0)
            m_folders.insert(descriptor, path);
    }
}
