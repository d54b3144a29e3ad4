// The parameter tree model and its items: Qt's model contract checked by
// QAbstractItemModelTester while a tree is filled, moved, emptied and
// cleared, the items' ownership, and the JSON entry gadget.

#include <station/workplace/topology/json_entry.h>
#include <test_support/log_capture.h>
#include <station/workplace/topology/tree_item.h>
#include <station/workplace/topology/tree_model.h>

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QMetaProperty>
#include <QJSEngine>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;

namespace {

// Builds a group row: no value, the Array type, and the id that value entries repeat as their
// parentId. Setting the ids places nothing in the tree; each test does that itself through
// addTopLevelItem and addItem.
JsonEntry header(const QString &key, const QString &id)
{
    JsonEntry entry(key, QVariant(), QJsonValue::Array);
    entry.setId(id);
    return entry;
}

JsonEntry valueEntry(const QString &key, const QVariant &value, const QString &parentId)
{
    JsonEntry entry(key, value, QJsonValue::Object);
    entry.setParentId(parentId);
    return entry;
}

// QVariant::value gives a default-constructed JsonEntry when the variant holds none, so a wrong
// index shows up as a key mismatch, not a crash.
QString keyOf(const QVariant &data) { return data.value<JsonEntry>().key(); }

//! Counts live items: an item whose destructor ran is gone.
struct Tracked : TreeItem
{
    // The counter is borrowed, so it has to outlive every item that points to it.
    explicit Tracked(int *alive) : TreeItem(QVariant()), alive(alive) { ++*alive; }
    // The override compiles only because TreeItem's destructor is virtual, which is also what lets
    // a delete through a TreeItem pointer reach this decrement.
    ~Tracked() override { --*alive; }
    int *alive;
};

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TreeModel::registerClass();
        // QSignalSpy stores signal arguments as QVariants, so the parameter types of layoutChanged
        // must be known to the meta-type system before a spy records them.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    }

    void emptyModelHasNoRows()
    {
        TreeModel model;
        QVERIFY(model.isEmpty());
        QCOMPARE(model.rowCount(model.rootIndex()), 0);
        QVERIFY(!model.index(0, 0, model.rootIndex()).isValid());
        QCOMPARE(model.columnCount(), 1);
        QVERIFY(!model.rootIndex().isValid());
    }

    void modelContractHoldsThroughFillMoveRemoveAndClear()
    {
        TreeModel model;
        // The tester listens to the model's signals and rechecks the contract after each change,
        // reporting a breach as a failure of the running test. It has to be attached before the
        // first insertion to cover the fill.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy layoutChanged(&model, &TreeModel::layoutChanged);

        auto *first = new TreeItem(QVariant::fromValue(header("First", "p1")));
        auto *second = new TreeItem(QVariant::fromValue(header("Second", "p2")));
        model.addTopLevelItem(first);
        model.addTopLevelItem(second);
        auto *value = new TreeItem(QVariant::fromValue(valueEntry("Value", 5, "p1")));
        model.addItem(first, value);
        model.updateLayout();
        // Three additions and one updateLayout give a total of one signal: adding items announces
        // rows, not a layout change.
        QCOMPARE(layoutChanged.count(), 1);
        QVERIFY(!model.isEmpty());
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex firstIndex = model.index(0, 0);
        QCOMPARE(model.rowCount(firstIndex), 1);
        const QModelIndex valueIndex = model.index(0, 0, firstIndex);
        QCOMPARE(keyOf(model.data(valueIndex)), QStringLiteral("Value"));
        QCOMPARE(model.parent(valueIndex), firstIndex);
        QVERIFY(!model.parent(firstIndex).isValid());
        QCOMPARE(model.depth(firstIndex), 0);
        QCOMPARE(model.depth(valueIndex), 1);
        // An invalid index has the same depth as a top-level row, so a depth of 0 alone doesn't
        // prove that an index points to an item.
        QCOMPARE(model.depth(QModelIndex()), 0);

        // Moved under another parent: gone from the old one, last of the new.
        QSignalSpy removed(&model, &TreeModel::rowsRemoved);
        // Both spies start after the fill, so they count the move alone. The move must appear as
        // one removal plus one insertion.
        QSignalSpy inserted(&model, &TreeModel::rowsInserted);
        model.addItem(second, value);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        // Indexes are fetched anew here because a plain QModelIndex such as firstIndex must not be
        // relied on once rows have changed.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.rowCount(model.index(1, 0)), 1);
        QCOMPARE(value->parentItem(), second);

        // Added again under the same parent: it moves to the end, no duplicate.
        model.addTopLevelItem(first);
        // First leaves row 0, Second slides from row 1 to row 0, and First returns at row 1, so
        // the count stays 2.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(keyOf(model.data(model.index(0, 0))), QStringLiteral("Second"));
        QCOMPARE(keyOf(model.data(model.index(1, 0))), QStringLiteral("First"));

        // Detached: alive with its own children, the caller's again.
        model.removeItem(second);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(second->parentItem(), nullptr);
        QCOMPARE(second->childCount(), 1);
        // The value item was moved under second and is deleted along with it, so the value pointer
        // must not be used after this line.
        delete second;

        // Compared relative to the current count, so the check holds clear() to exactly one
        // layoutChanged whatever the earlier steps emitted.
        const int layoutsBefore = layoutChanged.count();
        model.clear();
        QVERIFY(model.isEmpty());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(layoutChanged.count(), layoutsBefore + 1);
    }

    void misuseIsLoggedAndChangesNothing()
    {
        TreeModel model;
        LogCapture log;
        model.addItem(model.rootItem(), nullptr);
        QVERIFY(log.contains(QStringLiteral("TreeModel::addItem: child is null")));
        auto *orphan = new TreeItem;
        model.addItem(nullptr, orphan);
        QVERIFY(log.contains(QStringLiteral("TreeModel::addItem: parent is null")));
        QCOMPARE(model.rowCount(), 0);
        // The refused item was never taken over by the model, so the test still owns it and has to
        // free it.
        delete orphan;
        model.addTopLevelItem(nullptr);
        model.removeItem(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    void invalidIndexes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The model under test has one row and one column, leaving (0, 0) as the sole valid cell.
        // Row 1 equals the row count and is the first one past the end.
        QTest::newRow("second column") << 0 << 1;
        QTest::newRow("row count") << 1 << 0;
        QTest::newRow("negative row") << -1 << 0;
    }

    void invalidIndexes()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        TreeModel model;
        model.addTopLevelItem(new TreeItem(QVariant::fromValue(header("Only", "p"))));
        QVERIFY(!model.index(row, column, model.rootIndex()).isValid());
    }

    // QML's data(index) is the entry; item views read its key as the display text.
    void dataIsTheDisplayRoleOnly()
    {
        TreeModel model;
        model.addTopLevelItem(new TreeItem(QVariant::fromValue(header("Shown", "p"))));
        const QModelIndex index = model.index(0, 0);
        QCOMPARE(model.data(index).value<JsonEntry>().id(), QStringLiteral("p"));
        QCOMPARE(model.data(index, Qt::DisplayRole), QVariant(QStringLiteral("Shown")));
        // EditRole reads back as invalid even though setData names that role in its dataChanged
        // signal.
        QVERIFY(!model.data(index, Qt::EditRole).isValid());
        QVERIFY(!model.data(index, Qt::UserRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
    }

    void setDataReplacesTheValueOfThatRowOnly()
    {
        TreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *parent = new TreeItem(QVariant::fromValue(header("Header", "p")));
        model.addTopLevelItem(parent);
        model.addItem(parent, new TreeItem(QVariant::fromValue(valueEntry("a", 1, "p"))));
        model.addItem(parent, new TreeItem(QVariant::fromValue(valueEntry("b", 2, "p"))));
        // Taken after both insertions, since a plain index isn't kept up to date when rows change.
        const QModelIndex second = model.index(1, 0, model.index(0, 0));

        QSignalSpy changed(&model, &TreeModel::dataChanged);
        const QVariant edited = QVariant::fromValue(valueEntry("b", 7, "p"));
        // The role passed in has no effect: the whole entry is replaced, and the signal below
        // reports EditRole, not UserRole + 3.
        QVERIFY(model.setData(second, edited, Qt::UserRole + 3));
        QCOMPARE(changed.count(), 1);
        // The top left and bottom right corners are the same index, so views are told to refresh
        // this one row and not its sibling.
        QCOMPARE(changed.first().at(0).toModelIndex(), second);
        QCOMPARE(changed.first().at(1).toModelIndex(), second);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::EditRole});
        QCOMPARE(model.data(second).value<JsonEntry>(), edited.value<JsonEntry>());
        QCOMPARE(model.data(second, Qt::DisplayRole).toString(), QStringLiteral("b"));
        QCOMPARE(keyOf(model.data(model.index(0, 0, model.index(0, 0)))), QStringLiteral("a"));

        QVERIFY(!model.setData(QModelIndex(), edited));
        // The count is still 1 from the edit above: a rejected write returns false and emits
        // nothing.
        QCOMPARE(changed.count(), 1);
    }

    void editIndexOnlyPassesTheRequestOn()
    {
        TreeModel model;
        model.addTopLevelItem(new TreeItem(QVariant::fromValue(header("Header", "p"))));
        QSignalSpy requests(&model, &TreeModel::sigEditIndex);
        QSignalSpy changed(&model, &TreeModel::dataChanged);
        QJSEngine engine;
        const QModelIndex index = model.index(0, 0);
        model.editIndex(index, model.rootIndex(), engine.toScriptValue(QStringLiteral("entry")));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().at(0).toModelIndex(), index);
        QCOMPARE(requests.first().at(2).value<QJSValue>().toString(), QStringLiteral("entry"));
        // The model only emits the request; changing the entry is left to whoever handles the
        // signal.
        QCOMPARE(changed.count(), 0);
    }

    void itemsOwnTheirSubtree()
    {
        int alive = 0;
        {
            auto *root = new Tracked(&alive);
            auto *child = new Tracked(&alive);
            root->appendChild(child);
            // The link has two sides. setParentItem alone doesn't put an item in the parent's
            // child list, as the stranger below shows, so the test makes both calls.
            child->setParentItem(root);
            // Appending a child twice must keep one entry; a second one would make the parent
            // delete the same child twice.
            root->appendChild(child);
            QCOMPARE(root->childCount(), 1);
            auto *grandChild = new Tracked(&alive);
            child->appendChild(grandChild);
            grandChild->setParentItem(child);
            // Depth counts the steps up to the topmost item: grandChild to child to root is 2.
            QCOMPARE(grandChild->depth(), 2);
            QCOMPARE(grandChild->row(), 0);
            // An item without a parent reports row 0, while one whose parent doesn't list it
            // reports -1, as checked further down.
            QCOMPARE(root->row(), 0);
            QVERIFY(!child->isLeaf());
            QCOMPARE(root->child(1), nullptr);
            QCOMPARE(root->child(-1), nullptr);
            QCOMPARE(alive, 3);
            // Deleting the root takes alive from 3 to 0, so ownership reaches past direct children
            // to the grandchild.
            delete root;
        }
        QCOMPARE(alive, 0);

        TreeItem parent;
        auto *stranger = new TreeItem;
        TreeItem other;
        stranger->setParentItem(&other);
        QCOMPARE(stranger->row(), -1);
        // Removing an item that isn't a child and appending null are both ignored, so the stranger
        // has no owner and is deleted by hand.
        parent.removeChild(stranger);
        parent.appendChild(nullptr);
        QCOMPARE(parent.childCount(), 0);
        delete stranger;
    }

    void jsonEntryGadget()
    {
        JsonEntry empty;
        // A Null type counts as a value, so a default entry is treated as a plain value and not as
        // a container.
        QVERIFY(empty.isValue());
        QVERIFY(!empty.isArray());
        QCOMPARE(empty.type(), QJsonValue::Null);

        JsonEntry entry(QStringLiteral("k"), 3, QJsonValue::Object);
        // The copy is taken before the setters run, so the comparison shows that writing equal
        // values leaves the entry equal.
        const JsonEntry before = entry;
        entry.setKey(QStringLiteral("k"));
        entry.setValue(3);
        QCOMPARE(entry, before);
        QVERIFY(entry.isObject());

        // QML reads and writes the fields as properties of a copy.
        const QMetaObject &meta = JsonEntry::staticMetaObject;
        // The order matters as well as the names: the list is compared with the properties as
        // declared, so adding, renaming or reordering one means updating it.
        const QStringList expected{"key", "id", "parentId", "name", "comment", "visibility",
                                   "group", "varType", "value", "type"};
        QStringList names;
        // Starting at propertyOffset leaves out properties inherited from a base gadget.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names.append(QString::fromLatin1(meta.property(i).name()));
        QCOMPARE(names, expected);
        const int varType = meta.indexOfProperty("varType");
        // A gadget isn't a QObject, so the write goes through a plain pointer to the entry; it
        // returns false if the property can't be written.
        QVERIFY(meta.property(varType).writeOnGadget(&entry, QStringLiteral("date")));
        QCOMPARE(entry.varType(), QStringLiteral("date"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTreeModel)
#include "tst_tree_model.moc"
