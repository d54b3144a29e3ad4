#pragma once

#include "bluetooth/d_bluetooth_scan_parser.h"

#include <plugins_management/commands/d_abstract_command.h>

class DProcessRunner;
struct DProcessResult;

namespace HytorcDevice {

/*!
 * "startDetection" (stopped by "stopListening"): lists the HYTORC tools
 * the Bluetooth stack knows ("bluetoothctl devices", blocking, at most
 * 2000 ms) and those a scan of about ten seconds finds ("stdbuf -oL
 * bluetoothctl --timeout 10 scan on", read line by line as it runs).
 *
 * Each time the output adds a tool, "lastResults" is published again: the
 * list of every tool found since the run began, as {"sn": address, "mac":
 * name}, sorted by address (DBluetoothScanParser). The run ends when the
 * scan ends, or at the stop, which kills the scan; what was published
 * stays the result.
 *
 * The scan is bounded (Timings::bluetoothScan, 20000 ms), and a scan
 * program that cannot start ends the run at once, with a log line: the
 * detector waiting on it is never left hanging.
 */
class DCmdStartDetection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartDetection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartDetection(QObject *parent);
    ~DCmdStartDetection() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    void listKnownDevices();
    void onScanLine(const QByteArray &line);
    void onScanFinished(const DProcessResult &result);
    void publish();

    DProcessRunner *m_scan = nullptr;
    DBluetoothScanParser m_parser;
    bool m_finishing = false;
};

} // namespace HytorcDevice
