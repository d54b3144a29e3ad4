#pragma once

#include "d_hcp_setting_command.h"

namespace HytorcDevice {

/*!
 * "setLevelAccess": sets the tool's operator access level, "level"
 * upper-cased and trimmed ("L4" when empty or absent), with the HCP text
 * "SET ADMIN ACCESS_LEVEL" and the level on a line of its own. The driver
 * listening carries the validator "level". Results "cmd_success" and
 * "doneOk".
 *
 * Only L1 to L4 are sent: any other text would become lines of the tool's
 * command (a line break in it adds commands of the caller's choosing), so
 * it is refused with both results false, a log line, and nothing sent.
 */
class DCmdSetLevelAccess : public DHcpSettingCommand
{
    Q_OBJECT

public:
    DCmdSetLevelAccess(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLevelAccess(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace HytorcDevice
