/*
 * Tests that the data manager copies models into tables that outlive them, and that it refuses
 * unusable input without losing what it holds. initTestCase() fills an SQLite file that the SQL
 * tests reach through one named connection, while the other tests use small in-memory models or a
 * table built directly. The last argument of addModel() is the thread through these tests: false
 * leaves the model to the caller, true hands it over on success.
 */
#include <report_engine/report_data_manager.h>

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString c_connection = QStringLiteral("report-data-test");

// More rows than an SQL query model reads at once (256), so that only a
// snapshot that fetches to the end sees them all.
constexpr int c_rowCount = 600;

// Without a parent the model belongs to the caller, which holds it in a scoped pointer or hands it
// to the manager.
QStandardItemModel *namedValues(const QVector<QPair<QString, QString>> &rows, QObject *parent = nullptr)
{
    auto *model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({ QStringLiteral("name"), QStringLiteral("value") });
    for (const auto &row : rows)
        model->appendRow({ new QStandardItem(row.first), new QStandardItem(row.second) });
    return model;
}

} // namespace

// Qt Test runs the slots in the order declared. The snapshot test closes the shared connection,
// and QSqlDatabase::database() opens it again for the later test that needs it.
class TestReportDataManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void snapshotKeepsEveryRowAfterTheModelAndItsDatabaseAreGone();
    void refusesWhatCannotBeRead_data();
    void refusesWhatCannotBeRead();
    void aHeldNameIsReplaced();
    void takenModelIsDeletedAfterTheCopy();
    void keyedRowIsFoundByItsFirstColumn();

private:
    // Holds the database file and outlives every test, so the rows are still there when the
    // connection is reopened.
    QTemporaryDir m_dir;
};

void TestReportDataManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c_connection);
    database.setDatabaseName(m_dir.filePath(QStringLiteral("run.sqlite")));
    QVERIFY(database.open());
    QSqlQuery query(database);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, action_name TEXT, torque REAL)")));
    // One transaction for all the inserts; otherwise SQLite would commit each of the 600 rows on
    // its own.
    QVERIFY(database.transaction());
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO events (id, action_name, torque) VALUES (?, ?, ?)")));
    for (int id = 1; id <= c_rowCount; ++id) {
        query.addBindValue(id);
        query.addBindValue(QStringLiteral("screw %1").arg(id));
        // Every tenth result has no value: a NULL cell.
        query.addBindValue(id % 10 == 0 ? QVariant(QVariant::Double) : QVariant(id / 2.0));
        QVERIFY(query.exec());
    }
    QVERIFY(database.commit());
}

// The database and query objects of initTestCase() are local to it and gone by now; Qt warns if a
// connection is removed while still in use.
void TestReportDataManager::cleanupTestCase()
{
    QSqlDatabase::removeDatabase(c_connection);
}

void TestReportDataManager::snapshotKeepsEveryRowAfterTheModelAndItsDatabaseAreGone()
{
    ReportDataManager manager;
    {
        auto *model = new QSqlQueryModel;
        model->setQuery(QStringLiteral("SELECT id, action_name AS name, torque FROM events ORDER BY id"),
                        QSqlDatabase::database(c_connection));
        QVERIFY(!model->lastError().isValid());
        // Proves that the model has not read all its rows yet. Without this check, a copy of only
        // the loaded rows could go unnoticed if the table were small.
        QVERIFY(model->canFetchMore());
        QVERIFY(manager.addModel(QStringLiteral("all_events"), model, false));
        // The manager did not take the model, so the test deletes it, and does so before closing
        // the connection its query runs on.
        delete model;
        // What a results handler does 10 ms after its last use.
        QSqlDatabase::database(c_connection).close();
    }

    const ReportTable table = manager.table(QStringLiteral("all_events"));
    QCOMPARE(table.columns(), QStringList({ QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("torque") }));
    QCOMPARE(table.rowCount(), c_rowCount);
    QCOMPARE(table.value(0, 1), QStringLiteral("screw 1"));
    // Row 2 is id 3, whose torque is 3 / 2.0, so the cell reads "1.5". Row 9 is id 10, a NULL
    // cell, which reads as an empty text.
    QCOMPARE(table.value(2, table.columnIndex(QStringLiteral("torque"))), QStringLiteral("1.5"));
    QCOMPARE(table.value(9, 2), QString());
    QCOMPARE(table.value(c_rowCount - 1, 1), QStringLiteral("screw %1").arg(c_rowCount));
    // Rows count from 0, so this index is one past the last row; it must give an empty text, not
    // fail.
    QCOMPARE(table.value(c_rowCount, 1), QString());
}

// Each case has one reason for refusal. An empty failingQuery means that no SQL model is built,
// and then nullModel decides between no model and a valid one.
void TestReportDataManager::refusesWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failingQuery");
    QTest::addColumn<bool>("nullModel");

    QTest::newRow("null model") << QStringLiteral("rows") << QString() << true;
    QTest::newRow("empty name") << QString() << QString() << false;
    QTest::newRow("failed query") << QStringLiteral("rows") << QStringLiteral("SELECT * FROM no_such_table") << false;
}

void TestReportDataManager::refusesWhatCannotBeRead()
{
    QFETCH(QString, name);
    QFETCH(QString, failingQuery);
    QFETCH(bool, nullModel);

    ReportDataManager manager;
    // Held under the same name that two of the cases use, so a refusal that first dropped the old
    // source would show.
    QScopedPointer<QStandardItemModel> held(namedValues({ { QStringLiteral("kept"), QStringLiteral("1") } }));
    QVERIFY(manager.addModel(QStringLiteral("rows"), held.data(), false));

    QScopedPointer<QAbstractItemModel> model;
    if (!failingQuery.isEmpty()) {
        auto *query = new QSqlQueryModel;
        query->setQuery(failingQuery, QSqlDatabase::database(c_connection));
        // Makes sure the query really failed, so that the refusal below is tested for the right
        // reason.
        QVERIFY(query->lastError().isValid());
        model.reset(query);
    } else if (!nullModel) {
        model.reset(namedValues({ { QStringLiteral("new"), QStringLiteral("2") } }));
    }

    // Ownership is offered with true, yet the scoped pointer still deletes the model at the end.
    // Had the manager deleted it on refusal, it would be deleted twice.
    QVERIFY(!manager.addModel(name, model.data(), true));
    // A refused model stays the caller's, and the source held before stays in place.
    QCOMPARE(manager.table(QStringLiteral("rows")).value(0, 0), QStringLiteral("kept"));
    QCOMPARE(manager.tables().size(), 1);
}

void TestReportDataManager::aHeldNameIsReplaced()
{
    ReportDataManager manager;
    QScopedPointer<QStandardItemModel> first(namedValues({ { QStringLiteral("a"), QStringLiteral("1") } }));
    QScopedPointer<QStandardItemModel> second(
        namedValues({ { QStringLiteral("b"), QStringLiteral("2") }, { QStringLiteral("c"), QStringLiteral("3") } }));
    QVERIFY(manager.addModel(QStringLiteral("units"), first.data(), false));
    QVERIFY(manager.addModel(QStringLiteral("units"), second.data(), false));
    QCOMPARE(manager.tables().size(), 1);
    // Two rows, not three: the second model replaces the first and is not appended to it.
    QCOMPARE(manager.table(QStringLiteral("units")).rowCount(), 2);
    QCOMPARE(manager.table(QStringLiteral("units")).value(1, 1), QStringLiteral("3"));

    manager.setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST1"));
    manager.setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST2"));
    // A variable with an empty name is dropped, so the comparison below finds a single entry,
    // holding the last value set.
    manager.setReportVariable(QString(), QStringLiteral("ignored"));
    QCOMPARE(manager.variables(), QVariantHash({ { QStringLiteral("kestrin_name"), QStringLiteral("ST2") } }));
}

void TestReportDataManager::takenModelIsDeletedAfterTheCopy()
{
    ReportDataManager manager;
    // A QPointer turns null when its object is destroyed. Checking it right after addModel() shows
    // that the model is deleted within the call, not later by an event loop.
    QPointer<QStandardItemModel> model(namedValues({ { QStringLiteral("a"), QStringLiteral("1") } }));
    QVERIFY(manager.addModel(QStringLiteral("comments"), model.data(), true));
    QVERIFY(model.isNull());
    QCOMPARE(manager.table(QStringLiteral("comments")).value(0, 0), QStringLiteral("a"));
}

// With "JOB_NAME" in rows 1 and 2, the first match wins. The search is case-sensitive and ignores
// other columns, so "42", found only under "value", gives -1.
void TestReportDataManager::keyedRowIsFoundByItsFirstColumn()
{
    const ReportTable table({ QStringLiteral("name"), QStringLiteral("value") },
                            { { QStringLiteral("JOB_ID"), QStringLiteral("42") },
                              { QStringLiteral("JOB_NAME"), QStringLiteral("front door") },
                              { QStringLiteral("JOB_NAME"), QStringLiteral("second") } });
    QCOMPARE(table.findRow(QStringLiteral("JOB_NAME")), 1);
    QCOMPARE(table.findRow(QStringLiteral("job_name")), -1);
    QCOMPARE(table.findRow(QStringLiteral("42")), -1);
    QCOMPARE(table.columnIndex(QStringLiteral("value")), 1);
    QCOMPARE(table.columnIndex(QStringLiteral("missing")), -1);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestReportDataManager)
#include "tst_report_data_manager.moc"
