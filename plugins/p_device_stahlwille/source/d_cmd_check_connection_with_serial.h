#pragma once

#include "d_abstract_command.h"

namespace StahlwilleDevice {

class DCmdCheckConnectionWithSerial : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdCheckConnectionWithSerial(const QVariantMap &parameters, QObject *parent);
    explicit DCmdCheckConnectionWithSerial(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
