/*
 * Tests a services manager through both its C++ interface and QML: which services it lists for a
 * build, how one is selected, and how availability alters its counts. The build settings are
 * process-wide state, so they are chosen before a manager is constructed and put back after each
 * test function and data row. Tests that need a manager construct a fresh one, which keeps
 * selection and availability from leaking between them. Rejected selections are checked through
 * captured log warnings, change notifications through signal spies. The last test runs a QML
 * script to check who owns the items that the manager hands out.
 */
#include <station/configuration/services/be_services_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/qml_type_check.h>
#include <station/configuration/services/service_data.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <station/shell/station_qml_types.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// Neither prefix ends in a space. An empty id produces a message that stops right after the colon,
// and a prefix with a trailing space would not find it.
const QString c_unknownWarning = QStringLiteral("BeServicesManager: Unknown service ID:");
const QString c_unavailableWarning = QStringLiteral("BeServicesManager: Service not available:");

//! The value of the named role \a propertyName in row \a row of \a model.
QVariant roleData(const QAbstractItemModel &model, int row, const QString &propertyName)
{
    // Reads column 0 whatever the role, because most roles have no column of their own. Taking the
    // abstract model lets the same helper read the list and the filtering proxy.
    return model.index(row, 0).data(__qobjectsqmllist::roleOfProperty<ServiceData>(propertyName));
}

//! The messages of the warnings that \a capture holds with \a prefix.
QStringList warningsWith(const StationTest::LogCapture &capture, const QString &prefix)
{
    QStringList messages;
    for (const StationTest::LogCapture::Line &line : capture.linesContaining(prefix)) {
        // The text alone is not enough: a line logged at another level is dropped, so a rejection
        // that stopped being a warning would make the comparisons fail.
        if (line.type == QtWarningMsg)
            messages.append(line.message());
    }
    return messages;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestBeServicesManager : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void servicesOfTheBuild_data();
    void servicesOfTheBuild();
    void itemsDescribeTheirType_data();
    void itemsDescribeTheirType();
    void modelRolesAndHeaders();
    void proxyFiltersByRole_data();
    void proxyFiltersByRole();

    void selection_data();
    void selection();
    void unavailableServiceIsNotSelected();
    void availabilityIsCounted_data();
    void availabilityIsCounted();
    void lookupOfUnknownIdsAndEmptySelection();

    void qmlCreatesTheTypes();
    void qmlKeepsNoItemItWasHanded();

private:
    //! Chooses the build of the next manager: editor or station, MQTT transport or not.
    static void chooseBuild(bool editorOnly, bool mqttAvailable)
    {
        // Both settings outlive the test that makes them. A manager constructed earlier is not
        // what this is meant to change, so call it before constructing the one under test.
        QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), editorOnly));
        if (mqttAvailable)
            DMqttClient::clearMqttAvailableOverride();
        else
            DMqttClient::overrideMqttAvailable(false);
    }
};

void TestBeServicesManager::initTestCase()
{
    // Runs once before the first test. The QML tests at the end depend on the type registration
    // made here.
    startStation();
    registerStationQmlTypes();
}

void TestBeServicesManager::cleanup()
{
    // Runs after each test function and after each data row, also when one failed. Tests that do
    // not choose a build rely on this one, a station with MQTT, and expect three services:
    // api_server at row 0, syslog at row 1 and mqtt at row 2.
    chooseBuild(false, true);
}

void TestBeServicesManager::cleanupTestCase()
{
    stopStation();
}

void TestBeServicesManager::servicesOfTheBuild_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("mqttAvailable");
    // The four lists run in parallel: entry i of each describes the service expected at model row
    // i. A new service therefore needs an entry in all four, at the same position.
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<bool>("singleService");

    QTest::newRow("station with an MQTT transport")
        << false << true << QStringList { "api_server", "syslog", "mqtt" }
        << QStringList { "API Server", "SYSLOG", "MQTT" } << QStringList { "Server", "Client", "Client" }
        << QStringList { "ServiceApiServer.qml", "ServiceSyslog.qml", "ServiceMqtt.qml" } << false;
    QTest::newRow("station built without MQTT transport")
        << false << false << QStringList { "api_server", "syslog" } << QStringList { "API Server", "SYSLOG" }
        << QStringList { "Server", "Client" } << QStringList { "ServiceApiServer.qml", "ServiceSyslog.qml" } << false;
    // The editor offers its API client whatever the transport.
    QTest::newRow("editor") << true << true << QStringList { "api_client" } << QStringList { "API Client" }
                            << QStringList { "Client" } << QStringList { "ServiceApiClient.qml" } << true;
    QTest::newRow("editor without MQTT transport")
        << true << false << QStringList { "api_client" } << QStringList { "API Client" } << QStringList { "Client" }
        << QStringList { "ServiceApiClient.qml" } << true;
}

void TestBeServicesManager::servicesOfTheBuild()
{
    QFETCH(bool, editorOnly);
    QFETCH(bool, mqttAvailable);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(QStringList, types);
    QFETCH(QStringList, components);
    chooseBuild(editorOnly, mqttAvailable);
    // Confirms that the transport setting took effect, so that a wrong service list below cannot
    // be blamed on the setup.
    QCOMPARE(DMqttClient::isMqttAvailable(), mqttAvailable);

    BeServicesManager manager;
    OLM_ServiceData *services = manager.services();
    QVERIFY(services);
    // The list is a child of the manager and is destroyed with it, so a pointer to it must not
    // outlive the manager.
    QCOMPARE(services->parent(), &manager);
    QCOMPARE(services->length(), ids.size());
    QCOMPARE(services->rowCount(), ids.size());
    QCOMPARE(manager.serviceCount(), ids.size());
    // QTEST compares with the named column of the current row. The value is true just for the
    // editor rows, whose list has one entry.
    QTEST(manager.singleService(), "singleService");
    for (int row = 0; row < ids.size(); ++row) {
        const ServiceData *item = services->m_items.at(row).data();
        QCOMPARE(item->getServiceId(), ids.at(row));
        QCOMPARE(item->getServiceName(), names.at(row));
        QCOMPARE(item->getServiceType(), types.at(row));
        QCOMPARE(item->getQmlComponent(), components.at(row));
        QVERIFY(item->isAvailable());
        // Compares addresses, not contents: the lookup has to return the very item in the list,
        // since changing its availability must affect the manager's counts.
        QCOMPARE(manager.getService(ids.at(row)), item);
    }
    // Nothing is chosen until the page chooses.
    QVERIFY(manager.currentServiceId().isEmpty());
    QVERIFY(!manager.currentService());
}

void TestBeServicesManager::itemsDescribeTheirType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isServer");
    QTest::addColumn<bool>("isClient");

    QTest::newRow("server") << int(ServiceData::Server) << "Server" << true << false;
    QTest::newRow("client") << int(ServiceData::Client) << "Client" << false << true;
    // 7 is cast to the enumeration unchecked. The text falls back to Unknown and both flags are
    // false, so isClient cannot be computed as simply not being a server.
    QTest::newRow("a value outside the enumeration") << 7 << "Unknown" << false << false;
}

void TestBeServicesManager::itemsDescribeTheirType()
{
    QFETCH(int, type);
    const QSharedPointer<ServiceData> item = ServiceData::create(QStringLiteral("id"), QStringLiteral("Name"),
        static_cast<ServiceData::ServiceType>(type), QStringLiteral("X.qml"));
    // The shared pointer owns the item. A QObject parent would be a second owner and could delete
    // it while shared pointers still refer to it.
    QVERIFY(!item->parent());
    QTEST(item->property("serviceType").toString(), "text");
    QTEST(item->property("isServer").toBool(), "isServer");
    QTEST(item->property("isClient").toBool(), "isClient");
    QVERIFY(item->isAvailable());

    // Only a change of availability is told, once.
    QSignalSpy availability(item.data(), &ServiceData::availabilityChanged);
    // The item starts available, so this call changes nothing and stays silent. Of the two calls
    // with false that follow, the first emits and the second does not, which gives a count of 1.
    item->setAvailable(true);
    QCOMPARE(availability.count(), 0);
    item->setAvailable(false);
    item->setAvailable(false);
    QCOMPARE(availability.count(), 1);
    QVERIFY(!item->property("isAvailable").toBool());

    // A default item: an empty, available client.
    const ServiceData empty;
    QVERIFY(empty.getServiceId().isEmpty());
    QVERIFY(empty.isClient());
    QVERIFY(empty.isAvailable());
}

void TestBeServicesManager::modelRolesAndHeaders()
{
    const QList<__qobjectsqmllist::RoleDefinition> &roles = ServiceData::getRoleDefinitions();
    const QStringList names { "serviceName", "serviceType", "serviceId", "isServer", "isClient", "isAvailable",
        "qmlComponent" };
    QCOMPARE(roles.size(), names.size());
    for (int i = 0; i < roles.size(); ++i) {
        QCOMPARE(roles.at(i).propertyName, names.at(i));
        // Roles are numbered by position from Qt::UserRole + 1, which is 257: serviceName is 257,
        // serviceType 258 and so on up to qmlComponent at 263. Inserting a role in the middle
        // shifts those after it, and the names list above must follow the same order.
        QCOMPARE(roles.at(i).role, Qt::UserRole + 1 + i);
        // The first two roles are also table columns, 0 and 1. The others have -1, meaning no
        // column, which is why the header for section 2 is invalid below.
        QCOMPARE(roles.at(i).column, i < 2 ? i : -1);
    }

    BeServicesManager manager;
    const OLM_ServiceData &model = *manager.services();
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Service"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    QCOMPARE(roleData(model, 0, "serviceName").toString(), QStringLiteral("API Server"));
    QCOMPARE(roleData(model, 0, "serviceType").toString(), QStringLiteral("Server"));
    QCOMPARE(roleData(model, 1, "serviceId").toString(), QStringLiteral("syslog"));
    QCOMPARE(roleData(model, 1, "isClient").toBool(), true);
    QCOMPARE(roleData(model, 2, "qmlComponent").toString(), QStringLiteral("ServiceMqtt.qml"));
}

void TestBeServicesManager::proxyFiltersByRole_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("servers") << "isServer" << QVariant(true) << QStringList { "api_server" };
    QTest::newRow("clients") << "isClient" << QVariant(true) << QStringList { "syslog", "mqtt" };
    QTest::newRow("type text") << "serviceType" << QVariant("Client") << QStringList { "syslog", "mqtt" };
    // Text is matched as a part, not as a whole: S occurs in "API Server" and in "SYSLOG" but not
    // in "MQTT".
    QTest::newRow("part of a name") << "serviceName" << QVariant("S") << QStringList { "api_server", "syslog" };
}

void TestBeServicesManager::proxyFiltersByRole()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    BeServicesManager manager;
    // Declared after the manager, so it is destroyed first and its source model outlives it.
    OLPM_ServiceData proxy;
    proxy.setSourceModel(manager.services());
    proxy.setFilterValue(property, value);
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown.append(roleData(proxy, row, "serviceId").toString());
    // The comparison covers order too: the proxy has to keep the order of the source list.
    QTEST(shown, "ids");
}

void TestBeServicesManager::selection_data()
{
    QTest::addColumn<QString>("before"); // chosen first, empty for none
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("after");
    // Number of currentServiceChanged signals expected from the second choice alone; the choice in
    // the first column is made before counting starts.
    QTest::addColumn<int>("emissions");
    QTest::addColumn<QString>("warning"); // the whole warning, empty for none

    QTest::newRow("first choice") << ""
                                  << "syslog"
                                  << "syslog" << 1 << "";
    QTest::newRow("another service") << "syslog"
                                     << "mqtt"
                                     << "mqtt" << 1 << "";
    // Choosing the current service again is accepted silently: no signal and no warning.
    QTest::newRow("the same service again") << "syslog"
                                            << "syslog"
                                            << "syslog" << 0 << "";
    QTest::newRow("unknown id keeps the choice") << "syslog"
                                                 << "nope"
                                                 << "syslog" << 0 << "BeServicesManager: Unknown service ID: nope";
    QTest::newRow("ids are case-sensitive") << "api_server"
                                            << "SYSLOG"
                                            << "api_server" << 0 << "BeServicesManager: Unknown service ID: SYSLOG";
    QTest::newRow("the editor's service is not a station's")
        << ""
        << "api_client"
        << "" << 0 << "BeServicesManager: Unknown service ID: api_client";
    // An empty id equals the current empty selection, so nothing happens. The next row passes the
    // same empty id while mqtt is chosen and does get a warning, so an unchanged id has to be
    // settled before the lookup.
    QTest::newRow("no id while none is chosen") << ""
                                                << ""
                                                << "" << 0 << "";
    // An empty id is treated as unknown, so it does not clear a selection once one is made.
    QTest::newRow("no service is no id") << "mqtt"
                                         << ""
                                         << "mqtt" << 0 << "BeServicesManager: Unknown service ID:";
}

void TestBeServicesManager::selection()
{
    QFETCH(QString, before);
    QFETCH(QString, id);
    QFETCH(QString, warning);
    BeServicesManager manager;
    if (!before.isEmpty()) {
        manager.setCurrentServiceId(before);
        QCOMPARE(manager.currentServiceId(), before);
    }

    // The spies and the log capture start only after the preparatory choice, otherwise its signal
    // would be counted as well.
    QSignalSpy changed(&manager, &BeServicesManager::currentServiceChanged);
    QSignalSpy servicesChanged(&manager, &BeServicesManager::servicesChanged);
    StationTest::LogCapture capture;
    // Goes through the meta-object property, the way a QML assignment does, whereas the
    // preparation above calls the setter directly.
    manager.setProperty("currentServiceId", id);
    QTEST(manager.currentServiceId(), "after");
    QTEST(int(changed.count()), "emissions");
    QCOMPARE(servicesChanged.count(), 0);
    // Both kinds of warning are joined, so an expected one must also be the only one. For the id
    // nope, a second warning about availability would fail the row.
    const QStringList warnings = warningsWith(capture, c_unknownWarning) + warningsWith(capture, c_unavailableWarning);
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList { warning });

    const ServiceData *current = manager.currentService();
    // A null current service counts as an empty id here, so the pointer and the id must agree also
    // when nothing is chosen.
    QCOMPARE(current ? current->getServiceId() : QString(), manager.currentServiceId());
}

void TestBeServicesManager::unavailableServiceIsNotSelected()
{
    BeServicesManager manager;
    manager.setCurrentServiceId(QStringLiteral("api_server"));
    ServiceData *mqtt = manager.getService(QStringLiteral("mqtt"));
    QVERIFY(mqtt);
    mqtt->setAvailable(false);
    // Three services less the one just made unavailable.
    QCOMPARE(manager.serviceCount(), 2);

    QSignalSpy changed(&manager, &BeServicesManager::currentServiceChanged);
    StationTest::LogCapture capture;
    manager.setCurrentServiceId(QStringLiteral("mqtt"));
    QCOMPARE(manager.currentServiceId(), QStringLiteral("api_server"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(warningsWith(capture, c_unavailableWarning),
        QStringList { QStringLiteral("BeServicesManager: Service not available: mqtt") });
    // An unavailable service is still a known one, so the two rejections must not both be
    // reported.
    QVERIFY(warningsWith(capture, c_unknownWarning).isEmpty());

    // Still listed, so the menu shows it as unavailable.
    QCOMPARE(manager.getService(QStringLiteral("mqtt")), mqtt);
}

void TestBeServicesManager::availabilityIsCounted_data()
{
    QTest::addColumn<QStringList>("unavailable");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("singleService");

    QTest::newRow("all available") << QStringList() << 3 << false;
    QTest::newRow("one goes") << QStringList { "mqtt" } << 2 << false;
    // Only syslog remains, so singleService becomes true although the list still holds three
    // items. It follows the count of available services, not the length of the list.
    QTest::newRow("two go, one is left") << QStringList { "mqtt", "api_server" } << 1 << true;
    // With none left the count is 0, and that is not a single service either.
    QTest::newRow("all go") << QStringList { "mqtt", "api_server", "syslog" } << 0 << false;
}

void TestBeServicesManager::availabilityIsCounted()
{
    QFETCH(QStringList, unavailable);
    BeServicesManager manager;
    QSignalSpy servicesChanged(&manager, &BeServicesManager::servicesChanged);
    for (const QString &id : unavailable) {
        ServiceData *service = manager.getService(id);
        QVERIFY2(service, qPrintable(id));
        service->setAvailable(false);
        // Told once per change, so that bindings on the count follow.
        service->setAvailable(false);
    }
    // One signal per id although each id is set twice: for two ids, four calls give two signals.
    // It also shows that the manager passes on changes made directly on an item.
    QCOMPARE(servicesChanged.count(), unavailable.size());
    QTEST(manager.serviceCount(), "count");
    // Reads the same count through the property system, which is what a QML binding sees.
    QTEST(manager.property("serviceCount").toInt(), "count");
    QTEST(manager.property("singleService").toBool(), "singleService");
    // The list itself keeps every service.
    QCOMPARE(manager.services()->length(), 3);
}

void TestBeServicesManager::lookupOfUnknownIdsAndEmptySelection()
{
    BeServicesManager manager;
    QVERIFY(!manager.getService(QStringLiteral("nope")));
    QVERIFY(!manager.getService(QString()));
    // Ids match exactly, including case: mqtt exists here, MQTT does not.
    QVERIFY(!manager.getService(QStringLiteral("MQTT")));
    QVERIFY(manager.currentServiceId().isEmpty());
    QVERIFY(!manager.currentService());
    QVERIFY(!manager.property("currentService").value<ServiceData *>());
}

void TestBeServicesManager::qmlCreatesTheTypes()
{
    // The helper returns an error text, and an empty one means that the type could be created from
    // QML.
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("App"), QStringLiteral("BeServicesManager")), QString());
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("App"), QStringLiteral("ServiceData")), QString());
    for (const QString &model : { QStringLiteral("OLM_ServiceData"), QStringLiteral("OLPM_ServiceData") }) {
        const QString error = StationTest::createRegisteredType(QStringLiteral("App"), model);
        // The list and proxy types must be refused, and for the right reason: the error has to
        // mention an interface. A misspelt or unregistered name would fail with another message
        // and not pass for a refusal.
        QVERIFY2(error.contains(QStringLiteral("interface")), qPrintable(model + ": " + error));
    }
}

void TestBeServicesManager::qmlKeepsNoItemItWasHanded()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        import App 1.0
        BeServicesManager {
            property int lookups: 0
            function lookUpEverything() {
                for (var i = 0; i < 20; ++i) {
                    if (getService("syslog") && currentService)
                        ++lookups
                }
            }
            Component.onCompleted: currentServiceId = "syslog"
        })",
        QUrl());
    // create() has run Component.onCompleted by the time it returns, so syslog is already selected
    // below. The object is declared after the engine and is therefore destroyed before it.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *manager = qobject_cast<BeServicesManager *>(object.data());
    QVERIFY(manager);
    QCOMPARE(manager->currentServiceId(), QStringLiteral("syslog"));

    // QPointer turns null when the item is deleted, so a wrong deletion shows up as a failed check
    // instead of an access to freed memory.
    QPointer<ServiceData> syslog = manager->getService(QStringLiteral("syslog"));
    // Each pass hands the item to the script twice, as a method result and as a property value.
    // The method result is the critical one: QML may take ownership of a parentless QObject
    // returned from an invokable method, and these items have no parent.
    QVERIFY(QMetaObject::invokeMethod(object.data(), "lookUpEverything"));
    QCOMPARE(object->property("lookups").toInt(), 20);
    // The items handed to QML belong to the list: collecting the script's garbage must not delete them.
    engine.collectGarbage();
    // The collector disposes of QObjects with deleteLater, so a wrongly owned item would still
    // exist right after the collection. Delivering the deferred deletions now makes the check
    // below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(syslog);
    QCOMPARE(syslog->getServiceName(), QStringLiteral("SYSLOG"));
    // Row 1 must still hold the same object, not a replacement with equal contents.
    QCOMPARE(manager->services()->m_items.at(1).data(), syslog.data());
}

// The test class is declared in a source file, so its moc output has to be included here, after
// the class definition.
QTEST_MAIN(TestBeServicesManager)
#include "tst_be_services_manager.moc"
