/*
 * Checks the static name functions of NameValidator: which characters and lengths a name may have,
 * how it is filtered and cut, and how a numeric suffix is added and split off. Table-driven slots
 * read their rows from the function of the same name ending in _data, while the pattern and filter
 * slots hold their cases inline. The pattern is also run in a JavaScript engine, so that the C++
 * check and the one used by input fields are compared on the same names.
 */
#include <sequencer/model/name_validator.h>

#include <QJSEngine>
#include <QtTest>

class TestNameValidator : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void patternAcceptsWhatTheValidatorAccepts();
    void filterDropsInvalidCharacters();
    void truncation_data();
    void truncation();
    void numberedNames_data();
    void numberedNames();
    void splitting_data();
    void splitting();
};

void TestNameValidator::validity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QString() << true;
    // 64 is the longest accepted length and the next row is the first refused. The empty name
    // above is valid too, so a caller that needs a name must test for emptiness itself.
    QTest::newRow("64 printable") << QString(64, QLatin1Char('a')) << true;
    QTest::newRow("65 printable") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("65 with a tab") << QString(64, QLatin1Char('a')) + QLatin1Char('\t') << false;
    QTest::newRow("tab") << QStringLiteral("screw\t1") << false;
    QTest::newRow("line feed") << QStringLiteral("screw\n1") << false;
    QTest::newRow("delete") << QStringLiteral("screw") + QChar(0x7F) << false;
    QTest::newRow("C1 control 0x85") << QStringLiteral("screw") + QChar(0x85) << false;
    QTest::newRow("C1 control 0x9F") << QStringLiteral("screw") + QChar(0x9F) << false;
    // 0xA0 is the first character after the C1 controls, which end at 0x9F, so this row and the
    // one above fix both sides of that boundary.
    QTest::newRow("non-breaking space") << QStringLiteral("screw") + QChar(0xA0) + QLatin1Char('1') << true;
    QTest::newRow("accents") << QStringLiteral("vis à tête fraisée") << true;
    QTest::newRow("space and tilde") << QStringLiteral(" ~") << true;
}

void TestNameValidator::validity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(NameValidator::isValidName(name), valid);
}

void TestNameValidator::patternAcceptsWhatTheValidatorAccepts()
{
    const QString pattern = NameValidator::getValidCharactersPattern();
    QCOMPARE(pattern, QStringLiteral("^[\\x20-\\x7E\\u00A0-\\uFFFF]*$"));
    QCOMPARE(pattern.size(), 27);

    // QML input fields run it as a JavaScript regular expression.
    QJSEngine engine;
    QJSValue test = engine.evaluate(QStringLiteral("(function (pattern, name) { return new RegExp(pattern).test(name); })"));
    QVERIFY(test.isCallable());
    // These names are short on purpose: the pattern ends in * and sets no length limit, so a
    // valid-character name of 65 would match it and still fail isValidName().
    const QStringList names { QStringLiteral("vis à tête"), QStringLiteral("a\tb"), QString(QChar(0x85)),
                              QStringLiteral("Screw-12"), QString(QChar(0x7F)), QString(QChar(0xA0)) };
    for (const QString &name : names) {
        const QJSValue matched = test.call({ pattern, name });
        QVERIFY2(!matched.isError(), qPrintable(matched.toString()));
        QCOMPARE(matched.toBool(), NameValidator::isValidName(name));
    }
}

void TestNameValidator::filterDropsInvalidCharacters()
{
    // An invalid character is removed without a replacement, so the two words join.
    QCOMPARE(NameValidator::filterInvalidCharacters(QStringLiteral("left\tdoor")), QStringLiteral("leftdoor"));
    QCOMPARE(NameValidator::filterInvalidCharacters(QStringLiteral("a") + QChar(0x85) + QChar(0x7F) + "b\n"),
             QStringLiteral("ab"));
    const QString valid = QStringLiteral("écrou") + QChar(0xA0) + QStringLiteral("M8");
    QCOMPARE(NameValidator::filterInvalidCharacters(valid), valid);
}

void TestNameValidator::truncation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");

    QTest::newRow("longer") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("equal") << QStringLiteral("abcd") << 4 << QStringLiteral("abcd");
    QTest::newRow("shorter") << QStringLiteral("ab") << 4 << QStringLiteral("ab");
    // Zero and a negative maximum differ: 0 empties the name, while -1 in the next row leaves it
    // whole.
    QTest::newRow("zero") << QStringLiteral("ab") << 0 << QString();
    QTest::newRow("negative") << QStringLiteral("ab") << -1 << QStringLiteral("ab");
}

void TestNameValidator::truncation()
{
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    QCOMPARE(NameValidator::truncateName(name, maximum), expected);
}

void TestNameValidator::numberedNames_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");

    const QString seventy = QString(60, QLatin1Char('x')) + QStringLiteral("0123456789");
    QTest::newRow("fits") << QStringLiteral("Screw") << 3 << 64 << QStringLiteral("Screw-3");
    QTest::newRow("fits exactly") << QStringLiteral("abcd") << 5 << 6 << QStringLiteral("abcd-5");
    // The suffix has priority over the base: "-12" takes 3 of the 64 characters, so 61 of the 70
    // remain, which are the 60 x and the "0".
    QTest::newRow("base shortened") << seventy << 12 << 64 << seventy.left(61) + QStringLiteral("-12");
    // When the suffix alone exceeds the maximum, the base vanishes and the suffix is cut from the
    // right: "-12345" has 6 characters and 4 are kept.
    QTest::newRow("suffix cut") << QStringLiteral("Screw") << 12345 << 4 << QStringLiteral("-123");
    QTest::newRow("suffix alone") << QStringLiteral("Screw") << 12 << 3 << QStringLiteral("-12");
    // The number's own minus sign follows the separating hyphen, hence two hyphens.
    QTest::newRow("negative number") << QStringLiteral("Screw") << -2 << 64 << QStringLiteral("Screw--2");
}

void TestNameValidator::numberedNames()
{
    QFETCH(QString, base);
    QFETCH(int, number);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    const QString name = NameValidator::generateUniqueNameWithSuffix(base, number, maximum);
    QCOMPARE(name, expected);
    QVERIFY(name.size() <= maximum);
}

void TestNameValidator::splitting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("suffix");

    QTest::newRow("numbered") << QStringLiteral("Screw-12") << true << QStringLiteral("Screw") << 12;
    QTest::newRow("last hyphen") << QStringLiteral("a-b-c-7") << true << QStringLiteral("a-b-c") << 7;
    QTest::newRow("hyphen and digits only") << QStringLiteral("-42") << true << QString() << 42;
    // The digits do not fit an int. The name still counts as numbered and loses its suffix, but
    // the number comes back as 0, so 0 does not prove that the name ended in "-0".
    QTest::newRow("too large") << QStringLiteral("Screw-99999999999") << true << QStringLiteral("Screw") << 0;
    QTest::newRow("ends in hyphen") << QStringLiteral("Screw-") << false << QStringLiteral("Screw-") << 0;
    QTest::newRow("digits without hyphen") << QStringLiteral("Screw12") << false << QStringLiteral("Screw12") << 0;
    QTest::newRow("letters after digits") << QStringLiteral("Screw-1a") << false << QStringLiteral("Screw-1a") << 0;
    // U+0663 is a digit in Unicode, and QChar::isDigit() would accept it; the split takes ASCII
    // digits here.
    QTest::newRow("non-ASCII digits") << QStringLiteral("Screw-") + QChar(0x0663) << false
                                      << QStringLiteral("Screw-") + QChar(0x0663) << 0;
}

void TestNameValidator::splitting()
{
    QFETCH(QString, name);
    QFETCH(bool, numbered);
    QFETCH(QString, base);
    QFETCH(int, suffix);

    // Both outputs start with values that no row expects, so a run that left one unwritten would
    // fail. For an unnumbered name they must become the whole name and 0.
    QString foundBase = QStringLiteral("stale");
    int foundSuffix = -1;
    QCOMPARE(NameValidator::extractBaseNameAndSuffix(name, foundBase, foundSuffix), numbered);
    QCOMPARE(foundBase, base);
    QCOMPARE(foundSuffix, suffix);
}

// QJSEngine needs an application object, and the core one made by this macro is enough.
QTEST_GUILESS_MAIN(TestNameValidator)
#include "tst_name_validator.moc"
