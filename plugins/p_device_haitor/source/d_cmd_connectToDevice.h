#pragma once

#include "d_haitor_link_command.h"
#include "d_haitor_scan.h"

class QTimer;

namespace HaitorDevice {

/*!
 * "searchAndConnect": connects the wrench whose serial number the element
 * is configured with ("serialId", of the instruction or the element).
 *
 * Scans ("ATS"); the "RESP" line of the wanted serial number stops the
 * connect timer, makes its address (without colons) the target and hangs
 * up any current link ("ATH", at most once per run). The module's "ATH"
 * line has the target dialled ("ATD <address>"); its "ATD <address>" line
 * tells whether the link came up with that address, and the next "DATA"
 * line ends the run with "cmd_success" = link up. A wrench whose link is
 * already up answers the scan with the error code 2: it is identified
 * ("DI:C"), its data transmission switched off ("DT:0") and the run ends
 * in success at the "OK" that follows. Any other error line fails the run.
 * With no match within Timings::connectScan (10000 ms), or without a serial number, the
 * run hangs up, has the driver close the connection and fails ("failed"
 * true).
 */
class DCmdConnectToDevice : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent);
    explicit DCmdConnectToDevice(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;
    void beforeFinish() override;

private:
    bool onScanWritten(quint64 instructionId, const QVariantMap &reply);
    void hangUp();
    void connectTimedOut();
    void endWith(bool success);

    DHaitorScan m_scan;
    QString m_wantedSerial;
    QTimer *m_connectTimer = nullptr;
    QString m_target;
    bool m_linkUp = false;
    bool m_linkRefused = false;
    bool m_hangUpSent = false;
    bool m_identificationSent = false;
};

} // namespace HaitorDevice
