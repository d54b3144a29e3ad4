/*
 * Checks the JsonTools functions with Qt Test: reading, setting and merging values by path,
 * reading and writing files, converting text, parsing documents and printing values for the debug
 * log. Most tests are table-driven: a method ending in _data fills named columns and the method of
 * the same name runs once per row. Test values are written as compact JSON text, which json()
 * turns into a QJsonValue. A LogCapture is created before the calls whose messages matter, and the
 * captured lines are compared with the expected ones. File tests work inside their own
 * TemporaryStation folder.
 */
#include <utilities/json/json_tools.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// A JSON value from compact test text; "undefined" gives the undefined value.
QJsonValue json(const QByteArray &text)
{
    // The word undefined is not JSON, so it has to be caught before the parser sees it; otherwise
    // the qFatal() below would end the run.
    if (text == "undefined")
        return QJsonValue(QJsonValue::Undefined);
    // The text is wrapped in brackets so that scalars can be parsed through a document as well: 3
    // becomes [3] and the first element is handed back. Text with two values, such as 1,2, would
    // silently give only the first.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]");
    // A typing error in a table stops the program here. Without this check it would come back as
    // an undefined value and could match by accident.
    if (document.isNull())
        qFatal("bad test JSON: %s", text.constData());
    return document.array().first();
}

QString debugText(const JsonTools::DebugForm &form)
{
    // The temporary QDebug is destroyed at the end of its statement, so the text is complete when
    // it is returned. nospace() keeps the stream from adding blanks that the expected strings
    // would have to carry.
    QString text;
    QDebug(&text).nospace() << form;
    return text;
}

// The critical lines of a capture: every failure of these functions is one.
QStringList criticalMessages(const LogCapture &capture)
{
    // Lines of other types are dropped, so a comparison with an empty list says that nothing
    // critical was logged, not that the log was empty.
    QStringList messages;
    for (const LogCapture::Line &line : capture.lines()) {
        if (line.type == QtCriticalMsg)
            messages << line.message();
    }
    return messages;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data is not a test itself but supplies the rows for its namesake, so
// both names have to be changed together.
class TestJsonTools : public QObject
{
    Q_OBJECT

private slots:
    void getValue_data();
    void getValue();
    void getValueForms();
    void setValue_data();
    void setValue();
    void setValueNullDestination();
    void objectForms();
    void updateValue_data();
    void updateValue();
    void updateObjectAndArray();
    void readFile_data();
    void readFile();
    void readMissingFile();
    void writeFile();
    void writeFileFailure();
    void objectFromString_data();
    void objectFromString();
    void objectToString();
    void parseDocument_data();
    void parseDocument();
    void clearing();
    void debugForm_data();
    void debugForm();
    void debugFormInLogLine();
};

void TestJsonTools::getValue_data()
{
    // Column names and types must match the QFETCH lines in getValue(), since a mismatch shows up
    // only at run time. A lookup that fails is expected to give null, never undefined, because the
    // two do not compare equal.
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("logged");

    QTest::newRow("nested key") << QByteArray(R"({"a":{"b":3}})") << "a.b" << QByteArray("3") << true << "";
    // An absent key is an ordinary answer and logs nothing; in this table only the three rows that
    // apply a bad index to an array expect a message.
    QTest::newRow("missing key is silent")
        << QByteArray(R"({"a":{"b":3}})") << "a.c" << QByteArray("null") << false << "";
    QTest::newRow("missing head") << QByteArray(R"({"a":{"b":3}})") << "x.b" << QByteArray("null") << false << "";
    QTest::newRow("empty path") << QByteArray(R"({"a":{"b":3}})") << "" << QByteArray(R"({"a":{"b":3}})") << true << "";
    // The walk ends at a scalar and the rest of the path is ignored: a gives 5, b cannot be
    // applied to it, and 5 is returned as found.
    QTest::newRow("segment on a scalar") << QByteArray(R"({"a":5})") << "a.b" << QByteArray("5") << true << "";
    QTest::newRow("array element") << QByteArray(R"({"list":[10,20]})") << "list.[1]" << QByteArray("20") << true << "";
    QTest::newRow("into an element") << QByteArray(R"({"list":[{"name":"n"}]})") << "list.[0].name"
                                     << QByteArray(R"("n")") << true << "";
    // The list has indexes 0 and 1, so [2] is the first one past the end. The message quotes the
    // segment with its brackets, not the whole path.
    QTest::newRow("index out of range") << QByteArray(R"({"list":[10,20]})") << "list.[2]" << QByteArray("null")
                                        << false << "Invalid array index: \"[2]\"";
    QTest::newRow("index no number") << QByteArray(R"({"list":[10,20]})") << "list.[x]" << QByteArray("null") << false
                                     << "Invalid array index: \"[x]\"";
    // Once the current value is an array, a segment is read as an index, so a plain key gives the
    // same error as a malformed index.
    QTest::newRow("key on an array") << QByteArray(R"({"list":[10,20]})") << "list.x" << QByteArray("null") << false
                                     << "Invalid array index: \"x\"";
    QTest::newRow("null value") << QByteArray("null") << "a" << QByteArray("null") << false << "";
    // An empty path returns the source itself, but a null source still counts as not found, unlike
    // the object in the empty path row.
    QTest::newRow("null value, empty path") << QByteArray("null") << "" << QByteArray("null") << false << "";
    QTest::newRow("undefined value") << QByteArray("undefined") << "a" << QByteArray("null") << false << "";
    // The returned value is null here just as for a missing key; only the found flag tells the two
    // apart.
    QTest::newRow("null member") << QByteArray(R"({"a":null})") << "a" << QByteArray("null") << true << "";
}

void TestJsonTools::getValue()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, path);
    QFETCH(QByteArray, expected);
    QFETCH(bool, found);
    QFETCH(QString, logged);

    LogCapture capture;
    // The flag starts as the opposite of the expected result, so the check below fails if
    // getValue() leaves it untouched.
    bool isFound = !found;
    QCOMPARE(JsonTools::getValue(json(source), path, &isFound), json(expected));
    QCOMPARE(isFound, found);
    QCOMPARE(criticalMessages(capture), logged.isEmpty() ? QStringList() : QStringList { logged });
    // This looks at captured lines of every type, not just the critical ones. For rows that log
    // nothing the loop has no work.
    for (const LogCapture::Line &line : capture.lines())
        QCOMPARE(line.items().value(2), QStringLiteral("static"));
}

void TestJsonTools::getValueForms()
{
    // The same lookup goes through an object, a pointer to an object, a pointer to a value and a
    // shared pointer, and each must give 3. Three of the calls leave out the flag, which shows
    // that it is optional.
    QJsonObject object { { "a", QJsonObject { { "b", 3 } } } };
    QJsonValue value(object);
    const auto shared = QSharedPointer<QJsonObject>::create(object);

    bool found = false;
    QCOMPARE(JsonTools::getValue(object, QStringLiteral("a.b"), &found), QJsonValue(3));
    QVERIFY(found);
    QCOMPARE(JsonTools::getValue(&object, QStringLiteral("a.b")), QJsonValue(3));
    QCOMPARE(JsonTools::getValue(&value, QStringLiteral("a.b")), QJsonValue(3));
    QCOMPARE(JsonTools::getValue(shared, QStringLiteral("a.b")), QJsonValue(3));

    // A null source is answered like a missing path instead of crashing.
    LogCapture capture;
    // Set to true before each call, so that finding false afterwards proves the null branch wrote
    // it.
    found = true;
    QCOMPARE(JsonTools::getValue(QSharedPointer<QJsonObject>(), QStringLiteral("a"), &found), QJsonValue());
    QVERIFY(!found);
    found = true;
    // The cast chooses the overload, since a bare nullptr would fit more than one pointer form.
    QCOMPARE(JsonTools::getValue(static_cast<QJsonValue *>(nullptr), QStringLiteral("a"), &found), QJsonValue());
    QVERIFY(!found);
    QCOMPARE(capture.count(QStringLiteral("getValue called with null source pointer")), 2);
}

void TestJsonTools::setValue_data()
{
    // setValue() writes the string v in each row, so the table holds only the start value, the
    // path and the outcome. Each row with a false result expects its start value back unchanged: a
    // refused call must not leave half-created levels behind.
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("createIfNeeded");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("logged");

    const QByteArray value = R"("v")";
    const QStringList none;
    // Expected where [] is not the last segment. The message appears whether or not the call then
    // succeeds, so a critical line alone does not mean that setValue() failed.
    const QStringList badIndex { "Invalid array index: \"[]\"" };

    QTest::newRow("nested levels created")
        << QByteArray("{}") << "a.b.c" << true << true << QByteArray(R"({"a":{"b":{"c":"v"}}})") << none;
    // A missing level in the middle of a path is refused silently, while a missing last key, as in
    // the key not found row, is logged.
    QTest::newRow("nested levels not created")
        << QByteArray("{}") << "a.b.c" << false << false << QByteArray("{}") << none;
    QTest::newRow("existing key replaced")
        << QByteArray(R"({"a":{"b":1}})") << "a.b" << false << true << QByteArray(R"({"a":{"b":"v"}})") << none;
    // The missing level a is created as an object, not as an array, even though an index follows.
    // The segment [0] therefore becomes an ordinary key with the brackets in its name.
    QTest::newRow("missing level is an object")
        << QByteArray("{}") << "a.[0]" << true << true << QByteArray(R"({"a":{"[0]":"v"}})") << none;
    QTest::newRow("key not found") << QByteArray(R"({"b":1})") << "a" << false << false << QByteArray(R"({"b":1})")
                                   << QStringList { "Key not found and createIfNeeded is false: \"a\"" };
    // As the last segment, [] appends even when createIfNeeded is false, because the list itself
    // already exists.
    QTest::newRow("append") << QByteArray(R"({"list":[1]})") << "list.[]" << false << true
                            << QByteArray(R"({"list":[1,"v"]})") << none;
    QTest::newRow("append when creating")
        << QByteArray(R"({"list":[1]})") << "list.[]" << true << true << QByteArray(R"({"list":[1,"v"]})") << none;
    QTest::newRow("replace element") << QByteArray(R"({"list":[1,2]})") << "list.[1]" << false << true
                                     << QByteArray(R"({"list":[1,"v"]})") << none;
    // An index past the end does not pad the list: [5] on a list of one puts the new element at
    // index 1. Without createIfNeeded the same path is refused and logged, as the next row shows.
    QTest::newRow("out of range appends when creating")
        << QByteArray(R"({"list":[1]})") << "list.[5]" << true << true << QByteArray(R"({"list":[1,"v"]})") << none;
    QTest::newRow("out of range refused")
        << QByteArray(R"({"list":[1]})") << "list.[5]" << false << false << QByteArray(R"({"list":[1]})")
        << QStringList { "Invalid array index: \"[5]\"" };
    // With more path to follow, [] adds a new object and continues inside it, so name ends up in
    // the second element.
    QTest::newRow("new element through []") << QByteArray(R"({"list":[1]})") << "list.[].name" << true << true
                                            << QByteArray(R"({"list":[1,{"name":"v"}]})") << badIndex;
    QTest::newRow("no new element without creating") << QByteArray(R"({"list":[1]})") << "list.[].name" << false
                                                     << false << QByteArray(R"({"list":[1]})") << badIndex;
    // createIfNeeded allows missing levels to be added but not an existing scalar to be
    // overwritten by an object: 5 stays.
    QTest::newRow("into a scalar") << QByteArray(R"({"a":5})") << "a.b" << true << false << QByteArray(R"({"a":5})")
                                   << none;
    // A null destination value counts as a missing level, so it may become an object when creating
    // is allowed. This is a JSON null, not the null pointer tested in setValueNullDestination().
    QTest::newRow("one segment on null") << QByteArray("null") << "a" << true << true << QByteArray(R"({"a":"v"})")
                                         << none;
    QTest::newRow("one segment on null, not creating")
        << QByteArray("null") << "a" << false << false << QByteArray("null") << none;
    // At the empty path the value is merged with the rules seen in updateValue(): an object or a
    // scalar is replaced by the string, while an array gets it appended. This works with
    // createIfNeeded false, as nothing has to be created.
    QTest::newRow("empty path merges into the value")
        << QByteArray(R"({"a":1})") << "" << false << true << value << none;
    QTest::newRow("empty path merges into an array")
        << QByteArray("[1]") << "" << false << true << QByteArray(R"([1,"v"])") << none;
    QTest::newRow("empty path on a scalar") << QByteArray("3") << "" << false << true << value << none;
}

void TestJsonTools::setValue()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, path);
    QFETCH(bool, createIfNeeded);
    QFETCH(bool, result);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, logged);

    LogCapture capture;
    // The destination is changed in place, so each row needs its own fresh value.
    QJsonValue dest = json(initial);
    QCOMPARE(JsonTools::setValue(&dest, path, QJsonValue(QStringLiteral("v")), createIfNeeded), result);
    QCOMPARE(dest, json(expected));
    QCOMPARE(criticalMessages(capture), logged);
}

// A null destination is refused with one message per call, and each message names the function
// that was called. The full list is compared, so a second message from an inner call would fail
// the test.
void TestJsonTools::setValueNullDestination()
{
    LogCapture capture;
    QVERIFY(!JsonTools::setValue(nullptr, QStringLiteral("a"), QJsonValue(1), true));
    QVERIFY(!JsonTools::setObjectValue(QSharedPointer<QJsonObject>(), QStringLiteral("a"), QJsonValue(1)));
    QVERIFY(!JsonTools::addValue(QSharedPointer<QJsonObject>(), QStringLiteral("a"), QJsonValue(1)));
    QCOMPARE(criticalMessages(capture),
        QStringList({ "setValue called with null dest pointer", "setObjectValue called with null dest",
            "addValue called with null dest" }));
}

void TestJsonTools::objectForms()
{
    const auto object
        = QSharedPointer<QJsonObject>::create(QJsonObject { { "system", QJsonObject { { "utcOffset", 1 } } } });

    // The change is made in the object behind the shared pointer, so other holders of that pointer
    // see it too.
    QVERIFY(JsonTools::setObjectValue(object, QStringLiteral("system.utcOffset"), QJsonValue(2)));
    QCOMPARE(object->value("system").toObject().value("utcOffset"), QJsonValue(2));

    // setObjectValue() does not create missing levels, whereas addValue() below does. The refused
    // call has to come first, because afterwards the level would exist and the same call could
    // succeed.
    QVERIFY(!JsonTools::setObjectValue(object, QStringLiteral("_hidden_.userName"), QJsonValue("op")));
    QVERIFY(!object->contains("_hidden_"));

    QVERIFY(JsonTools::addValue(object, QStringLiteral("_hidden_.userName"), QJsonValue("op")));
    QCOMPARE(JsonTools::getValue(object, QStringLiteral("_hidden_.userName")), QJsonValue("op"));

    // Merging a scalar at the empty path would turn the object into a number
    // and then into an empty object: it is refused and the object kept.
    LogCapture capture;
    // A copy by value: Qt's implicit sharing separates it from the original on the first write, so
    // it stays a valid reference even if addValue() changes the object.
    const QJsonObject before = *object;
    QVERIFY(!JsonTools::addValue(object, QString(), QJsonValue(7)));
    QCOMPARE(*object, before);
    QCOMPARE(capture.count(QStringLiteral("ERROR: the value set at the empty path is not an object:")), 1);
}

void TestJsonTools::updateValue_data()
{
    // The result column tells whether the merge counted as successful, which is not the same as
    // whether the value changed: some rows give true with dest unchanged.
    QTest::addColumn<QByteArray>("dest");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("expected");

    // Elements are matched by id. The entry x keeps v and gains w, and y has no partner and is
    // appended.
    QTest::newRow("keyed merge") << QByteArray(R"([{"id":"x","v":1}])")
                                 << QByteArray(R"([{"id":"x","w":2},{"id":"y"}])") << true
                                 << QByteArray(R"([{"id":"x","v":1,"w":2},{"id":"y"}])");
    // An empty destination array is also merged by id when the source has ids, so the 7 and the
    // object without an id are left out.
    QTest::newRow("keyed merge drops entries without id")
        << QByteArray("[]") << QByteArray(R"([{"id":"a"},7,{"name":"n"}])") << true << QByteArray(R"([{"id":"a"}])");
    // New entries are matched only against the ids the destination had before the merge. The
    // second y does not find the first one, and both are appended.
    QTest::newRow("keyed merge, same new id twice")
        << QByteArray(R"([{"id":"x"}])") << QByteArray(R"([{"id":"y","n":1},{"id":"y","n":2}])") << true
        << QByteArray(R"([{"id":"x"},{"id":"y","n":1},{"id":"y","n":2}])");
    // The equal "id" members already count as merged.
    QTest::newRow("keyed merge, nothing new")
        << QByteArray(R"([{"id":"x","l":[1,2]}])") << QByteArray(R"([{"id":"x","l":[1]}])") << true
        << QByteArray(R"([{"id":"x","l":[1,2]}])");
    // Two destination entries share the id x; the source reaches only the later one, so n goes
    // from 2 to 3 there and the first entry keeps 1.
    QTest::newRow("keyed merge, last duplicate id wins")
        << QByteArray(R"([{"id":"x","n":1},{"id":"x","n":2}])") << QByteArray(R"([{"id":"x","n":3}])") << true
        << QByteArray(R"([{"id":"x","n":1},{"id":"x","n":3}])");
    // Without ids, elements already present are skipped. Both 1 and 2 are there, nothing is added,
    // and the result is false.
    QTest::newRow("plain merge, nothing new")
        << QByteArray("[1,2,3]") << QByteArray("[1,2]") << false << QByteArray("[1,2,3]");
    // The 3 is skipped, but both 4s are appended: the comparison is with the destination as it was
    // before the merge, not with elements just added.
    QTest::newRow("plain merge appends duplicates")
        << QByteArray("[1,2,3]") << QByteArray("[3,4,4]") << true << QByteArray("[1,2,3,4,4]");
    QTest::newRow("plain merge when dest has no ids")
        << QByteArray("[1]") << QByteArray(R"([{"id":"a"}])") << true << QByteArray(R"([1,{"id":"a"}])");
    QTest::newRow("scalar into array") << QByteArray("[1]") << QByteArray("2") << true << QByteArray("[1,2]");
    // Equal values count as success, although the previous array rule would find nothing to add
    // here and give false.
    QTest::newRow("equal arrays") << QByteArray("[1]") << QByteArray("[1]") << true << QByteArray("[1]");
    QTest::newRow("object members") << QByteArray(R"({"a":1,"keep":true})") << QByteArray(R"({"a":2})") << true
                                    << QByteArray(R"({"a":2,"keep":true})");
    // The failure of a member is passed up: [1] adds nothing to [1,2], so the merge of the whole
    // object gives false as well.
    QTest::newRow("object member not merged")
        << QByteArray(R"({"l":[1,2]})") << QByteArray(R"({"l":[1]})") << false << QByteArray(R"({"l":[1,2]})");
    // Objects are merged level by level, so b survives next to the new c instead of a being
    // replaced as a whole.
    QTest::newRow("nested objects") << QByteArray(R"({"a":{"b":1}})") << QByteArray(R"({"a":{"c":2},"d":3})") << true
                                    << QByteArray(R"({"a":{"b":1,"c":2},"d":3})");
    QTest::newRow("empty source object") << QByteArray(R"({"a":1})") << QByteArray("{}") << true
                                         << QByteArray(R"({"a":1})");
    QTest::newRow("scalars") << QByteArray("1") << QByteArray(R"("x")") << true << QByteArray(R"("x")");
    // Values of different kinds are not merged; the source takes the place of the destination.
    // Arrays are the exception, as they take in a scalar as a new element.
    QTest::newRow("object replaced by array")
        << QByteArray(R"({"a":1})") << QByteArray("[1]") << true << QByteArray("[1]");
    QTest::newRow("undefined replaced") << QByteArray("undefined") << QByteArray("[1]") << true << QByteArray("[1]");
}

void TestJsonTools::updateValue()
{
    QFETCH(QByteArray, dest);
    QFETCH(QByteArray, source);
    QFETCH(bool, result);
    QFETCH(QByteArray, expected);

    LogCapture capture;
    QJsonValue value = json(dest);
    QCOMPARE(JsonTools::updateValue(&value, json(source)), result);
    QCOMPARE(value, json(expected));
    // Even the rows with a false result must log nothing critical: having nothing to merge is not
    // treated as an error.
    QCOMPARE(criticalMessages(capture), QStringList());
}

// The overloads for a bare object and a bare array. A QJsonObject cannot turn into an array, so
// the replacement that the QJsonValue form allows is refused here, with a message and the object
// unchanged.
void TestJsonTools::updateObjectAndArray()
{
    LogCapture capture;
    QJsonObject object { { "a", 1 } };
    QVERIFY(!JsonTools::updateValue(&object, QJsonValue(QJsonArray { 1 })));
    QCOMPARE(object, QJsonObject({ { "a", 1 } }));
    QVERIFY(JsonTools::updateValue(&object, QJsonValue(QJsonObject { { "b", 2 } })));
    QCOMPARE(object, QJsonObject({ { "a", 1 }, { "b", 2 } }));

    QJsonArray array { 1 };
    QVERIFY(JsonTools::updateValue(&array, QJsonValue(QJsonArray { 2 })));
    QCOMPARE(array, QJsonArray({ 1, 2 }));

    QVERIFY(!JsonTools::updateValue(static_cast<QJsonValue *>(nullptr), QJsonValue(1)));
    QVERIFY(!JsonTools::updateValue(static_cast<QJsonObject *>(nullptr), QJsonValue(1)));
    QVERIFY(!JsonTools::updateValue(static_cast<QJsonArray *>(nullptr), QJsonValue(1)));
    // The first message comes from the refused array and the other three from the null pointers,
    // in call order. The successful updates in between add none.
    QCOMPARE(criticalMessages(capture),
        QStringList({ "Cannot update object with non-object value", "Invalid destination object : nullptr",
            "Invalid destination object : nullptr", "Invalid destination object : nullptr" }));
}

void TestJsonTools::readFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("logged");

    QTest::newRow("object") << QByteArray(R"({"system": {"utcOffset": 1}})") << true
                            << QJsonObject { { "system", QJsonObject { { "utcOffset", 1 } } } } << "";
    // An empty object gives false without a message, so a caller cannot take false alone as a sign
    // of a damaged file.
    QTest::newRow("empty object is silent") << QByteArray("{}") << false << QJsonObject() << "";
    QTest::newRow("array") << QByteArray("[1]") << false << QJsonObject() << "File does not contain a JSON object:";
    QTest::newRow("bad JSON") << QByteArray(R"({"a": )") << false << QJsonObject() << "Invalid JSON in file";
    QTest::newRow("empty file") << QByteArray() << false << QJsonObject() << "Invalid JSON in file";
}

void TestJsonTools::readFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, result);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, logged);

    TemporaryStation station;
    const QString path = station.writeFile(QStringLiteral("config.json"), contents);

    LogCapture capture;
    // The object starts with a member that no row expects. It must be gone afterwards, which shows
    // that readFile() drops old contents on failure as well as on success.
    QJsonObject object { { "stale", true } };
    QCOMPARE(JsonTools::readFile(path, object), result);
    QCOMPARE(object, expected);

    // Stricter than criticalMessages(): a silent row may not log a line of any type.
    if (logged.isEmpty()) {
        QCOMPARE(capture.lines().size(), 0);
        return;
    }
    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line line = capture.lines().first();
    QCOMPARE(line.type, QtCriticalMsg);
    QCOMPARE(line.items().value(2), QStringLiteral("static"));
    // Only the start of the message is fixed, since the path and any detail that follows vary from
    // run to run. The path must still appear somewhere in it.
    QVERIFY2(line.message().startsWith(logged), qPrintable(line.message()));
    QVERIFY(line.message().contains(path));
}

void TestJsonTools::readMissingFile()
{
    TemporaryStation station;
    LogCapture capture;
    QJsonObject object { { "stale", true } };
    // The file is never created, so opening it fails before any parsing; the old member must be
    // cleared on this path too.
    QVERIFY(!JsonTools::readFile(station.filePath(QStringLiteral("missing.json")), object));
    QVERIFY(object.isEmpty());
    QCOMPARE(capture.count(QStringLiteral("Cannot open file for reading:")), 1);
}

void TestJsonTools::writeFile()
{
    TemporaryStation station;
    // The file exists before the write, so writeFile() has to replace its contents rather than
    // only create a new file.
    const QString path = station.writeFile(QStringLiteral("config.json"), "old contents that are longer");

    // The member _hidden_ is left out of the file, while a and b are written. The exact bytes
    // below also fix the four-space indentation and the final line break.
    const QJsonObject object { { "_hidden_", QJsonObject { { "x", 1 } } }, { "a", 1 },
        { "b", QJsonObject { { "c", "t" } } } };
    QVERIFY(JsonTools::writeFile(path, object));
    QCOMPARE(station.readFile(QStringLiteral("config.json")),
        QByteArray("{\n    \"a\": 1,\n    \"b\": {\n        \"c\": \"t\"\n    }\n}\n"));
    // The caller's object keeps its run-time values.
    QVERIFY(object.contains("_hidden_"));

    QJsonObject readBack;
    QVERIFY(JsonTools::readFile(path, readBack));
    QCOMPARE(readBack, QJsonObject({ { "a", 1 }, { "b", QJsonObject { { "c", "t" } } } }));
    // Nothing but the file itself and its last good version is left in the folder.
    QCOMPARE(QDir(station.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "config.json", "config.json.last-good" }));
    // The copy holds the contents just written, not the ones that were there before the call.
    QCOMPARE(station.readFile(QStringLiteral("config.json.last-good")), station.readFile(QStringLiteral("config.json")));
}

void TestJsonTools::writeFileFailure()
{
    TemporaryStation station;
    // A regular file stands where the path needs a folder, so the write cannot succeed. This does
    // not depend on access rights and so fails for a privileged user too.
    station.writeFile(QStringLiteral("folder"), "a regular file");
    const QString path = station.filePath(QStringLiteral("folder/config.json"));

    LogCapture capture;
    QVERIFY(!JsonTools::writeFile(path, QJsonObject { { "a", 1 } }));
    QVERIFY(!QFile::exists(path));
    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("Cannot write the file"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().items().value(2), QStringLiteral("static"));
    QVERIFY(lines.first().message().contains(path));
}

void TestJsonTools::objectFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("logged");

    QTest::newRow("object") << R"({"a": [1]})" << QJsonObject { { "a", QJsonArray { 1 } } } << "";
    // Text that does not begin with a brace or bracket gives an empty object and no message, and
    // even one leading blank is enough for that. The array and bad JSON rows do get as far as an
    // error message.
    QTest::newRow("leading blank") << R"( {"a": 1})" << QJsonObject() << "";
    QTest::newRow("plain text") << "hello" << QJsonObject() << "";
    QTest::newRow("empty") << "" << QJsonObject() << "";
    QTest::newRow("array") << "[1]" << QJsonObject() << "JSON string is not an object";
    QTest::newRow("bad JSON") << R"({"a":)" << QJsonObject() << "Invalid JSON string:";
    QTest::newRow("non-ASCII") << QString::fromUtf8(R"({"name": "Schrauber Ü"})")
                               << QJsonObject { { "name", QString::fromUtf8("Schrauber Ü") } } << "";
}

void TestJsonTools::objectFromString()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, logged);

    LogCapture capture;
    QCOMPARE(JsonTools::objectFromString(text), expected);
    const QStringList messages = criticalMessages(capture);
    // The returned object is empty for silent and logged failures alike, so the log is what
    // separates them.
    if (logged.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(logged), qPrintable(messages.first()));
    }
}

void TestJsonTools::objectToString()
{
    const QJsonObject object { { "a", 1 }, { "n", QString::fromUtf8("Ü") } };
    // The text starts directly with the brace, which objectFromString() needs for the way back. An
    // empty object still gets its two lines and the final line break.
    const QString text = JsonTools::objectToString(object);
    QCOMPARE(text, QString::fromUtf8("{\n    \"a\": 1,\n    \"n\": \"Ü\"\n}\n"));
    QCOMPARE(JsonTools::objectFromString(text), object);
    QCOMPARE(JsonTools::objectToString(QJsonObject()), QStringLiteral("{\n}\n"));
}

void TestJsonTools::clearing()
{
    QJsonArray array { 1, 2, 3 };
    // Both functions take the container by reference and empty it in place.
    JsonTools::clearArray(array);
    QVERIFY(array.isEmpty());

    QJsonObject object { { "a", 1 }, { "b", 2 } };
    JsonTools::clearObject(object);
    QVERIFY(object.isEmpty());
}

// Documents from peers: what Qt's parser reads, less any object that names
// a member twice, whose replaced value Qt's parser would never free, and
// less strings holding raw control characters.
void TestJsonTools::parseDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("offset");

    const int none = QJsonParseError::NoError;
    const int illegal = QJsonParseError::IllegalValue;
    QTest::newRow("object") << QByteArray(R"({"a":{"b":[1,{"c":"d"}]},"e":null})") << none << 0;
    // Names are compared within one object only, so x may appear once in a and again in b.
    QTest::newRow("one name in two objects") << QByteArray(R"({"a":{"x":1},"b":{"x":2}})") << none << 0;
    QTest::newRow("names as string values") << QByteArray(R"({"a":"a","b":["a","a"]})") << none << 0;
    // The first name is a,"b with an escaped quote, and the first value is made of braces and a
    // colon. None of these may be taken for structure, or the later a would be misjudged.
    QTest::newRow("separators inside strings") << QByteArray(R"({"a,\"b":"{:}","a":1})") << none << 0;
    QTest::newRow("array of objects") << QByteArray(R"([{"a":1},{"a":2}])") << none << 0;
    // The offset is that of the opening quote of the repeated name: in {"a":1,"a":2} the second
    // "a" starts at byte 7, counted from 0.
    QTest::newRow("name twice") << QByteArray(R"({"a":1,"a":2})") << illegal << 7;
    QTest::newRow("object replaced") << QByteArray(R"({"a":{"b":1},"a":{"c":2}})") << illegal << 13;
    QTest::newRow("twice in a nested object") << QByteArray(R"({"h":{"id":"1","id":"2"}})") << illegal << 15;
    QTest::newRow("twice once decoded") << QByteArray(R"({"a":[1],"\u0061":2})") << illegal << 9;
    QTest::newRow("no JSON") << QByteArray(R"({"a":)") << int(QJsonParseError::UnterminatedObject) << 5;
    QTest::newRow("unterminated name") << QByteArray(R"({"a":1,"b)") << int(QJsonParseError::UnterminatedString)
                                       << 9;
    QTest::newRow("escaped control characters") << QByteArray(R"({"a":"x\ty\n\u0001"})") << none << 0;
    // For a raw control character the offset is that of the character itself, here byte 7, after
    // the x. The escaped forms in the row above are accepted.
    QTest::newRow("raw tab in a value") << QByteArray("{\"a\":\"x\ty\"}") << illegal << 7;
    QTest::newRow("raw line break in a name") << QByteArray("{\"a\nb\":1}") << illegal << 3;
    // The length is given explicitly because the constructor would otherwise stop at the zero
    // byte.
    QTest::newRow("raw zero in a value") << QByteArray("{\"a\":\"x\0\"}", 11) << illegal << 7;
    QTest::newRow("raw escape in an array") << QByteArray("[\"\x1b[2J\"]") << illegal << 2;
    // The two nesting rows mark the limit from both sides: 1024 levels are accepted and 1025 are
    // refused.
    QTest::newRow("1024 levels") << QByteArray(1024, '[') + QByteArray(1024, ']') << none << 0;
    QTest::newRow("1025 levels") << QByteArray(1025, '[') + QByteArray(1025, ']')
                                 << int(QJsonParseError::DeepNesting) << 0;
}

void TestJsonTools::parseDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(int, error);
    QFETCH(int, offset);

    QJsonParseError result;
    const QJsonDocument document = JsonTools::parseDocument(text, &result);
    QCOMPARE(int(result.error), error);
    if (error == QJsonParseError::NoError) {
        // An accepted document must equal what Qt's own parser makes of the same bytes, so the
        // extra checks may refuse input but not alter it.
        QCOMPARE(document, QJsonDocument::fromJson(text));
        QVERIFY(!document.isNull());
    } else {
        QVERIFY(document.isNull());
        // The parser's own refusals keep the parser's offsets.
        if (error == QJsonParseError::IllegalValue || error == QJsonParseError::DeepNesting)
            QCOMPARE(result.offset, offset);
    }
    // The error pointer is optional, and leaving it out must not change the verdict.
    QCOMPARE(JsonTools::parseDocument(text).isNull(), error != QJsonParseError::NoError);
}

void TestJsonTools::debugForm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null") << QByteArray("null") << "QJsonValue(null)";
    QTest::newRow("undefined") << QByteArray("undefined") << "QJsonValue(undefined)";
    QTest::newRow("true") << QByteArray("true") << "QJsonValue(bool:true)";
    QTest::newRow("false") << QByteArray("false") << "QJsonValue(bool:false)";
    QTest::newRow("integer") << QByteArray("3") << "QJsonValue(double:3)";
    QTest::newRow("fraction") << QByteArray("2.5") << "QJsonValue(double:2.5)";
    QTest::newRow("large") << QByteArray("1e20") << "QJsonValue(double:1e+20)";
    QTest::newRow("string") << QByteArray(R"("a \"b\"")") << R"(QJsonValue(string:"a \"b\""))";
    // A container inside a value is set off by line breaks, and its elements are separated by a
    // comma and a line break. The expected strings fix this layout exactly.
    QTest::newRow("array") << QByteArray("[1,null]")
                           << "QJsonValue(\nQJsonArray(QJsonValue(double:1),\nQJsonValue(null))\n)";
    QTest::newRow("object") << QByteArray(
        R"({"a":[true]})") << "QJsonValue(\nQJsonObject((\"a\": QJsonValue(\nQJsonArray(QJsonValue(bool:true))\n)))\n)";
    // Each member has its own pair of parentheses around the key and value, and a comma and a line
    // break stand between members.
    QTest::newRow("two members") << QByteArray(R"({"a":1,"b":"x"})")
                                 << "QJsonValue(\nQJsonObject((\"a\": QJsonValue(double:1)),\n"
                                    "(\"b\": QJsonValue(string:\"x\")))\n)";
}

void TestJsonTools::debugForm()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // The local variable hides the helper of the same name, even within its own initializer, so
    // the helper has to be called with the leading colons.
    const QJsonValue json = ::json(value);
    QCOMPARE(debugText(JsonTools::debugForm(json)), expected);
    QCOMPARE(debugText(JsonTools::debugForm(&json)), expected);
}

void TestJsonTools::debugFormInLogLine()
{
    const QJsonObject object { { "a", QJsonArray { true } } };
    const QJsonArray array { 1 };
    const QString objectText
        = QStringLiteral("QJsonObject((\"a\": QJsonValue(\nQJsonArray(QJsonValue(bool:true))\n)))");

    // A bare object or array is printed without the outer QJsonValue( ) wrapper, while the values
    // inside it keep theirs.
    QCOMPARE(debugText(JsonTools::debugForm(object)), objectText);
    QCOMPARE(debugText(JsonTools::debugForm(&object)), objectText);
    QCOMPARE(debugText(JsonTools::debugForm(array)), QStringLiteral("QJsonArray(QJsonValue(double:1))"));
    // The type of the pointer decides which name is printed for null, so the casts are part of
    // what is tested.
    QCOMPARE(debugText(JsonTools::debugForm(static_cast<const QJsonObject *>(nullptr))),
        QStringLiteral("QJsonObject(null)"));
    QCOMPARE(
        debugText(JsonTools::debugForm(static_cast<const QJsonArray *>(nullptr))), QStringLiteral("QJsonArray(null)"));
    QCOMPARE(
        debugText(JsonTools::debugForm(static_cast<const QJsonValue *>(nullptr))), QStringLiteral("QJsonValue(null)"));

    // Inside a spaced, unquoted stream the form keeps its quotes and the
    // stream gets its spacing back.
    QString text;
    // The stream puts a blank after each item, including the last one, which is why the expected
    // text ends in a space.
    QDebug(&text).noquote() << "before" << JsonTools::debugForm(QJsonValue(QStringLiteral("s"))) << "after";
    QCOMPARE(text, QStringLiteral("before QJsonValue(string:\"s\") after "));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonTools)
#include "tst_json_tools.moc"
