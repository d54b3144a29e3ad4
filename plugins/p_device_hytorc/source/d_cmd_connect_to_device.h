#pragma once

#include "d_abstract_command.h"

namespace HytorcDevice {

//! "searchAndConnect": not available in this build; every run ends with "doneOk" false.
class DCmdConnectToDevice : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent);
    explicit DCmdConnectToDevice(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
