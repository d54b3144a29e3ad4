#pragma once

#include <plugins_management/commands/d_abstract_command.h>

class QTimer;

namespace BaumerCameraTool {

/*!
 * "init" of the Baumer camera, which the workspace sends once the tool is
 * connected: creates the tool's lock locked ("locking" 1) unless it has one
 * already, then, 1000 ms later, installs "GS" as the driver's keep-alive
 * frame ("setKeepAliveFonction") and sends the sensor its start-up frames
 * "SMMR" and then "SMDP".
 *
 * "doneOk" is the driver's word on the answer to "SMDP"; a false word on
 * "SMMR" ends the start-up there with "doneOk" false. The content of the
 * sensor's answers is not read: what counts is that one came. An exchange
 * that gets no answer within 4000 ms ends the command undone.
 */
class DCmdInitBaumerCamera : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The wait before the keep-alive is installed.
    static constexpr int c_startDelayMs = 1000;

    DCmdInitBaumerCamera(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitBaumerCamera(QObject *parent);
    ~DCmdInitBaumerCamera() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    void installKeepAlive();
    bool receiveKeepAlive(quint64 instructionId, const QVariantMap &reply);
    bool receiveModeReply(quint64 instructionId, const QVariantMap &reply);
    bool receiveDisplayReply(quint64 instructionId, const QVariantMap &reply);
    //! Ends the run with "doneOk" false when a frame of the start-up could not be sent.
    void failToStart();

    QTimer *m_startTimer = nullptr;
};

} // namespace BaumerCameraTool
