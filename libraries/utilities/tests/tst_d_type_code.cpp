#include <utilities/kernel/d_type_code.h>
#include <test_support/log_capture.h>

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::LogCapture;

namespace {

// A JS value as "kind:text", so that a number 3 and a string "3" differ.
QString describe(const QJSValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return QLatin1String("bool:") + value.toString();
    if (value.isNumber())
        return QLatin1String("number:") + value.toString();
    if (value.isString())
        return QLatin1String("string:") + value.toString();
    if (value.isArray())
        return QStringLiteral("array:%1").arg(value.property(QStringLiteral("length")).toInt());
    if (value.isObject())
        return QStringLiteral("object");
    return QStringLiteral("other");
}

} // namespace

class TestTypeCode : public QObject
{
    Q_OBJECT

private slots:
    void tags_data();
    void tags();
    void everyTagRoundTrips();
    void literalTags();
    void codeOutsideTheTable();
    void fromJson();
    void copiesKeepTheirParents();
    void compatibility_data();
    void compatibility();
    void equality_data();
    void equality();
    void convertByCode_data();
    void convertByCode();
    void impossibleConversionLogs();
    void convertByName_data();
    void convertByName();
    void convertInOwnCode();
    void jsonToJs_data();
    void jsonToJs();
    void jsonContainersKeepTheCode();
    void variantToJs_data();
    void variantToJs();
    void variantContainersToJs();
    void failedJsConversionIsAnError();
    void noEngineGivesUndefined();

private:
    QJSEngine m_engine;
};

void TestTypeCode::tags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::newRow("long name is no tag") << "string" << 0 << "udef" << "undefined";
    QTest::newRow("strg") << "strg" << 10 << "strg" << "string";
    QTest::newRow("int") << "int" << 2 << "int" << "integer";
    QTest::newRow("uint") << "uint" << 3 << "uint" << "uinteger";
    QTest::newRow("si32 is Long") << "si32" << 32 << "si32" << "int32";
    QTest::newRow("ui32 is ULong") << "ui32" << 35 << "ui32" << "uint32";
    QTest::newRow("flt") << "flt" << 38 << "flt" << "foalt";
    QTest::newRow("biMp") << "biMp" << 73 << "biMp" << "bitMap";
    QTest::newRow("case sensitive") << "Bool" << 0 << "udef" << "undefined";
    QTest::newRow("empty") << "" << 0 << "udef" << "undefined";
}

void TestTypeCode::tags()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, tag);
    QFETCH(QString, name);

    const DTypeCode fromText(text);
    QVERIFY(fromText.isType(code));
    QCOMPARE(fromText.isValid(), code != 0);
    QCOMPARE(fromText.toString(), tag);
    QCOMPARE(fromText.fullName(), name);

    DTypeCode set(DTypeCode::CeTcVart);
    set.set(text);
    QVERIFY(set.isType(code));
}

void TestTypeCode::everyTagRoundTrips()
{
    QCOMPARE(DTypeCode::c_valMap.size(), 39);
    QCOMPARE(DTypeCode::c_typesName.size(), 39);
    for (auto entry = DTypeCode::c_valMap.cbegin(); entry != DTypeCode::c_valMap.cend(); ++entry) {
        const DTypeCode code(entry.key());
        QVERIFY2(code.isType(entry.value()), qPrintable(entry.key()));
        QCOMPARE(code.toString(), entry.key());
        QVERIFY2(DTypeCode::c_typesName.contains(entry.value()), qPrintable(entry.key()));
        if (entry.value() != 0)
            QCOMPARE(QMetaType::typeName(entry.value()) != nullptr, true);
    }
    QCOMPARE(DTypeCode(QStringLiteral("varM")).isType(QMetaType::QVariantMap), true);
    QCOMPARE(DTypeCode(QStringLiteral("jsnO")).isType(QMetaType::QJsonObject), true);
}

void TestTypeCode::literalTags()
{
    // Literals are what declarations write; they must pick the tag reading.
    QVERIFY(DTypeCode("ui16").isType(QMetaType::UShort));
    QVERIFY(!DTypeCode("string").isValid());
    QObject parent;
    const DTypeCode withParent("strg", &parent);
    QCOMPARE(withParent.parent(), &parent);
    QVERIFY(withParent.isType(QMetaType::QString));

    DTypeCode code;
    code.set("si32");
    QVERIFY(code.isType(QMetaType::Long));
    code.set("Bool");
    QVERIFY(!code.isValid());
}

void TestTypeCode::codeOutsideTheTable()
{
    DTypeCode code;
    QVERIFY(!code.isValid());
    code.set(DTypeCode::_enTypeCode(7));
    QVERIFY(code.isValid());
    QVERIFY(code.isType(7));
    QCOMPARE(code.toString(), QStringLiteral("udef"));
    QCOMPARE(code.fullName(), QStringLiteral("unfound"));
}

void TestTypeCode::fromJson()
{
    QVERIFY(DTypeCode(QJsonValue(QStringLiteral("ui16"))).isType(QMetaType::UShort));
    QVERIFY(!DTypeCode(QJsonValue(36)).isValid());
    QVERIFY(!DTypeCode(QJsonValue(QJsonObject{{"type", "ui16"}})).isValid());

    DTypeCode code(DTypeCode::CeTcStrg);
    code.set(QJsonValue());
    QVERIFY(!code.isValid());
}

void TestTypeCode::copiesKeepTheirParents()
{
    QObject first;
    QObject second;
    const DTypeCode original(DTypeCode::CeTcUi16, &first);

    const DTypeCode copy(original);
    QCOMPARE(copy.parent(), &first);
    QVERIFY(copy.isType(QMetaType::UShort));

    DTypeCode assigned(DTypeCode::CeTcBool, &second);
    assigned = original;
    QCOMPARE(assigned.parent(), &second);
    QVERIFY(assigned.isType(QMetaType::UShort));
}

void TestTypeCode::compatibility_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("strg takes an int") << "strg" << QVariant(5) << true;
    QTest::newRow("ui16 takes a number text") << "ui16" << QVariant("12") << true;
    QTest::newRow("varL refuses a string") << "varL" << QVariant("x") << false;
    QTest::newRow("jsnO takes a map") << "jsnO" << QVariant(QVariantMap{{"a", 1}}) << true;
    QTest::newRow("varM refuses an int") << "varM" << QVariant(5) << false;
    QTest::newRow("vart takes anything") << "vart" << QVariant(QDate(2024, 1, 1)) << true;
    QTest::newRow("vart takes invalid") << "vart" << QVariant() << true;
    QTest::newRow("udef takes invalid") << "string" << QVariant() << true;
    QTest::newRow("udef refuses a value") << "string" << QVariant("x") << false;
}

void TestTypeCode::compatibility()
{
    QFETCH(QString, tag);
    QFETCH(QVariant, value);
    QFETCH(bool, compatible);
    QCOMPARE(DTypeCode(tag).isCompatible(value), compatible);
}

void TestTypeCode::equality_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("equal");
    QTest::newRow("jsnO equals varM") << "jsnO" << "varM" << true;
    QTest::newRow("varM is not jsnO") << "varM" << "jsnO" << false;
    QTest::newRow("vart equals all") << "vart" << "strg" << true;
    QTest::newRow("nothing else equals vart") << "strg" << "vart" << false;
    QTest::newRow("vart equals vart") << "vart" << "vart" << true;
    QTest::newRow("same tag") << "ui16" << "ui16" << true;
    QTest::newRow("int is not si32") << "int" << "si32" << false;
}

void TestTypeCode::equality()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, equal);
    const DTypeCode a(left);
    const DTypeCode b(right);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestTypeCode::convertByCode_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("text to int") << QVariant("12") << int(DTypeCode::CeTcInt) << QVariant(12) << true;
    QTest::newRow("text to ui16") << QVariant("12") << int(DTypeCode::CeTcUi16) << QVariant::fromValue(ushort(12))
                                  << true;
    // Qt declares the text convertible; the conversion itself fails.
    QTest::newRow("no number") << QVariant("abc") << int(DTypeCode::CeTcInt) << QVariant(0) << false;
    QTest::newRow("vart keeps the value") << QVariant(QDate(2024, 5, 6)) << int(DTypeCode::CeTcVart)
                                          << QVariant(QDate(2024, 5, 6)) << true;
    QTest::newRow("number is no map text") << QVariant(5) << int(DTypeCode::CeTcVarM) << QVariant(QVariantMap())
                                           << true;
    QTest::newRow("map from its text") << QVariant(R"({{"mode", auto}})") << int(DTypeCode::CeTcVarM)
                                       << QVariant(QVariantMap{{"mode", "auto"}}) << true;
}

void TestTypeCode::convertByCode()
{
    QFETCH(QVariant, value);
    QFETCH(int, code);
    QFETCH(QVariant, expected);
    QFETCH(bool, ok);
    bool converted = !ok;
    const QVariant result = DTypeCode::convertTo(value, DTypeCode::_enTypeCode(code), &converted);
    QCOMPARE(converted, ok);
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
    QCOMPARE(DTypeCode::convertTo(value, DTypeCode::_enTypeCode(code)), expected);
}

void TestTypeCode::impossibleConversionLogs()
{
    LogCapture capture;
    const QVariant value(QVariantMap{{"a", 1}});
    bool ok = true;
    QCOMPARE(DTypeCode::convertTo(value, DTypeCode::CeTcInt, &ok), value);
    QVERIFY(!ok);

    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: Convertion  not possible"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().items().value(2), QStringLiteral("static"));
    QCOMPARE(lines.first().message(), QStringLiteral("ERROR: Convertion  not possible from QVariantMap to int"));
}

void TestTypeCode::convertByName_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("tag") << QVariant(5) << "strg" << QVariant("5") << true;
    QTest::newRow("long name") << QVariant(5) << "string" << QVariant("5") << true;
    QTest::newRow("unknown name is vart") << QVariant(5) << "nonsense" << QVariant(5) << true;
    QTest::newRow("udef tag is vart") << QVariant("7") << "udef" << QVariant("7") << true;
    QTest::newRow("undefined name is code 0") << QVariant(5) << "undefined" << QVariant(5) << false;
}

void TestTypeCode::convertByName()
{
    QFETCH(QVariant, value);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    QFETCH(bool, ok);
    LogCapture capture;
    bool converted = !ok;
    const QVariant result = DTypeCode::convertTo(value, name, &converted);
    QCOMPARE(converted, ok);
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
    QCOMPARE(capture.contains(QStringLiteral("ERROR: Convertion  not possible")), !ok);
}

void TestTypeCode::convertInOwnCode()
{
    const DTypeCode code(QStringLiteral("ui16"));
    const QVariant result = code.convertIn(QVariant("70"));
    QCOMPARE(result.userType(), int(QMetaType::UShort));
    QCOMPARE(result.toInt(), 70);
}

void TestTypeCode::jsonToJs_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half rounds up for int") << QJsonValue(2.5) << "int" << "number:3";
    QTest::newRow("half rounds up for si16") << QJsonValue(2.5) << "si16" << "number:3";
    QTest::newRow("number dropped for strg") << QJsonValue(2.5) << "strg" << "undefined";
    QTest::newRow("negative half towards zero") << QJsonValue(-2.5) << "int" << "number:-2";
    QTest::newRow("negative rounds to nearest") << QJsonValue(-2.6) << "int" << "number:-3";
    QTest::newRow("large number stays whole") << QJsonValue(5e9 + 0.4) << "ui64" << "number:5000000000";
    QTest::newRow("double kept") << QJsonValue(2.5) << "dbl" << "number:2.5";
    QTest::newRow("vart keeps a number") << QJsonValue(2.5) << "vart" << "number:2.5";
    QTest::newRow("bool as number") << QJsonValue(true) << "ui08" << "number:1";
    QTest::newRow("bool kept") << QJsonValue(false) << "bool" << "bool:false";
    QTest::newRow("bool dropped") << QJsonValue(true) << "strg" << "undefined";
    QTest::newRow("string for every code") << QJsonValue(QStringLiteral("x")) << "int" << "string:x";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "int" << "null";
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "vart" << "undefined";
    QTest::newRow("array") << QJsonValue(QJsonArray{1, 2, 3}) << "int" << "array:3";
}

void TestTypeCode::jsonToJs()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QCOMPARE(describe(DTypeCode(tag).convertToJsValue(value, &m_engine)), expected);
}

void TestTypeCode::jsonContainersKeepTheCode()
{
    const QJsonObject object{{"s", "a"}, {"n", 1}, {"list", QJsonArray{1.5, "b"}}};
    const QJSValue result = DTypeCode(QStringLiteral("strg")).convertToJsValue(QJsonValue(object), &m_engine);
    QVERIFY(result.isObject());
    QCOMPARE(describe(result.property(QStringLiteral("s"))), QStringLiteral("string:a"));
    QCOMPARE(describe(result.property(QStringLiteral("n"))), QStringLiteral("undefined"));
    const QJSValue list = result.property(QStringLiteral("list"));
    QCOMPARE(describe(list), QStringLiteral("array:2"));
    QCOMPARE(describe(list.property(0)), QStringLiteral("undefined"));
    QCOMPARE(describe(list.property(1)), QStringLiteral("string:b"));

    // The value belongs to the engine: script code can use it.
    m_engine.globalObject().setProperty(QStringLiteral("converted"), result);
    QCOMPARE(m_engine.evaluate(QStringLiteral("Object.keys(converted).join(',')")).toString(),
             QStringLiteral("list,n,s"));
}

void TestTypeCode::variantToJs_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text converted to ui16") << QVariant("12") << int(DTypeCode::CeTcUi16) << "number:12";
    QTest::newRow("int converted to text") << QVariant(7) << int(DTypeCode::CeTcStrg) << "string:7";
    QTest::newRow("invalid is null") << QVariant() << int(DTypeCode::CeTcVart) << "null";
    QTest::newRow("int without code") << QVariant(5) << int(DTypeCode::CeTcUdef) << "number:5";
    QTest::newRow("uint without code") << QVariant(5u) << int(DTypeCode::CeTcUdef) << "number:5";
    QTest::newRow("bool without code") << QVariant(true) << int(DTypeCode::CeTcUdef) << "bool:true";
    QTest::newRow("double without code") << QVariant(2.5) << int(DTypeCode::CeTcUdef) << "number:2.5";
    QTest::newRow("bytes without code") << QVariant(QByteArray("7")) << int(DTypeCode::CeTcUdef) << "bool:true";
    QTest::newRow("string for a list code") << QVariant("x") << int(DTypeCode::CeTcVarL) << "string:x";
    QTest::newRow("int for a date code") << QVariant(5) << int(DTypeCode::CeTcDate) << "undefined";
    QTest::newRow("date without code") << QVariant(QDate(2024, 1, 1)) << int(DTypeCode::CeTcUdef) << "undefined";
}

void TestTypeCode::variantToJs()
{
    QFETCH(QVariant, value);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(describe(DTypeCode::convertToJsValue(value, &m_engine, DTypeCode::_enTypeCode(code))), expected);
    QCOMPARE(describe(DTypeCode(DTypeCode::_enTypeCode(code)).convertToJsValue(value, &m_engine)), expected);
}

void TestTypeCode::variantContainersToJs()
{
    const QVariantMap map{{"flag", true}, {"items", QVariantList{1, "two", 2.5}}, {"none", QVariant()}};
    const QJSValue result = DTypeCode::convertToJsValue(QVariant(map), &m_engine, DTypeCode::CeTcUdef);
    QVERIFY(result.isObject());
    QCOMPARE(describe(result.property(QStringLiteral("flag"))), QStringLiteral("bool:true"));
    QCOMPARE(describe(result.property(QStringLiteral("none"))), QStringLiteral("null"));
    const QJSValue items = result.property(QStringLiteral("items"));
    QCOMPARE(describe(items), QStringLiteral("array:3"));
    QCOMPARE(describe(items.property(0)), QStringLiteral("number:1"));
    QCOMPARE(describe(items.property(1)), QStringLiteral("string:two"));
    QCOMPARE(describe(items.property(2)), QStringLiteral("number:2.5"));
}

void TestTypeCode::failedJsConversionIsAnError()
{
    LogCapture capture;
    const QJSValue result = DTypeCode::convertToJsValue(QVariant("abc"), &m_engine, DTypeCode::CeTcInt);
    QVERIFY(result.isUndefined());

    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("conversion to JSValue failed"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    const QStringList items = lines.first().items();
    QCOMPARE(items.value(2), QStringLiteral("static"));
    QVERIFY2(items.value(3).contains(QLatin1String("d_type_code")), qPrintable(items.value(3)));
    QCOMPARE(items.value(5), QStringLiteral("\"ERROR: conversion to JSValue failed\""));
}

void TestTypeCode::noEngineGivesUndefined()
{
    LogCapture capture;
    const DTypeCode code(QStringLiteral("int"));
    QVERIFY(code.convertToJsValue(QJsonValue(QJsonObject{{"a", 1}}), nullptr).isUndefined());
    QVERIFY(code.convertToJsValue(QVariant(QVariantList{1}), nullptr).isUndefined());
    QVERIFY(DTypeCode::convertToJsValue(QVariant(3), nullptr, DTypeCode::CeTcInt).isUndefined());

    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: no script engine"));
    QCOMPARE(lines.size(), 3);
    for (const LogCapture::Line &line : lines)
        QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY(lines.first().items().value(2).startsWith(QLatin1String("This = DTypeCode(")));
}

QTEST_GUILESS_MAIN(TestTypeCode)
#include "tst_d_type_code.moc"
