/*
 * Checks single DGuiField objects first and then the list of fields that a DGuiTool builds and
 * updates. A field takes a map of keys, or one key and value at a time, and reports whether the
 * value was accepted separately from whether it changed anything. The tool tests go through
 * defineFields() and updateFields(), then look at the list model, the signals and the captured
 * log. The last ones follow the lifetime of a field beyond its tool and its use from QML.
 */
#include <plugins_management/bus/d_bus_relay.h>
#include <sequencer/run/d_gui_field.h>
#include <sequencer/run/d_gui_tool.h>
#include <test_support/log_capture.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;

namespace {

// The label has a default because most tests care about the id alone; it is spelled out where two
// fields must be told apart.
QVariantMap fieldDefinition(const QString &fieldId, const QString &label = QStringLiteral("Torque"))
{
    return { { "fieldId", fieldId }, { "label", label } };
}

// A tool with no bus: the fields need none.
class OfflineTool
{
public:
    OfflineTool()
    {
        // Comes before the tool is built, so that its constructor already finds no manager to
        // connect to.
        setPluginsManagerToConnect(nullptr);
        tool.reset(new DGuiTool(QStringLiteral("T1"), QUuid::createUuid(), QUuid::createUuid()));
        // What is left is what the fields log.
        logs.clear();
    }
    // Lets a test write tool->defineFields() for the tool itself and tool.logs for the wrapper's
    // own capture.
    DGuiTool *operator->() const { return tool.data(); }
    DGuiTool *get() const { return tool.data(); }

    // Declared before the tool, so the capture is in place when the tool is built and is destroyed
    // after it. Swapping the two members would change both.
    LogCapture logs;
    QScopedPointer<DGuiTool> tool;
};

} // namespace

class TestDGuiField : public QObject
{
    Q_OBJECT

private slots:
    void aDefinitionSetsEveryKey();
    void refusedDefinitions_data();
    void refusedDefinitions();
    void anInvalidValueInADefinitionIsADash();
    void updatesSignalOnlyAChange();
    void updateValues_data();
    void updateValues();
    void aChangedFlagTakesTheSignalsPlace();

    void anEmptyListEmptiesTheFields();
    void anElementThatIsNoMapIsSkipped();
    void aRepeatedFieldIdIsDropped();
    void definitionsThatAreNoListChangeNothing();
    void updatesAddressAFieldById();
    void aFieldOutlivesItsTool();
    void qmlReadsToolsAndFields();
};

void TestDGuiField::aDefinitionSetsEveryKey()
{
    LogCapture logs;
    // The word for the proximity becomes an enum value. The 4 after the map is the field's index,
    // which is not one of the keys.
    DGuiField field({ { "fieldId", "f1" }, { "label", "Torque" }, { "target", "12" }, { "current", "11.5" },
                        { "proximity", "near" }, { "grouped", true }, { "visible", true } },
        4);
    QCOMPARE(field.fieldId(), QStringLiteral("f1"));
    QCOMPARE(field.index(), 4);
    QCOMPARE(field.label(), QStringLiteral("Torque"));
    QCOMPARE(field.target(), QStringLiteral("12"));
    QCOMPARE(field.current(), QStringLiteral("11.5"));
    QCOMPARE(field.proximity(), DGuiField::CePvNear);
    QVERIFY(field.grouped());
    QVERIFY(field.visible());
    QCOMPARE(logs.lines().size(), 0);

    // With only an id and a label, the field is visible and ungrouped, its proximity is CePvNA and
    // its target is empty.
    DGuiField bare(fieldDefinition(QStringLiteral("f2")), 0);
    QCOMPARE(bare.proximity(), DGuiField::CePvNA);
    QVERIFY(!bare.grouped());
    QVERIFY(bare.visible());
    QCOMPARE(bare.target(), QString());

    // Hidden by its own key, not by a refusal, and therefore without a log line.
    DGuiField hidden({ { "fieldId", "f3" }, { "visible", false } }, 0);
    QVERIFY(!hidden.visible());
    QCOMPARE(logs.lines().size(), 0);
}

void TestDGuiField::refusedDefinitions_data()
{
    QTest::addColumn<QVariantMap>("definition");
    // An empty text for "current" is refused, whereas leaving the key out is fine.
    QTest::newRow("empty current") << QVariantMap { { "fieldId", "f1" }, { "current", "" } };
    QTest::newRow("unknown key") << QVariantMap { { "fieldId", "f1" }, { "colour", "red" } };
    // The proximity words are matched by case: "in" is known, "IN" is not.
    QTest::newRow("upper-case proximity") << QVariantMap { { "fieldId", "f1" }, { "proximity", "IN" } };
}

// One refused key hides the whole field and logs a single line, but does not stop the remaining
// keys from being read.
void TestDGuiField::refusedDefinitions()
{
    QFETCH(QVariantMap, definition);
    LogCapture logs;
    DGuiField field(definition, 0);
    QVERIFY(!field.visible());
    // The other keys are still taken.
    QCOMPARE(field.fieldId(), QStringLiteral("f1"));
    const QList<LogCapture::Line> lines
        = logs.linesContaining(QStringLiteral("ERROR: Failure to get field properties :"));
    QCOMPARE(lines.size(), 1);
    // The log line contains the definition as compact JSON, which allows the field to be found by
    // its id.
    QVERIFY(lines.first().message().contains(QStringLiteral("\"fieldId\":\"f1\"")));
}

void TestDGuiField::anInvalidValueInADefinitionIsADash()
{
    LogCapture logs;
    // An invalid QVariant is not the same as an empty text: for the target it is accepted and
    // shown as a dash, so the field stays visible.
    DGuiField field({ { "fieldId", "f1" }, { "target", QVariant() } }, 0);
    QCOMPARE(field.target(), QStringLiteral("-"));
    QVERIFY(field.visible());
    QCOMPARE(logs.lines().size(), 0);
}

void TestDGuiField::updatesSignalOnlyAChange()
{
    DGuiField field(fieldDefinition(QStringLiteral("f1")), 0);
    QSignalSpy spy(&field, &DGuiField::sigFieldChanged);
    // A refused value returns false, keeps the old one and sends no signal.
    QVERIFY(!field.updateField(QStringLiteral("proximity"), QStringLiteral("IN")));
    QCOMPARE(spy.count(), 0);
    QVERIFY(field.updateField(QStringLiteral("proximity"), QStringLiteral("in")));
    QCOMPARE(field.proximity(), DGuiField::CePvIn);
    QCOMPARE(int(field.proximity()), 3);
    QCOMPARE(spy.count(), 1);
    // The result says that the value is acceptable, not that it is new: the repeated "in" returns
    // true while the count stays at 1.
    QVERIFY(field.updateField(QStringLiteral("proximity"), QStringLiteral("in")));
    QCOMPARE(spy.count(), 1);
}

void TestDGuiField::updateValues_data()
{
    // "key" is what updateField() receives and "property" is what is read back. They differ for
    // the label, which is exposed as "name".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("current") << "current" << QVariant("11.9") << true << "current" << QVariant("11.9");
    QTest::newRow("empty current") << "current" << QVariant("") << false << "current" << QVariant("10");
    // The number 12.5 is stored as the text "12.5", so the expected value is a string.
    QTest::newRow("number as text") << "target" << QVariant(12.5) << true << "target" << QVariant("12.5");
    QTest::newRow("label") << "label" << QVariant("Angle") << true << "name" << QVariant("Angle");
    QTest::newRow("grouped") << "grouped" << QVariant(true) << true << "grouped" << QVariant(true);
    // An invalid value is refused for a flag and leaves it false; the target of a definition turns
    // it into a dash instead.
    QTest::newRow("invalid grouped") << "grouped" << QVariant() << false << "grouped" << QVariant(false);
    QTest::newRow("hidden") << "visible" << QVariant(false) << true << "visible" << QVariant(false);
    QTest::newRow("out") << "proximity" << QVariant("out") << true << "proximity" << QVariant(1);
    // An unknown key has no property of its own, so the row checks that "current" still holds its
    // 10.
    QTest::newRow("unknown key") << "colour" << QVariant("red") << false << "current" << QVariant("10");
}

void TestDGuiField::updateValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    // Starting with "10" makes a refused update visible: the old text has to survive it.
    DGuiField field({ { "fieldId", "f1" }, { "current", "10" } }, 0);
    QCOMPARE(field.updateField(key, value), accepted);
    QVariant actual = field.property(qPrintable(property));
    // The property holds an enum, which is turned into an int to compare with the plain number in
    // the row, 1 for "out".
    if (property == QLatin1String("proximity"))
        actual = actual.toInt();
    QCOMPARE(actual, expected);
}

// With the third argument the caller learns of a change through the flag and has to announce it;
// the field itself sends nothing.
void TestDGuiField::aChangedFlagTakesTheSignalsPlace()
{
    DGuiField field(fieldDefinition(QStringLiteral("f1")), 0);
    QSignalSpy spy(&field, &DGuiField::sigFieldChanged);
    bool changed = false;
    QVERIFY(field.updateField(QStringLiteral("current"), QStringLiteral("3"), &changed));
    QVERIFY(changed);
    QVERIFY(field.updateField(QStringLiteral("current"), QStringLiteral("3"), &changed));
    QVERIFY(!changed);
    // Set to true beforehand to show that a refused update writes false into the flag and does not
    // just leave it alone.
    changed = true;
    QVERIFY(!field.updateField(QStringLiteral("nope"), QStringLiteral("3"), &changed));
    QVERIFY(!changed);
    QCOMPARE(spy.count(), 0);
}

void TestDGuiField::anEmptyListEmptiesTheFields()
{
    OfflineTool tool;
    QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f1") }));
    QCOMPARE(tool->fields()->length(), 1);

    // The spies are created after the first definition, so they count only what the empty list
    // causes.
    QSignalSpy fieldsSpy(tool.get(), &DGuiTool::fieldsChanged);
    QSignalSpy modelSpy(tool->fields(), &OLM_DGuiField::changed);
    QSignalSpy resetSpy(tool->fields(), &QAbstractItemModel::modelReset);
    // An empty list is a valid definition: it returns true and removes the existing fields.
    QVERIFY(tool->defineFields(QVariantList()));
    QCOMPARE(tool->fields()->length(), 0);
    QCOMPARE(fieldsSpy.count(), 1);
    // The rows go in one model reset, not one by one, so an attached view sees a single change.
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(modelSpy.count() >= 1);
}

void TestDGuiField::anElementThatIsNoMapIsSkipped()
{
    OfflineTool tool;
    QSignalSpy insertSpy(tool->fields(), &QAbstractItemModel::rowsInserted);
    // The number 7 makes the whole call return false, yet the maps before and after it still
    // become fields.
    QVERIFY(!tool->defineFields(QVariantList { fieldDefinition("f1"), 7, fieldDefinition("f3", "Angle") }));

    const QList<LogCapture::Line> lines = tool.logs.linesContaining(QStringLiteral("ERROR: Field data"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().message(), QStringLiteral("ERROR: Field data 1 is not a map"));
    QCOMPARE(tool->fields()->length(), 2);
    // Each accepted field is inserted on its own, giving one signal per row.
    QCOMPARE(insertSpy.count(), 2);
    // Row 1 holds the third definition, because the skipped element takes no row.
    const QSharedPointer<DGuiField> third = tool->fields()->m_items.at(1);
    QCOMPARE(third->fieldId(), QStringLiteral("f3"));
    // The field keeps its place in the definitions, not its row.
    QCOMPARE(third->index(), 2);
    QCOMPARE(third->parent(), tool.get());

    // The update finds its field by id, so the gap between row and index does not matter; f1 keeps
    // its empty text.
    QVERIFY(tool->updateFields(QStringLiteral("f3"), QStringLiteral("current"), QStringLiteral("11.9")));
    QCOMPARE(third->current(), QStringLiteral("11.9"));
    QCOMPARE(tool->fields()->m_items.at(0)->current(), QString());
}

void TestDGuiField::aRepeatedFieldIdIsDropped()
{
    OfflineTool tool;
    // A repeated id does not count as a failure: the call returns true, logs nothing and keeps the
    // first of the two.
    QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f1", "First"), fieldDefinition("f1", "Second") }));
    QCOMPARE(tool->fields()->length(), 1);
    QCOMPARE(tool->fields()->m_items.at(0)->label(), QStringLiteral("First"));
    QCOMPARE(tool.logs.lines().size(), 0);
}

void TestDGuiField::definitionsThatAreNoListChangeNothing()
{
    OfflineTool tool;
    QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f1") }));
    QSignalSpy fieldsSpy(tool.get(), &DGuiTool::fieldsChanged);
    // A value that is no list is turned down before the existing fields are touched, unlike an
    // empty list, which clears them.
    QVERIFY(!tool->defineFields(QVariant(5)));
    QCOMPARE(tool.logs.count(QStringLiteral("ERROR: Fields data is not a list")), 1);
    QCOMPARE(tool->fields()->length(), 1);
    QCOMPARE(fieldsSpy.count(), 0);
}

void TestDGuiField::updatesAddressAFieldById()
{
    OfflineTool tool;
    // A tool without fields takes any update.
    QVERIFY(tool->updateFields(QStringLiteral("unknown"), QStringLiteral("current"), QStringLiteral("1")));
    QCOMPARE(tool.logs.lines().size(), 0);

    QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f1") }));
    QSignalSpy fieldsSpy(tool.get(), &DGuiTool::fieldsChanged);
    // Once the tool has fields, an id that matches none of them fails and is logged.
    QVERIFY(!tool->updateFields(QStringLiteral("f9"), QStringLiteral("current"), QStringLiteral("1")));
    QCOMPARE(tool.logs.count(QStringLiteral("ERROR: FieldId \"f9\" not defined")), 1);

    // These two name an existing field but carry values it refuses, an empty text and an
    // upper-case word. The tool passes the refusal on and sends no fieldsChanged.
    QVERIFY(!tool->updateFields(QStringLiteral("f1"), QStringLiteral("current"), QString()));
    QVERIFY(!tool->updateFields(QStringLiteral("f1"), QStringLiteral("proximity"), QStringLiteral("IN")));
    QCOMPARE(fieldsSpy.count(), 0);
    QVERIFY(tool->updateFields(QStringLiteral("f1"), QStringLiteral("proximity"), QStringLiteral("in")));
    QCOMPARE(fieldsSpy.count(), 1);
    // Accepted, but nothing changes, so the tool does not signal again.
    QVERIFY(tool->updateFields(QStringLiteral("f1"), QStringLiteral("proximity"), QStringLiteral("in")));
    QCOMPARE(fieldsSpy.count(), 1);
    QCOMPARE(tool->fields()->m_items.at(0)->proximity(), DGuiField::CePvIn);
}

void TestDGuiField::aFieldOutlivesItsTool()
{
    // Declared outside the block, so this reference outlives the tool.
    QSharedPointer<DGuiField> kept;
    {
        OfflineTool tool;
        QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f1") }));
        kept = tool->fields()->m_items.at(0);
        // Defining again drops the old list. The f1 field survives through the reference held
        // here, but is no longer a child of the tool.
        QVERIFY(tool->defineFields(QVariantList { fieldDefinition("f2") }));
        QVERIFY(!kept->parent());
        kept = tool->fields()->m_items.at(0);
    }
    // The tool is gone; the field held here is still whole.
    QCOMPARE(kept->fieldId(), QStringLiteral("f2"));
    // The parent has to be cleared before the tool dies. QObject deletes its children, and a field
    // still attached would be deleted once by the tool and again by its shared pointer.
    QVERIFY(!kept->parent());
}

void TestDGuiField::qmlReadsToolsAndFields()
{
    // The registration makes the types and their enums known to QML, which the test needs for
    // DGuiField.CePvNear. Being uncreatable, they cannot be instantiated from there; the text is
    // the message for such an attempt.
    qmlRegisterUncreatableType<DGuiTool>("App", 1, 0, "DGuiTool", QStringLiteral("interface"));
    qmlRegisterUncreatableType<DGuiField>("App", 1, 0, "DGuiField", QStringLiteral("interface"));
    qmlRegisterUncreatableType<OLM_DGuiField>("App", 1, 0, "OLM_DGuiField", QStringLiteral("interface"));

    OfflineTool tool;
    QVERIFY(tool->defineFields(QVariantList {
        QVariantMap { { "fieldId", "f1" }, { "label", "Torque" }, { "target", "12" }, { "proximity", "near" } } }));
    // Declared after the tool and therefore destroyed before it, so the engine does not outlive
    // its context property. The created object in turn goes before the component and the engine.
    QQmlEngine engine;
    // Set before create(), because the bindings look up "tool" as soon as the object is built.
    engine.rootContext()->setContextProperty(QStringLiteral("tool"), tool.get());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import App 1.0\n"
                      "QtObject {\n"
                      "  property string name: tool.name\n"
                      "  property bool connected: tool.connected\n"
                      "  property int count: tool.fields.length\n"
                      "  property string label: tool.fields.item(0).name\n"
                      "  property bool near: tool.fields.item(0).proximity === DGuiField.CePvNear\n"
                      "  property bool shown: tool.fields.item(0).visible\n"
                      "}\n",
        QUrl());
    // create() hands the object to the caller, so the scoped pointer has to delete it. A null
    // result means that the QML text did not load, and the next check prints why.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("name").toString(), QStringLiteral("T1"));
    QCOMPARE(object->property("connected").toBool(), false);
    QCOMPARE(object->property("count").toInt(), 1);
    QCOMPARE(object->property("label").toString(), QStringLiteral("Torque"));
    QVERIFY(object->property("near").toBool());
    QVERIFY(object->property("shown").toBool());

    // QML holds the field without owning it.
    engine.collectGarbage();
    // Objects owned by the QML engine are destroyed through deferred deletion. Delivering those
    // events now would expose a field that QML had taken over by calling item(0).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(tool->fields()->length(), 1);
    QCOMPARE(tool->fields()->m_items.at(0)->fieldId(), QStringLiteral("f1"));
}

// Creates a GUI application when the Qt GUI module is linked, unlike the guiless variant.
QTEST_MAIN(TestDGuiField)
#include "tst_d_gui_field.moc"
