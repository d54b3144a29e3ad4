// The application's hardware mismatch queue over a real station: made by
// the application and published to the screens, fed by the workspace the
// application builds (the workspace test plug-ins), and its ignore set
// emptied by a change of the logged user of the application's own
// access-control manager. One application per process.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/workplace/detectors/be_hardware_mismatch.h>

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;

class TestHardwareMismatchApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workspaceReportsReachTheScreensQueue();
};

void TestHardwareMismatchApplication::workspaceReportsReachTheScreensQueue()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(ApplicationTest::writeElementsFile());
    Application *application = station.makeApplication();
    QVERIFY(application);

    auto *queue = application->property("hardwareMismatch").value<BeHardwareMismatch *>();
    QVERIFY(queue);
    QCOMPARE(queue->parent(), application);
    QCOMPARE(queue->pendingCount(), 0);

    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application, ApplicationTest::c_workspacePlugins, &count));
    QVERIFY(StationTest::waitUntil([&] { return application->workspaceLoaded(); }, StationTest::c_eventuallyMs));
    Workspace *workspace = ApplicationTest::liveWorkspace();
    QVERIFY(workspace);

    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(StationTest::loadRoleUsers(access, { QStringLiteral("W"), QStringLiteral("O") }));
    QVERIFY(StationTest::logInRoleUser(access, QStringLiteral("W")));

    const QUuid device = QUuid::createUuid();
    emit workspace->sigHardwareMismatchDetected(device, QStringLiteral("Press"), QStringLiteral("Acme PR 10"),
                                                QStringLiteral("PR 20"));
    QCOMPARE(queue->pendingCount(), 1);

    // The screens reach the same queue through the application.
    QQmlExpression expression(station.engine().rootContext(), nullptr,
                              QStringLiteral("application.hardwareMismatch.currentDetected"));
    bool undefinedValue = true;
    QCOMPARE(expression.evaluate(&undefinedValue).toString(), QStringLiteral("PR 20"));
    QVERIFY2(!undefinedValue, qPrintable(expression.error().toString()));

    queue->ignoreCurrentForUser();
    emit workspace->sigHardwareMismatchDetected(device, QStringLiteral("Press"), QStringLiteral("Acme PR 10"),
                                                QStringLiteral("PR 20"));
    QCOMPARE(queue->pendingCount(), 0);

    QVERIFY(StationTest::logInRoleUser(access, QStringLiteral("O")));
    emit workspace->sigHardwareMismatchDetected(device, QStringLiteral("Press"), QStringLiteral("Acme PR 10"),
                                                QStringLiteral("PR 20"));
    QCOMPARE(queue->pendingCount(), 1);
}

QTEST_MAIN(TestHardwareMismatchApplication)
#include "tst_hardware_mismatch_application.moc"
