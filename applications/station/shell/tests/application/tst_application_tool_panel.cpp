// A tool's maintenance panel handing its edits to the real application
// when it closes: the panel the real tool plug-in serves, made in the
// application's own engine (whose `application` is the real one), over a
// workspace loaded from the station's elements file. The edits land in
// that file, the maintenance keys the tool's element lacked included.
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <utilities/configuration/element.h>

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;
using StationTest::WorkspaceBench;

namespace {

const QUuid c_tohnichiFdPluginId(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));

} // namespace

class TestApplicationToolPanel : public QObject
{
    Q_OBJECT

private slots:
    void closingThePanelSavesItsEdits();
};

void TestApplicationToolPanel::closingThePanelSavesItsEdits()
{
    // Declared first, so it is destroyed last: the component and the panel made further down live
    // in its engine and must go before it.
    ApplicationStation station;
    QVERIFY(station.isValid());
    const QUuid device = QUuid::createUuid();
    const QUuid end = QUuid::createUuid();
    const QUuid tool = QUuid::createUuid();
    QJsonObject toolElement = WorkspaceBench::element(tool, c_tohnichiFdPluginId, QStringLiteral("FD-1"),
                                                      QStringLiteral("FD-1"), QJsonArray { WorkspaceBench::link(device) });
    // The tool starts with no parameters at all, so whatever the file holds for it at the end was
    // put there by the panel.
    toolElement.insert(QStringLiteral("parameters"), QJsonArray());
    // Written before the application is made, because the workspace is loaded from this file. The
    // root links the device and the tool, the device links the end, and the tool links back to its
    // device.
    QVERIFY(ApplicationTest::writeElementsFile(
        { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
                                  QString(), QJsonArray { WorkspaceBench::link(device), WorkspaceBench::link(tool) }),
          WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                                  QJsonArray { WorkspaceBench::link(end) }),
          WorkspaceBench::element(end, Workspace::c_endPluginId, QString()), toolElement }));
    Application *application = station.makeApplication();
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application,
                                         ApplicationTest::c_workspacePlugins + QStringList { "plgn_tool_tohnichi_fd" },
                                         &count));
    // Loading goes on after loadPlugins returns, so both states are waited for: the workspace
    // reported as loaded, then the tool known to the plug-ins manager, which serves the panel.
    QVERIFY(StationTest::waitUntil([&] { return application->workspaceLoaded(); }, StationTest::c_eventuallyMs));
    QVERIFY(StationTest::waitUntil([&] { return getPluginsManager() && getPluginsManager()->getElement(tool); },
                                   StationTest::c_eventuallyMs));

    // The panel as the maintenance view makes it.
    auto *manager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    QVERIFY(manager);
    // The spy is in place before the request, so the answer cannot be missed. The request is
    // queued: it is delivered by the event loop of the manager's thread, and nothing has been
    // served yet when invokeMethod returns.
    QSignalSpy served(manager, &DPluginsManager::sigLetPluginResource);
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, tool),
                              Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    QVERIFY(StationTest::waitUntil([&] { return !served.isEmpty(); }, StationTest::c_eventuallyMs));
    QQmlComponent component(&station.engine());
    // The third argument of the signal carries the QML source; the URL only gives the component
    // its base address and its name in error messages.
    component.setData(served.first().at(2).toByteArray(), QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    std::unique_ptr<QObject> panel(component.create());
    QVERIFY2(panel, qPrintable(component.errorString()));
    QObject *backend = panel->findChild<QObject *>(QStringLiteral("maintenance_panel_tool_tohnichi_fd.be"));
    QVERIFY(backend);
    // invokeMethod returns false when no method has this name and these argument types, so a
    // changed signature in the backend fails here and not later as a missing value.
    QVERIFY(QMetaObject::invokeMethod(backend, "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-9"))));
    QVERIFY(QMetaObject::invokeMethod(backend, "setValidityDate", Q_ARG(QDate, QDate(2031, 2, 28)),
                                      Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(backend, "setDaysBeforeExpiration", Q_ARG(int, 21)));

    // Destroying the panel is what closes it and hands the edits over. No wait follows, so the
    // file must already be written when reset() returns.
    panel.reset();
    QVERIFY(!application->configChanged());
    QFile file(PreConfiguration::elementsConfigFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A missing key at any level gives an empty object or array, so an unsaved tool shows up as an
    // empty map in the final comparison.
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("elements"))
                                 .toObject()
                                 .value(tool.toString())
                                 .toObject()
                                 .value(QStringLiteral("parameters"))
                                 .toArray();
    // Keyed by id, the entries compare whatever their order in the file. The whole map is
    // compared, so an extra parameter fails as well as a missing one; the date set as 2031, 2, 28
    // is expected back as the text "2031-02-28".
    QVariantMap values;
    for (const QJsonValue &entry : saved)
        values.insert(entry.toObject().value("id").toString(), entry.toObject().value("value").toVariant());
    QCOMPARE(values, (QVariantMap { { "serialNumber", "SN-9" }, { "validityDate", "2031-02-28" },
                                    { "alertBeforeExpiration", 21 } }));
}

QTEST_MAIN(TestApplicationToolPanel)

#include "tst_application_tool_panel.moc"
