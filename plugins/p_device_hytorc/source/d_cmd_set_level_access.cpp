/*
 * Checks the requested access level and sends it to the tool as a two-line setting text. Unusable
 * input is settled locally through refuse(); a usable level goes to applySetting(), which the base
 * class provides.
 */
#include "d_cmd_set_level_access.h"

#include <utilities/logging/d_utilities_log.h>

namespace HytorcDevice {

DCmdSetLevelAccess::DCmdSetLevelAccess(const QVariantMap &parameters, QObject *parent)
    : DHcpSettingCommand(QStringLiteral("setLevelAccess"), parameters, parent)
{
    setDescription(QStringLiteral("Set HYTORC tool access level (L1-L4)"));
    declareAParameter(QStringLiteral("level"), QStringLiteral("QString"), QStringLiteral("Access level (L1, L2, L3, L4)"));
}

DCmdSetLevelAccess::DCmdSetLevelAccess(QObject *parent)
    : DCmdSetLevelAccess(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLevelAccess::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLevelAccess>(new DCmdSetLevelAccess(parameters, parent()));
}

bool DCmdSetLevelAccess::executeTheCommand()
{
    if (!commandExecute() || !link())
        return false;
    // The caller's spelling is normalised before the check: " l2 " becomes "L2", and blanks alone
    // become empty and so select "L4".
    QString level = getParameterValue(QStringLiteral("level")).toString().toUpper().trimmed();
    if (level.isEmpty())
        level = QStringLiteral("L4");
    static const QStringList levels { QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"),
                                      QStringLiteral("L4") };
    // The whole text has to equal one of the four entries, so "L5" or "L1 L2" is refused.
    if (!levels.contains(level)) {
        D_LOG(critical) << "ERROR: [HYTORC] Access level refused, L1 to L4 expected:" << level;
        refuse();
        return true;
    }
    // For "L2" the text sent is "SET ADMIN ACCESS_LEVEL", a CR LF and then "L2".
    return applySetting({ { QStringLiteral("subscription"), true }, { QStringLiteral("validator"), QStringLiteral("level") } },
                        QStringLiteral("SET ADMIN ACCESS_LEVEL\r\n") + level);
}

} // namespace HytorcDevice
