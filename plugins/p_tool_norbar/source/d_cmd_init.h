#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace NorbarTool {

/*!
 * "init" of the Norbar tool: brings the wrench up through its Haitor
 * device, one instruction after the other (4000 ms each), each sent once
 * the one before succeeded: "checkSerialId", "searchAndConnect",
 * "listProgram", "sendInitConfig", then "setKeepAliveFonction" with the
 * wrench's keep-alive {"frame": "DI:C\r\n", "responseFrame": "OK:"}.
 *
 * "doneOk" is true once the keep-alive runs. Every other way out of the
 * chain ends with "doneOk" false, so that the workspace can tell a wrench
 * that is not ready: a device without a serial id (with the bare line
 * "[Tool Norbar] ERROR: Tool  "<name>"  does not have a serial Id"), a
 * connection, program list, start-up dialogue or keep-alive that the
 * device does not confirm ("[TOOL NORBAR] INIT FAILED" when it refused the
 * start-up dialogue), an Error or a silent device.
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
    enum Step { CeCheckSerialId, CeConnect, CeListPrograms, CeSendInitConfig, CeSetKeepAlive, CeNone };

    //! Sends the instruction of \a step; false, with "doneOk" false, when it could not be sent.
    bool sendStep(Step step);
    bool serialIdChecked(quint64 instructionId, const QVariantMap &reply);
    bool deviceConnected(quint64 instructionId, const QVariantMap &reply);
    bool programsListed(quint64 instructionId, const QVariantMap &reply);
    bool initConfigSent(quint64 instructionId, const QVariantMap &reply);
    bool keepAliveSet(quint64 instructionId, const QVariantMap &reply);
    //! Whether \a instructionId answers the step under way; the chain then leaves it.
    bool takesAnswer(Step step, quint64 instructionId);
    void endWith(bool doneOk);

    //! The step whose answer the run waits for.
    Step m_step = CeNone;
    quint64 m_pendingId = 0;
};

} // namespace NorbarTool
