#pragma once

#include <wrench_tool/d_locking_exchange.h>

#include <QVariantMap>

namespace HytorcTool {

/*!
 * "startTightening" of the HYTORC tool: selects the program `program` on
 * the wrench ("setProgram" with "progId"), then unlocks it ("setLock" with
 * "lock" false), and reports together "presetData", the program's preset
 * as the device gave it (torque in hundredths), "lockingData" and "doneOk"
 * true.
 *
 * "lockingData" tells "locked" for `locking` 1 and "unlocked" for any
 * other value; the wrench is unlocked in every case. A program or an
 * unlock the device refuses ends the run with a warning and "doneOk" false
 * only: the wrench is not free to tighten on that program.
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
    void gaveUpWaiting() override;

private:
    bool sendSetProgram();
    bool receiveSetProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockingData(quint64 instructionId, const QVariantMap &reply);

    QVariantMap m_presetData;
};

} // namespace HytorcTool
