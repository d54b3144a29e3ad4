#pragma once

#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * Watches the Commands that anybody sends to one endpoint, without being
 * an endpoint itself: it sends nothing and acknowledges nothing.
 *
 * It takes the messages the plug-in manager relays to the observed id (as a
 * watcher of the relay's routes, see d_bus_routes.h; from a relay that
 * does not route, every message on the relay's signal) and reports each
 * Command that carries a "code" as commandObserved(), on its own thread and
 * in relay order. The addressed endpoint handles the
 * Command as usual.
 *
 * \code
 * auto *observer = new DBusObserver(resultsManagerId, this);
 * connect(observer, &DBusObserver::commandObserved, this, &Publisher::publish);
 * observer->connectToBus();
 * \endcode
 */
class PLUGINFRAMEWORK_EXPORT DBusObserver : public QObject
{
    Q_OBJECT

public:
    explicit DBusObserver(const QUuid &observedId, QObject *parent = nullptr);
    ~DBusObserver() override;

    /*!
     * Connects to the plug-in manager's relay; false, with a warning, when
     * there is no manager or the connection fails. Connecting again while
     * connected changes nothing, so each Command is reported once.
     */
    bool connectToBus();

signals:
    void commandObserved(QUuid src, QString code, QVariantMap data);

private slots:
    void sltBusMessage(qulonglong msgId, QUuid src, QUuid dst, IMessenger::EnMessageType msgType, QVariantMap message);

private:
    const QUuid m_observedId;
    QMetaObject::Connection m_connection;
    //! Watching through the relay's routes.
    bool m_routed = false;
};
