#include <usb_service/d_usb_device_watcher.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    , m_folders(new QFileSystemWatcher(this))
    , m_settling(new QTimer(this))
{
    DUsbDevice::registerMetaTypes();
    m_settling->setSingleShot(true);
    m_settling->setInterval(c_settlingMs);
    connect(m_settling, &QTimer::timeout, this, &DUsbDeviceWatcher::rescan);
    // The first change starts the settling time; later ones within it are
    // read with it, so a steady stream of changes is still read in time.
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_settling->isActive())
            m_settling->start();
    });
}

DUsbDeviceWatcher::~DUsbDeviceWatcher() = default;

bool DUsbDeviceWatcher::start()
{
    m_started = true;
    m_devices = readDevices();
    watchFolders();
    const bool watching = !m_folders->directories().isEmpty();
    if (!watching)
        D_LOG(critical) << "ERROR: USB Service: no folder of" << m_rootPath << "can be watched for USB devices";
    return watching;
}

void DUsbDeviceWatcher::rescan()
{
    if (!m_started)
        return;
    m_settling->stop();
    // A folder that appeared since is watched before it is read, so that no
    // link added in between goes unseen.
    watchFolders();
    const QMap<QString, DUsbDevice> now = readDevices();
    const QMap<QString, DUsbDevice> before = m_devices;
    m_devices = now;

    // Removals first: a link that now names another device leaves, then arrives.
    for (auto device = before.cbegin(); device != before.cend(); ++device) {
        const auto current = now.constFind(device.key());
        if (current == now.cend() || !(*current == *device)) {
            D_LOG(debug) << "USB Service: device removed:" << *device;
            emit deviceLeft(*device);
        }
    }
    for (auto device = now.cbegin(); device != now.cend(); ++device) {
        const auto earlier = before.constFind(device.key());
        if (earlier == before.cend() || !(*earlier == *device)) {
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
    const QStringList watched = m_folders->directories();
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            m_folders->removePath(path);
    }
    for (const QString &path : qAsConst(wanted)) {
        if (!watched.contains(path))
            m_folders->addPath(path);
    }
}
