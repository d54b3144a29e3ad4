// Action files of the tightening action editor: records split into fields,
// fields quoted where they must be, and the editor's export and import of
// a real step's actions through files in a temporary folder.
#include <station/sequence_editor/actions/be_tightening_actions_editor.h>

#include <station/sequence_editor/actions/action_file.h>
#include <test_support/log_capture.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace ActionFile = ActionEditor::ActionFile;

namespace {

// The caller owns the node, which has no parent. Labels count from 1, so step(2) holds "Screw-1"
// and "Screw-2", and step(0) gives a step without actions.
std::unique_ptr<NodeInfo> step(int count)
{
    auto node = std::make_unique<NodeInfo>(QUuid::createUuid().toString(), QStringLiteral("tightening"),
                                           QStringLiteral("TIGHTENING 1"), nullptr);
    for (int i = 0; i < count; ++i) {
        node->createAction(ActionData::getDefaultNewAction(QStringLiteral("Screw-%1").arg(i + 1),
                                                           QStringLiteral("tightening"), false));
    }
    return node;
}

// Returns the full path, or an empty string when the file can't be opened or takes fewer bytes
// than given. The file is closed on return, so an import can read it at once.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// A file that can't be opened reads as empty, just like a file without content. Callers compare
// with content that isn't empty, so a missing file still fails their checks.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the labels from the node itself, in list order, so a check sees what the step holds and
// not what an editor reports about it.
QStringList labels(const NodeInfo &node)
{
    QStringList found;
    for (const QSharedPointer<ActionData> &action : node.actionList())
        found.append(action->label());
    return found;
}

} // namespace

// Qt Test runs each _data slot before the slot of the same name, then calls that slot once per
// row. Each test builds its own steps and editors, so none depends on what another one left
// behind.
class TestActionFiles : public QObject
{
    Q_OBJECT

private slots:
    void recordsSplitIntoFields_data();
    void recordsSplitIntoFields();
    void fieldsReadBackWhole_data();
    void fieldsReadBackWhole();
    void importedFields_data();
    void importedFields();
    void filesTheImportRefuses_data();
    void filesTheImportRefuses();
    void importReplacesOrExtends();
    void exportNamesTheColumns();
    void exportImportRoundTrip();
    void failedExportKeepsWhatWasThere();
    void exportOnFullDiskKeepsThePreviousFile();
};

void TestActionFiles::recordsSplitIntoFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("plain") << "a;b;c" << QStringList({ "a", "b", "c" });
    QTest::newRow("trimmed") << " a ; b\t" << QStringList({ "a", "b" });
    // A separator always opens another field, so "a;" gives two fields, the second one empty.
    QTest::newRow("ending in a separator") << "a;" << QStringList({ "a", "" });
    // An empty line still gives one empty field, not an empty list.
    QTest::newRow("empty") << "" << QStringList({ "" });
    QTest::newRow("a separator in quotes") << "x;\"a;b\";y" << QStringList({ "x", "a;b", "y" });
    QTest::newRow("doubled quotes in quotes") << "\"say \"\"hi\"\"\";z" << QStringList({ "say \"hi\"", "z" });
    // The last quote opens a quoted part that nothing closes. It adds no character, and the field
    // before it stays whole.
    QTest::newRow("a last quote is dropped") << "a;b\"" << QStringList({ "a", "b" });
    // Quotes may open and close in the middle of a field. The separator between c and d lies
    // inside them and is kept, the one after e lies outside and splits: "abc;de", then "f".
    QTest::newRow("quotes inside a field") << "ab\"c;d\"e;f" << QStringList({ "abc;de", "f" });
    QTest::newRow("a carriage return at the end") << "a;b\r" << QStringList({ "a", "b" });
}

void TestActionFiles::recordsSplitIntoFields()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(ActionFile::parseCsvLine(line), fields);
}

void TestActionFiles::fieldsReadBackWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain, as it is") << "Screw 1" << "Screw 1";
    // Commas don't separate fields here, so lists such as coordinates and tolerances are written
    // without quotes.
    QTest::newRow("a list of numbers, as it is") << "0,0,800,800" << "0,0,800,800";
    QTest::newRow("a separator") << "a;b" << "\"a;b\"";
    QTest::newRow("quotes") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("a line feed") << "two\nlines" << "\"two\nlines\"";
    // A carriage return on its own needs quotes too, although records end in a line feed.
    QTest::newRow("a carriage return") << "two\rparts" << "\"two\rparts\"";
}

// Takes each value the whole way: quoted, written as part of a record, cut out of the bytes again
// and parsed back to the same text.
void TestActionFiles::fieldsReadBackWhole()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ActionFile::quoteField(value), written);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(ActionFile::writeLine(buffer, { value, QStringLiteral("next") }));
    QVERIFY(ActionFile::writeLine(buffer, { QStringLiteral("second") }));
    // Compares the exact bytes: fields joined by ";", a line feed after each record including the
    // last, and text as UTF-8.
    QCOMPARE(buffer.data(), (written + QStringLiteral(";next\nsecond\n")).toUtf8());
    // A line feed within quotes must not end a record. For "two\nlines" the buffer holds three
    // line feeds but only two records.
    const QStringList records = ActionFile::splitRecords(buffer.data());
    QCOMPARE(records.size(), 2);
    QCOMPARE(ActionFile::parseCsvLine(records.first()), QStringList({ value, "next" }));
}

void TestActionFiles::importedFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("labels");
    // Entries of the first imported action's data.
    QTest::addColumn<QVariantMap>("data");

    // Positions count from 1. The header names two columns and the row has four fields, so x and y
    // land under "3" and "4".
    QTest::newRow("fields beyond the header are named by their position")
        << QByteArray("label;prog\nA;5;x;y\n") << QStringList({ "A" })
        << QVariantMap({ { "prog", "5" }, { "3", "x" }, { "4", "y" } });
    // The file has no "label" column, so the action's label stays empty, and the nameless first
    // column becomes "1".
    QTest::newRow("a column without name is named by its position")
        << QByteArray(";prog\nA;5\n") << QStringList({ "" }) << QVariantMap({ { "1", "A" }, { "prog", "5" } });
    QTest::newRow("a separator and quotes in quotes")
        << QByteArray("label;prog;bitId\nS1;\"a;b\";\"x\"\"y\"\n") << QStringList({ "S1" })
        << QVariantMap({ { "prog", "a;b" }, { "bitId", "x\"y" } });
    // The row ends after its label, so the other two named columns are set to empty text.
    // "retries" isn't in the header and keeps the 0 of a new action.
    QTest::newRow("missing trailing fields are empty")
        << QByteArray("label;prog;bitId\nS1\n") << QStringList({ "S1" })
        << QVariantMap({ { "prog", "" }, { "bitId", "" }, { "retries", 0 } });
    // A line of spaces counts as blank too, and the last record needs no line feed to be read.
    QTest::newRow("carriage returns and blank lines")
        << QByteArray("label;prog\r\n\r\nA;5\r\n   \r\n\nB;6") << QStringList({ "A", "B" })
        << QVariantMap({ { "prog", "5" } });
    QTest::newRow("a repeated column keeps the last value")
        << QByteArray("label;prog;prog\nA;1;2\n") << QStringList({ "A" }) << QVariantMap({ { "prog", "2" } });
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // "B;2" out of the test data. It counts 11 bytes for the header, 4 for the first row and 5
    // from the zero byte on.
    QTest::newRow("text after a zero byte is ignored")
        << QByteArray("label;prog\nA;1\n\0B;2\n", 20) << QStringList({ "A" }) << QVariantMap({ { "prog", "1" } });
    // The mark has to go before the header is read. Otherwise it would be part of the first
    // column's name, and "label" would not be found.
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBFlabel;prog\nA;1\n") << QStringList({ "A" })
                                       << QVariantMap({ { "prog", "1" } });
    // The editor always shows an action: a new one when the file held none.
    QTest::newRow("a header alone") << QByteArray("label;prog\n")
                                    << QStringList({ "ExternalTighteningStepParameters_Action-1" }) << QVariantMap();
}

void TestActionFiles::importedFields()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, labels);
    QFETCH(QVariantMap, data);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = writeFile(folder, QStringLiteral("points.csv"), content);
    QVERIFY(!path.isEmpty());
    // The step starts without actions, so each label found afterwards comes from the import.
    const auto node = step(0);
    BeTighteningActionsEditor editor;
    // The editor gets a plain pointer while the test keeps ownership. The node is declared before
    // the editor and so outlives it.
    editor.setCurrentNode(node.get());
    editor.importActions(path);

    // The fetched variable "labels" hides the helper of that name, hence the leading "::".
    QCOMPARE(::labels(*node), labels);
    QCOMPARE(editor.targetsCount(), labels.size());
    QCOMPARE(editor.currentActionIndex(), 0);
    const QVariantMap imported = editor.currentAction()->optionalData();
    // Only the listed entries are checked, so a row names just the keys it is about. Both sides
    // are compared as text, which lets the number 0 match an imported "0".
    for (auto entry = data.constBegin(); entry != data.constEnd(); ++entry)
        QCOMPARE(imported.value(entry.key()).toString(), entry.value().toString());
    // The defaults of a new action fill in the rest.
    QCOMPARE(editor.currentAction()->getTolerances(), QStringLiteral("800,800,800,800"));
}

void TestActionFiles::filesTheImportRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("imported");

    // The suffix is matched without regard to case.
    QTest::newRow("suffix in capitals") << "POINTS.CSV" << QByteArray("label\nA\n") << true;
    QTest::newRow("another suffix") << "points.txt" << QByteArray("label\nA\n") << false;
    QTest::newRow("no suffix") << "points" << QByteArray("label\nA\n") << false;
    QTest::newRow("an empty file") << "points.csv" << QByteArray() << false;
    // Without a header line there is nothing to import, so the step keeps its actions. A file with
    // a header but no rows is accepted, as the cases above show.
    QTest::newRow("only line ends") << "points.csv" << QByteArray("\n\r\n") << false;
}

void TestActionFiles::filesTheImportRefuses()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, imported);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = writeFile(folder, name, content);
    // Two actions are there beforehand, so both outcomes show: a refused file leaves "Screw-1" and
    // "Screw-2", an accepted one leaves just "A".
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    editor.importActions(path);
    QCOMPARE(::labels(*node), imported ? QStringList({ "A" }) : QStringList({ "Screw-1", "Screw-2" }));

    // Neither without a step nor without the file.
    BeTighteningActionsEditor idle;
    // This editor was never given a step, so even a file that is otherwise accepted adds no
    // target.
    idle.importActions(path);
    QCOMPARE(idle.targetsCount(), 0);
    editor.importActions(folder.filePath(QStringLiteral("missing.csv")));
    // The count is still that of the first import: a missing file must not clear the step, even
    // though an import replaces the actions by default.
    QCOMPARE(node->actionList().size(), imported ? 1 : 2);
}

void TestActionFiles::importReplacesOrExtends()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = writeFile(folder, QStringLiteral("points.csv"), "label;prog\nA;1\nB;2\n");
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    // Moves to the second action, so that index 0 after the import shows that the editor went back
    // to the first one.
    QVERIFY(editor.loadAction(1));

    // The screens call the form with one argument.
    QVERIFY(QMetaObject::invokeMethod(&editor, "importActions", Q_ARG(QString, path)));
    // With the second argument left out, the import replaces the two "Screw" actions.
    QCOMPARE(labels(*node), QStringList({ "A", "B" }));
    QCOMPARE(editor.targetsCount(), 2);
    QCOMPARE(editor.currentActionIndex(), 0);
    // Compares pointers: the editor must work on the step's own new action, not on a copy or on
    // one that was replaced.
    QCOMPARE(editor.currentAction(), node->actionList().first().data());

    // Passing false appends the rows to the actions already there. Equal labels are kept, so A and
    // B appear twice, and the current action stays the first.
    editor.importActions(path, false);
    QCOMPARE(labels(*node), QStringList({ "A", "B", "A", "B" }));
    QCOMPARE(editor.targetsCount(), 4);
    QCOMPARE(editor.targetAt(3), node->actionList().at(3).data());
    QCOMPARE(editor.currentActionIndex(), 0);
}

void TestActionFiles::exportNamesTheColumns()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto node = step(2);
    // The step declares "extra" as a parameter of its own. The second action gets a value under
    // that name below, and the column must still be left out of the file.
    node->setNodeData(QStringLiteral("parametersList"), QStringLiteral("[{\"name\": \"extra\", \"value\": \"1\"}]"));
    auto *first = qobject_cast<TighteningActionData *>(node->actionList().at(0).data());
    auto *second = qobject_cast<TighteningActionData *>(node->actionList().at(1).data());
    first->setTargetPosition(10, 20);
    second->setTargetPosition(30, 40);
    // Only the second action has this entry, so its column is met late and comes last.
    second->setData(QStringLiteral("angleControl"), 15);
    second->setData(QStringLiteral("extra"), QStringLiteral("not exported"));
    // The spaces around the program must be gone by the time it reaches the file, where "7" is
    // expected.
    second->setProgram(QStringLiteral("  7 "));
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());

    // The folder is given without its last separator.
    editor.exportActions(folder.path(), QStringLiteral("points.csv"));
    const QList<QByteArray> lines = readFile(folder.filePath(QStringLiteral("points.csv"))).split('\n');
    // Header, two rows, and the empty rest after the last line feed make four parts.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(3), QByteArray());
    // "label", the first action's keys in text order, then those met later.
    const QStringList columns = QStringList({ "label" }) + first->optionalData().keys() + QStringList({ "angleControl" });
    QVERIFY(columns.contains("prog") && columns.contains("coord") && columns.contains("x"));
    // A plain split is enough because no name or value in this test contains a separator, a quote
    // or a line feed.
    QCOMPARE(QString::fromUtf8(lines.at(0)).split(';'), columns);
    const QStringList firstRow = QString::fromUtf8(lines.at(1)).split(';');
    const QStringList secondRow = QString::fromUtf8(lines.at(2)).split(';');
    QCOMPARE(firstRow.size(), columns.size());
    QCOMPARE(secondRow.size(), columns.size());
    QCOMPARE(firstRow.first(), QStringLiteral("Screw-1"));
    // The first action has no "angleControl". Its row still has that field, empty, so that rows
    // and header keep the same width.
    QCOMPARE(firstRow.last(), QString());
    QCOMPARE(secondRow.last(), QStringLiteral("15"));
    QCOMPARE(secondRow.at(columns.indexOf("prog")), QStringLiteral("7"));
    QCOMPARE(secondRow.at(columns.indexOf("x")), QStringLiteral("30"));
    QCOMPARE(firstRow.at(columns.indexOf("coord")), QStringLiteral("0,0,0,0"));
    QCOMPARE(firstRow.at(columns.indexOf("tolerances")), QStringLiteral("800,800,800,800"));
}

void TestActionFiles::exportImportRoundTrip()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto node = step(3);
    // Each label needs quotes for another reason: a separator, quotes, a line feed.
    const QStringList names { "a;b", "say \"hi\"", "two\nlines" };
    for (int i = 0; i < names.size(); ++i) {
        auto *action = qobject_cast<TighteningActionData *>(node->actionList().at(i).data());
        action->setLabel(names.at(i));
        action->setProgram(QString::number(i + 4));
        // The positions are 10.5, 21 and 31.5, and the other values set here differ per action
        // too, so mixed-up rows would be noticed.
        action->setTargetPosition(10.5 * (i + 1), 20);
        action->setDispTolerances({ "100", "200", "300", QString::number(i) });
    }
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    // Here the folder ends in a separator. Both ways of giving it must lead to the same file.
    editor.exportActions(folder.path() + QLatin1Char('/'), QStringLiteral("points.csv"));
    const QByteArray written = readFile(folder.filePath(QStringLiteral("points.csv")));
    // The label is the first column, so the quoted "a;b" has to follow directly on the header's
    // line feed.
    QVERIFY2(written.contains("\n\"a;b\";"), written.constData());

    const auto other = step(1);
    BeTighteningActionsEditor reader;
    reader.setCurrentNode(other.get());
    reader.importActions(folder.filePath(QStringLiteral("points.csv")));
    QCOMPARE(labels(*other), names);
    for (int i = 0; i < names.size(); ++i) {
        const QVariantMap before = node->actionList().at(i)->optionalData();
        const QVariantMap after = other->actionList().at(i)->optionalData();
        // Equal keys mean that the import neither lost an entry nor added one, for example under a
        // column position.
        QCOMPARE(after.keys(), before.keys());
        // Values are compared as text, since a number may come back from the file as a string.
        for (auto entry = before.constBegin(); entry != before.constEnd(); ++entry)
            QCOMPARE(after.value(entry.key()).toString(), entry.value().toString());
    }
    // The second action was placed at 10.5 * 2 = 21, which must read back as a number and not just
    // as equal text.
    QCOMPARE(reader.targetAt(1)->getTargetPosition(), QPointF(21, 20));
}

void TestActionFiles::failedExportKeepsWhatWasThere()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto node = step(1);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());

    // A folder of that name cannot be replaced by the file.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("points.csv/kept")));
    {
        // The capture ends with this block, so its message can't satisfy the check of the second
        // failure below.
        StationTest::LogCapture log;
        editor.exportActions(folder.path(), QStringLiteral("points.csv"));
        QVERIFY(log.contains(QStringLiteral("ERROR: Failure to create file:")));
    }
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("points.csv/kept"))).isDir());

    StationTest::LogCapture log;
    // The export doesn't create a missing folder; it reports the same error.
    editor.exportActions(folder.filePath(QStringLiteral("missing")), QStringLiteral("points.csv"));
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to create file:")));
    // Hidden entries are listed as well, so a temporary file left by either failed export would
    // show up here, as would a newly made "missing" folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({ "points.csv" }));
}

void TestActionFiles::exportOnFullDiskKeepsThePreviousFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    // Without the variable there is no small disk to fill, so the test is skipped rather than
    // failed.
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    const QByteArray previous = "label;prog\nKept;1\n";
    QFile target(mountPoint + QStringLiteral("/points.csv"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    QCOMPARE(target.write(previous), qint64(previous.size()));
    // Closing writes out what is still buffered, so the old content is on the disk before the
    // export starts.
    target.close();

    const auto node = step(1);
    // The label takes 2 MiB, one byte per character in UTF-8. The mounted tmpfs must be smaller
    // than that, or the export would succeed and the test would fail.
    node->actionList().first()->setLabel(QString(2 * 1024 * 1024, QLatin1Char('x')));
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    StationTest::LogCapture log;
    editor.exportActions(mountPoint, QStringLiteral("points.csv"));
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to create file:")));

    // The old content must survive byte for byte, so the export may not empty or overwrite the
    // file before the new one is complete.
    QCOMPARE(readFile(target.fileName()), previous);
    // No partly written file may stay behind either, not even a hidden one that would go on
    // filling the disk.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList({ "points.csv" }));
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestActionFiles)
#include "tst_action_files.moc"
