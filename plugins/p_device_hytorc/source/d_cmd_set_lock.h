#pragma once

#include "d_hcp_setting_command.h"

namespace HytorcDevice {

/*!
 * "setLock": locks the tool ("lock" true or a non-zero number: the HCP
 * text "SET FLAGS OPEN_PROTOCOL" with the line "OPEN_PROTOCOL_LOCK") or
 * releases it ("lock" false, 0 or absent: "SET FLAGS OPEN_PROTOCOL" alone,
 * which empties the open-protocol flags). The driver listening carries the
 * validator "lock". Once the tool has taken it, the device instance's
 * property "lock" holds the new state; a failure leaves it as it was.
 * Results "cmd_success" and "doneOk".
 */
class DCmdSetLock : public DHcpSettingCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void settingTaken() override;

private:
    PDeviceHytorc *m_device = nullptr;
    bool m_lock = false;
};

} // namespace HytorcDevice
