#pragma once

#include "d_cmd_link_setting.h"

namespace StahlwilleDevice {

/*!
 * "setKeepAliveFonction" (so spelled on the bus): sets up the driver's
 * keep-alive exchange with the wrench. The driver receives the frame it is
 * to write on a silent link ("frame", with the wrench's serial ID put in
 * front), the answer that proves the wrench alive ("responseFrame",
 * unchanged), the interval in milliseconds ("timeout", 5000 when not
 * given) and its parallel-listening switch ("parallelListening", false
 * when not given). No acknowledgement frame is sent: the driver writes
 * none after an answer. Result: "cmd_success", the driver's.
 */
class DCmdSetKeepAliveFonction : public DCmdLinkSetting
{
    Q_OBJECT

public:
    DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetKeepAliveFonction(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
