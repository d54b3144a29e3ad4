#pragma once

#include <wrench_tool/d_locking_exchange.h>

namespace NorbarTool {

/*!
 * "stopTightening" of the Norbar tool: has the Haitor device lock the
 * wrench ("setLock" {"lock": true}, 3000 ms), once no other start or stop
 * of this tool exchanges with the wrench (the busy wait of
 * WrenchTool::DLockingExchange), and answers "lockStatus" "locked" with
 * "doneOk" true when the device confirms. A refused lock, a run that gave
 * up waiting or an exchange lost on the bus end with "doneOk" false and no
 * "lockStatus".
 */
class DCmdStopTightening : public WrenchTool::DLockingExchange
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);
    ~DCmdStopTightening() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool sendExchange() override;
    void toolFreedAfter(int attempts) override;

private:
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
};

} // namespace NorbarTool
