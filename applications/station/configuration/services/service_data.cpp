#include <station/configuration/services/service_data.h>

using __qobjectsqmllist::makeRoleDefinition;
using __qobjectsqmllist::RoleDefinition;

int ServiceData::m_lastRoleIndex = Qt::UserRole;
int ServiceData::m_lastColumnIndex = -1;

ServiceData::ServiceData(QObject *parent)
    : QObject(parent)
{
}

QSharedPointer<ServiceData> ServiceData::create(
    const QString &serviceId, const QString &serviceName, ServiceType serviceType, const QString &qmlComponent)
{
    auto item = QSharedPointer<ServiceData>::create();
    item->m_serviceId = serviceId;
    item->m_serviceName = serviceName;
    item->m_serviceType = serviceType;
    item->m_qmlComponent = qmlComponent;
    return item;
}

QString ServiceData::getServiceType() const
{
    switch (m_serviceType) {
    case Server:
        return QStringLiteral("Server");
    case Client:
        return QStringLiteral("Client");
    }
    return QStringLiteral("Unknown");
}

void ServiceData::setAvailable(bool available)
{
    if (available == m_isAvailable)
        return;
    m_isAvailable = available;
    Q_EMIT availabilityChanged();
}

const QList<RoleDefinition> &ServiceData::getRoleDefinitions()
{
    static const QList<RoleDefinition> definitions = [] {
        QList<RoleDefinition> list {
            makeRoleDefinition<ServiceData>(QStringLiteral("serviceName"), true, QStringLiteral("Service")),
            makeRoleDefinition<ServiceData>(QStringLiteral("serviceType"), true, QStringLiteral("Type")),
        };
        for (const char *property : { "serviceId", "isServer", "isClient", "isAvailable", "qmlComponent" }) {
            const QString propertyName = QString::fromLatin1(property);
            list.append(makeRoleDefinition<ServiceData>(propertyName, false, propertyName));
        }
        return list;
    }();
    return definitions;
}

void ServiceData::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<ServiceData, OLM_ServiceData, OLPM_ServiceData>();
}
