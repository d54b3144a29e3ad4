#include "art_command_common.h"

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/plugin/d_abstract_plugin.h>

namespace ArtPositioningTool {

const QString c_deviceRole = QStringLiteral("device");
const QString c_parametersKey = QStringLiteral("parameters");

QString artToolName(DAbstractCommand &command)
{
    // The element's own parameter first. At the top level of the plug-in
    // parameters "name" is the plug-in's identity unless the element set
    // it: that is no ART tool name.
    QString name = command.getParameterById(QStringLiteral("name"), QMetaType::QString, QString()).toString();
    if (name.isEmpty()) {
        name = command.getParametersSection(QStringLiteral("name")).toString();
        const auto *plugin = qobject_cast<const DAbstractPlugin *>(command.parent());
        if (plugin && name == plugin->pluginName())
            name.clear();
    }
    return name.isEmpty() ? QStringLiteral("art_tool_1") : name;
}

bool copyDoneOk(DAbstractCommand &command, const QVariantMap &reply)
{
    const auto doneOk = reply.constFind(QStringLiteral("doneOk"));
    if (doneOk != reply.constEnd())
        command.commandUpdateResult(QStringLiteral("doneOk"), doneOk->toBool());
    return true;
}

} // namespace ArtPositioningTool
