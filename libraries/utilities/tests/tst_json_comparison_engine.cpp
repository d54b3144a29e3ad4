/*
 * Tests the engine that compares two JSON arrays and grades their difference as none, ignored,
 * micro, minor or major. Elements are paired by id, each difference is looked up in three rule
 * lists, and the highest grade found is the result; a difference without a rule is major. The rows
 * of compareArrays_data() describe the rule syntax by example and run through both the class and
 * the free function. Further tests cover hash collisions, the cached reference array and the debug
 * output.
 */
#include <utilities/json/json_comparison_engine.h>
#include <test_support/log_capture.h>

#include <QJsonDocument>
#include <QtTest>

using JsonTools::EnComparisonDifference;
using StationTest::LogCapture;

// Lets the enum be stored in a QVariant, which addColumn() and QFETCH rely on. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(JsonTools::EnComparisonDifference)

namespace {

// Stops the run on malformed text. Otherwise a typing error would give an empty array, and a row
// might pass for the wrong reason.
QJsonArray array(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isArray())
        qFatal("bad test JSON: %s", text.constData());
    return document.array();
}

// The rules a sequence installs.
const QStringList c_ignored { "tab:version", "tab:author", "norule" };
// A rule reads type:path. "tab:status" covers the key status in elements whose type is tab, while
// "norule" above has no colon and so matches nothing.
const QStringList c_micro { "tab:status" };
// "[]" stands for any list position and "*" for any type. A rule also covers whatever lies below
// its path, such as coord.x.
const QStringList c_minor { "tightening:actions[].coord", "*:info" };

// The digit 3 must occur just once here, because a row below makes version 4 by replacing every
// "3".
const QByteArray c_general = R"({"id":"g","type":"tab","version":3,"status":"a"})";
const QByteArray c_node = R"({"id":"n1","type":"tightening","actions":[{"coord":{"x":1}}],"info":"i"})";

QByteArray list(const QByteArray &elements)
{
    return "[" + elements + "]";
}

QByteArray pair(const QByteArray &first, const QByteArray &second)
{
    return list(first + "," + second);
}

// The temporary QDebug is gone at the end of its statement, so the text is complete before it is
// returned.
QString debugText(EnComparisonDifference difference)
{
    QString text;
    QDebug(&text) << difference;
    return text;
}

} // namespace

class TestJsonComparisonEngine : public QObject
{
    Q_OBJECT

private slots:
    void compareArrays_data();
    void compareArrays();
    void equalHashesAreConfirmed();
    void referenceCache();
    void compareWithoutReference();
    void debugOutput();
};

// Each row holds two arrays, the three rule lists and the expected grade. The rows go from
// realistic sequences to single points of the rule syntax.
void TestJsonComparisonEngine::compareArrays_data()
{
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("newer");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("micro");
    QTest::addColumn<QStringList>("minor");
    QTest::addColumn<EnComparisonDifference>("expected");

    const QByteArray reference = pair(c_general, c_node);
    // replace() changes its object in place, hence the copy of the constant.
    const QByteArray version4 = QByteArray(c_general).replace("3", "4");
    const QByteArray coord2 = QByteArray(c_node).replace(R"("x":1)", R"("x":2)");
    const auto sequenceRow = [&](const char *name, const QByteArray &newer, EnComparisonDifference expected) {
        QTest::newRow(name) << reference << newer << c_ignored << c_micro << c_minor << expected;
    };
    sequenceRow("unchanged", reference, JsonTools::CeCdNoDiff);
    sequenceRow("version changed", pair(version4, c_node), JsonTools::CeCdIgnored);
    sequenceRow(
        "status changed", pair(QByteArray(c_general).replace(R"("a")", R"("b")"), c_node), JsonTools::CeCdMicro);
    // The change is at actions[0].coord.x, one level below the path that the rule names.
    sequenceRow("coordinate changed deep below the rule", pair(c_general, coord2), JsonTools::CeCdMinor);
    sequenceRow("info changed under any type", pair(c_general, QByteArray(c_node).replace(R"("i")", R"("j")")),
        JsonTools::CeCdMinor);
    // "speed" is added beside coord and not below it, so no rule covers it.
    sequenceRow("new key in an action",
        pair(c_general, QByteArray(c_node).replace(R"({"x":1})", R"({"x":1},"speed":2)")), JsonTools::CeCdMajor);
    sequenceRow("node removed", list(c_general), JsonTools::CeCdMajor);
    sequenceRow("node added", pair(c_general, c_node + R"(,{"id":"n2","type":"tightening"})"), JsonTools::CeCdMajor);
    // The version change alone would be ignored and the coordinate change is minor; the higher
    // grade wins. The next row swaps the elements to show that neither position nor order of
    // discovery matters.
    sequenceRow("ignored and minor change", pair(version4, coord2), JsonTools::CeCdMinor);
    sequenceRow("ignored and minor change, elements swapped", pair(coord2, version4), JsonTools::CeCdMinor);

    // Has the same key and the same change as the version row above, but its type is step, so the
    // tab rule does not apply.
    const QByteArray step = R"({"id":"g","type":"step","version":3})";
    QTest::newRow("rule names another type") << list(step) << list(QByteArray(step).replace("3", "4")) << c_ignored
                                             << c_micro << c_minor << JsonTools::CeCdMajor;
    // Changed, removed and plain elements all go unnoticed here, because nothing without an id is
    // compared at the top level.
    QTest::newRow("elements without id take no part")
        << QByteArray(R"([{"type":"tab","a":1},5,"x"])") << QByteArray(R"([{"type":"tab","a":2},6])") << c_ignored
        << c_micro << c_minor << JsonTools::CeCdNoDiff;

    const QStringList none;
    const QByteArray element = R"([{"id":"e","type":"t","v":1}])";
    const QByteArray changed = R"([{"id":"e","type":"t","v":2}])";
    QTest::newRow("no rules, equal") << element << element << none << none << none << JsonTools::CeCdNoDiff;
    QTest::newRow("no rules, changed") << element << changed << none << none << none << JsonTools::CeCdMajor;
    // The number 1 and the text "1" count as different values.
    QTest::newRow("value type changed") << element << QByteArray(R"([{"id":"e","type":"t","v":"1"}])") << none
                                        << QStringList { "t:v" } << none << JsonTools::CeCdMicro;
    QTest::newRow("text without colon is no rule")
        << element << changed << QStringList { "v" } << none << none << JsonTools::CeCdMajor;
    QTest::newRow("any type, any path") << element << changed << none << QStringList { "*:*" } << none
                                        << JsonTools::CeCdMicro;
    // Both lists match the path t:v, and the ignored list takes precedence.
    QTest::newRow("ignored wins over micro")
        << element << changed << QStringList { "t:v" } << QStringList { "*:*" } << none << JsonTools::CeCdIgnored;
    // A removed element is addressed by its index in the older array, here [1], and by its own
    // type u.
    QTest::newRow("removed element is its old position")
        << QByteArray(R"([{"id":"a","type":"t"},{"id":"e","type":"u"}])") << QByteArray(R"([{"id":"a","type":"t"}])")
        << QStringList { "u:[1]" } << none << none << JsonTools::CeCdIgnored;
    QTest::newRow("new element is [new] under its own type")
        << element << QByteArray(R"([{"id":"e","type":"t","v":1},{"id":"f","type":"u"}])") << none << none
        << QStringList { "u:[new]" } << JsonTools::CeCdMinor;
    // The type is the number 1 and is not used. At the top level the surrounding type is empty, so
    // a rule that starts with the colon matches.
    QTest::newRow("element with a non-text type keeps the surrounding type")
        << QByteArray(R"([{"id":"e","type":1,"v":1}])") << QByteArray(R"([{"id":"e","type":1,"v":2}])")
        << QStringList { ":v" } << none << none << JsonTools::CeCdIgnored;

    const auto listRow = [&](const char *name, const QByteArray &olderList, const QByteArray &newerList,
                             const QString &rule, EnComparisonDifference expected) {
        // The object is left open on purpose; the closing brace follows after the list.
        const QByteArray head = R"({"id":"e","type":"t","list":)";
        QTest::newRow(name) << list(head + olderList + "}") << list(head + newerList + "}") << none << none
                            << QStringList { rule } << expected;
    };
    listRow("list by position", "[1,2]", "[1,3]", "t:list.[1]", JsonTools::CeCdMinor);
    listRow("list by position, other position", "[1,2]", "[1,3]", "t:list.[0]", JsonTools::CeCdMajor);
    // Lists without ids are compared by position, and a change of length is reported under the
    // path list.[size].
    listRow("list grown", "[1,2]", "[1,2,3]", "t:list.[size]", JsonTools::CeCdMinor);
    listRow("list of ids, element added", R"([{"id":"x"}])", R"([{"id":"x"},{"id":"y"}])", "t:list.[new]",
        JsonTools::CeCdMinor);
    // Entries with ids are paired by id, so a new order alone is no difference. The rule "t:none"
    // matches nothing here.
    listRow("list of ids, reordered", R"([{"id":"x"},{"id":"y"}])", R"([{"id":"y"},{"id":"x"}])", "t:none",
        JsonTools::CeCdNoDiff);
    listRow("brackets name any element", R"([{"c":1},{"c":1}])", R"([{"c":1},{"c":2}])", "t:list[].c",
        JsonTools::CeCdMinor);
    // Whatever stands between "[]" and the next dot is cut, so this rule works like t:list[].c.
    listRow("text after brackets is dropped", R"([{"c":1}])", R"([{"c":2}])", "t:list[]junk.c", JsonTools::CeCdMinor);

    // The inner object's type u replaces t for what lies inside it, yet the path still starts at
    // the outer element: sub.v and not v. The next row confirms that the outer type no longer
    // matches there.
    QTest::newRow("nested object brings its own type")
        << QByteArray(R"([{"id":"e","type":"t","sub":{"type":"u","v":1}}])")
        << QByteArray(R"([{"id":"e","type":"t","sub":{"type":"u","v":2}}])") << none << none
        << QStringList { "u:sub.v" } << JsonTools::CeCdMinor;
    QTest::newRow("outer type does not reach into a typed object")
        << QByteArray(R"([{"id":"e","type":"t","sub":{"type":"u","v":1}}])")
        << QByteArray(R"([{"id":"e","type":"t","sub":{"type":"u","v":2}}])") << none << none
        << QStringList { "t:sub.v" } << JsonTools::CeCdMajor;
}

// Runs both entry points on the same row, so the free function cannot drift away from the class.
void TestJsonComparisonEngine::compareArrays()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, micro);
    QFETCH(QStringList, minor);
    QFETCH(EnComparisonDifference, expected);

    JsonTools::JsonComparisonEngine engine;
    engine.setGranularityRules(ignored, micro, minor);
    QCOMPARE(engine.compareArrays(array(older), array(newer)), expected);
    QCOMPARE(JsonTools::compareArraysWithGranularity(array(older), array(newer), ignored, micro, minor), expected);
}

// Searches for two real objects with equal hashes and hands them to the engine, which must compare
// contents when hashes agree.
void TestJsonComparisonEngine::equalHashesAreConfirmed()
{
    // Two different elements whose hashes collide: an edit that turns one
    // into the other must still count.
    QHash<uint, int> seen;
    QJsonObject first;
    QJsonObject second;
    // With well-spread 32-bit hashes a first collision is likely after about 80,000 values, so a
    // million leaves ample room. The loop ends as soon as a pair is found.
    for (int value = 0; value < 1000000 && first.isEmpty(); ++value) {
        // The shared id makes the engine treat the pair as one edited element, not as one removed
        // and one added.
        const QJsonObject element { { "id", "e" }, { "v", value } };
        const uint hash = qHash(element, 0);
        const auto earlier = seen.constFind(hash);
        if (earlier != seen.cend()) {
            // The map keeps just the number for a hash, which is enough to rebuild the earlier
            // object.
            first = QJsonObject { { "id", "e" }, { "v", *earlier } };
            second = element;
        }
        seen.insert(hash, value);
    }
    // Without a pair the comparison below would prove nothing, so the test fails here.
    QVERIFY2(!first.isEmpty(), "no hash collision found");
    QCOMPARE(qHash(first, 0), qHash(second, 0));

    JsonTools::JsonComparisonEngine engine;
    QCOMPARE(engine.compareArrays(QJsonArray { first }, QJsonArray { second }), JsonTools::CeCdMajor);
}

void TestJsonComparisonEngine::referenceCache()
{
    JsonTools::JsonComparisonEngine engine;
    engine.setGranularityRules(c_ignored, c_micro, c_minor);
    QVERIFY(!engine.hasCache());

    const QJsonArray reference = array(pair(c_general, c_node));
    QJsonArray kept = reference;
    engine.cacheReferenceArray(kept);
    kept.removeLast(); // the engine keeps its own copy
    QVERIFY(engine.hasCache());

    LogCapture capture;
    // If the cache had followed the shortened array, n1 would count as new and the result would be
    // major.
    QCOMPARE(engine.compareWithReference(reference), JsonTools::CeCdNoDiff);
    QCOMPARE(engine.compareWithReference(array(list(c_general))), JsonTools::CeCdMajor);
    // A cached reference means no warning, unlike in compareWithoutReference().
    QVERIFY(capture.lines().isEmpty());

    // Caching again replaces the old reference: the one-element list that was major before now
    // gives no difference.
    engine.cacheReferenceArray(array(list(c_general)));
    QCOMPARE(engine.compareWithReference(array(list(c_general))), JsonTools::CeCdNoDiff);

    engine.clearCache();
    QVERIFY(!engine.hasCache());
}

// Without a cache the engine compares against nothing, so an element with an id counts as new and
// is major, while one without an id is skipped.
void TestJsonComparisonEngine::compareWithoutReference()
{
    JsonTools::JsonComparisonEngine engine;
    LogCapture capture;
    QCOMPARE(engine.compareWithReference(array(R"([{"id":"a","type":"t"}])")), JsonTools::CeCdMajor);
    QCOMPARE(engine.compareWithReference(array(R"([{"type":"t"}])")), JsonTools::CeCdNoDiff);

    // New elements have the path [new], so this rule lowers the same input from major to ignored.
    engine.setGranularityRules({ "t:[new]" }, {}, {});
    QCOMPARE(engine.compareWithReference(array(R"([{"id":"a","type":"t"}])")), JsonTools::CeCdIgnored);

    const QString warning = QStringLiteral("JsonComparisonEngine: No reference cached, performing direct comparison");
    // Each of the three calls warns once; the warning does not depend on the result.
    QCOMPARE(capture.lines().size(), 3);
    for (const LogCapture::Line &line : capture.lines()) {
        QCOMPARE(line.type, QtWarningMsg);
        QCOMPARE(line.text, warning);
    }
}

void TestJsonComparisonEngine::debugOutput()
{
    QCOMPARE(debugText(JsonTools::CeCdNoDiff), QStringLiteral("CeCdNoDiff "));
    QCOMPARE(debugText(JsonTools::CeCdMinor), QStringLiteral("CeCdMinor "));
    QCOMPARE(debugText(JsonTools::CeCdMajor), QStringLiteral("CeCdMajor "));
    // A value outside the enum prints no name, and just the separating space is left.
    QCOMPARE(debugText(static_cast<EnComparisonDifference>(7)), QStringLiteral(" "));

    // Spacing is on again for what follows.
    QString text;
    QDebug(&text) << JsonTools::CeCdMicro << "next" << 1;
    QCOMPARE(text, QStringLiteral("CeCdMicro next 1 "));
}

// Needs no GUI application, since nothing here goes beyond JSON and text.
QTEST_GUILESS_MAIN(TestJsonComparisonEngine)
#include "tst_json_comparison_engine.moc"
