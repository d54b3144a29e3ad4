#pragma once

#include <wrench_tool/d_locking_exchange.h>

namespace NorbarTool {

/*!
 * "startTightening" of the Norbar tool: has the Haitor device select the
 * program "program" on the wrench ("setProgram" with "progId", 3000 ms),
 * once no other start or stop of this tool exchanges with the wrench (the
 * busy wait of WrenchTool::DLockingExchange).
 *
 * Results: "presetData" (the program's parameters as the device returns
 * them), "lockingData" (from "locking" alone: the wrench locks in all
 * directions or not at all) and "doneOk" true. A program the device
 * refuses, a run that gave up waiting or an exchange lost on the bus end
 * with "doneOk" false: the step is never told a program is set when it is
 * not.
 */
class DCmdStartTightening : public WrenchTool::DLockingExchange
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);
    ~DCmdStartTightening() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool sendExchange() override;
    void toolFreedAfter(int attempts) override;

private:
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);
};

} // namespace NorbarTool
