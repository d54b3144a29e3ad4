#pragma once

#include "d_abstract_command.h"

namespace HytorcDevice {

//! "startDetection" (stopped by "stopListening"): not available in this build; every run ends with "doneOk" false.
class DCmdStartDetection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartDetection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartDetection(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
