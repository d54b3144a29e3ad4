#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

//! "setPingInterval": not available in this build; every run ends with "doneOk" false.
class DCmdSetPingInterval : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdSetPingInterval(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetPingInterval(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
