#pragma once

#include "d_abstract_command.h"

namespace StahlwilleDevice {

class DCmdSetScreenLock : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetScreenLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetScreenLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
