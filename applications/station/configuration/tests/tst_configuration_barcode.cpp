#include <station/configuration/tests/region_stand_ins.h>
#include <station/configuration/tests/settings_page_fixture.h>

#include <QColor>
#include <QTranslator>
#include <test_support/tree_paths.h>

namespace {

// Three keys for each validator: its type, the text as typed and the resulting pattern. These keys
// spell "sequenceID", while the page's object names start with "sequenceId"; mixing them up finds
// nothing.
const QStringList c_validatorNames { QStringLiteral("serialNumberValidator"),
    QStringLiteral("serialNumberSubString"), QStringLiteral("serialNumber"), QStringLiteral("sequenceIDValidator"),
    QStringLiteral("sequenceIDSubString"), QStringLiteral("sequenceID") };

} // namespace

// The barcode validators page as an operator uses it: the type and text of
// each validator, stored on every change, and the tests of an example value.
class TestConfigurationBarcode : public SettingsPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The page's real texts are needed, since the tests compare words such as "Mask", "RegEx"
        // and "No match". They are installed before any page is built.
        QVERIFY(m_translator.load(
            StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/settings_page_texts.qm"))));
        QCoreApplication::installTranslator(&m_translator);
        startStation();
    }
    void cleanupTestCase()
    {
        stopStation();
        QCoreApplication::removeTranslator(&m_translator);
    }
    // The station is shared by all tests, so each one starts with the six values blanked. Setting
    // the editor again also undoes its removal by withoutAnEditorThereIsNoTest().
    void init()
    {
        QVariantMap none;
        for (const QString &name : c_validatorNames)
            none.insert(name, QString());
        configuration()->updateValidator(none);
        setContextObject(QStringLiteral("editor"), &m_editor);
    }
    void cleanup() { closePage(); }

    void validatorsAreStoredAsTyped_data();
    void validatorsAreStoredAsTyped();
    void storedValidatorsShowWhenThePageOpens();
    void changingTheTypeStoresAgain();
    void serialNumberTest_data();
    void serialNumberTest();
    void sequenceIdTest_data();
    void sequenceIdTest();
    void withoutAnEditorThereIsNoTest();
    void aValidatorStillPendingIsNotLost_data();
    void aValidatorStillPendingIsNotLost();

private:
    QString validator(const QString &name) const { return configuration()->getValidator(name); }
    // Picks the entry by its displayed text; any type other than "regex" chooses the mask. The
    // section is the prefix of the page's object names, "serialNumber" or "sequenceId".
    bool chooseType(const QString &section, const QString &type) const
    {
        return choose(section + QStringLiteral("TypeComboBox"),
            type == QLatin1String("regex") ? QStringLiteral("RegEx") : QStringLiteral("Mask"));
    }
    //! Sets a section's validator and its example value, and runs its test.
    void runTest(const QString &section, const QString &validatorType, const QString &text, const QString &value);

    QTranslator m_translator;
    // Keeps the patterns it was asked to test. Nothing here clears them between tests, so compare
    // last() or the growth of the list, never a total.
    ConfigurationTest::RegexEditor m_editor;
};

void TestConfigurationBarcode::validatorsAreStoredAsTyped_data()
{
    // The first two columns are what the operator enters, the last two the pattern expected for
    // each section from that same entry.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("sequenceId");

    // In a mask, A becomes a letter of either case, 0 a digit and ? any single character. The
    // serial number adds ^ and $ around the result; the sequence identifier does not.
    QTest::newRow("letters, digits, any character") << "mask" << "AA00??"
                                                    << R"(^[a-zA-Z][a-zA-Z]\d\d..$)" << R"([a-zA-Z][a-zA-Z]\d\d..)";
    // The star stands for any run of characters, an empty one included.
    QTest::newRow("anything") << "mask" << "*" << "^.*$" << ".*";
    // Characters other than the wildcards stand for themselves, as they do in a user input step's mask.
    QTest::newRow("other characters stand for themselves")
        << "mask" << "S-0.x*" << R"(^S\-\d\.x.*$)" << R"(S\-\d\.x.*)";
    // An unescaped bracket would leave the pattern with an open group and make it invalid, so "("
    // becomes "\(".
    QTest::newRow("a bracket stands for itself") << "mask" << "(A0" << R"(^\([a-zA-Z]\d$)" << R"(\([a-zA-Z]\d)";
    // An empty text stores an empty pattern, not "^$", which would accept nothing but an empty
    // code.
    QTest::newRow("empty mask") << "mask" << "" << "" << "";
    // A regular expression is not escaped or translated; the serial number's version only gains
    // the anchors.
    QTest::newRow("regular expression unchanged")
        << "regex" << R"([A-Z]{3}\d+)" << R"(^[A-Z]{3}\d+$)" << R"([A-Z]{3}\d+)";
    QTest::newRow("empty regular expression") << "regex" << "" << "" << "";
}

void TestConfigurationBarcode::validatorsAreStoredAsTyped()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, serialNumber);
    QFETCH(QString, sequenceId);

    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    // Both sections are filled in on the same open page, so a value written under the other
    // section's key would show up in the checks below.
    for (const QString &section : { QStringLiteral("serialNumber"), QStringLiteral("sequenceId") }) {
        // The type comes first, so the text typed next is already read under the right rules.
        QVERIFY(chooseType(section, type));
        // An empty validator is one the operator erased.
        if (text.isEmpty())
            QVERIFY(replaceText(section + QStringLiteral("ValidatorField"), QStringLiteral("A0")));
        QVERIFY(replaceText(section + QStringLiteral("ValidatorField"), text));
    }
    QCOMPARE(validator(QStringLiteral("serialNumber")), serialNumber);
    QCOMPARE(validator(QStringLiteral("sequenceID")), sequenceId);
    // Marks the configuration as changed; only that it happened matters here, as several edits
    // were made.
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));

    // Goes through the file as well: the typed text is stored beside the derived pattern, because
    // the original mask could not be shown again from the pattern alone.
    m_application->saveConfigurationToFile();
    const QJsonObject stored = configurationFile().value(QStringLiteral("validators")).toObject();
    QCOMPARE(stored.value(QStringLiteral("serialNumberValidator")).toString(), type);
    QCOMPARE(stored.value(QStringLiteral("serialNumberSubString")).toString(), text);
    QCOMPARE(stored.value(QStringLiteral("serialNumber")).toString(), serialNumber);
    QCOMPARE(stored.value(QStringLiteral("sequenceIDValidator")).toString(), type);
    QCOMPARE(stored.value(QStringLiteral("sequenceIDSubString")).toString(), text);
    QCOMPARE(stored.value(QStringLiteral("sequenceID")).toString(), sequenceId);
}

void TestConfigurationBarcode::storedValidatorsShowWhenThePageOpens()
{
    // The two pattern keys are left out on purpose, so they keep the blanks from init() and show
    // below whether opening the page wrote to them.
    configuration()->updateValidator({ { QStringLiteral("serialNumberValidator"), QStringLiteral("regex") },
        { QStringLiteral("serialNumberSubString"), QStringLiteral("SN\\d+") },
        { QStringLiteral("sequenceIDValidator"), QString() },
        { QStringLiteral("sequenceIDSubString"), QStringLiteral("AA0") } });
    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    QCOMPARE(item(QStringLiteral("serialNumberTypeComboBox"))->property("contentText").toString(),
        QStringLiteral("RegEx"));
    QCOMPARE(item(QStringLiteral("serialNumberValidatorField"))->property("text").toString(),
        QStringLiteral("SN\\d+"));
    // A validator stored without a type is a mask.
    QCOMPARE(item(QStringLiteral("sequenceIdTypeComboBox"))->property("contentText").toString(),
        QStringLiteral("Mask"));
    QCOMPARE(item(QStringLiteral("sequenceIdValidatorField"))->property("text").toString(), QStringLiteral("AA0"));
    // Opening the page changes nothing.
    QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));
    // The pattern is computed when the operator changes something, not when the page loads, so it
    // is still empty here.
    QCOMPARE(validator(QStringLiteral("serialNumber")), QString());
}

void TestConfigurationBarcode::changingTheTypeStoresAgain()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    // "A0?" is valid both ways with different meanings: as a mask it is a letter, a digit and any
    // character; as a regular expression it is an A with an optional 0.
    QVERIFY(replaceText(QStringLiteral("serialNumberValidatorField"), QStringLiteral("A0?")));
    QCOMPARE(validator(QStringLiteral("serialNumber")), QStringLiteral(R"(^[a-zA-Z]\d.$)"));
    // Drops the calls caused by typing, so the exact comparison below sees the type change alone.
    m_application->clearCalls();

    QVERIFY(chooseType(QStringLiteral("serialNumber"), QStringLiteral("regex")));
    QCOMPARE(validator(QStringLiteral("serialNumberValidator")), QStringLiteral("regex"));
    // The typed text is kept as it was; only the type and the derived pattern change.
    QCOMPARE(validator(QStringLiteral("serialNumberSubString")), QStringLiteral("A0?"));
    QCOMPARE(validator(QStringLiteral("serialNumber")), QStringLiteral("^A0?$"));
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("setConfigChanged()") });

    // Switching back gives the first pattern again, since it is derived from the kept text and not
    // from the previous pattern.
    QVERIFY(chooseType(QStringLiteral("serialNumber"), QStringLiteral("mask")));
    QCOMPARE(validator(QStringLiteral("serialNumber")), QStringLiteral(R"(^[a-zA-Z]\d.$)"));
    // The sequence identifier's validator is its own.
    QCOMPARE(validator(QStringLiteral("sequenceIDValidator")), QString());
    QCOMPARE(validator(QStringLiteral("sequenceID")), QString());
}

// A failed QVERIFY leaves only this helper, not the test that called it, so callers check
// QTest::currentTestFailed() afterwards. The parameter is called validatorType because a parameter
// named type would hide the type() method used below.
void TestConfigurationBarcode::runTest(
    const QString &section, const QString &validatorType, const QString &text, const QString &value)
{
    QVERIFY(chooseType(section, validatorType));
    QVERIFY(replaceText(section + QStringLiteral("ValidatorField"), text));
    QVERIFY(type(item(section + QStringLiteral("TestField")), value));
    QVERIFY(click(item(section + QStringLiteral("TestButton"))));
}

void TestConfigurationBarcode::serialNumberTest_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    QTest::newRow("mask matched") << "mask" << "AA00" << "ab12" << R"(^[a-zA-Z][a-zA-Z]\d\d$)" << true;
    // The four-character pattern does occur in "ab123"; the closing anchor is what refuses the
    // fifth character.
    QTest::newRow("mask, one character too many") << "mask" << "AA00" << "ab123" << R"(^[a-zA-Z][a-zA-Z]\d\d$)"
                                                  << false;
    // In "a123" the second character is a digit where the mask asks for a letter, although the
    // length is right.
    QTest::newRow("mask, a digit for a letter") << "mask" << "AA00" << "a123" << R"(^[a-zA-Z][a-zA-Z]\d\d$)"
                                                << false;
    QTest::newRow("regex matched whole") << "regex" << R"(SN\d+)" << "SN42" << R"(^SN\d+$)" << true;
    // "XSN42" contains a full match, but the serial number has to match from its first character.
    QTest::newRow("regex matched in part only") << "regex" << R"(SN\d+)" << "XSN42" << R"(^SN\d+$)" << false;
    QTest::newRow("mask with a dot") << "mask" << "SN.00" << "SN.12" << R"(^SN\.\d\d$)" << true;
    // Were the dot not escaped, it would stand for any character and "SNx12" would pass.
    QTest::newRow("mask with a dot, another character") << "mask" << "SN.00" << "SNx12" << R"(^SN\.\d\d$)"
                                                        << false;
    QTest::newRow("mask with a plus") << "mask" << "A+0" << "B+1" << R"(^[a-zA-Z]\+\d$)" << true;
    // With an empty validator the editor is still asked, with a pattern that accepts any code,
    // although the stored pattern stays empty.
    QTest::newRow("no validator takes any code") << "mask" << "" << "whatever 1" << ".*" << true;
}

void TestConfigurationBarcode::serialNumberTest()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);

    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    QQuickItem *glyph = item(QStringLiteral("serialNumberResultGlyph"));
    QVERIFY(glyph);
    // No outcome shows before a test has been run, so becoming visible later proves that this test
    // produced it.
    QVERIFY(!glyph->isVisible());
    runTest(QStringLiteral("serialNumber"), type, text, value);
    // Without this return the wait below would run its full time after a failed step and hide the
    // real cause.
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(glyph->isVisible(), StationTest::c_eventuallyMs);
    QCOMPARE(m_editor.patterns().last(), pattern);
    QCOMPARE(glyph->property("name").toString(), matches ? QStringLiteral("icon-ok") : QStringLiteral("icon-cancel"));
    const QColor colour = glyph->property("color").value<QColor>();
    // Compares green with red instead of naming a colour, so a theme may change the shade as long
    // as success stays greener and failure redder.
    QVERIFY2(matches ? colour.green() > colour.red() : colour.red() > colour.green(), qPrintable(colour.name()));
    // The serial number's outcome is the glyph alone.
    QVERIFY(!item(QStringLiteral("serialNumberResultLabel"))->isVisible());
}

void TestConfigurationBarcode::sequenceIdTest_data()
{
    // "shown" is the whole outcome text: the matched part, then " + " and whatever follows it in
    // the code.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");

    QTest::newRow("four digits, then letters") << "regex" << R"((\d{4}))" << "1234ABC" << R"((\d{4}))"
                                               << "Output: 1234 + ABC";
    // The "AB" before the match is left out of the output, and with nothing after the match there
    // is no " + " either.
    QTest::newRow("nothing after the match") << "regex" << R"((\d{4}))" << "AB1234" << R"((\d{4}))"
                                             << "Output: 1234";
    // Four digits in a row are needed and "12AB" has two, so the search fails anywhere in the
    // code.
    QTest::newRow("no match") << "regex" << R"((\d{4}))" << "12AB" << R"((\d{4}))" << "No match";
    // Without anchors the mask is found at "B12"; the leading "xx" is dropped and "yy" is shown as
    // the rest.
    QTest::newRow("mask found within the code") << "mask" << "A00" << "xxB12yy" << R"([a-zA-Z]\d\d)"
                                                << "Output: B12 + yy";
    // The pattern sent takes the whole code, so all of "S-12" is the match and no rest is left.
    QTest::newRow("no validator takes the whole code") << "mask" << "" << "S-12" << "^.*$" << "Output: S-12";
}

void TestConfigurationBarcode::sequenceIdTest()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);

    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    QQuickItem *label = item(QStringLiteral("sequenceIdResultLabel"));
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    runTest(QStringLiteral("sequenceId"), type, text, value);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), StationTest::c_eventuallyMs);
    QCOMPARE(m_editor.patterns().last(), pattern);
    QCOMPARE(label->property("text").toString(), shown);
    // Success is read from the expected text, so the table needs no extra column for it.
    const bool matches = shown != QLatin1String("No match");
    QCOMPARE(label->property("isSuccess").toBool(), matches);
    QCOMPARE(label->property("isError").toBool(), !matches);
    QCOMPARE(item(QStringLiteral("sequenceIdResultGlyph"))->property("name").toString(),
        matches ? QStringLiteral("icon-ok") : QStringLiteral("icon-cancel"));

    // A new validator makes the outcome stale: it goes.
    QVERIFY(replaceText(QStringLiteral("sequenceIdValidatorField"), QStringLiteral("S")));
    // Checked without waiting: the old outcome has to be gone as soon as the text has been
    // replaced.
    QVERIFY(!label->isVisible());
}

void TestConfigurationBarcode::withoutAnEditorThereIsNoTest()
{
    // Stations without the sequence editor have no "editor" at all.
    m_contextObjects.remove(QStringLiteral("editor"));
    const int asked = m_editor.patterns().size();
    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    for (const QString &section : { QStringLiteral("serialNumber"), QStringLiteral("sequenceId") }) {
        QQuickItem *button = item(section + QStringLiteral("TestButton"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        // With an example value typed in, neither Return in the field nor a click on the disabled
        // button may start a test. The click is expected to be delivered; it is the button that
        // must not react.
        QVERIFY(type(item(section + QStringLiteral("TestField")), QStringLiteral("1234")));
        pressKey(Qt::Key_Return);
        QVERIFY(click(button));
        QVERIFY(!item(section + QStringLiteral("ResultGlyph"))->isVisible());
    }
    QCOMPARE(m_editor.patterns().size(), asked);
}

void TestConfigurationBarcode::aValidatorStillPendingIsNotLost_data()
{
    // Two ways to leave a validator uncommitted: asking for a test, and saving the configuration
    // with no further action on the page.
    QTest::addColumn<bool>("testButton");

    QTest::newRow("Test pressed right after typing") << true;
    QTest::newRow("screen saved right after typing") << false;
}

void TestConfigurationBarcode::aValidatorStillPendingIsNotLost()
{
    QFETCH(bool, testButton);

    QVERIFY(showPage(QStringLiteral("ConfigurationBarcode.qml")));
    // The example value goes in first, so the validator is the last thing typed and no later edit
    // in another field can commit it.
    QVERIFY(type(item(QStringLiteral("serialNumberTestField")), QStringLiteral("b7")));
    // The pause after typing never ends here: only the page can commit the edit.
    QQuickItem *field = item(QStringLiteral("serialNumberValidatorField"));
    // One day in milliseconds, 86,400,000, far longer than the test runs and still within an int.
    field->setProperty("commitDelay", 24 * 3600 * 1000);
    QVERIFY(click(field));
    QVERIFY(type(field, QStringLiteral("A0")));
    // Both checks prove the starting point: the text is typed, but nothing has been stored yet.
    QVERIFY(field->property("isCommitPending").toBool());
    QVERIFY(validator(QStringLiteral("serialNumber")).isEmpty());

    if (testButton) {
        QVERIFY(click(item(QStringLiteral("serialNumberTestButton"))));
        // The press has to commit the text before it asks the editor; otherwise the pattern sent
        // would come from the old, empty validator. "b7" is a letter and a digit, so it matches.
        QCOMPARE(m_editor.patterns().last(), QStringLiteral(R"(^[a-zA-Z]\d$)"));
        QCOMPARE(item(QStringLiteral("serialNumberResultGlyph"))->property("name").toString(), QStringLiteral("icon-ok"));
    } else {
        // Runs the pages' save step directly, without a click that could take the focus from the
        // field and commit the text that way.
        m_application->runSaveConfigPages();
    }
    QCOMPARE(validator(QStringLiteral("serialNumberSubString")), QStringLiteral("A0"));
    QCOMPARE(validator(QStringLiteral("serialNumber")), QStringLiteral(R"(^[a-zA-Z]\d$)"));
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
}

QTEST_MAIN(TestConfigurationBarcode)
#include "tst_configuration_barcode.moc"
