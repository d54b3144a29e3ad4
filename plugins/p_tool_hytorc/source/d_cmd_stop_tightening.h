#pragma once

#include <wrench_tool/d_locking_exchange.h>

#include <QVariantMap>

namespace HytorcTool {

/*!
 * "stopTightening" of the HYTORC tool: locks the wrench ("setLock" with
 * "lock" true) and reports "lockStatus" "locked" with "doneOk" true. A lock
 * the device refuses ends the run with "doneOk" false and no "lockStatus":
 * the wrench may still be free.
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

private:
    bool sendLock();
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);
};

} // namespace HytorcTool
