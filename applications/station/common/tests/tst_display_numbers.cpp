// Numbers in the station's language where a person reads them: the
// decimal mark of the language, the texts that steps and tools build with
// a point written for the screen, and everything that is not a decimal
// number (an address, a version, a name) left as it is.
#include <station/common/display_numbers.h>

#include <utilities/ui/languages_management.h>

#include <QTest>

class TestDisplayNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsAreWrittenInTheLanguage_data();
    void textsAreWrittenInTheLanguage();
    void valuesAreWrittenInTheLanguage_data();
    void valuesAreWrittenInTheLanguage();
};

void TestDisplayNumbers::initTestCase()
{
    LanguagesManagement::initLanguages(
        QVariantMap { { QStringLiteral("languages"), QStringList { QStringLiteral("en_GB"), QStringLiteral("fr_FR") } } });
}

void TestDisplayNumbers::textsAreWrittenInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // An action's line of values, as the tightening step writes it.
    QTest::newRow("values, English") << "en_GB" << "Prog 1 - C 4.57 Nm - A 185°" << "Prog 1 - C 4.57 Nm - A 185°";
    QTest::newRow("values, French") << "fr_FR" << "Prog 1 - C 4.57 Nm - A 185°" << "Prog 1 - C 4,57 Nm - A 185°";
    QTest::newRow("a unit against it") << "fr_FR" << "C 4.5Nm" << "C 4,5Nm";
    QTest::newRow("negative") << "fr_FR" << "-0.25" << "-0,25";
    QTest::newRow("two numbers") << "fr_FR" << "12.05 / 10.00" << "12,05 / 10,00";
    QTest::newRow("a whole number") << "fr_FR" << "Prog 12" << "Prog 12";
    QTest::newRow("an address") << "fr_FR" << "Host 127.0.0.1:5020" << "Host 127.0.0.1:5020";
    QTest::newRow("a version") << "fr_FR" << "version 1.2.3" << "version 1.2.3";
    QTest::newRow("a version letter") << "fr_FR" << "v1.2" << "v1.2";
    QTest::newRow("a sentence's point") << "fr_FR" << "Screw 2 done. 3 left" << "Screw 2 done. 3 left";
    QTest::newRow("nothing") << "fr_FR" << "" << "";
}

void TestDisplayNumbers::textsAreWrittenInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    LanguagesManagement::setCurrentLanguageCode(language);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), language);
    QCOMPARE(DisplayNumbers::text(text), shown);
    DisplayNumbersQml numbers;
    QCOMPARE(numbers.text(text), shown);
}

void TestDisplayNumbers::valuesAreWrittenInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two decimals, English") << "en_GB" << 4.5 << 2 << "4.50";
    QTest::newRow("two decimals, French") << "fr_FR" << 4.5 << 2 << "4,50";
    QTest::newRow("shortest, French") << "fr_FR" << 10.12 << -1 << "10,12";
    // A torque of a thousand newton-metres reads as one number, never "1 234,5".
    QTest::newRow("no group separator") << "fr_FR" << 1234.5 << 1 << "1234,5";
    QTest::newRow("whole") << "fr_FR" << 90.0 << -1 << "90";
}

void TestDisplayNumbers::valuesAreWrittenInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    LanguagesManagement::setCurrentLanguageCode(language);
    QCOMPARE(DisplayNumbers::number(value, decimals), shown);
    QCOMPARE(DisplayNumbersQml().decimalPoint(), language == QLatin1String("fr_FR") ? QStringLiteral(",") : QStringLiteral("."));
}

QTEST_GUILESS_MAIN(TestDisplayNumbers)
#include "tst_display_numbers.moc"
