/*
 * Drives a ResultDatabaseHandler through short recorded runs and checks the CSV file its
 * exportCsv() writes. init() gives each test a fresh database in a temporary directory, startRun()
 * fills it with one step and begins that step, and endAction() records one event per call. The
 * result is read in two ways: exportedLines() splits the raw text at line breaks, while
 * readWithPython() hands the file to an independent CSV parser, which also copes with quoted
 * commas and line breaks. startRun() must come before endAction(), and cleanup() lets go of the
 * handler before its directory is removed.
 */
#include <results_management/result_database_handler.h>
#include "sqlite_probe.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Its 15 names fix the indexes the tests use: 2 to 4 are the action and step texts, 6 the status,
// 7 the comment and 9 to 14 the position fields. Columns taken from the results follow from index
// 15 on, so a change here shifts the numbers in the tests too.
const QString fixedHeader = QStringLiteral("datetime,event_Id,action_name,step_name,step_type,user_id,status,comment,"
                                           "kestrin_name,pointId,Coord. 1,Coord. 2,Coord. 3,Coord. 4,bitId");

// Reads a CSV file back with Python's own csv module: every record, as
// the module parses it.
QList<QStringList> readWithPython(const QString &path)
{
    // Opening with newline='' leaves the line breaks to the csv module, so one inside a quoted
    // field comes back unchanged instead of being translated.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f))))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    // A missing interpreter, a time-out or a Python error all end as an empty list. Callers
    // therefore compare the record count before they index into the records.
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return {};
    QList<QStringList> records;
    const QJsonArray lines = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &line : lines) {
        QStringList fields;
        for (const QJsonValue &field : line.toArray())
            fields.append(field.toString());
        records.append(fields);
    }
    return records;
}

// The position keys form the base object, and id and label are inserted last, so they win over
// keys of the same name in the position. The label for id A is "Screw A", the text later expected
// under action_name.
QJsonObject positionedAction(const QString &id, const QJsonObject &position)
{
    QJsonObject action = position;
    action.insert(QStringLiteral("id"), id);
    action.insert(QStringLiteral("label"), QString(QStringLiteral("Screw ") + id));
    return action;
}

} // namespace

class TestResultsCsv : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runWithoutEventsGivesTheHeaderAlone();
    void arrayResultsGiveOneLineEach();
    void singleObjectAndUnreadableResults();
    void positionFields_data();
    void positionFields();
    void eventOfARemovedAction();
    void fieldsAreQuotedOnlyWhereNeeded();
    void unwritablePathFails_data();
    void unwritablePathFails();

private:
    //! A run of one non-sequential step whose actions are \a actions.
    void startRun(const QJsonArray &actions);
    void endAction(const QString &actionId, const QString &eventJson, const QString &comment = QString());
    //! The file's lines, the header first, without their line breaks.
    QStringList exportedLines();
    QStringList header() { return exportedLines().value(0).split(QLatin1Char(',')); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_csvPath;
    std::unique_ptr<ResultDatabaseHandler> m_handler;
};

void TestResultsCsv::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("A1234_SEQ7_3_frontdoor_O.sqlite"));
    m_csvPath = m_dir->filePath(QStringLiteral("A1234_SEQ7_3_frontdoor_O.csv"));
    // Built anew for every test function and data row, so event numbers and result columns of one
    // test cannot show up in the next.
    m_handler = std::make_unique<ResultDatabaseHandler>(m_path, Database::CreateNew);
}

void TestResultsCsv::cleanup()
{
    // The handler goes first because its database lies in the directory. Objects it handed to
    // deleteLater() would otherwise wait for an event loop, so their deletion is forced here,
    // while the directory still exists.
    m_handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

// Records the step that beginStep() then opens by the same id, S1. The run's name ST1 is what the
// export later shows under kestrin_name.
void TestResultsCsv::startRun(const QJsonArray &actions)
{
    const QJsonObject step { { QStringLiteral("id"), QStringLiteral("S1") },
        { QStringLiteral("type"), QStringLiteral("{plugin-tightening}") },
        { QStringLiteral("label"), QStringLiteral("Door") }, { QStringLiteral("info"), QString() },
        { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") }, { QStringLiteral("actions"), actions } };
    const QByteArray json = QJsonDocument(QJsonArray { step }).toJson(QJsonDocument::Compact);
    QVERIFY(m_handler->initializeDatabase(QStringLiteral("ST1"), {}, {}, json, {}));
    // Setting up the database goes on after initializeDatabase() has returned. The step is begun
    // only when the connection is seen closed again, so the tests start from a settled file.
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->database()->isOpen(), StationTest::c_eventuallyMs);
    QVERIFY(m_handler->beginStep(QStringLiteral("S1")));
}

// The user is alice and the result flag is true, which the export shows as status OK. An empty
// eventJson stands for an action that ended without results.
void TestResultsCsv::endAction(const QString &actionId, const QString &eventJson, const QString &comment)
{
    const EventRecord event(true, QStringLiteral("alice"), eventJson, QString(), comment);
    QVERIFY(m_handler->endAction(actionId, 2, event, 0, QString()));
}

// Gives an empty list when the export or the reading fails. The split knows nothing of quotes, so
// it suits only tests whose fields hold no line break; the others go through readWithPython().
QStringList TestResultsCsv::exportedLines()
{
    if (!m_handler->exportCsv(m_csvPath))
        return {};
    QFile file(m_csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A missing final line break is turned into a marker line, so the comparison in the calling
    // test fails with a readable text. With it, "h\nr\n" is cut to "h\nr" and splits into two
    // lines; uncut, it would give a third, empty one.
    if (!text.endsWith(QLatin1Char('\n')))
        return { QStringLiteral("<no final line break>") };
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TestResultsCsv::runWithoutEventsGivesTheHeaderAlone()
{
    startRun({ positionedAction(QStringLiteral("A"), {}) });
    QCOMPARE(exportedLines(), QStringList { fixedHeader });

    // An existing file is replaced whole.
    QVERIFY(m_handler->exportCsv(m_csvPath));
    // This is the third export to the same path. Had the file been appended to, the header would
    // appear three times.
    QCOMPARE(exportedLines(), QStringList { fixedHeader });
}

void TestResultsCsv::arrayResultsGiveOneLineEach()
{
    startRun({ positionedAction(QStringLiteral("A"), {}) });
    endAction(QStringLiteral("A"),
        QStringLiteral("[{\"t\":12.5,\"a\":100},{\"t\":1234567,\"ok\":true},{\"t\":0.00001,\"x\":[1]},7]"));

    // The array holds three objects and the number 7. Each object gives one line and the bare
    // number none, so header and results make four.
    QCOMPARE(exportedLines().size(), 4);
    const QList<QStringList> parsed = readWithPython(m_csvPath);
    QCOMPARE(parsed.size(), 4);
    const QStringList columns = parsed.at(0);
    QCOMPARE(columns.mid(0, 15).join(QLatin1Char(',')), fixedHeader);
    // Compared as a set, because the order of the columns taken from the results is left open. The
    // fixed columns before them are compared in order.
    QCOMPARE(QSet<QString>(columns.cbegin() + 15, columns.cend()),
        (QSet<QString> { QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("ok"), QStringLiteral("x") }));

    // Looks a field up by column name. An unknown name gives index -1 and thus an empty text, so
    // an empty result says something only because the set of columns was checked above.
    const auto field = [&](int line, const QString &column) { return parsed.at(line).value(columns.indexOf(column)); };
    // Numbers are written with six significant digits, in exponent form when very large or very
    // small: 1234567 becomes 1.23457e+06 and 0.00001 becomes 1e-05.
    QCOMPARE((QStringList { field(1, "t"), field(2, "t"), field(3, "t") }),
        (QStringList { "12.5", "1.23457e+06", "1e-05" }));
    QCOMPARE((QStringList { field(1, "a"), field(2, "a"), field(3, "a") }), (QStringList { "100", "", "" }));
    QCOMPARE((QStringList { field(1, "ok"), field(2, "ok"), field(3, "ok") }), (QStringList { "", "true", "" }));
    // A JSON array or object holds no single value.
    QCOMPARE(field(3, "x"), QString());
    // The three lines stem from a single event, so its number 1 and its action, step, user and
    // status are repeated on each of them.
    for (int line = 1; line < parsed.size(); ++line) {
        QCOMPARE(parsed.at(line).size(), columns.size());
        QCOMPARE(field(line, "action_name"), QStringLiteral("Screw A"));
        QCOMPARE(field(line, "step_name"), QStringLiteral("Door"));
        QCOMPARE(field(line, "step_type"), QStringLiteral("{plugin-tightening}"));
        QCOMPARE(field(line, "user_id"), QStringLiteral("alice"));
        QCOMPARE(field(line, "status"), QStringLiteral("OK"));
        QCOMPARE(field(line, "kestrin_name"), QStringLiteral("ST1"));
        QCOMPARE(field(line, "event_Id"), QStringLiteral("1"));
    }
}

void TestResultsCsv::singleObjectAndUnreadableResults()
{
    // One action for each form of result: an array, a lone object, unreadable text and none at
    // all. Every event must still get its line.
    startRun({ positionedAction(QStringLiteral("A"), {}), positionedAction(QStringLiteral("B"), {}),
        positionedAction(QStringLiteral("C"), {}), positionedAction(QStringLiteral("D"), {}) });
    endAction(QStringLiteral("A"), QStringLiteral("[{\"t\":1}]"));
    endAction(QStringLiteral("B"), QStringLiteral("{\"t\":2,\"own\":\"x\"}"));
    endAction(QStringLiteral("C"), QStringLiteral("not json"));
    endAction(QStringLiteral("D"), QString());

    const QStringList lines = exportedLines();
    QCOMPARE(lines.size(), 5);
    // A single object's keys add no column; it fills those others created.
    QCOMPARE(lines.at(0), fixedHeader + QStringLiteral(",t"));
    // The last field belongs to t, the only added column. The lone object fills it with 2 but its
    // key own is dropped, and the lines without usable results end in an empty field.
    QVERIFY(lines.at(1).endsWith(QStringLiteral(",1")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(",2")));
    QVERIFY(lines.at(3).endsWith(QStringLiteral(",")));
    QVERIFY(lines.at(4).endsWith(QStringLiteral(",")));
    // Fifteen commas separate 16 fields, the 15 fixed ones and t, so no line is shorter than the
    // header.
    for (const QString &line : lines)
        QCOMPARE(line.count(QLatin1Char(',')), 15);
}

void TestResultsCsv::positionFields_data()
{
    QTest::addColumn<QJsonObject>("position");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("four parts, blanks kept") << QJsonObject { { "pointId", "P1" }, { "coord", "1, 2,3,4" },
        { "bitId", "B7" } } << QStringList { "P1", "1", " 2", "3", "4", "B7" };
    QTest::newRow("empty parts count") << QJsonObject { { "coord", ",,," } } << QStringList { "", "", "", "", "", "" };
    // The coordinates are taken only when the text splits into exactly the four parts the columns
    // hold. With "1,2,3" all four stay empty, while the point is still written.
    QTest::newRow("three parts") << QJsonObject { { "pointId", "P1" }, { "coord", "1,2,3" } }
                                 << QStringList { "P1", "", "", "", "", "" };
    // pointId and bitId count only as JSON strings, so the numbers 5 and 3 leave their fields
    // empty without disturbing the coordinates.
    QTest::newRow("numbers are no texts") << QJsonObject { { "pointId", 5 }, { "coord", "1,2,3,4" }, { "bitId", 3 } }
                                          << QStringList { "", "1", "2", "3", "4", "" };
    QTest::newRow("nothing") << QJsonObject {} << QStringList { "", "", "", "", "", "" };
}

void TestResultsCsv::positionFields()
{
    QFETCH(QJsonObject, position);
    QFETCH(QStringList, fields);

    startRun({ positionedAction(QStringLiteral("A"), position) });
    endAction(QStringLiteral("A"), QStringLiteral("[{\"t\":1}]"));
    QVERIFY(m_handler->exportCsv(m_csvPath));
    const QList<QStringList> records = readWithPython(m_csvPath);
    QCOMPARE(records.size(), 2);
    // Index 9 is pointId; the six fields from there are the point, the four coordinates and bitId.
    QCOMPARE(records.at(1).mid(9, 6), fields);
}

void TestResultsCsv::eventOfARemovedAction()
{
    startRun({ positionedAction(QStringLiteral("A"), { { "pointId", "P1" }, { "coord", "1,2,3,4" } }) });
    endAction(QStringLiteral("A"), QStringLiteral("[{\"t\":1}]"));
    // Removes the action behind the handler's back while its event stays. The event must keep its
    // line and its own status, with the texts and position that came from the action left empty.
    QVERIFY(SqliteProbe(m_path).exec(QStringLiteral("DELETE FROM actions")));

    QVERIFY(m_handler->exportCsv(m_csvPath));
    const QList<QStringList> records = readWithPython(m_csvPath);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).mid(2, 3), (QStringList { "", "", "" }));
    QCOMPARE(records.at(1).mid(9, 6), (QStringList { "", "", "", "", "", "" }));
    QCOMPARE(records.at(1).at(6), QStringLiteral("OK"));
}

void TestResultsCsv::fieldsAreQuotedOnlyWhereNeeded()
{
    startRun({ positionedAction(QStringLiteral("A"), {}) });
    // Unescaped, the values are a degree sign, say "hi" in quotes and a text with a real line
    // break; the event's comment adds a comma. Together they cover what needs quoting and what
    // does not.
    endAction(QStringLiteral("A"),
        QStringLiteral("[{\"unit\":\"°C\",\"note\":\"say \\\"hi\\\"\",\"multi\":\"a\\nb\"}]"), QStringLiteral("a,b"));

    QFile file(m_csvPath);
    QVERIFY(m_handler->exportCsv(m_csvPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file must start with the header itself, without a UTF-8 byte order mark, which a plain
    // utf-8 reader would take as part of the first column name.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(",\"a,b\","));
    QVERIFY(bytes.contains("\"say \"\"hi\"\"\""));
    QVERIFY(bytes.contains(",alice,OK,"));
    QVERIFY(bytes.contains(QStringLiteral("°C").toUtf8()));

    const QList<QStringList> records = readWithPython(m_csvPath);
    QCOMPARE(records.size(), 2);
    const QStringList columns = records.at(0);
    QCOMPARE(records.at(1).size(), columns.size());
    QCOMPARE(records.at(1).at(7), QStringLiteral("a,b"));
    QCOMPARE(records.at(1).at(columns.indexOf("note")), QStringLiteral("say \"hi\""));
    QCOMPARE(records.at(1).at(columns.indexOf("multi")), QStringLiteral("a\nb"));
    QCOMPARE(records.at(1).at(columns.indexOf("unit")), QStringLiteral("°C"));
}

void TestResultsCsv::unwritablePathFails_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("missing folder") << "missing/results.csv";
    // The first path lies in a folder that does not exist, the second is itself a folder, made by
    // the test. Neither can become a file.
    QTest::newRow("folder in the way") << "taken";
}

void TestResultsCsv::unwritablePathFails()
{
    QFETCH(QString, relativePath);
    startRun({ positionedAction(QStringLiteral("A"), {}) });
    // Made for both rows, so the check that the folder survived the failed export holds for either
    // path.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken")));

    StationTest::LogCapture log;
    QVERIFY(!m_handler->exportCsv(m_dir->filePath(relativePath)));
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot save csv results file")));
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("taken"))).isDir());
    // Nothing is left behind beside the database.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QFileInfo(m_path).fileName() });
}

QTEST_GUILESS_MAIN(TestResultsCsv)
#include "tst_results_csv.moc"
