#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

//! "getToolInfo": not available in this build; every run ends with "doneOk" false.
class DCmdGetToolInfo : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdGetToolInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetToolInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
