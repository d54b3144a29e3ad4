#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

/*!
 * One network service of the Services tab: its stable identifier, the menu
 * text, whether the station serves or connects, and the QML component that
 * edits its settings.
 *
 * The identifier ("api_client", "api_server", "syslog", "mqtt") also names
 * the help context of the tab. The component is a file name inside the
 * tab's "service-items" folder.
 *
 * An item never changes after its creation, except its availability.
 * Lists of items are shown through OLM_ServiceData and filtered or sorted
 * through OLPM_ServiceData; their named roles are, from 257 on,
 * "serviceName" (column 0, "Service"), "serviceType" (column 1, "Type"),
 * then "serviceId", "isServer", "isClient", "isAvailable" and
 * "qmlComponent", which are no columns.
 *
 * Lives on the GUI thread.
 */
class ServiceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serviceId READ getServiceId NOTIFY serviceIdChanged)
    Q_PROPERTY(QString serviceName READ getServiceName NOTIFY serviceNameChanged)
    //! "Server", "Client", or "Unknown" for a value outside ServiceType.
    Q_PROPERTY(QString serviceType READ getServiceType NOTIFY serviceTypeChanged)
    Q_PROPERTY(bool isServer READ isServer NOTIFY serviceTypeChanged)
    Q_PROPERTY(bool isClient READ isClient NOTIFY serviceTypeChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(QString qmlComponent READ getQmlComponent CONSTANT)

public:
    //! Based on int, so that a type outside the list is still a valid value.
    enum ServiceType : int {
        Server = 0, //!< the station listens for its peers
        Client = 1, //!< the station connects to a peer
    };
    Q_ENUM(ServiceType)

    //! An empty client item, available.
    explicit ServiceData(QObject *parent = nullptr);

    //! A new available item without parent, owned by the returned pointer, as the list models hold them.
    static QSharedPointer<ServiceData> create(
        const QString &serviceId, const QString &serviceName, ServiceType serviceType, const QString &qmlComponent);

    QString getServiceId() const { return m_serviceId; }
    QString getServiceName() const { return m_serviceName; }
    ServiceType serviceType() const { return m_serviceType; }
    QString getServiceType() const;
    bool isServer() const { return m_serviceType == Server; }
    bool isClient() const { return m_serviceType == Client; }
    QString getQmlComponent() const { return m_qmlComponent; }

    bool isAvailable() const { return m_isAvailable; }
    //! Stores a changed availability and emits availabilityChanged().
    void setAvailable(bool available);

    //! The named roles of the list models, built on first use and kept for the life of the process.
    static const QList<__qobjectsqmllist::RoleDefinition> &getRoleDefinitions();

    //! Registers ServiceData (creatable), OLM_ServiceData and OLPM_ServiceData (uncreatable, "interface") in the
    //! QML module "App" 1.0, on the first call only.
    static void registerClass();

    //! The last role number handed out: Qt::UserRole at load, 263 once the roles are built.
    static int m_lastRoleIndex;
    //! The last header column handed out: -1 at load, 1 once the roles are built.
    static int m_lastColumnIndex;

Q_SIGNALS:
    void serviceIdChanged();
    void serviceNameChanged();
    void serviceTypeChanged();
    void availabilityChanged();

private:
    QString m_serviceId;
    QString m_serviceName;
    ServiceType m_serviceType = Client;
    QString m_qmlComponent;
    bool m_isAvailable = true;
};

//! The object-list model of service items.
class OLM_ServiceData : public __qobjectsqmllist::QObjectListModelBase<ServiceData>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

//! The filtering and sorting proxy over an OLM_ServiceData.
class OLPM_ServiceData : public __qobjectsqmllist::QObjectListModelProxy<ServiceData>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};
