// The workspace object itself: its QML registration and a construction
// without configuration.

#include <station/workplace/tests/workspace/workspace_core_fixture.h>

#include <test_support/log_capture.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace WorkspaceCoreTest;
using StationTest::LogCapture;

// Exercises a workspace that has no topology loaded: which QML names the registration exposes, and
// how initLinkedPlugins() ends with and without a main configuration. The bench loads the plug-ins
// and the types are registered in initTestCase(), before the other tests use them. Each test then
// builds its own engine or workspace, so they share only the bench and the registration.
class TstWorkspaceObject : public QObject
{
    Q_OBJECT

private:
    WorkspaceBench m_bench;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bench.loadPlugins());
        Workspace::registerClass();
        // A second call registers nothing twice.
        Workspace::registerClass();
    }

    void registersTheQmlTypes_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("creatable");

        QTest::newRow("Device") << "Device" << true;
        QTest::newRow("Tool") << "Tool" << true;
        QTest::newRow("ListModel_Device") << "ListModel_Device" << false;
        QTest::newRow("ListModel_Tool") << "ListModel_Tool" << false;
        QTest::newRow("ListModel_DNotificationItem") << "ListModel_DNotificationItem" << false;
        QTest::newRow("Workspace") << "Workspace" << false;
    }

    void registersTheQmlTypes()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, creatable);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The row's name becomes a whole QML document, for example "import App 1.0" followed by
        // "Device {}", so the result depends on the registration alone.
        component.setData(QStringLiteral("import App 1.0\n%1 {}\n").arg(typeName).toUtf8(), QUrl());
        QScopedPointer<QObject> object(component.create());
        if (creatable) {
            QVERIFY2(object, qPrintable(component.errorString()));
            return;
        }
        QVERIFY(!object);
        // A null object would also come from a name that is not registered at all. The word
        // "interface" in the error text tells a known but uncreatable type from an unknown one.
        QVERIFY2(component.errorString().contains(QStringLiteral("interface")), qPrintable(component.errorString()));
    }

    void survivesAMissingConfiguration()
    {
        LogCapture log;
        // The null shared pointer is the missing configuration; the capture is opened first so
        // that it sees what the constructor logs.
        Workspace workspace(nullptr, QSharedPointer<QJsonObject>());
        QVERIFY(log.contains(QStringLiteral("ERROR: Failure to create workspace correctly")));
        QCOMPARE(workspace.objectName(), QStringLiteral("Workspace"));
        QCOMPARE(workspace.getCurrentElementsFilePath(), QString());

        // Loading is failed from the start: the chain ends at once, and badly.
        QSignalSpy done(&workspace, &Workspace::sigInitPluginsDone);
        QVERIFY(!workspace.initLinkedPlugins());
        // No event loop runs between the call and this check, so the signal has to be emitted from
        // within initLinkedPlugins() itself.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
    }

    void joinsTheBusWithAConfiguration()
    {
        LogCapture log;
        Workspace workspace(nullptr, m_bench.mainConfig());
        QVERIFY(!log.contains(QStringLiteral("ERROR: Failure to create workspace correctly")));
        QSignalSpy done(&workspace, &Workspace::sigInitPluginsDone);
        // Nothing loaded, nothing failed.
        QVERIFY(workspace.initLinkedPlugins());
        QCOMPARE(done.first().first().toBool(), true);
    }
};

QTEST_MAIN(TstWorkspaceObject)
#include "tst_workspace_object.moc"
