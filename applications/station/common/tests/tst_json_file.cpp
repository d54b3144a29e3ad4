// The JSON file helper over real files in a temporary station folder. Its
// texts are read through an id-based translation made at build time, so that
// the placeholders show filled in.
#include <station/common/json_file.h>

#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUrl>

using StationTest::TemporaryStation;

// QTest calls init() before every test row, so each row works in its own station folder and no
// file passes from one row to the next. The translator is the one thing the rows share: it is
// installed before the first test because the expected error texts are compared word for word.
class TestJsonFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void writeRefusals_data();
    void writeRefusals();
    void writeIntoAMissingFolder();
    void writeFailureOnFullDiskKeepsTheFile();
    void readFailures();
    void errorOffsetCountsTheBytesOnDisk();
    void errorStaysAfterASuccess();
    void writeFromJavaScript();
    void nameAndUrl();
    void fileOperations();
    void fileProperties();

private:
    // Installing a translator does not hand over ownership, so it lives in the test object and is
    // taken out again in cleanupTestCase().
    QTranslator m_translator;
    // Replaced by init() for every row. A _data slot runs before init() and so cannot count on the
    // folder of its own rows.
    std::unique_ptr<TemporaryStation> m_station;
};

void TestJsonFile::initTestCase()
{
    // A failed check here makes QTest skip all the test functions. Without the translation an
    // id-based text comes out as its id, and no expected message would match.
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/json_file_messages.qm"))));
    QCoreApplication::installTranslator(&m_translator);
}

void TestJsonFile::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestJsonFile::init()
{
    // The new station is built before the assignment drops the one of the previous row.
    m_station = std::make_unique<TemporaryStation>();
    QVERIFY(m_station->isValid());
}

void TestJsonFile::roundTrip_data()
{
    QTest::addColumn<QVariant>("data");

    // Nested containers, a number, a text and a boolean in one value, so that a loss at any depth
    // shows in the comparison.
    QTest::newRow("object") << QVariant(QVariantMap {
        { "name", "fontello" },
        { "glyphs", QVariantList { QVariantMap { { "code", 59436 }, { "css", "ok" } } } },
        { "enabled", true },
    });
    QTest::newRow("array") << QVariant(QVariantList { 1, "two", QVariantList { 3.5 } });
    // A QStringList is another QVariant type than QVariantList, yet it has to end up as a JSON
    // array like any other list.
    QTest::newRow("list of strings") << QVariant(QStringList { "a", "b" });
}

void TestJsonFile::roundTrip()
{
    QFETCH(QVariant, data);

    JsonFile file(m_station->filePath(QStringLiteral("table.json")));
    QVERIFY(file.write(data));
    QVERIFY(file.error().isEmpty());
    // Both sides are compared as JSON, since the variant types may change on the way: a
    // QStringList goes in and a general list of two texts comes back.
    QCOMPARE(QJsonValue::fromVariant(file.read()), QJsonValue::fromVariant(data));
    // The indented form, which a person can read and edit.
    QVERIFY(m_station->readFile(QStringLiteral("table.json")).contains("\n    "));
    QVERIFY(file.error().isEmpty());
}

// Each row gives the value and the full message expected. An empty map or list is refused although
// it would make a valid JSON document, and the other refusals name the QVariant type that was
// passed in.
void TestJsonFile::writeRefusals_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty map") << QVariant(QVariantMap()) << "Nothing to write";
    QTest::newRow("empty list") << QVariant(QVariantList()) << "Nothing to write";
    QTest::newRow("integer") << QVariant(42) << "Cannot convert int to a JSON document";
    QTest::newRow("number from QML") << QVariant(4.5) << "Cannot convert double to a JSON document";
    // The text would parse as an empty object, but write() takes data and not JSON source, so a
    // string is refused whatever it contains.
    QTest::newRow("text") << QVariant(QStringLiteral("{}")) << "Cannot convert QString to a JSON document";
    QTest::newRow("nothing") << QVariant() << "Cannot convert invalid to a JSON document";
}

void TestJsonFile::writeRefusals()
{
    QFETCH(QVariant, data);
    QFETCH(QString, error);

    const QByteArray previous = "{\"kept\": true}\n";
    // The file has content before the refused write, so a helper that opened or emptied it before
    // checking the data would be caught by the byte comparison below.
    JsonFile file(m_station->writeFile(QStringLiteral("kept.json"), previous));
    QVERIFY(!file.write(data));
    QCOMPARE(file.error(), error);
    QCOMPARE(m_station->readFile(QStringLiteral("kept.json")), previous);

    JsonFile unnamed;
    // The data is acceptable here, which leaves the missing name as the only reason for the
    // refusal.
    QVERIFY(!unnamed.write(QVariantMap { { "a", 1 } }));
    QCOMPARE(unnamed.error(), QStringLiteral("No file name given"));
    QVERIFY(!unnamed.read().isValid());
}

void TestJsonFile::writeIntoAMissingFolder()
{
    const QString path = m_station->filePath(QStringLiteral("missing/table.json"));
    JsonFile file(path);
    QVERIFY(!file.write(QVariantMap { { "a", 1 } }));
    // Only the start is compared, because the reason after the colon comes from the system. The
    // size check that follows proves that some reason is there.
    QVERIFY2(file.error().startsWith(QStringLiteral("Cannot open the file %1 for writing: ").arg(path)),
        qPrintable(file.error()));
    QVERIFY(file.error().size() > QStringLiteral("Cannot open the file %1 for writing: ").arg(path).size());
    // A write does not create the folders that lead to its file.
    QVERIFY(!QFileInfo::exists(m_station->filePath(QStringLiteral("missing"))));
}

void TestJsonFile::writeFailureOnFullDiskKeepsTheFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    const QByteArray previous = "{\"kept\": true}\n";
    const QString path = mountPoint + QStringLiteral("/table.json");
    {
        // The inner scope closes this handle, and so flushes its buffer, before the helper works
        // on the same path.
        QFile target(path);
        QVERIFY(target.open(QIODevice::WriteOnly));
        QCOMPARE(target.write(previous), qint64(previous.size()));
    }
    JsonFile file(path);
    // The text alone is 2 * 1024 * 1024 = 2097152 characters, which has to be more than the small
    // mount can hold; otherwise the write would succeed and prove nothing.
    QVERIFY(!file.write(QVariantMap { { "big", QString(2 * 1024 * 1024, QLatin1Char('x')) } }));
    QVERIFY2(file.error().startsWith(QStringLiteral("Cannot write the file %1: ").arg(path)), qPrintable(file.error()));

    QFile target(path);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), previous);
    // Hidden entries are listed too, so a temporary file left behind by the failed write would
    // show up beside the table.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList { "table.json" });
}

void TestJsonFile::readFailures()
{
    // An empty file opens without trouble but is no JSON document, so it is reported as a parse
    // error at its first byte and not as a missing file.
    JsonFile empty(m_station->writeFile(QStringLiteral("empty.json"), QByteArray()));
    QVERIFY(!empty.read().isValid());
    QCOMPARE(empty.error(), QStringLiteral("Invalid JSON file: illegal value at offset 0"));

    // The comma before the brace is the error. Its exact place is left to the parser, so the
    // pattern below asks just for a number at the end of the message.
    JsonFile broken(m_station->writeFile(QStringLiteral("broken.json"), "{\"a\": 1,}"));
    QVERIFY(!broken.read().isValid());
    QVERIFY2(broken.error().startsWith(QStringLiteral("Invalid JSON file: ")), qPrintable(broken.error()));
    QVERIFY2(QRegularExpression(QStringLiteral(" at offset [0-9]+$")).match(broken.error()).hasMatch(),
        qPrintable(broken.error()));

    const QString missingPath = m_station->filePath(QStringLiteral("missing.json"));
    JsonFile missing(missingPath);
    QVERIFY(!missing.read().isValid());
    QVERIFY2(missing.error().startsWith(QStringLiteral("Cannot open the file %1 for reading: ").arg(missingPath)),
        qPrintable(missing.error()));
}

void TestJsonFile::errorOffsetCountsTheBytesOnDisk()
{
    // Written on another system: every line ends in CR LF, and the error sits on the third line.
    const QByteArray bytes = "{\r\n    \"a\": 1,\r\n}\r\n";
    // The expected text and offset come from parsing the same bytes directly. If the helper
    // dropped the carriage returns while reading, its offsets would shift: the closing brace is at
    // byte 16 here, but would be at byte 14 without the two carriage returns before it.
    QJsonParseError expected;
    QJsonDocument::fromJson(bytes, &expected);
    // Makes sure the sample really is invalid, as the comparison below would otherwise rest on an
    // empty error.
    QVERIFY(expected.error != QJsonParseError::NoError);

    JsonFile file(m_station->writeFile(QStringLiteral("crlf.json"), bytes));
    QVERIFY(!file.read().isValid());
    QCOMPARE(file.error(), QStringLiteral("Invalid JSON file: %1 at offset %2").arg(expected.errorString()).arg(expected.offset));
}

// error() holds the last failure and is not cleared by a later success, so callers must go by the
// result of read() or write() and not by an empty error text.
void TestJsonFile::errorStaysAfterASuccess()
{
    const QString path = m_station->writeFile(QStringLiteral("table.json"), QByteArray());
    JsonFile file(path);
    QVERIFY(!file.read().isValid());
    const QString error = file.error();
    QCOMPARE(error, QStringLiteral("Invalid JSON file: illegal value at offset 0"));

    m_station->writeFile(QStringLiteral("table.json"), "[1, 2]");
    QCOMPARE(file.read(), QVariant(QVariantList { 1, 2 }));
    QCOMPARE(file.error(), error);
    QVERIFY(file.write(QVariantMap { { "a", 1 } }));
    QCOMPARE(file.error(), error);
}

void TestJsonFile::writeFromJavaScript()
{
    // What a QML page hands over: a JavaScript object.
    QJSEngine engine;
    // The parentheses make the engine read the braces as an object literal and not as a block of
    // statements.
    const QJSValue value = engine.evaluate(QStringLiteral("({ name: 'icons', codes: [1, 2, 3] })"));
    QVERIFY(value.isObject());

    JsonFile file(m_station->filePath(QStringLiteral("from_qml.json")));
    // The variant holds a QJSValue and not a map, so write() has to unwrap it before it can build
    // the document.
    QVERIFY2(file.write(QVariant::fromValue(value)), qPrintable(file.error()));
    const QVariantMap read = file.read().toMap();
    QCOMPARE(read.value("name").toString(), QStringLiteral("icons"));
    QCOMPARE(read.value("codes").toList().size(), 3);
}

// A name may be given as a path or as a file URL, and both are kept as the path. The signal counts
// follow from this: one for the first name, still one after the same file is set in both forms,
// then two and three for the names that differ.
void TestJsonFile::nameAndUrl()
{
    const QString path = m_station->filePath(QStringLiteral("a.json"));
    JsonFile file;
    QSignalSpy changed(&file, &JsonFile::nameChanged);

    file.setName(QUrl::fromLocalFile(path).toString());
    QCOMPARE(file.name(), path);
    QCOMPARE(file.fileName(), QStringLiteral("a.json"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), path);

    file.setName(path);
    file.setName(QUrl::fromLocalFile(path).toString());
    QCOMPARE(changed.count(), 1);

    // A text that is not a file URL is a path as it stands.
    file.setName(QStringLiteral("relative/b.json"));
    QCOMPARE(file.name(), QStringLiteral("relative/b.json"));
    QCOMPARE(changed.count(), 2);
    // Only file URLs are turned into paths; a URL of another scheme is kept as plain text.
    file.setName(QStringLiteral("http://example.invalid/c.json"));
    QCOMPARE(file.name(), QStringLiteral("http://example.invalid/c.json"));
    QCOMPARE(changed.count(), 3);

    QCOMPARE(JsonFile(QUrl::fromLocalFile(path).toString()).name(), path);
}

void TestJsonFile::fileOperations()
{
    const QString path = m_station->writeFile(QStringLiteral("data/a.json"), "{\"a\": 1}");
    JsonFile file(path);
    QSignalSpy changed(&file, &JsonFile::nameChanged);

    QCOMPARE(file.relativeFilePath(m_station->path()), QStringLiteral("data/a.json"));
    QCOMPARE(file.relativeFilePath(m_station->filePath(QStringLiteral("data"))), QStringLiteral("a.json"));
    // Without an argument the path is relative to the current folder of the process.
    QCOMPARE(file.relativeFilePath(), QDir::current().relativeFilePath(path));

    const QString copyPath = m_station->filePath(QStringLiteral("data/copy.json"));
    QVERIFY(file.copy(copyPath));
    QVERIFY(!file.copy(copyPath)); // never over an existing file
    // A copy leaves the object on the original file, so the name stays and no change is signalled;
    // a successful rename below makes the object follow the file.
    QCOMPARE(file.name(), path);
    QCOMPARE(changed.count(), 0);

    const QString renamed = m_station->filePath(QStringLiteral("data/b.json"));
    QVERIFY(!file.rename(copyPath)); // nor over one by renaming
    QCOMPARE(changed.count(), 0);
    QVERIFY(file.rename(renamed));
    QCOMPARE(file.name(), renamed);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), renamed);
    QVERIFY(!QFileInfo::exists(path));
    // Reading through the same object shows that it now works on the renamed file.
    QCOMPARE(file.read().toMap().value("a").toInt(), 1);

    QVERIFY(file.remove());
    QVERIFY(!file.exists());
    // The file is already gone, and a removal that finds nothing to remove counts as a failure.
    QVERIFY(!file.remove());
}

void TestJsonFile::fileProperties()
{
    JsonFile file(m_station->filePath(QStringLiteral("p.json")));
    QVERIFY(!file.exists());
    QVERIFY(!file.readable());
    QVERIFY(!file.writeable());
    QCOMPARE(file.size(), qint64(0));

    // The object was made before the file existed. Its answers change now, so they come from the
    // disk at each call and not from the moment the name was set.
    const QString path = m_station->writeFile(QStringLiteral("p.json"), "[1]");
    QVERIFY(file.exists());
    QVERIFY(file.readable());
    QVERIFY(file.writeable());
    QCOMPARE(file.size(), qint64(3));

    // The permission bit itself, as root would write the file all the same.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QVERIFY(!file.writeable());
    QVERIFY(file.readable());
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner | QFileDevice::WriteUser));
    // With the write bit alone the two answers swap, which shows that each is taken from its own
    // permission. Size and existence, asked below, do not need the read permission.
    QVERIFY(!file.readable());
    QVERIFY(file.writeable());

    // The properties as QML reads them.
    QCOMPARE(file.property("fileName").toString(), QStringLiteral("p.json"));
    QCOMPARE(file.property("size").toLongLong(), qint64(3));
    QCOMPARE(file.property("exists").toBool(), true);
}

QTEST_GUILESS_MAIN(TestJsonFile)
#include "tst_json_file.moc"
