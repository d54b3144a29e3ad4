#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

//! "setLock": not available in this build; every run ends with "doneOk" false.
class DCmdSetLock : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
