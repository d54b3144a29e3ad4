#pragma once

#include "d_abstract_command.h"

namespace StahlwilleDevice {

class DCmdSetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace StahlwilleDevice
