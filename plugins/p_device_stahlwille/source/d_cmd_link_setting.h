#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleDevice {

/*!
 * The base of the commands that hand one serial-link setting down to the
 * driver: each sends one instruction of its own name to the lower element
 * "driver" and answers "cmd_success" with the driver's own "cmd_success"
 * (false when the driver's reply lacks it). A driver instruction that
 * fails or stays unanswered ends the command undone through the command
 * base.
 */
class DCmdLinkSetting : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The time the driver has to take a setting.
    static constexpr int driverReplyTimeoutMs() { return 2000; }

protected:
    DCmdLinkSetting(const QString &name, const QString &description, const QVariantMap &parameters, QObject *parent);

    /*!
     * Reads "serialId" into m_serialId; the caller's commandExecute() has
     * run. Its bytes lead every frame a setting carries to the wrench.
     */
    void readSerialId();
    //! Sends the driver its instruction of this command's name with \a settings.
    void sendToDriver(const QVariantMap &settings);

    QByteArray m_serialId;

private:
    bool cbDriverReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace StahlwilleDevice
