/*
 * Checks an object that pairs a binary code with a sequence base name: how it is read from and
 * written to JSON, when it reports changes, and how a list of such objects behaves in QML. The
 * setters and update() share one signal, sigChanged, but differ in when they emit it. The last
 * test puts the objects into a list model and follows changes from C++ into QML bindings, both for
 * a single item and for the list itself.
 */
#include <utilities/models/sequence_io_relation.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestSequenceIoRelation : public QObject
{
    Q_OBJECT

private slots:
    void readsJson_data();
    void readsJson();
    void update();
    void settersAlwaysEmit();
    void keyProperties();
    void listModelInQml();
};

// The base name is stored under the key "sequenceId". A missing key or a value of the wrong type
// gives the default, 0 or an empty text, without conversion: the text "5" is not read as 5.
// Writing always puts out both keys.
void TestSequenceIoRelation::readsJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("binaryCode");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("both keys") << QByteArray(R"({"binaryCode":5,"sequenceId":"door"})") << 5 << "door"
                               << QByteArray(R"({"binaryCode":5,"sequenceId":"door"})");
    QTest::newRow("empty object") << QByteArray("{}") << 0 << "" << QByteArray(R"({"binaryCode":0,"sequenceId":""})");
    QTest::newRow("code as text") << QByteArray(R"({"binaryCode":"5"})") << 0 << ""
                                  << QByteArray(R"({"binaryCode":0,"sequenceId":""})");
    QTest::newRow("name as number") << QByteArray(R"({"binaryCode":3,"sequenceId":7})") << 3 << ""
                                    << QByteArray(R"({"binaryCode":3,"sequenceId":""})");
}

void TestSequenceIoRelation::readsJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, binaryCode);
    QFETCH(QString, baseName);
    QFETCH(QByteArray, written);

    const SequenceIoRelation relation(QJsonDocument::fromJson(json).object());
    QCOMPARE(relation.binaryCode(), binaryCode);
    QCOMPARE(relation.baseName(), baseName);
    // The bytes can be compared directly because QJsonObject keeps its keys sorted, so
    // "binaryCode" comes first whatever the order of insertion.
    QCOMPARE(QJsonDocument(relation.toJson()).toJson(QJsonDocument::Compact), written);
}

// The return value tells whether anything differed, and the signal follows it. Equal values are
// silent.
void TestSequenceIoRelation::update()
{
    SequenceIoRelation relation(2, QStringLiteral("door"));
    QSignalSpy changed(&relation, &SequenceIoRelation::sigChanged);

    QVERIFY(!relation.update(2, QStringLiteral("door")));
    QCOMPARE(changed.count(), 0);

    QVERIFY(relation.update(4, QStringLiteral("door")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(relation.binaryCode(), 4);

    // Both fields change in one call and give one signal, so a listener does not see the new code
    // with the old name.
    QVERIFY(relation.update(6, QStringLiteral("hood")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(relation.toJson(), (QJsonObject { { "binaryCode", 6 }, { "sequenceId", "hood" } }));
}

// Unlike update(), the setters emit even when the value stays the same. Code that must not react
// to an unchanged value should go through update().
void TestSequenceIoRelation::settersAlwaysEmit()
{
    SequenceIoRelation relation(1, QStringLiteral("door"));
    QSignalSpy changed(&relation, &SequenceIoRelation::sigChanged);

    relation.setBinaryCode(1);
    QCOMPARE(changed.count(), 1);
    relation.setSequenceBaseName(QStringLiteral("door"));
    QCOMPARE(changed.count(), 2);
    relation.setBinaryCode(9);
    relation.setSequenceBaseName(QStringLiteral("hood"));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(relation.binaryCode(), 9);
    QCOMPARE(relation.baseName(), QStringLiteral("hood"));
}

// The JSON keys can be read as properties, so QML need not repeat the strings. The two values are
// read-only as properties and change only through the C++ methods, with sigChanged as the
// notification.
void TestSequenceIoRelation::keyProperties()
{
    const SequenceIoRelation relation;
    QCOMPARE(relation.property("CeRfBinary").toString(), QStringLiteral("binaryCode"));
    QCOMPARE(relation.property("CeRfSequenceId").toString(), QStringLiteral("sequenceId"));
    const QMetaObject &meta = SequenceIoRelation::staticMetaObject;
    for (const char *name : { "binaryCode", "baseName" }) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(name));
        QCOMPARE(property.notifySignal().name(), QByteArray("sigChanged"));
        QVERIFY(!property.isWritable());
    }
}

// The configuration screen lists the relations through modelData and opens
// one for editing through item(i).
void TestSequenceIoRelation::listModelInQml()
{
    // Called before the component is loaded, since its QML imports App 1.0.
    SequenceIoRelation::registerClass();
    // Declared before the engine and the root object, so it outlives the bindings that use it.
    OLM_SequenceIoRelation model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(QSharedPointer<SequenceIoRelation>::create(1, QStringLiteral("door")));
    model.append(QSharedPointer<SequenceIoRelation>::create(2, QStringLiteral("hood")));
    // The model already holds items here, so the missing header is due to the item type having no
    // titled columns.
    QVERIFY(!model.header(0).isValid());

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("relations"), &model);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.15\n"
        "import App 1.0\n"
        "Item {\n"
        "    property string rows: ''\n"
        "    property int editedCode: relations.item(1).binaryCode\n"
        "    property bool empty: relations.isEmpty\n"
        "    Repeater {\n"
        "        model: relations\n"
        "        Item { Component.onCompleted: rows += modelData.binaryCode + ':' + modelData.baseName + ';' }\n"
        "    }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("rows").toString(), QStringLiteral("1:door;2:hood;"));
    QCOMPARE(root->property("editedCode").toInt(), 2);
    QCOMPARE(root->property("empty").toBool(), false);

    // The item is changed directly and the model emits nothing. The binding follows because it
    // listens to the item's own sigChanged.
    model.m_items.at(1)->setBinaryCode(5);
    QCOMPARE(root->property("editedCode").toInt(), 5);

    model.removeAt(0);
    // The second item has moved up to row 0, so the same index removes it too.
    model.removeAt(0);
    QCOMPARE(root->property("empty").toBool(), true);
}

QTEST_MAIN(TestSequenceIoRelation)
#include "tst_sequence_io_relation.moc"
