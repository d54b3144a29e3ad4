#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariantMap>

namespace HytorcTool {

/*!
 * "init" of the HYTORC tool: brings the wrench up through its device, one
 * instruction after the other, each waiting for the answer of the one
 * before: the device's Bluetooth address, the connection, a ping interval
 * of 125 ms, the tool information, the program list, the lock and the
 * keep-alive of the link. Each step waits 4000 ms for its answer, the
 * Bluetooth connection 30000 ms (a real one takes 10 to 15 s).
 *
 * "doneOk" is true once the keep-alive runs; a device without an address
 * or a refused step ends the run with "doneOk" false and one information
 * line. A refused keep-alive, an Error or a silent device end it without
 * "doneOk": the command base ends the run.
 */
class DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    //! Sends the instruction of the step \a step; false when it could not be sent.
    bool sendStep(int step);
    bool receiveStepReply(quint64 instructionId, const QVariantMap &reply);
    QString toolName();

    //! The step whose answer the run waits for, -1 once the chain has stopped.
    int m_step = -1;
    quint64 m_pendingId = 0;
};

} // namespace HytorcTool
