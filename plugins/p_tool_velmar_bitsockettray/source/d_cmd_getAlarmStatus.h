#pragma once

#include "d_tray_commands.h"

namespace BitSocketTrayTool {

/*!
 * "getAlarmStatus": reads the tray controller's channel "alarm" once
 * ("getValues"), whatever channel the caller names, and reports "ready":
 * true when the alarm is off. Without a controller the caller is answered
 * at once, undone.
 */
class DCmdGetValue : public DTrayAlarmCommand
{
    Q_OBJECT

public:
    DCmdGetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetValue(QObject *parent);
    ~DCmdGetValue() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace BitSocketTrayTool
