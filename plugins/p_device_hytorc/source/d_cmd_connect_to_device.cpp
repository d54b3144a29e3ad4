/*
 * Connects a tool in two stages: the link steps bind the device file, then the serial driver is
 * told to reopen on it, with retries. Everything is asynchronous: executeTheCommand() only starts
 * the steps, and their signals, the driver's replies and the retry timer carry the run on. Each
 * outcome passes through conclude(), which sets the results and m_concluded, and then
 * finishTheCommand(), which stops the steps and frees the device for the next run. A property on
 * the parent device keeps runs of different clones apart.
 */
#include "d_cmd_connect_to_device.h"

#include "bluetooth/d_bluetooth_address.h"
#include "hytorc_timings.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_hytorc.h"

namespace HytorcDevice {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_failed = QStringLiteral("failed");
const QString c_driver = QStringLiteral("driver");
const QString c_rfcommDevice = QStringLiteral("rfcommDevice");
const QString c_rfcommDevicePath = QStringLiteral("rfcommDevicePath");
constexpr int c_defaultRfcommDevice = 0;
constexpr int c_driverTimeoutMs = 2000;
constexpr int c_finalizeRetryMs = 1000;
// Re-sends of "changeDevicePath" after the first one.
constexpr int c_maxFinalizeRetries = 5;

} // namespace

QString DCmdConnectToDevice::runningProperty()
{
    return QStringLiteral("bluetoothConnectionRunning");
}

DCmdConnectToDevice::DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("searchAndConnect"), parameters, parent)
    , m_steps(new DBluetoothLinkSteps(this))
{
    setDescription(QStringLiteral("Bluetooth RFCOMM connection to HYTORC tool"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Device connected"), false);
    declareAResult(c_failed, QStringLiteral("bool"), QStringLiteral("Connection failed"), false);
    m_finalizeRetry.setSingleShot(true);
    connect(&m_finalizeRetry, &QTimer::timeout, this, &DCmdConnectToDevice::finalizeConnection);
    // A bound link and an expired retry pause both lead to the same slot, so every attempt sends
    // the same request.
    connect(m_steps, &DBluetoothLinkSteps::bound, this, &DCmdConnectToDevice::finalizeConnection);
    connect(m_steps, &DBluetoothLinkSteps::failed, this, &DCmdConnectToDevice::onStepsFailed);
}

DCmdConnectToDevice::DCmdConnectToDevice(QObject *parent)
    : DCmdConnectToDevice(QVariantMap(), parent)
{
}

DCmdConnectToDevice::~DCmdConnectToDevice()
{
    // A clone dropped with its order mid-run must not leave the instance refusing every later run.
    releaseInstance();
}

QSharedPointer<ICommand> DCmdConnectToDevice::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdConnectToDevice>(new DCmdConnectToDevice(parameters, parent()));
}

bool DCmdConnectToDevice::executeTheCommand()
{
    if (!commandExecute())
        return false;
    if (!claimInstance()) {
        D_LOG(critical) << "ERROR: [HYTORC] A Bluetooth connection is under way on this device already:"
                        << "this one is refused, orderId =" << getOrderId();
        // The running connection owns the link: nothing is closed for this one.
        conclude(false);
        bool done = true;
        finishTheCommand(done);
        return true;
    }
    const DBluetoothAddress address =
        DBluetoothAddress::fromSerialId(getParameterValue(QStringLiteral("serialId"), QString()));
    // Only a malformed address is logged; an empty one fails without a log line.
    if (!address.isEmpty() && !address.isValid())
        D_LOG(critical) << "ERROR: [HYTORC] Bluetooth address refused, XX:XX:XX:XX:XX:XX expected:" << address.text();
    if (!address.isValid() || !readRfcommSettings()) {
        disconnectAndFail();
        return true;
    }
    // From here on the outcome arrives through bound() or failed(); returning true only means that
    // the run was taken on.
    m_address = address.text();
    m_finalizeRetries = 0;
    m_steps->start(m_address, m_rfcommDevice, m_deviceFile);
    return true;
}

// The flag lives on the parent device because each clone is an object of its own and sees no other
// run. Without a plugin as parent there is nothing to share, and the run goes ahead unclaimed.
bool DCmdConnectToDevice::claimInstance()
{
    auto *device = qobject_cast<DAbstractPlugin *>(parent());
    if (!device)
        return true;
    if (device->getProperty(runningProperty(), false).toBool())
        return false;
    device->setProperty(runningProperty(), true, true);
    m_claimed = true;
    return true;
}

void DCmdConnectToDevice::releaseInstance()
{
    // A refused run never set m_claimed, so its end or destruction can't clear the flag that the
    // running one holds. It also makes a second release harmless.
    if (!m_claimed)
        return;
    m_claimed = false;
    if (auto *device = qobject_cast<DAbstractPlugin *>(parent()))
        device->setProperty(runningProperty(), false, true);
}

bool DCmdConnectToDevice::readRfcommSettings()
{
    bool ok = false;
    // Text that is no number leaves ok false, and a negative number is refused as well; the caller
    // then fails the run before any program starts.
    m_rfcommDevice = getParameterValue(c_rfcommDevice, c_defaultRfcommDevice).toInt(&ok);
    if (!ok || m_rfcommDevice < 0) {
        D_LOG(critical) << "ERROR: [HYTORC] The setting" << c_rfcommDevice << "is no RFCOMM device number:"
                        << getParameterValue(c_rfcommDevice, c_defaultRfcommDevice);
        return false;
    }
    m_deviceFile = getParameterValue(c_rfcommDevicePath, QString()).toString().trimmed();
    // A configured path wins over the number: device 2 gives "/dev/rfcomm2" only when no path is
    // set.
    if (m_deviceFile.isEmpty())
        m_deviceFile = QStringLiteral("/dev/rfcomm%1").arg(m_rfcommDevice);
    return true;
}

// An empty problem means that a step ran but did not succeed; that ends the run without a log
// line.
void DCmdConnectToDevice::onStepsFailed(DBluetoothLinkSteps::Step step, const QString &problem)
{
    if (!problem.isEmpty())
        D_LOG(critical) << "ERROR: [HYTORC] Bluetooth connection of" << m_address << "failed at the step" << step
                        << ":" << problem;
    disconnectAndFail();
}

void DCmdConnectToDevice::finalizeConnection()
{
    const QVariantMap parameters {
        { QStringLiteral("devicePath"), m_deviceFile },
        { QStringLiteral("rawMode"), true },
        { QStringLiteral("parallelListening"), true },
        { QStringLiteral("baud_rate"), 115200 },
        { QStringLiteral("data_bits"), 8 },
        { QStringLiteral("parity"), 0 },
        { QStringLiteral("stop_bits"), 1 },
        { QStringLiteral("flow_control"), 0 },
    };
    // An id of 0 is taken as a request that was not queued: no reply would come to carry the run
    // on, so it fails here.
    if (addInstruction(c_driver, QStringLiteral("changeDevicePath"), parameters, c_driverTimeoutMs,
                       DReplyCallback(this, &DCmdConnectToDevice::onChangeDevicePathReply))
        == 0)
        disconnectAndFail();
}

// Decides between success, another attempt and failure. A reply that comes after the outcome is
// settled is ignored, so it can't change the results or restart the timer.
bool DCmdConnectToDevice::onChangeDevicePathReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_concluded)
        return true;
    if (reply.value(QStringLiteral("results")).toMap().value(c_doneOk).toBool()) {
        conclude(true);
        bool done = true;
        finishTheCommand(done);
        return true;
    }
    // The count goes from 0 to 5 over the first five refusals; the sixth finds the limit reached
    // and gives up.
    if (m_finalizeRetries < c_maxFinalizeRetries) {
        ++m_finalizeRetries;
        // The request is not repeated at once, and the active timer is also what tells
        // finishTheCommand() to keep the order open.
        m_finalizeRetry.start(Timings::bluetoothPauseMs(c_finalizeRetryMs));
        return true;
    }
    closeConnection();
    disconnectAndFail();
    return true;
}

void DCmdConnectToDevice::closeConnection()
{
    addInstruction(c_driver, QStringLiteral("closeConnection"), QVariantMap(), c_driverTimeoutMs);
}

void DCmdConnectToDevice::disconnectAndFail()
{
    if (m_concluded)
        return;
    // Settled before the driver is asked to close, so that a repeated call returns at the guard
    // above and the first outcome stands.
    conclude(false);
    closeConnection();
    bool done = true;
    finishTheCommand(done);
}

void DCmdConnectToDevice::conclude(bool connected)
{
    m_concluded = true;
    // A timer left running would send "changeDevicePath" again after the end.
    m_finalizeRetry.stop();
    commandUpdateResults({ { c_doneOk, connected }, { c_failed, !connected } });
}

bool DCmdConnectToDevice::finishTheCommand(bool &done)
{
    // The driver's answer that asks for another "changeDevicePath" ends its
    // instruction, and with it the last one outstanding: the run goes on.
    if (!m_concluded && m_finalizeRetry.isActive()) {
        // done turns false so that the caller sees the order as unfinished; the base class is not
        // called, and the claim stays held.
        done = false;
        return true;
    }
    // An end that comes from elsewhere, before any outcome was settled, counts as a failed
    // connection.
    if (!m_concluded)
        conclude(false);
    // The step program is killed before the claim is given up, so a following run can't meet a
    // program of this one still at work on the link.
    m_steps->abort();
    releaseInstance();
    return DAbstractCommand::finishTheCommand(done);
}

} // namespace HytorcDevice
