#pragma once

#include "d_haitor_link_command.h"

namespace HaitorDevice {

/*!
 * "sendInitConfig": the wrench's start-up dialogue. Data transmission on
 * ("DT:1", answered "OK:1", which also sets the device property "lock"),
 * then "SC:TL:2" (answered "OK:2"), then "RE:1" (answered "OK:1"): the
 * last answer ends the run with "cmd_success" true. A line holding "ERR"
 * anywhere ends it with "failed" true; every other line (the wrench's echo,
 * an answer that does not fit the last frame) leaves the dialogue where it
 * is. The command keeps no timer: the caller's reply time-out bounds it.
 */
class DCmdSendInitConfig : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdSendInitConfig(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSendInitConfig(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;
};

} // namespace HaitorDevice
