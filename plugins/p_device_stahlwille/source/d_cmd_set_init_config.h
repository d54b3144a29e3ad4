#pragma once

#include "d_abstract_command.h"

namespace StahlwilleDevice {

class DCmdSetInitConfig : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetInitConfig(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
