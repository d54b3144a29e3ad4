#pragma once

#include "d_abstract_command.h"

namespace HytorcDevice {

//! "checkSerialId": not available in this build; every run ends with "doneOk" false.
class DCmdCheckSerialId : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdCheckSerialId(const QVariantMap &parameters, QObject *parent);
    explicit DCmdCheckSerialId(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
