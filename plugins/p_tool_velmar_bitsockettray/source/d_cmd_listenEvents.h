#pragma once

#include "d_tray_commands.h"

namespace BitSocketTrayTool {

/*!
 * "startListening" (stopped by "stopListening"): follows the tray
 * controller's channel "alarm" and reports "ready" (true when the alarm is
 * off) at the first reading and at each change, until stopped; the stop
 * also ends the controller's own listening.
 */
class DCmdListenEvents : public DTrayAlarmCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);
    ~DCmdListenEvents() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace BitSocketTrayTool
