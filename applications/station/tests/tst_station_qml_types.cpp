/*
 * Registers the types once, then compiles a tiny QML document for each data row in an engine of
 * its own. A creatable type must yield an object of the class of the same name; the others must
 * fail with the reason they were registered with.
 */
#include "station_qml_types.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// The module "App" 1.0 as the screens import it: what they create and what
// they only receive.
class TestStationQmlTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        registerStationQmlTypes();
        // A second call registers nothing twice.
        registerStationQmlTypes();
    }

    void types_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("creatable");
        QTest::newRow("BePopup") << "BePopup" << true;
        QTest::newRow("device notifications") << "ListModel_DNotificationItem" << false;
        QTest::newRow("folder notifications") << "ListModel_DFolderNotificationItem" << false;
        QTest::newRow("selector choices") << "ListModel_DSelectorItemDefinition" << false;
    }

    void types()
    {
        QFETCH(QString, type);
        QFETCH(bool, creatable);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // For the first row the document ends in "BePopup {}"; the imports stand on lines of their
        // own, as QML needs them ahead of the object.
        component.setData(QStringLiteral("import QtQml 2.15\nimport App 1.0\n%1 {}").arg(type).toUtf8(), QUrl());
        // create() gives null when the document has errors. The object is declared after the
        // engine and is therefore deleted before it.
        const std::unique_ptr<QObject> object(component.create());
        if (creatable) {
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), type);
        } else {
            QVERIFY(!object);
            // Known to the module, but an interface only.
            QVERIFY2(component.errorString().contains(QStringLiteral("interface")), qPrintable(component.errorString()));
        }
    }
};

QTEST_MAIN(TestStationQmlTypes)
#include "tst_station_qml_types.moc"
