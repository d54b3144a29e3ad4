#pragma once

#include "d_abstract_command.h"

namespace StahlwilleDevice {

class DCmdSetLock : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
