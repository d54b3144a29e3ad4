/*
 * Builds a detector's messenger first and the instruction runner on it only once the manager is
 * reached, so a live runner stands for a working endpoint.
 */
#include <station/workplace/detectors/device_detector_endpoint.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QThread>

DeviceDetectorEndpoint::~DeviceDetectorEndpoint()
{
    // Deleting through a null QPointer does nothing, and a live runner leaves its parent's child
    // list here, so it is not deleted twice.
    delete m_runner.data();
    m_messenger.reset();
}

bool DeviceDetectorEndpoint::open(QObject *detector, const QUuid &id)
{
    m_messenger = DMessenger::createAndInitMessenger(detector->objectName(), id, detector);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return false;
    }
    // The messenger stays held on this path, yet messenger() hands out null because it asks for
    // the runner first.
    if (!m_messenger->connectToManager())
        return false;
    m_runner = new DInstructionRunner(m_messenger, detector);
    return true;
}

DInstructionRunner *DeviceDetectorEndpoint::runner() const
{
    return m_runner.data();
}

void DeviceDetectorEndpoint::moveToApplicationThread(QObject *detector)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && detector->thread() != application->thread())
        detector->moveToThread(application->thread());
}
