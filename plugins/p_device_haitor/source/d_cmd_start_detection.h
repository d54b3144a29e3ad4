#pragma once

#include "d_haitor_link_command.h"
#include "d_haitor_scan.h"

namespace HaitorDevice {

/*!
 * "startDetection" (stopped by "stopListening"): scans the radio
 * neighbourhood for as long as it runs.
 *
 * Writes "ATS" to the module and, once the driver has answered that
 * write, subscribes to the link. After every delivery it reports
 * "lastResults", the list of the modules heard so far ({"mac", "sn",
 * "rssi"}, by address). Every delivery counts, repeated numbers included.
 * Stopping it writes "ATH" when the subscription was running.
 */
class DCmdStartDetection : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdStartDetection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartDetection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;
    void deliveryHandled() override;
    void beforeFinish() override;

private:
    bool onScanWritten(quint64 instructionId, const QVariantMap &reply);

    DHaitorScan m_scan;
};

} // namespace HaitorDevice
