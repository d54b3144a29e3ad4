#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "pollPointState" (stopped by "stopPollPointState"): keeps the element's
 * "listenEvents" open and relays each point-state event it delivers as
 * "pointId", "pointState" (0 out, 1 near, 2 in), "message" and
 * "proximity". "mode" false (the default) follows all points, true the
 * single target of a sequential run. An event without a "results" map is
 * ignored and the listening goes on.
 */
class DCmdPollPointState : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdPollPointState(const QVariantMap &parameters, QObject *parent);
    explicit DCmdPollPointState(QObject *parent);
    ~DCmdPollPointState() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receivePointState(quint64 instructionId, const QVariantMap &reply);

    quint16 m_mode = 0;
};

} // namespace ArtPositioningTool
