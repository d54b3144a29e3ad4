#pragma once

#include <device_panel/d_device_panel_channel.h>

#include <QQmlEngine>
#include <QString>

namespace DevicePanel {

/*!
 * Registers a device panel's back-end \a Backend and channel \a Channel
 * in the QML module \a module 1.0 under \a backendName and \a channelName,
 * with the status list type as \a modelName (not creatable from QML).
 * Each instance's constructor may call it; the types are registered once
 * per \a Backend.
 */
template <typename Backend, typename Channel>
void registerDevicePanelTypes(const char *module, const char *backendName, const char *channelName,
                              const char *modelName)
{
    static const bool registered = [&] {
        qmlRegisterType<Backend>(module, 1, 0, backendName);
        qmlRegisterType<Channel>(module, 1, 0, channelName);
        qmlRegisterUncreatableType<OLM_DDevicePanelChannel>(
            module, 1, 0, modelName, QStringLiteral("The status list belongs to its back-end"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace DevicePanel

namespace DevicePanel {

//! Registers a line device's panel back-end \a Backend in the QML module \a module 1.0 under \a name, once.
template <typename Backend>
void registerReceiverPanelType(const char *module, const char *name)
{
    static const bool registered = [&] {
        qmlRegisterType<Backend>(module, 1, 0, name);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace DevicePanel
