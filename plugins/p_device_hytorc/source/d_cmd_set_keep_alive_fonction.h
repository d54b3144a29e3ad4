#pragma once

#include "d_abstract_command.h"

namespace HytorcDevice {

//! "setKeepAliveFonction": not available in this build; every run ends with "doneOk" false.
class DCmdSetKeepAliveFonction : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetKeepAliveFonction(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
