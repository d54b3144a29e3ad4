/*
 * Builds list entries from maps and from plain values, checks their change signals, and shows a
 * list of them through QML. The list case registers the types first, because its QML imports them
 * from App 1.0. It then fills a model on the stack, hands it to an engine as a context property,
 * and compares what bindings and a Repeater read with what C++ stored. One tester object watches
 * the model from before the first append until after the last change.
 */
#include <utilities/models/list_item.h>

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestListItem : public QObject
{
    Q_OBJECT

private slots:
    void createFromMap_data();
    void createFromMap();
    void settersEmitOnlyOnChange();
    void listModel();
};

void TestListItem::createFromMap_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QVariant>("reference");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty map") << QVariantMap() << QString() << QVariant() << "{baseName: , reference: }";
    QTest::newRow("both keys") << QVariantMap { { "baseName", "Français" }, { "reference", "fr" } } << "Français"
                               << QVariant("fr") << "{baseName: Français, reference: fr}";
    // The number stays a number in reference(), while toString() writes it as the text 3.
    QTest::newRow("numeric reference") << QVariantMap { { "baseName", "qrc:/flags/de.png" }, { "reference", 3 } }
                                       << "qrc:/flags/de.png" << QVariant(3)
                                       << "{baseName: qrc:/flags/de.png, reference: 3}";
}

void TestListItem::createFromMap()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, baseName);
    QFETCH(QVariant, reference);
    QFETCH(QString, text);

    const QSharedPointer<ListItem> item = ListItem::create(map);
    QVERIFY(item);
    // The shared pointer owns the item; a QObject parent would delete it a second time.
    QVERIFY(!item->parent());
    QCOMPARE(item->baseName(), baseName);
    QCOMPARE(item->reference(), reference);
    // Validity is compared by itself, so a map without a reference must give an invalid variant,
    // not one holding an empty value.
    QCOMPARE(item->reference().isValid(), reference.isValid());
    QCOMPARE(item->toString(), text);
}

void TestListItem::settersEmitOnlyOnChange()
{
    const QSharedPointer<ListItem> item = ListItem::create(QStringLiteral("English"), QStringLiteral("us"));
    QSignalSpy baseNameChanged(item.data(), &ListItem::baseNameChanged);
    QSignalSpy referenceChanged(item.data(), &ListItem::referenceChanged);

    item->setBaseName(QStringLiteral("English"));
    item->setReference(QStringLiteral("us"));
    QCOMPARE(baseNameChanged.count(), 0);
    QCOMPARE(referenceChanged.count(), 0);

    // setProperty() returns true only for a declared property, so this also covers the names that
    // QML uses.
    QVERIFY(item->setProperty("baseName", QStringLiteral("English (UK)")));
    QVERIFY(item->setProperty("reference", QStringLiteral("gb")));
    QCOMPARE(baseNameChanged.count(), 1);
    QCOMPARE(referenceChanged.count(), 1);
    QCOMPARE(item->toString(), QStringLiteral("{baseName: English (UK), reference: gb}"));

    // Going from "gb" to an invalid variant is a change like any other, hence the second signal.
    item->setReference(QVariant());
    QCOMPARE(referenceChanged.count(), 2);
    QVERIFY(!item->reference().isValid());
}

void TestListItem::listModel()
{
    ListItem::registerClass();
    // qmlTypeId() gives -1 for an unknown type. Without the registration the import below would
    // fail.
    QVERIFY(qmlTypeId("App", 1, 0, "ListItem") >= 0);
    QVERIFY(qmlTypeId("App", 1, 0, "OLM_ListItem") >= 0);

    OLM_ListItem model;
    // Created before the first append, so that it sees each row signal; a broken model rule then
    // fails the case.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &OLM_ListItem::changed);
    model.append(ListItem::create(QStringLiteral("Deutsch"), QStringLiteral("de")));
    model.append(ListItem::create(QStringLiteral("Français"), QStringLiteral("fr")));
    QCOMPARE(changed.count(), 2);

    // No named roles: only the item role reads anything.
    QCOMPARE(model.index(1, 0).data(Qt::UserRole).value<QObject *>(), model.m_items.at(1).data());
    QVERIFY(!model.index(1, 0).data(Qt::UserRole + 1).isValid());
    QVERIFY(!model.index(1, 0).data(Qt::DisplayRole).isValid());
    QVERIFY(!model.header(0).isValid());

    // The choice lists show baseName through modelData and take the picked code from item(i).
    QQmlEngine engine;
    // The context does not own the model. Locals go in reverse order, so root and engine are gone
    // before the model is.
    engine.rootContext()->setContextProperty(QStringLiteral("choices"), &model);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import App 1.0\n"
                      "Item {\n"
                      "    property string rows: ''\n"
                      "    property string picked: choices.item(1).reference\n"
                      "    property int length: choices.length\n"
                      "    Repeater {\n"
                      "        model: choices\n"
                      "        Item { Component.onCompleted: rows += modelData.baseName + ';' }\n"
                      "    }\n"
                      "    ListItem { id: made; baseName: 'English'; reference: 'us' }\n"
                      "    property string madeText: made.baseName + '/' + made.reference\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("rows").toString(), QStringLiteral("Deutsch;Français;"));
    QCOMPARE(root->property("picked").toString(), QStringLiteral("fr"));
    QCOMPARE(root->property("length").toInt(), 2);
    QCOMPARE(root->property("madeText").toString(), QStringLiteral("English/us"));

    // Index 5 is past the two rows: nothing is removed and no signal is sent.
    model.removeAt(5);
    QCOMPARE(changed.count(), 2);
    model.clear();
    QCOMPARE(model.isEmpty(), 1);
    // The binding was not set again; it follows the model by its change signal.
    QCOMPARE(root->property("length").toInt(), 0);
}

QTEST_MAIN(TestListItem)
#include "tst_list_item.moc"
