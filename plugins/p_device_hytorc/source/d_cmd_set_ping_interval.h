#pragma once

#include "d_hcp_setting_command.h"

namespace HytorcDevice {

/*!
 * "setPingInterval": sets the tool's ping interval, "interval" in ms
 * (150 when it is absent, not a number, or 0 and below), with the HCP
 * text "SET PING INTERVAL" and the value on a line of its own. The driver
 * listening carries no validator. Results "cmd_success" and "doneOk".
 */
class DCmdSetPingInterval : public DHcpSettingCommand
{
    Q_OBJECT

public:
    //! The interval sent when the caller gives none that is usable.
    static constexpr int defaultIntervalMs() { return 150; }

    DCmdSetPingInterval(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetPingInterval(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    int m_interval = defaultIntervalMs();
};

} // namespace HytorcDevice
