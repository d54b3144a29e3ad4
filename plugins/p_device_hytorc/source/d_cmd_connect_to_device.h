#pragma once

#include "bluetooth/d_bluetooth_link_steps.h"

#include <plugins_management/commands/d_abstract_command.h>

#include <QTimer>

namespace HytorcDevice {

/*!
 * "searchAndConnect": makes the HYTORC tool reachable as a serial port.
 *
 * The tool's Bluetooth address is the instruction's "serialId" or, as the
 * HYTORC tool sends an empty map, the device element's configured one;
 * trimmed, then cleared of quotes. The Bluetooth stack forgets, trusts and
 * connects the tool, the RFCOMM device is bound to it (DBluetoothLinkSteps),
 * and the serial driver ("changeDevicePath" to role "driver") reopens on
 * the device file in raw, parallel-listening mode; a reply without a true
 * "doneOk" is tried again 1000 ms later, six times in all.
 *
 * Results: "doneOk" true and "failed" false once the driver reopened;
 * otherwise "doneOk" false and "failed" true, after a "closeConnection" to
 * the driver. The order always ends; the results tell the outcome.
 *
 * Where it is stricter than the plain chain:
 * - an address that is not six hexadecimal pairs separated by colons
 *   never reaches a program (it would reach `bluetoothctl` and `rfcomm` as
 *   an argument, "-h" as an option): it fails like a missing one, with a
 *   log line naming it;
 * - a step program that cannot start, or runs past its bound, fails the
 *   run, with a log line;
 * - one run at a time per device instance: a second one fails at once,
 *   without touching the first one's link;
 * - the RFCOMM device number and its file are the element's settings
 *   "rfcommDevice" (default 0) and "rfcommDevicePath" (default
 *   "/dev/rfcomm" and the number, so "/dev/rfcomm0"), so two HYTORC
 *   devices of a station can each have one.
 */
class DCmdConnectToDevice : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The run-time property that tells a run is under way on the instance.
    static QString runningProperty();

    DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent);
    explicit DCmdConnectToDevice(QObject *parent);
    ~DCmdConnectToDevice() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

public slots:
    void disconnectAndFail();
    void finalizeConnection();

private:
    bool claimInstance();
    void releaseInstance();
    bool readRfcommSettings();
    void onStepsFailed(DBluetoothLinkSteps::Step step, const QString &problem);
    bool onChangeDevicePathReply(quint64 instructionId, const QVariantMap &reply);
    void closeConnection();
    void conclude(bool connected);

    DBluetoothLinkSteps *m_steps = nullptr;
    QTimer m_finalizeRetry;
    QString m_address;
    int m_rfcommDevice = 0;
    QString m_deviceFile;
    int m_finalizeRetries = 0;
    bool m_claimed = false;
    bool m_concluded = false;
};

} // namespace HytorcDevice
