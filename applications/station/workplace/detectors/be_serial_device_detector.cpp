#include <station/workplace/detectors/be_serial_device_detector.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>

const QUuid BeSerialDeviceDetector::c_id { QStringLiteral("{925dca91-de66-4763-840c-843a4a8b628f}") };

BeSerialDeviceDetector *BeSerialDeviceDetector::instance()
{
    // Thread-safe first construction; never deleted before the process ends.
    static BeSerialDeviceDetector *const detector = [] {
        auto *made = new BeSerialDeviceDetector;
        DeviceDetectorEndpoint::moveToApplicationThread(made);
        return made;
    }();
    return detector;
}

void BeSerialDeviceDetector::registerClasse()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<BeSerialDeviceDetector>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeSerialDeviceDetector", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

BeSerialDeviceDetector::BeSerialDeviceDetector()
{
    setObjectName(QStringLiteral("BeSerialDeviceDetector"));
    m_endpoint.open(this, c_id);
}

BeSerialDeviceDetector::~BeSerialDeviceDetector() = default;

namespace {

// The check is handed by the station's owner of the workspace, which may come
// and go while the detector lives on for the process.
struct ConnectionCheckHolder
{
    QMutex mutex;
    BeSerialDeviceDetector::ConnectionCheck check;
};

ConnectionCheckHolder &connectionCheckHolder()
{
    static ConnectionCheckHolder holder;
    return holder;
}

} // namespace

void BeSerialDeviceDetector::setConnectionCheck(ConnectionCheck check)
{
    ConnectionCheckHolder &holder = connectionCheckHolder();
    QMutexLocker locker(&holder.mutex);
    holder.check = std::move(check);
}

bool BeSerialDeviceDetector::isDeviceConnected(const QUuid &objectId) const
{
    ConnectionCheck check;
    {
        ConnectionCheckHolder &holder = connectionCheckHolder();
        QMutexLocker locker(&holder.mutex);
        check = holder.check;
    }
    if (!check) {
        D_LOG(critical) << "BeSerialDeviceDetector::isDeviceConnected: no connection check";
        return false;
    }
    return check(objectId);
}

void BeSerialDeviceDetector::startScan(const QString &deviceId)
{
    DInstructionRunner *runner = m_endpoint.runner();
    if (isScanning() || !runner)
        return;
    m_scanId = runner->sendAnInstruction(QUuid(deviceId), QStringLiteral("startDetection"), QVariantMap(),
        DReplyCallback(this, &BeSerialDeviceDetector::replyScan), c_scanReplyTimeoutMs, DErrorCallback());
    emit statusChanged();
}

bool BeSerialDeviceDetector::replyScan(qulonglong instructionId, const QVariantMap &reply)
{
    // A stopped scan still gets the device's last reply, which repeats its
    // last list: that list is not the running scan's, and would come back
    // into a search the form has just emptied.
    if (instructionId != m_scanId)
        return true;
    // The device goes on scanning after a reply: each one carries the whole
    // current list, and the scan stays pending until it is stopped.
    const auto results = reply.constFind(QStringLiteral("lastResults"));
    if (results != reply.constEnd())
        emit sigResultsUpdated(results.value().toList());
    return true;
}

void BeSerialDeviceDetector::stopScan()
{
    if (!m_endpoint.runner() || isIdle())
        return;
    stopRunningScan();
}

void BeSerialDeviceDetector::reset()
{
    if (m_endpoint.runner() && isScanning())
        stopRunningScan();
    emit statusChanged();
}

void BeSerialDeviceDetector::stopRunningScan()
{
    m_endpoint.runner()->stopTheInstruction(m_scanId);
    m_scanId = 0;
    emit statusChanged();
}
