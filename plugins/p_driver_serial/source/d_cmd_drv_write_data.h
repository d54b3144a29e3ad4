#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace SerialDriver {

/*!
 * The serial driver's "write": writes "frame" within "timeout" ms and
 * answers "cmd_success" with whether the bytes went out.
 */
class DCmdDrvWriteData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvWriteData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvWriteData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace SerialDriver
