/*
 * Holds what the tool's commands share: the device role, the lookup of the wrench's serial, and
 * the reading of a reply, where an absent flag counts as false.
 */
#include "d_stahlwille_wrench.h"

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleTool {

const QString c_device = QStringLiteral("device");

QString wrenchSerial(DAbstractCommand &command)
{
    return command.getParameterById(QStringLiteral("serial"), QMetaType::QString, QVariant()).toString();
}

WrenchOutcome WrenchOutcome::of(const QVariantMap &reply)
{
    return { reply.value(QStringLiteral("doneOk")).toBool(), reply.value(QStringLiteral("failed")).toBool() };
}

} // namespace StahlwilleTool
