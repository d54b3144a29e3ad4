/*
 * Fills a device view from an element, tracks its connection state and registers the QML types.
 */
#include <device/device.h>

#include <QQmlEngine>

Device::Device(QObject *parent)
    : Element(parent)
{
}

Device::Device(QSharedPointer<Element> element)
    : Element(nullptr)
{
    if (element)
        update(*element);
}

Device::~Device() = default;

void Device::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    // Stored before the signal, so receivers calling isConnected() read the new state.
    m_connected = connected;
    emit connectedChanged(connected);
}

void Device::registerClass()
{
    // A static local is initialised once, so later calls register nothing.
    static const bool registered = [] {
        qmlRegisterType<Device>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "Device");
        qmlRegisterUncreatableType<OLM_Device>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "ListModel_Device", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}
