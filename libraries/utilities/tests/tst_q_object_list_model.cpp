/*
 * Checks a list model of QObject items held in shared pointers, and the filtering and sorting
 * proxy on top of it, through their C++ calls, their signals and their use from QML. Two item
 * types drive the tests, one with named roles and one with none, each with its own concrete model
 * and proxy class. Before a test runs, a new model and proxy are linked and put under model
 * testers; the test then fills the model row by row and compares what the model or the proxy
 * reports. Role numbers live in static state of the item type and hold for the whole run, which is
 * why the tests can use literals such as 257.
 */
#include <utilities/models/q_object_list_model.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using __qobjectsqmllist::makeRoleDefinition;
using __qobjectsqmllist::RoleDefinition;

// An item with named roles: "name" is header column 0 titled "Name",
// "connected" is no column, "rank" is column 1 without a title of its own.
class Station : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool connected READ connected CONSTANT)
    Q_PROPERTY(int rank READ rank CONSTANT)

public:
    explicit Station(const QString &name = QString(), bool connected = false, int rank = 0)
        : m_name(name)
        , m_connected(connected)
        , m_rank(rank)
    {
    }

    // The items get no QObject parent, so the shared pointers alone decide their lifetime; a
    // parent would delete them a second time.
    static QSharedPointer<Station> create(const QString &name, bool connected = false, int rank = 0)
    {
        return QSharedPointer<Station>(new Station(name, connected, rank));
    }

    QString name() const { return m_name; }
    bool connected() const { return m_connected; }
    int rank() const { return m_rank; }

    static const QList<RoleDefinition> &getRoleDefinitions()
    {
        // Built once, on the first call, because makeRoleDefinition takes its numbers from the
        // static counters. The entries of a braced list are evaluated from left to right, so
        // "name" gets 257, "connected" 258 and "rank" 259. Reordering the entries renumbers the
        // roles that the tests expect.
        static const QList<RoleDefinition> definitions {
            makeRoleDefinition<Station>(QStringLiteral("name"), true, QStringLiteral("Name")),
            makeRoleDefinition<Station>(QStringLiteral("connected")),
            makeRoleDefinition<Station>(QStringLiteral("rank"), true),
        };
        return definitions;
    }
    // Last role and column number handed out so far. Both move on as the definitions are built,
    // and a definition that is no column leaves the second one alone.
    static int m_lastRoleIndex;
    static int m_lastColumnIndex;

private:
    QString m_name;
    bool m_connected;
    int m_rank;
};

// Qt::UserRole itself (256) stays free for the item as a whole, so the first named role is 257.
int Station::m_lastRoleIndex = Qt::UserRole;
// Starting at -1 makes the first definition that asks for a column number 0.
int Station::m_lastColumnIndex = -1;

// Q_OBJECT does not work in a class template, so the signals and properties need a concrete
// subclass for each item type.
class OLM_Station : public __qobjectsqmllist::QObjectListModelBase<Station>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

class OLPM_Station : public __qobjectsqmllist::QObjectListModelProxy<Station>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};

// An item without named roles.
class Note : public QObject
{
    Q_OBJECT
};

class OLM_Note : public __qobjectsqmllist::QObjectListModelBase<Note>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

class OLPM_Note : public __qobjectsqmllist::QObjectListModelProxy<Note>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};

namespace {

// Reads the names in the order of the proxy's rows, so one comparison covers both which rows pass
// the filter and how they are sorted. Qt::UserRole + 1 is 257, the "name" role, so this works for
// Station rows only.
QStringList proxyNames(const QAbstractItemModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, 0).data(Qt::UserRole + 1).toString();
    return names;
}

} // namespace

// QtTest calls init and cleanup around each test function, and around each row of those with a
// _data function, so no row or filter carries over from one case to the next.
class TestObjectListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rolesAreNumberedFromTheCounters();
    void dataByRole_data();
    void dataByRole();
    void nullItemReadsInvalid();
    void roleNamesHoldOnlyTheItemRole();
    void headerFromRoleDefinitions_data();
    void headerFromRoleDefinitions();
    void headerWithoutRoleDefinitions();
    void rowChangesNotifyViews();
    void outOfRangeRemovalDoesNothing();
    void ownerReplacesTheList();
    void qmlReachesItemsWithoutOwningThem();

    void filterAllAny_data();
    void filterAllAny();
    void filterOnUnknownPropertyReadsFirstRole();
    void filterWithoutRoleDefinitions();
    void filterChangesEmitOnce();
    void sortByField();
    void sourceRowChangesReachProxyLength();
    void proxyQmlInterface();

private:
    void fill(const QList<QSharedPointer<Station>> &items);

    // Declared from source to observer: members are destroyed in reverse, so the testers would go
    // before the models even without cleanup.
    std::unique_ptr<OLM_Station> m_model;
    std::unique_ptr<OLPM_Station> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
};

void TestObjectListModel::init()
{
    m_model = std::make_unique<OLM_Station>();
    m_proxy = std::make_unique<OLPM_Station>();
    // The source is set while it is still empty, so the rows a test adds later reach the proxy as
    // insertions.
    m_proxy->setSourceModel(m_model.get());
    // Several tests rely on this: "RIG" finds "right", and "C" sorts between "b" and "d". The
    // filter test with its own case column overrides the first setting.
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // The testers follow the models' signals and check their consistency after each change. In
    // this mode a broken rule fails the running test. They are attached last, once the proxy has
    // its source.
    m_modelTester = std::make_unique<QAbstractItemModelTester>(m_model.get(), Mode::QtTest);
    m_proxyTester = std::make_unique<QAbstractItemModelTester>(m_proxy.get(), Mode::QtTest);
}

void TestObjectListModel::cleanup()
{
    // Observers go first: the testers before the models they watch, and the proxy before its
    // source.
    m_proxyTester.reset();
    m_modelTester.reset();
    m_proxy.reset();
    m_model.reset();
}

// Appends one item at a time, so n items give n insertions and n changed signals. Tests that count
// signals create their spies before or after this call accordingly.
void TestObjectListModel::fill(const QList<QSharedPointer<Station>> &items)
{
    for (const QSharedPointer<Station> &item : items)
        m_model->append(item);
}

// The numbers are the same whichever test asks for the definitions first, since the list is built
// only once. "connected" keeps column -1, and "rank" takes the next column, 1, not its position in
// the list.
void TestObjectListModel::rolesAreNumberedFromTheCounters()
{
    QList<QPair<int, int>> rolesAndColumns;
    for (const RoleDefinition &definition : Station::getRoleDefinitions())
        rolesAndColumns << qMakePair(definition.role, definition.column);
    QCOMPARE(rolesAndColumns, (QList<QPair<int, int>> { { 257, 0 }, { 258, -1 }, { 259, 1 } }));
    QCOMPARE(Station::m_lastRoleIndex, 259);
    QCOMPARE(Station::m_lastColumnIndex, 1);
}

// Two rows are left when the data is read, "alpha" at 0 and "beta" at 1, so row 2 is the first one
// past the end.
void TestObjectListModel::dataByRole_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("name role") << 1 << 257 << QVariant(QStringLiteral("beta"));
    QTest::newRow("connected role") << 1 << 258 << QVariant(true);
    QTest::newRow("rank role") << 0 << 259 << QVariant(7);
    // Qt::DisplayRole gives nothing, so a plain widget view would show empty cells for these
    // items.
    QTest::newRow("display role has no definition") << 0 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("role past the definitions") << 0 << 260 << QVariant();
    QTest::newRow("row -1") << -1 << 257 << QVariant();
    QTest::newRow("row equal to the count") << 2 << 257 << QVariant();
}

void TestObjectListModel::dataByRole()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    fill({ Station::create(QStringLiteral("alpha"), false, 7), Station::create(QStringLiteral("beta"), true, 3),
        Station::create(QStringLiteral("gamma")) });
    // A view may still hold an index of a row that has gone.
    const QModelIndex stale = m_model->index(2, 0);
    m_model->removeAt(2);
    const QModelIndex index = row == 2 ? stale : m_model->index(row, 0);
    // Makes sure the case tests the row it names: an invalid index reports row -1, so a lost stale
    // index would show up here.
    QCOMPARE(index.row(), row);
    // Calls the model directly, since QModelIndex::data() returns an empty value for an invalid
    // index without asking the model.
    QCOMPARE(m_model->data(index, role), expected);
}

// A null pointer in the list still takes up a row, but every way of reading it tried here has to
// give an invalid QVariant, not a crash.
void TestObjectListModel::nullItemReadsInvalid()
{
    const QSharedPointer<Station> item = Station::create(QStringLiteral("abc"), true);
    fill({ item, QSharedPointer<Station>() });

    const QVariant itself = m_model->index(0, 0).data(Qt::UserRole);
    // The item is stored as a plain QObject pointer, not as a Station pointer; the type inside the
    // QVariant is what decides how callers can unpack it.
    QCOMPARE(itself.userType(), int(QMetaType::QObjectStar));
    QCOMPARE(itself.value<QObject *>(), item.data());

    QVERIFY(!m_model->index(1, 0).data(Qt::UserRole).isValid());
    QVERIFY(!m_model->index(1, 0).data(257).isValid());
    QVariant nullItem;
    // Called by name through the meta-object, the way QML reaches it, which also proves that item
    // can be invoked.
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "item", Q_RETURN_ARG(QVariant, nullItem), Q_ARG(int, 1)));
    QVERIFY(!nullItem.isValid());

    m_proxy->setFilterValue(QStringLiteral("connected"), true);
    QCOMPARE(m_proxy->rowCount(), 1);
    // The "connected" filter is still set, as each property has its own entry. The null row stays
    // out under both filters, while "abc" passes both.
    m_proxy->setFilterValue(QStringLiteral("name"), QString());
    QCOMPARE(m_proxy->rowCount(), 1);
}

// The named roles 257 to 259 are left out on purpose of the expected names: QML delegates get the
// item as modelData and read its properties from there. The other entries are Qt's defaults.
void TestObjectListModel::roleNamesHoldOnlyTheItemRole()
{
    const QHash<int, QByteArray> names = m_model->roleNames();
    const QHash<int, QByteArray> expected {
        { Qt::DisplayRole, "display" },
        { Qt::DecorationRole, "decoration" },
        { Qt::EditRole, "edit" },
        { Qt::ToolTipRole, "toolTip" },
        { Qt::StatusTipRole, "statusTip" },
        { Qt::WhatsThisRole, "whatsThis" },
        { Qt::UserRole, "modelData" },
    };
    QCOMPARE(names, expected);
}

void TestObjectListModel::headerFromRoleDefinitions_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("titled column") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Name");
    QTest::newRow("untitled column shows the property")
        << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("rank");
    // The title does not depend on the role; a tooltip request gets the same text as a display
    // request.
    QTest::newRow("any role") << 0 << int(Qt::Horizontal) << int(Qt::ToolTipRole) << QVariant("Name");
    QTest::newRow("no such column") << 2 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    // "connected" carries column -1 as its mark for no column, so a plain search for a definition
    // with column -1 would find it and return a title.
    QTest::newRow("section -1 is no column") << -1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
}

void TestObjectListModel::headerFromRoleDefinitions()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    // An empty model has no header, although the definitions are known from the item type. The one
    // item added next is what makes the titles appear.
    QVERIFY(!m_model->headerData(0, Qt::Horizontal).isValid());
    fill({ Station::create(QStringLiteral("alpha")) });
    QCOMPARE(m_model->headerData(section, Qt::Orientation(orientation), role), expected);
}

// The note is added so that the missing header comes from the missing definitions and not from an
// empty list. The item role 256 still works without them.
void TestObjectListModel::headerWithoutRoleDefinitions()
{
    OLM_Note notes;
    notes.append(QSharedPointer<Note>::create());
    QVERIFY(!notes.header(0).isValid());
    QCOMPARE(notes.index(0, 0).data(Qt::UserRole).userType(), int(QMetaType::QObjectStar));
    QVERIFY(!notes.index(0, 0).data(257).isValid());
}

void TestObjectListModel::rowChangesNotifyViews()
{
    QSignalSpy changed(m_model.get(), &OLM_Station::changed);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    // isEmpty is a number, 1 or 0, in C++ as well as through the property.
    QCOMPARE(m_model->property("isEmpty"), QVariant(1));

    fill({ Station::create(QStringLiteral("a")), Station::create(QStringLiteral("b")),
        Station::create(QStringLiteral("c")) });
    QCOMPARE(changed.count(), 3);
    QCOMPARE(inserted.count(), 3);
    // Argument 1 of rowsInserted is the first new row; the third item lands at row 2, the end of
    // the list.
    QCOMPARE(inserted.last().at(1).toInt(), 2);
    QCOMPARE(m_model->property("length"), QVariant(3));
    QCOMPARE(m_model->property("isEmpty"), QVariant(0));

    m_model->removeAt(1);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.last().at(1).toInt(), 1);
    // The row after the removed one moves up, so "c" is now read at row 1.
    QCOMPARE(m_model->index(1, 0).data(257).toString(), QStringLiteral("c"));

    // Clearing is announced as one reset, not as row removals, and still gives a single changed
    // signal: 3 appends, 1 removal and 1 clear make 5.
    m_model->clear();
    QCOMPARE(changed.count(), 5);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_model->length(), 0);
    QCOMPARE(m_model->isEmpty(), 1);
}

void TestObjectListModel::outOfRangeRemovalDoesNothing()
{
    fill({ Station::create(QStringLiteral("a")) });
    QSignalSpy changed(m_model.get(), &OLM_Station::changed);
    // Watches the start of a removal too, because views that are told of a removal which never
    // finishes are left in a broken state.
    QSignalSpy aboutToRemove(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);

    m_model->removeAt(-1);
    // With one item, 1 is the smallest index past the end.
    m_model->removeAt(1);
    QCOMPARE(m_model->length(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(aboutToRemove.count(), 0);
}

// Two ways to swap the whole list: by hand through m_items, or with setItems. Each has to give one
// reset and one changed signal, which makes two of both at the end.
void TestObjectListModel::ownerReplacesTheList()
{
    fill({ Station::create(QStringLiteral("a")) });
    QSignalSpy changed(m_model.get(), &OLM_Station::changed);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);

    // m_items is written directly, so the caller has to do the notifying. The assignment must sit
    // between the two reset calls, or views keep indexes into the old list.
    m_model->beginResetModel();
    m_model->m_items = { Station::create(QStringLiteral("x")), Station::create(QStringLiteral("y")) };
    m_model->endResetModel();
    // Ending the reset does not emit changed by itself: without this call the final count would be
    // one short and bindings on length would stay at the old value.
    m_model->emitChanged();
    QCOMPARE(m_model->length(), 2);

    m_model->setItems({ Station::create(QStringLiteral("z")) });
    QCOMPARE(m_model->length(), 1);
    QCOMPARE(m_model->index(0, 0).data(257).toString(), QStringLiteral("z"));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(changed.count(), 2);
}

// QML may take ownership of a parentless QObject returned by an invokable method. The shared
// pointers already own these items, so that would lead to a double deletion.
void TestObjectListModel::qmlReachesItemsWithoutOwningThem()
{
    const QSharedPointer<Station> first = Station::create(QStringLiteral("alpha"));
    fill({ first, Station::create(QStringLiteral("beta")) });

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("stations"), m_model.get());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property var held: stations.item(0)\n"
                      "    property string firstName: stations.item(0).name\n"
                      "    property bool pastTheEnd: stations.item(2) === undefined\n"
                      "    property string header: stations.header(0)\n"
                      "    property int length: stations.length\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("firstName").toString(), QStringLiteral("alpha"));
    QCOMPARE(root->property("pastTheEnd").toBool(), true);
    QCOMPARE(root->property("header").toString(), QStringLiteral("Name"));
    QCOMPARE(root->property("length").toInt(), 2);
    QCOMPARE(QQmlEngine::objectOwnership(first.data()), QQmlEngine::CppOwnership);

    m_model->append(Station::create(QStringLiteral("gamma")));
    // The binding on length is evaluated again because append emits changed.
    QCOMPARE(root->property("length").toInt(), 3);

    // Once QML lets go of the item, its garbage collection must not delete it.
    const QPointer<Station> watched(first.data());
    // The held property is the last QML reference to the item; it has to go first, or the
    // collector would have no reason to touch the item.
    root->setProperty("held", QVariant());
    root.reset();
    engine.collectGarbage();
    // The engine deletes collected objects with deleteLater, so without delivering these events a
    // wrong deletion would go unnoticed. The local shared pointer keeps the item alive until the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched);
}

// Mode 0 needs all filters to match, mode 1 at least one. The "connected" filter is always set, so
// "any" with a name that matches nothing still shows the three connected items, and "abc" adds the
// unconnected item of that name.
void TestObjectListModel::filterAllAny_data()
{
    QTest::addColumn<int>("matchMode");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QString>("nameFilter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all, case-insensitive")
        << 0 << int(Qt::CaseInsensitive) << QStringLiteral("abc") << QStringList { "xabcx", "ABC" };
    QTest::newRow("all, case-sensitive") << 0 << int(Qt::CaseSensitive) << QStringLiteral("abc")
                                         << QStringList { "xabcx" };
    QTest::newRow("all, empty name shows every connected item")
        << 0 << int(Qt::CaseSensitive) << QString() << QStringList { "xabcx", "ABC", "zzz" };
    QTest::newRow("any") << 1 << int(Qt::CaseSensitive) << QStringLiteral("abc")
                         << QStringList { "xabcx", "ABC", "abc", "zzz" };
    QTest::newRow("any, name matching nothing")
        << 1 << int(Qt::CaseSensitive) << QStringLiteral("none") << QStringList { "xabcx", "ABC", "zzz" };
}

void TestObjectListModel::filterAllAny()
{
    QFETCH(int, matchMode);
    QFETCH(int, caseSensitivity);
    QFETCH(QString, nameFilter);
    QFETCH(QStringList, expected);

    fill({ Station::create(QStringLiteral("xabcx"), true), Station::create(QStringLiteral("ABC"), true),
        Station::create(QStringLiteral("abc"), false), Station::create(QStringLiteral("zzz"), true),
        Station::create(QStringLiteral("yyy"), false) });
    m_proxy->setMatchMode(matchMode);
    m_proxy->setFilterCaseSensitivity(Qt::CaseSensitivity(caseSensitivity));
    // The number 1 has to match a bool property that is true, so callers need not pass the exact
    // type.
    m_proxy->setFilterValue(QStringLiteral("connected"), 1);
    m_proxy->setFilterValue(QStringLiteral("name"), nameFilter);

    QCOMPARE(proxyNames(*m_proxy), expected);
    QCOMPARE(m_proxy->property("length").toInt(), expected.size());
    // Filtering hides rows in the proxy only; the source keeps all five.
    QCOMPARE(m_model->length(), 5);
}

// A property without a definition falls back to role 257, here "name". A misspelt property
// therefore filters by name instead of failing or hiding all rows.
void TestObjectListModel::filterOnUnknownPropertyReadsFirstRole()
{
    fill({ Station::create(QStringLiteral("left")), Station::create(QStringLiteral("right")) });
    m_proxy->setFilterValue(QStringLiteral("noSuchProperty"), QStringLiteral("RIG"));
    QCOMPARE(proxyNames(*m_proxy), QStringList { "right" });
}

// The proxy is declared after its source and the tester after the proxy, so they are destroyed in
// the order that cleanup uses elsewhere.
void TestObjectListModel::filterWithoutRoleDefinitions()
{
    OLM_Note notes;
    OLPM_Note proxy;
    proxy.setSourceModel(&notes);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    notes.append(QSharedPointer<Note>::create());
    QCOMPARE(proxy.length(), 1);
    // Role 257 reads nothing from an item without named roles, so no filter matches it.
    proxy.setFilterValue(QStringLiteral("anything"), QString());
    QCOMPARE(proxy.length(), 0);
    QCOMPARE(proxy.isEmpty(), 1);
    proxy.clearFilters();
    QCOMPARE(proxy.length(), 1);
}

void TestObjectListModel::filterChangesEmitOnce()
{
    fill({ Station::create(QStringLiteral("a"), true), Station::create(QStringLiteral("b"), false) });
    QSignalSpy changed(m_proxy.get(), &OLPM_Station::changed);

    // With no filter set there is nothing to clear, so nothing is emitted.
    m_proxy->clearFilters();
    QCOMPARE(changed.count(), 0);

    m_proxy->setFilterValue(QStringLiteral("connected"), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_proxy->filters(), (QMap<QString, QVariant> { { "connected", true } }));
    QCOMPARE(m_proxy->length(), 1);

    // The same property replaces its old value instead of adding a second filter. One row leaves
    // and another enters, yet changed is emitted once, not once per row.
    m_proxy->setFilterValue(QStringLiteral("connected"), false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(proxyNames(*m_proxy), QStringList { "b" });

    // Emits even though the filters and the visible rows stay the same.
    m_proxy->forceUpdate();
    QCOMPARE(changed.count(), 3);

    m_proxy->clearFilters();
    QCOMPARE(changed.count(), 4);
    QCOMPARE(m_proxy->length(), 2);
    QVERIFY(m_proxy->filters().isEmpty());
}

// The ranks follow the names without regard to case, so sorting by either field gives the same
// order and the "C" shows whether case is ignored.
void TestObjectListModel::sortByField()
{
    fill({ Station::create(QStringLiteral("b"), false, 2), Station::create(QStringLiteral("C"), false, 3),
        Station::create(QStringLiteral("a"), false, 1) });
    QSignalSpy changed(m_proxy.get(), &OLPM_Station::changed);

    m_proxy->setSortField(QStringLiteral("rank"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_proxy->property("sortField").toString(), QStringLiteral("rank"));
    // The field name is turned into the role of its definition, 259 for "rank".
    QCOMPARE(m_proxy->sortRole(), 259);
    QCOMPARE(proxyNames(*m_proxy), (QStringList { "a", "b", "C" }));

    QVERIFY(m_proxy->setProperty("sortOrder", QVariant::fromValue(Qt::DescendingOrder)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_proxy->property("sortOrder").value<Qt::SortOrder>(), Qt::DescendingOrder);
    QCOMPARE(proxyNames(*m_proxy), (QStringList { "C", "b", "a" }));

    // Sorting stays on while the source changes.
    m_model->append(Station::create(QStringLiteral("d"), false, 4));
    // Rank 4 is the highest, so in descending order the new item goes to the top although it was
    // appended last.
    QCOMPARE(proxyNames(*m_proxy), (QStringList { "d", "C", "b", "a" }));

    m_proxy->setSortField(QStringLiteral("name"));
    m_proxy->setSortOrder(Qt::AscendingOrder);
    // Compared with case, "C" would come before "a", since capitals have the lower character
    // codes.
    QCOMPARE(proxyNames(*m_proxy), (QStringList { "a", "b", "C", "d" }));
}

void TestObjectListModel::sourceRowChangesReachProxyLength()
{
    m_proxy->setFilterValue(QStringLiteral("connected"), true);
    QSignalSpy changed(m_proxy.get(), &OLPM_Station::changed);

    // The row arrives in the source but is filtered out, so the proxy's length stays the same and
    // it must stay silent.
    m_model->append(Station::create(QStringLiteral("hidden"), false));
    QCOMPARE(changed.count(), 0);
    m_model->append(Station::create(QStringLiteral("shown"), true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_proxy->length(), 1);
    // Index 1 counts source rows, where "hidden" is still at 0.
    m_model->removeAt(1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_proxy->isEmpty(), 1);
    // The proxy was already empty, but the source's reset passes through it and counts as a
    // change.
    m_model->clear();
    QCOMPARE(changed.count(), 3);
}

// QML bindings need a notify signal on each property. Only sortOrder can be assigned; sortField is
// read-only as a property and changes through setSortField.
void TestObjectListModel::proxyQmlInterface()
{
    // Needed for the header check below, since an empty source has no titles.
    fill({ Station::create(QStringLiteral("a")) });
    const QMetaObject *meta = m_proxy->metaObject();
    for (const char *name : { "length", "isEmpty", "sortField", "sortOrder" }) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid(), name);
        QCOMPARE(property.notifySignal().name(), QByteArray("changed"));
        QCOMPARE(property.isWritable(), qstrcmp(name, "sortOrder") == 0);
    }
    QVariant header;
    QVERIFY(QMetaObject::invokeMethod(m_proxy.get(), "header", Q_RETURN_ARG(QVariant, header), Q_ARG(int, 0)));
    QCOMPARE(header, QVariant(QStringLiteral("Name")));
    // The proxy has one column; a section past it names no role.
    QVERIFY(!m_proxy->header(1).isValid());
}

// Supplies main(). The include after it brings in the meta-object code, which is needed here
// because the Q_OBJECT classes are declared in a source file.
QTEST_MAIN(TestObjectListModel)
#include "tst_q_object_list_model.moc"
