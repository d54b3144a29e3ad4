#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

//! "setLevelAccess": not available in this build; every run ends with "doneOk" false.
class DCmdSetLevelAccess : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdSetLevelAccess(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLevelAccess(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
