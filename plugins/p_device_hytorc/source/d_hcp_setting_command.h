#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

/*!
 * The base of the commands that change one setting of the tool with a
 * single HCP text command ("setPingInterval", "setLock",
 * "setLevelAccess"): it declares their two results, "cmd_success" and
 * "doneOk", runs the exchange and reports both true once the tool has sent
 * its last response frame, whatever the lines say (the tool's error lines
 * end the exchange with an error instead), and both false when the link
 * fails. Either way the command then finishes, which stops the driver
 * listening.
 */
class DHcpSettingCommand : public DHcpCommand
{
    Q_OBJECT

public slots:
    void onDataReady(QStringList payloadLines) override;
    void onError(QString errorMsg) override;

protected:
    DHcpSettingCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Opens the driver listening with \a listening and sends \a text; false when nothing could be sent.
    bool applySetting(const QVariantMap &listening, const QString &text);
    //! Both results false, and the command finishes: a setting refused before anything was sent.
    void refuse();
    //! Called once the tool has taken the setting, before the results are published.
    virtual void settingTaken();

private:
    void conclude(bool success);
};

} // namespace HytorcDevice
