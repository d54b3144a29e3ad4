#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace HytorcDevice {

/*!
 * "setKeepAliveFonction": has the serial driver keep the Bluetooth link
 * alive by itself. The driver gets, whatever the caller sent, the HCP
 * keep-alive frame (the battery query), the NACK frame as the tool's
 * expected answer, the ACK frame to write back, and the interval of
 * 20000 ms without traffic ("setKeepAliveFonction" to role "driver").
 * "cmd_success" and "doneOk" both take the driver's "cmd_success" (false
 * when it is absent).
 */
class DCmdSetKeepAliveFonction : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The keep-alive interval handed to the driver.
    static constexpr int keepAliveIntervalMs() { return 20000; }

    DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetKeepAliveFonction(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The parameters the driver receives.
    static QVariantMap driverParameters();

private:
    bool receiveDriverReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace HytorcDevice
