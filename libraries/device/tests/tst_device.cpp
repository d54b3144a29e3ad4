/*
 * Checks the device view from C++ and from QML: its change signal, its independence from the
 * element it was made from, and its registered types. Each case makes its own views; only the type
 * registration is shared by the process.
 */
#include <device/device.h>

#include <test_support/log_capture.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestDevice : public QObject
{
    Q_OBJECT

private slots:
    void connectedChangesOnlyOnChange();
    void viewCopiesTheElement();
    void qmlFollowsTheConnection();
};

void TestDevice::connectedChangesOnlyOnChange()
{
    Device device;
    QVERIFY(!device.isConnected());
    QSignalSpy changed(&device, &Device::connectedChanged);
    device.setConnected(true);
    // The repeated state must emit nothing, so the count stays at 1.
    device.setConnected(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    device.setConnected(false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

void TestDevice::viewCopiesTheElement()
{
    auto element = QSharedPointer<Element>::create();
    element->name = QStringLiteral("Controller");
    element->reference = QStringLiteral("CTRL-1");
    Device device(element);
    // The copy keeps the element's id, so the view can still be matched to it.
    QCOMPARE(device.objId, element->objId);
    QCOMPARE(device.elementName(), QStringLiteral("Controller"));
    QVERIFY(!device.isConnected());
    element->name = QStringLiteral("Renamed");
    QCOMPARE(device.elementName(), QStringLiteral("Controller"));

    // Braces are needed: with parentheses this line would declare a function.
    Device empty { QSharedPointer<Element>() };
    QVERIFY(empty.elementName().isEmpty());
    QVERIFY(!empty.parent());
}

void TestDevice::qmlFollowsTheConnection()
{
    // The QML text below creates a Device, so the type has to be registered first.
    Device::registerClass();
    QVERIFY(qmlTypeId("App", 1, 0, "ListModel_Device") >= 0);

    Device device;
    QQmlEngine engine;
    // The context does not own the view; declared before the engine, it outlives it.
    engine.rootContext()->setContextProperty(QStringLiteral("device"), &device);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import App 1.0\n"
                      "QtObject {\n"
                      "    property bool shown: device.connected\n"
                      "    property Device made: Device { connected: true }\n"
                      "}\n",
        QUrl());
    StationTest::LogCapture log;
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // A binding that fails only warns: the component is made all the same.
    QCOMPARE(log.lines().size(), 0);
    QCOMPARE(root->property("shown").toBool(), false);
    // connectedChanged() makes the binding evaluate again at once, without an event loop.
    device.setConnected(true);
    QCOMPARE(root->property("shown").toBool(), true);
    QCOMPARE(root->property("made").value<QObject *>()->property("connected").toBool(), true);
}

QTEST_MAIN(TestDevice)
#include "tst_device.moc"
