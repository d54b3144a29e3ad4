#pragma once

#include "d_haitor_link_command.h"

namespace HaitorDevice {

/*!
 * "setKeepAlive": sends the wrench the identification query "DI:C" once,
 * when a serial number is configured, without waiting for its answer.
 * Answers "cmd_success" true in every case.
 */
class DCmdKeepAlive : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdKeepAlive(const QVariantMap &parameters, QObject *parent);
    explicit DCmdKeepAlive(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;
};

} // namespace HaitorDevice
