/*
 * Copies the tool's serial number, validity date and name from a command's parameters into an
 * event map as text, overwriting entries already under those keys.
 */
#include <plugins_management/tightening/d_tool_identity.h>

#include <plugins_management/commands/d_abstract_command.h>

void stampToolIdentity(DAbstractCommand &command, QVariantMap &event)
{
    for (const char *key : { "serialNumber", "validityDate" }) {
        const QString name = QLatin1String(key);
        event.insert(name, command.getParameterValue(name, QString()).toString());
    }
    event.insert(QStringLiteral("toolName"), command.getParametersSection(QStringLiteral("name")).toString());
}
