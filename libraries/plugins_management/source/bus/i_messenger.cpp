/*
 * Makes the two messenger enumerations known to Qt's meta-type system when the library loads, and
 * maps raw integers to a printable type name or to an error code, with a fallback for values out
 * of range.
 */
#include <plugins_management/bus/i_messenger.h>

#include <QStringList>

namespace {

// Queued connections between the endpoints and the relay carry both
// enumerations, so they are known before the first endpoint exists.
void registerBusMetaTypes()
{
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
}
Q_CONSTRUCTOR_FUNCTION(registerBusMetaTypes)

} // namespace

QString IMessenger::messageTypeName(int type)
{
    static const QStringList names {
        QStringLiteral("Instruction"), QStringLiteral("Acknowledge"), QStringLiteral("Reply"),
        QStringLiteral("Error"), QStringLiteral("Initialization"), QStringLiteral("Diffusion"),
        QStringLiteral("Command"), QStringLiteral("MaxNbr"), QStringLiteral("Undefined"),
        QStringLiteral("HelloWord"), QStringLiteral("---"),
    };
    // The table has 11 names, so 10 still gives "---" while 11 and -1 give "Unknown".
    if (type < 0 || type >= names.size())
        return QStringLiteral("Unknown");
    return names.at(type);
}

IMessenger::EnErrorCode IMessenger::errorCodeFromValue(int value)
{
    // As unsigned, -1 becomes 4294967295, so the one comparison below turns negative values into
    // CeGeneralError too.
    const auto code = static_cast<unsigned int>(value);
    return code <= CeMissingParameter ? static_cast<EnErrorCode>(code) : CeGeneralError;
}
