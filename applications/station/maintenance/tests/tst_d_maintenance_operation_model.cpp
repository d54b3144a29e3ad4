/*
 * Checks the maintenance operation model by adding items, clicking them and setting a filter, then
 * comparing signal counts, item maps and chosen lists. Each test builds its own model, so no state
 * passes between them, and the tests that need items take the same three from one helper. Some
 * results are read through C++ getters and others by property name through Qt's meta-object, so a
 * renamed property fails at run time, not when compiling.
 */
#include <station/maintenance/d_maintenance_operation_model.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

using Kind = DMaintenanceOperationModel::EnFolderType;

// A model of three kinds: configuration selected and shown, sequences not
// selected, logs selected but hidden.
void fill(DMaintenanceOperationModel &model)
{
    // The last two arguments are selected and then hidden. Both are bool, so swapping them still
    // compiles; the Sequences and Logs rows would not notice, but Configuration would turn into an
    // unselected, hidden item.
    model.addItem(DMaintenanceOperationModel::CeFtConfiguration, QStringLiteral("Configuration"), true, false);
    model.addItem(DMaintenanceOperationModel::CeFtSequences, QStringLiteral("Sequences"), false, false);
    model.addItem(DMaintenanceOperationModel::CeFtLogs, QStringLiteral("Logs"), true, true);
}

} // namespace

class TestMaintenanceOperationModel : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void itemsAreExposedInListOrder();
    void hiddenSelectedItemsCount();
    void clickOnItemInvertsTheSelection_data();
    void clickOnItemInvertsTheSelection();
    void addFilterOffersOnlyANamedFilter_data();
    void addFilterOffersOnlyANamedFilter();
};

void TestMaintenanceOperationModel::startsEmpty()
{
    // The arguments are the index, the title and the button text, read back below in that order.
    DMaintenanceOperationModel model(2, QStringLiteral("Delete"), QStringLiteral("Delete now"));
    QCOMPARE(model.index(), 2);
    QCOMPARE(model.property("title").toString(), QStringLiteral("Delete"));
    QCOMPARE(model.property("btText").toString(), QStringLiteral("Delete now"));
    QVERIFY(model.model().isEmpty());
    QVERIFY(!model.hasSelected());
    QVERIFY(!model.filterAvailable());
    QVERIFY(model.filterName().isEmpty());
    QVERIFY(model.getChosenTypes().isEmpty());
    // These four strings are the keys under which itemsAreExposedInListOrder reads the item maps,
    // so changing a key affects both tests.
    QCOMPARE(model.property("C_ModelKeyValue").toString(), QStringLiteral("value"));
    QCOMPARE(model.property("C_ModelKeyName").toString(), QStringLiteral("name"));
    QCOMPARE(model.property("C_ModelKeySelected").toString(), QStringLiteral("selected"));
    QCOMPARE(model.property("C_ModelKeyHidden").toString(), QStringLiteral("hidden"));
}

void TestMaintenanceOperationModel::itemsAreExposedInListOrder()
{
    DMaintenanceOperationModel model(0, QStringLiteral("Backup"), QStringLiteral("To USB"));
    // The spy is attached before the items are added, so it counts one modelChanged for each
    // addItem, three in all.
    QSignalSpy changed(&model, &DMaintenanceOperationModel::modelChanged);
    fill(model);
    QCOMPARE(changed.count(), 3);

    const QVariantList items = model.property("model").toList();
    QCOMPARE(items.size(), 3);
    // A hidden item still takes its place in the exposed list and carries its hidden flag with it,
    // so positions are the same with or without hidden items.
    const QVariantMap logs = items.at(2).toMap();
    QCOMPARE(logs.value(QStringLiteral("value")).toInt(), int(DMaintenanceOperationModel::CeFtLogs));
    QCOMPARE(logs.value(QStringLiteral("name")).toString(), QStringLiteral("Logs"));
    QCOMPARE(logs.value(QStringLiteral("selected")).toBool(), true);
    QCOMPARE(logs.value(QStringLiteral("hidden")).toBool(), true);
    QCOMPARE(items.at(1).toMap().value(QStringLiteral("selected")).toBool(), false);
    QCOMPARE(items.at(0).toMap().value(QStringLiteral("value")).toInt(), 0);
}

void TestMaintenanceOperationModel::hiddenSelectedItemsCount()
{
    DMaintenanceOperationModel model(1, QStringLiteral("Restore"), QStringLiteral("From USB"));
    fill(model);
    // The chosen names and types come in list order and include the hidden Logs item.
    QCOMPARE(model.property("chosen").toStringList(), QStringList({ "Configuration", "Logs" }));
    QCOMPARE(model.getChosenTypes(), QList<Kind>({ DMaintenanceOperationModel::CeFtConfiguration,
                                         DMaintenanceOperationModel::CeFtLogs }));

    // With only the hidden item left selected, something is still chosen.
    model.clickOnItem(0);
    QVERIFY(model.property("hasSelected").toBool());
    QCOMPARE(model.getChosenNames(), QStringList({ "Logs" }));
    // The hidden item is clicked by its list position like the others. It was the last one
    // selected, so this leaves nothing chosen.
    model.clickOnItem(2);
    QVERIFY(!model.hasSelected());
    QVERIFY(model.getChosenTypes().isEmpty());
}

void TestMaintenanceOperationModel::clickOnItemInvertsTheSelection_data()
{
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("changes");
    // With three items the valid positions are 0 to 2. Both -1 and 3 must leave the selection as
    // it was and emit nothing.
    QTest::newRow("before the first") << -1 << QStringList({ "Configuration", "Logs" }) << 0;
    QTest::newRow("the item count") << 3 << QStringList({ "Configuration", "Logs" }) << 0;
    // Sequences appears between the other two although it was selected last: the order follows the
    // list, not the clicks.
    QTest::newRow("selects") << 1 << QStringList({ "Configuration", "Sequences", "Logs" }) << 1;
    QTest::newRow("deselects") << 0 << QStringList({ "Logs" }) << 1;
    QTest::newRow("a hidden item") << 2 << QStringList({ "Configuration" }) << 1;
}

void TestMaintenanceOperationModel::clickOnItemInvertsTheSelection()
{
    QFETCH(int, itemIndex);
    QFETCH(QStringList, chosen);
    QFETCH(int, changes);
    DMaintenanceOperationModel model(0, QStringLiteral("Backup"), QStringLiteral("To USB"));
    fill(model);
    // Attached after the fill, so the three signals of the added items are left out and the count
    // belongs to the click alone.
    QSignalSpy changed(&model, &DMaintenanceOperationModel::modelChanged);
    // The call by name returns false when there is no invokable clickOnItem taking an int, so this
    // also checks that the method can be reached through the meta-object.
    QVERIFY(QMetaObject::invokeMethod(&model, "clickOnItem", Q_ARG(int, itemIndex)));
    QCOMPARE(changed.count(), changes);
    QCOMPARE(model.getChosenNames(), chosen);
}

void TestMaintenanceOperationModel::addFilterOffersOnlyANamedFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("available");
    QTest::newRow("named") << QStringLiteral("From date") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestMaintenanceOperationModel::addFilterOffersOnlyANamedFilter()
{
    QFETCH(QString, name);
    QFETCH(bool, available);
    DMaintenanceOperationModel model(0, QStringLiteral("Backup"), QStringLiteral("To USB"));
    QSignalSpy changed(&model, &DMaintenanceOperationModel::filterChanged);
    // A first filter is set so that the second call has something to replace. In the empty row the
    // name goes from "Older than" to empty and the filter stops being available; the signal comes
    // for both calls, hence the count of 2.
    model.addFilter(QStringLiteral("Older than"));
    model.addFilter(name);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.property("filterAvailable").toBool(), available);
    QCOMPARE(model.property("filterName").toString(), name);
}

QTEST_GUILESS_MAIN(TestMaintenanceOperationModel)
#include "tst_d_maintenance_operation_model.moc"
