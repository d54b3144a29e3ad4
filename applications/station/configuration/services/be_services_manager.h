#pragma once

#include <station/configuration/services/service_data.h>

#include <QObject>
#include <QString>

/*!
 * The back-end of the Services tab: the network services this installation
 * offers and the one the tab shows.
 *
 * The editor build offers the API client alone; a station offers the API
 * server, the syslog client and, when the MQTT client has a transport in
 * this build, the MQTT client. The list is built once, at construction, and
 * does not change afterwards. The manager holds no settings of its own:
 * each service's settings belong to the back-end its page creates.
 *
 * The tab creates one manager when it opens and selects the first
 * available service; currentServiceId starts empty.
 *
 * Lives on the GUI thread.
 */
class BeServicesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OLM_ServiceData *services READ services NOTIFY servicesChanged)
    Q_PROPERTY(QString currentServiceId READ currentServiceId WRITE setCurrentServiceId NOTIFY currentServiceChanged)
    //! The item of currentServiceId, or null; owned by the list.
    Q_PROPERTY(ServiceData *currentService READ currentService NOTIFY currentServiceChanged)
    //! The number of available services; told again when a service's availability changes.
    Q_PROPERTY(int serviceCount READ serviceCount NOTIFY servicesChanged)
    //! Whether exactly one service is available, so the tab needs no menu.
    Q_PROPERTY(bool singleService READ singleService NOTIFY servicesChanged)

public:
    //! Builds the list of this build's services, every one available.
    explicit BeServicesManager(QObject *parent = nullptr);
    ~BeServicesManager() override;

    //! Registers the type in QML module "App" 1.0 as creatable, with its items and models, on the first call only.
    static void registerClass();

    OLM_ServiceData *services() const { return m_services; }

    QString currentServiceId() const { return m_currentServiceId; }
    /*!
     * Selects the service \a serviceId. The same id as now does nothing. An
     * id no item has, or the id of an unavailable service, writes a warning
     * and keeps the selection; nothing is emitted then.
     */
    void setCurrentServiceId(const QString &serviceId);

    ServiceData *currentService() const;
    int serviceCount() const;
    bool singleService() const { return serviceCount() == 1; }

    //! The first service with the identifier \a serviceId (exact, case-sensitive), or null; owned by the list.
    Q_INVOKABLE ServiceData *getService(const QString &serviceId) const;

Q_SIGNALS:
    void servicesChanged();
    void currentServiceChanged();

private:
    void initializeServices();
    void appendService(const QString &serviceId, const QString &serviceName, ServiceData::ServiceType serviceType,
        const QString &qmlComponent);
    ServiceData *findService(const QString &serviceId) const;

    OLM_ServiceData *m_services = nullptr;
    QString m_currentServiceId;
};
