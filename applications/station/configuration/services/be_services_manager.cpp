/*
 * Builds the list of services that this installation offers and keeps track of the selected one.
 * The constructor fills the list through initializeServices() and then switches every item to
 * available; from then on an availability change of an item is relayed as servicesChanged, on
 * which the count properties depend. Selection, currentService() and getService() share the lookup
 * in findService(). The list holds the items by shared pointer, so callers get plain pointers they
 * must not delete.
 */
#include <station/configuration/services/be_services_manager.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <mqtt/d_mqtt_client.h>
#include <utilities/logging/d_utilities_log.h>

#include <QQmlEngine>

namespace {

// QML takes an object without parent that an invokable returns as its own
// and may collect it; the items belong to the list.
ServiceData *keptByTheList(ServiceData *item)
{
    if (item)
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

} // namespace

BeServicesManager::BeServicesManager(QObject *parent)
    : QObject(parent)
    , m_services(new OLM_ServiceData(this))
{
    initializeServices();
    // Counting and selecting both look at isAvailable(), so the items are opened here, once the
    // list is complete.
    for (const QSharedPointer<ServiceData> &item : qAsConst(m_services->m_items))
        item->setAvailable(true);
    Q_EMIT servicesChanged();
}

BeServicesManager::~BeServicesManager() = default;

void BeServicesManager::registerClass()
{
    static const bool registered = [] {
        ServiceData::registerClass();
        qmlRegisterType<BeServicesManager>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeServicesManager");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeServicesManager::initializeServices()
{
    // An editor gets one entry, so serviceCount() is 1 and singleService() is true; a station gets
    // two, or three with MQTT.
    if (PreConfiguration::isEditorOnly()) {
        appendService(QStringLiteral("api_client"), QStringLiteral("API Client"), ServiceData::Client,
            QStringLiteral("ServiceApiClient.qml"));
    } else {
        appendService(QStringLiteral("api_server"), QStringLiteral("API Server"), ServiceData::Server,
            QStringLiteral("ServiceApiServer.qml"));
        appendService(QStringLiteral("syslog"), QStringLiteral("SYSLOG"), ServiceData::Client,
            QStringLiteral("ServiceSyslog.qml"));
        if (DMqttClient::isMqttAvailable()) {
            appendService(
                QStringLiteral("mqtt"), QStringLiteral("MQTT"), ServiceData::Client, QStringLiteral("ServiceMqtt.qml"));
        }
    }
    Q_EMIT servicesChanged();
}

void BeServicesManager::appendService(const QString &serviceId, const QString &serviceName,
    ServiceData::ServiceType serviceType, const QString &qmlComponent)
{
    const QSharedPointer<ServiceData> item = ServiceData::create(serviceId, serviceName, serviceType, qmlComponent);
    // serviceCount and singleService count the available items: a service
    // that comes or goes must reach their bindings (the tab's menu).
    connect(item.data(), &ServiceData::availabilityChanged, this, &BeServicesManager::servicesChanged);
    m_services->append(item);
}

void BeServicesManager::setCurrentServiceId(const QString &serviceId)
{
    // Also catches an empty id while nothing is selected. Once a service is selected, an empty id
    // matches none of the items appended here and is refused below, so the selection cannot be
    // cleared this way.
    if (serviceId == m_currentServiceId)
        return;
    const ServiceData *service = findService(serviceId);
    if (!service) {
        D_LOG(warning) << "BeServicesManager: Unknown service ID:" << qUtf8Printable(serviceId);
        return;
    }
    if (!service->isAvailable()) {
        D_LOG(warning) << "BeServicesManager: Service not available:" << qUtf8Printable(serviceId);
        return;
    }
    // Stored before the signal, because bindings read the id and currentService() again while it
    // is being delivered.
    m_currentServiceId = serviceId;
    Q_EMIT currentServiceChanged();
}

ServiceData *BeServicesManager::currentService() const
{
    return keptByTheList(findService(m_currentServiceId));
}

int BeServicesManager::serviceCount() const
{
    if (!m_services)
        return 0;
    int count = 0;
    for (const QSharedPointer<ServiceData> &item : qAsConst(m_services->m_items)) {
        if (item && item->isAvailable())
            ++count;
    }
    return count;
}

ServiceData *BeServicesManager::getService(const QString &serviceId) const
{
    return keptByTheList(findService(serviceId));
}

// Takes the first match in list order and ignores availability: setCurrentServiceId() tests that
// itself, while getService() also hands out unavailable items.
ServiceData *BeServicesManager::findService(const QString &serviceId) const
{
    for (const QSharedPointer<ServiceData> &item : qAsConst(m_services->m_items)) {
        if (item && item->getServiceId() == serviceId)
            return item.data();
    }
    return nullptr;
}
