#pragma once

#include <tool_panel/be_tool_panel_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QQmlEngine>
#include <QString>

namespace ToolPanel {

/*!
 * Registers a tool panel's back-end \a Backend (a BeToolPanelBackend) in
 * the QML module \a module 1.0 under \a backendName, its channel item
 * \a Channel (a DToolPanelChannel, the plain one unless the tool has its
 * own) under \a channelName and the status list, not creatable from QML,
 * under \a modelName. A plug-in's constructor may call it; the types are
 * registered once per \a Backend.
 */
template<typename Backend, typename Channel = DToolPanelChannel>
void registerToolPanelTypes(const char *module, const char *backendName, const char *channelName, const char *modelName)
{
    static const bool registered = [&] {
        qmlRegisterType<Backend>(module, 1, 0, backendName);
        qmlRegisterType<Channel>(module, 1, 0, channelName);
        qmlRegisterUncreatableType<OLM_DToolPanelChannel>(module, 1, 0, modelName, QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace ToolPanel
