// The one-line picture of a QML item: plain items, items with a colour,
// hidden items, the values after it, and a null item.
#include <station/shell/application/item_trace.h>

#include <test_support/log_capture.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopedPointer>
#include <QTest>

using StationApplication::formatItemTrace;

class TestItemTrace : public QObject
{
    Q_OBJECT

private slots:
    void composesTheItemsGeometryAndValues_data();
    void composesTheItemsGeometryAndValues();
    void colouredItemsShowTheirColour();
    void nullItemGivesNothing();
};

void TestItemTrace::composesTheItemsGeometryAndValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("text");

    // Positions and sizes are rounded to one decimal and the opacity to three: 1.26 becomes 1.3,
    // 3.34 becomes 3.3 and 0.5 becomes 0.500. With an empty value list the text ends at the colon,
    // without a trailing space.
    QTest::newRow("plain") << "box" << QRectF(1.26, 2, 3.34, 4) << qreal(0.5) << true << QVariantList()
                           << "[-- ITEM --] : box {1.3, 2.0 - 3.3 x 4.0 - 0.500 - visible} :";
    // An offset just off zero rounds away, 0.04 to 0.0. Values of mixed types are turned into text
    // and joined by single spaces.
    QTest::newRow("hidden, with values") << "panel" << QRectF(-10, 0.04, 1920, 1080) << qreal(0.1234) << false
                                         << QVariantList { "opened", 3, true }
                                         << "[-- ITEM --] : panel {-10.0, 0.0 - 1920.0 x 1080.0 - 0.123 - hidden} : "
                                            "opened 3 true";
    // One empty value differs from no values: the space after the last colon stays. The empty name
    // likewise leaves two spaces before the brace.
    QTest::newRow("no name") << "" << QRectF(0, 0, 0, 0) << qreal(1) << true << QVariantList { "" }
                             << "[-- ITEM --] :  {0.0, 0.0 - 0.0 x 0.0 - 1.000 - visible} : ";
}

void TestItemTrace::composesTheItemsGeometryAndValues()
{
    QFETCH(QString, name);
    QFETCH(QRectF, geometry);
    QFETCH(qreal, opacity);
    QFETCH(bool, visible);
    QFETCH(QVariantList, values);
    QFETCH(QString, text);

    QQuickItem item;
    item.setObjectName(name);
    item.setPosition(geometry.topLeft());
    item.setSize(geometry.size());
    item.setOpacity(opacity);
    item.setVisible(visible);

    // The capture starts before the call, so a trace line logged by formatItemTrace itself would
    // be seen below.
    StationTest::LogCapture log;
    QCOMPARE(formatItemTrace(&item, values), text);
    // The text goes back to the caller only.
    QVERIFY(!log.contains(QStringLiteral("[-- ITEM --]")));
}

void TestItemTrace::colouredItemsShowTheirColour()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Rectangle brings the color property that a bare QQuickItem lacks. Opacity is left at its
    // default, hence 1.000 in the expected text.
    component.setData("import QtQuick 2.15\nRectangle { objectName: \"led\"; x: 5; y: 6; width: 7; height: 8; "
                      "color: \"#ff0000\" }",
        QUrl());
    // create() hands the object to its caller. Declared after the engine and the component, the
    // pointer deletes the item before they go.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object.data());
    QVERIFY(item);

    QCOMPARE(formatItemTrace(item, { "on" }),
        QStringLiteral("[-- ITEM --] : led {5.0, 6.0 - 7.0 x 8.0 - 1.000 - visible, color = #ff0000} : on"));
}

void TestItemTrace::nullItemGivesNothing()
{
    StationTest::LogCapture log;
    // A null item gives empty text even when there are values to show, and one critical message
    // tells of it.
    QCOMPARE(formatItemTrace(nullptr, { "x" }), QString());
    const auto lines = log.linesContaining(QStringLiteral("formatItemTrace: item is null"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

QTEST_MAIN(TestItemTrace)
#include "tst_item_trace.moc"
