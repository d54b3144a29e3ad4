// The masks operators write for codes: what each character stands for,
// and that a character other than the four wildcards stands for itself,
// whatever it means in a regular expression.
#include <station/common/text_mask.h>

#include <QRegularExpression>
#include <QTest>

class TestTextMask : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls patterns_data() first and then runs patterns() once for each row it adds; the
    // two are paired by the _data suffix, as are the slots below.
    void patterns_data();
    void patterns();
    void wholeTextsFit_data();
    void wholeTextsFit();
};

void TestTextMask::patterns_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("wildcards") << "AA00?*" << R"([a-zA-Z][a-zA-Z]\d\d..*)";
    QTest::newRow("letters other than A") << "SNa" << "SNa";
    QTest::newRow("dot and dash") << "S-0.1" << R"(S\-\d\.1)";
    QTest::newRow("repetition signs") << "A+0{2}" << R"([a-zA-Z]\+\d\{2\})";
    QTest::newRow("brackets and bar") << "(A|0)[?]" << R"(\([a-zA-Z]\|\d\)\[.\])";
    // The backslash in this mask is a character of its own and does not escape the dollar sign: it
    // becomes two backslashes, and the dollar sign gets its own.
    QTest::newRow("anchors and backslash") << R"(^0\$)" << R"(\^\d\\\$)";
    QTest::newRow("space") << "A 0" << R"([a-zA-Z]\ \d)";
    // The four UTF-8 bytes are one character that takes two QChars, so one backslash is expected
    // before the pair; a second one between the halves would split it.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("0\xF0\x9F\x94\xA7") << QString::fromUtf8("\\d\\\xF0\x9F\x94\xA7");
    QTest::newRow("empty") << "" << "";
}

void TestTextMask::patterns()
{
    QFETCH(QString, mask);
    QFETCH(QString, pattern);

    const TextMask textMask(mask);
    QCOMPARE(textMask.pattern(), pattern);
    // An empty mask must not become "^$", which would accept an empty text.
    QCOMPARE(textMask.anchoredPattern(), mask.isEmpty() ? QString() : QLatin1Char('^') + pattern + QLatin1Char('$'));
    // Every mask gives a pattern the station can use.
    QVERIFY(QRegularExpression(textMask.anchoredPattern()).isValid());
    // The screens read the same patterns.
    const TextMaskPatterns forScreens;
    // The object is built directly, so neither an engine nor the singleton's registration is
    // needed here.
    QCOMPARE(forScreens.pattern(mask), textMask.pattern());
    QCOMPARE(forScreens.anchoredPattern(mask), textMask.anchoredPattern());
}

void TestTextMask::wholeTextsFit_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    QTest::newRow("letters and digits") << "AA00" << "xY12" << true;
    QTest::newRow("a digit short") << "AA00" << "xY1" << false;
    // "xY12" is found inside "xY123", so this row fails if the match is not anchored at the end.
    QTest::newRow("a character too many") << "AA00" << "xY123" << false;
    QTest::newRow("any character") << "0?0" << "1-2" << true;
    QTest::newRow("any text, even none") << "SN*" << "SN" << true;
    QTest::newRow("a dot is a dot") << "SN.00" << "SN.42" << true;
    QTest::newRow("a dot is not any character") << "SN.00" << "SNx42" << false;
    QTest::newRow("a plus is a plus") << "A+" << "A+" << true;
    // Left unescaped, the plus sign would turn the mask into "[a-zA-Z]+", which fits "AA".
    QTest::newRow("a plus repeats nothing") << "A+" << "AA" << false;
    // Left unescaped, the bracket would open a group that never closes, and the invalid expression
    // would match nothing.
    QTest::newRow("an opening bracket alone") << "(0" << "(7" << true;
    QTest::newRow("a lower-case letter stands for itself") << "a0" << "b0" << false;
    QTest::newRow("an empty mask fits nothing") << "" << "" << false;
}

void TestTextMask::wholeTextsFit()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(bool, fits);

    QCOMPARE(TextMask(mask).matches(text), fits);
}

QTEST_GUILESS_MAIN(TestTextMask)
#include "tst_text_mask.moc"
