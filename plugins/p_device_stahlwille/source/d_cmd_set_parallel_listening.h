#pragma once

#include "d_cmd_link_setting.h"

namespace StahlwilleDevice {

/*!
 * "setParallelListening": switches the driver's parallel listening on or
 * off ("parallelListening", false when not given). The device's listeners
 * are names, not frame prefixes, so they receive the wrench's lines only
 * with it on. "serialId" is read but has no effect: the driver receives
 * the switch alone. Result: "cmd_success", the driver's.
 */
class DCmdSetParallelListening : public DCmdLinkSetting
{
    Q_OBJECT

public:
    DCmdSetParallelListening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetParallelListening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
