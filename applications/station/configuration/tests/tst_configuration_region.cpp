#include <station/configuration/tests/region_stand_ins.h>
#include <station/configuration/tests/settings_page_fixture.h>
#include <utilities/ui/date_time.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/ui/languages_management.h>

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

using ConfigurationTest::ClockRecordingSystem;

// The regional page as an operator uses it: language, keyboard, units,
// formats, the clock by hand or from a time server, and the time zone.
class TestConfigurationRegion : public SettingsPageFixture
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: the first runs once before the cases, the second once
    // after them, and cleanup after each case, which for a case with a table means after each row.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void languageAndKeyboardAreStored();
    void theKeyboardSeparatorIsNoChoice();
    // A slot ending in _data is not a case of its own. Qt Test calls it to fill the table, then
    // runs the slot of the same name without the ending once per row.
    void unitsAreCommittedAfterThePause_data();
    void unitsAreCommittedAfterThePause();
    void editsStillPendingAreStoredWhenTheScreenSaves_data();
    void editsStillPendingAreStoredWhenTheScreenSaves();
    void formatsAreStoredAndTheTimeRuleFollows();
    void displayDateAndSeconds();
    void switchingTheTimeServerOn();
    void settingTheClockByHand();
    void theClockKeepsItsTimeUntilOnePicks();
    void timeServerAddress_data();
    void timeServerAddress();
    void theDefaultServerLocksTheAddress();
    void regionAndCity();

private:
    //! Shows the page with a system whose clock follows a time server, or not.
    QQuickItem *showRegionPage(bool ntp);
    QStringList applicationCalls() const { return m_application->calls(); }
    // Saves first and then reads the file back, so a value compared here has been through the
    // writing as well. A missing section gives an empty object, whose keys read as an empty string
    // or false.
    QJsonObject storedRegionalSettings()
    {
        m_application->saveConfigurationToFile();
        return configurationFile().value(QStringLiteral("regionalSettings")).toObject();
    }
    //! The native name the page shows for the language \a code.
    static QString languageName(const QString &code)
    {
        // Looks the map up backwards, from code to name. An unknown code gives an empty string,
        // which is why the language case checks the name before choosing it.
        return LanguagesManagement::getAvailableLanguages().key(code);
    }

    // The directory is removed together with this object.
    QTemporaryDir m_compositor;
    // The language the station starts in, which every case starts in again.
    QString m_language;
    //! What the station's clock reads.
    QDateTime m_now { QDate(2026, 3, 18), QTime(9, 0) };
    // The page is given a plain pointer to this object, so the page has to be closed before the
    // object is reset or replaced.
    std::unique_ptr<ClockRecordingSystem> m_system;
};

void TestConfigurationRegion::initTestCase()
{
    // A keyboard choice is written into the compositor's file: one of this test's own.
    QVERIFY(m_compositor.isValid());
    // The path is set before the layouts are loaded and before the station starts, so that neither
    // step works with another compositor file.
    KeyboardManagement::setCompositorConfigFilePath(m_compositor.filePath(QStringLiteral("weston.ini")));
    QCOMPARE(KeyboardManagement::loadAvailableKeyboardLayouts(), 0);
    // The German entry is the one languageAndKeyboardAreStored chooses, so it has to stay in this
    // list.
    LanguagesManagement::initLanguages(
        { { QStringLiteral("languages"), QStringList { "en_GB", "fr_FR", "de_DE" } } });
    m_language = LanguagesManagement::getCurrentLanguageCode();
    // The station's clock reads what the test says, so that a verdict never
    // depends on a minute going by.
    DateTime::setClockFunction([this] { return m_now; });
    // Started last, when the compositor's path, the languages and the clock function are in place.
    // The checks above leave the function when they fail, so the station is not started on a
    // half-made setup.
    startStation();
}

void TestConfigurationRegion::cleanupTestCase()
{
    stopStation();
    // The function installed at the start holds a pointer to this test object. It is taken out
    // while the object still exists, and after the station has stopped.
    DateTime::setClockFunction(nullptr);
    KeyboardManagement::setCompositorConfigFilePath(QString());
}

void TestConfigurationRegion::cleanup()
{
    // A failed check returns from its case at once, so what must be undone even then belongs here.
    // The page goes first because it still refers to the system reset on the next line.
    closePage();
    m_system.reset();
    // A language chosen on the page is not left to the next case (the station
    // ships the help of its own languages only).
    if (LanguagesManagement::getCurrentLanguageCode() != m_language)
        LanguagesManagement::setCurrentLanguageCode(m_language);
    m_now = QDateTime(QDate(2026, 3, 18), QTime(9, 0));
}

QQuickItem *TestConfigurationRegion::showRegionPage(bool ntp)
{
    // The assignment below destroys the previous recorder, so a page that may still be using it is
    // closed beforehand.
    closePage();
    m_system = std::make_unique<ClockRecordingSystem>(ntp);
    // The object is set before the page is loaded, so that the page finds this recorder from its
    // first binding on. Callers wrap the result in QVERIFY, which ends the case when no page came
    // up.
    setContextObject(QStringLiteral("system"), m_system.get());
    return showPage(QStringLiteral("ConfigurationRegion.qml"));
}

void TestConfigurationRegion::languageAndKeyboardAreStored()
{
    QVERIFY(showRegionPage(true));
    // Without this check the comparisons below would also pass with an empty field against an
    // empty setting.
    QVERIFY(!configuration()->getCurrentLanguage().isEmpty() && !configuration()->getKeyboardInput().isEmpty());
    QCOMPARE(item(QStringLiteral("languageComboBox"))->property("contentText").toString(),
        configuration()->getCurrentLanguage());
    QCOMPARE(item(QStringLiteral("keyboardComboBox"))->property("contentText").toString(),
        configuration()->getKeyboardInput());
    QCOMPARE(item(QStringLiteral("torqueField"))->property("text").toString(), configuration()->torqueUnit());
    QVERIFY(!languageName(QStringLiteral("de_DE")).isEmpty());
    QVERIFY(choose(QStringLiteral("languageComboBox"), languageName(QStringLiteral("de_DE"))));
    // The whole list is compared, so order and number count: one choice gives one mark for a hard
    // reboot, then one for the changed configuration.
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));

    // Cleared so that the next list shows the calls of the keyboard choice alone.
    m_application->clearCalls();
    const QStringList layouts = KeyboardManagement::getKeyboardLayouts();
    // An entry starts with its layout code followed by a dash, and the rest is a label. The entry
    // found by "de - " is chosen whole, yet the file is expected to hold just "de".
    const auto german = std::find_if(layouts.cbegin(), layouts.cend(),
        [](const QString &layout) { return layout.startsWith(QLatin1String("de - ")); });
    // The iterator is dereferenced on the next line, which is not allowed for the end of the list.
    QVERIFY(german != layouts.cend());
    QVERIFY(choose(QStringLiteral("keyboardComboBox"), *german));
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));

    const QJsonObject stored = storedRegionalSettings();
    QCOMPARE(stored.value(QStringLiteral("language")).toString(), QStringLiteral("de_DE"));
    QCOMPARE(stored.value(QStringLiteral("keyboard_input")).toString(), QStringLiteral("de"));
    // Nothing of the clock is touched.
    QVERIFY(m_system->calls().isEmpty());
}

void TestConfigurationRegion::theKeyboardSeparatorIsNoChoice()
{
    QVERIFY(showRegionPage(true));
    const QString before = configuration()->getKeyboardInput();
    const QStringList layouts = KeyboardManagement::getKeyboardLayouts();
    // The list of layouts also holds a dividing entry, which starts with "-- " where the others
    // tested here have a code.
    const auto separator = std::find_if(layouts.cbegin(), layouts.cend(),
        [](const QString &layout) { return layout.startsWith(QLatin1String("-- ")); });
    QVERIFY(separator != layouts.cend());
    // The refusal is the expected result: choose has to report false for this entry.
    QVERIFY(!choose(QStringLiteral("keyboardComboBox"), *separator));
    // Polled, since the box may need a moment to show the former layout again. The configuration
    // and the call list are checked afterwards, so a late change would not slip by.
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("keyboardComboBox"))->property("contentText").toString(), before,
        StationTest::c_eventuallyMs);
    QCOMPARE(configuration()->getKeyboardInput(), before);
    QVERIFY(applicationCalls().isEmpty());
}

void TestConfigurationRegion::unitsAreCommittedAfterThePause_data()
{
    // QFETCH looks the columns up by these names and types, so a change here needs the same change
    // in the case. The key is the name of the value within the saved regional settings.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("enter");

    QTest::newRow("torque") << "torqueField" << "torque_unit" << "lbf.ft" << false;
    QTest::newRow("weight") << "weightField" << "weight_unit" << "kg" << false;
    QTest::newRow("distance, with Enter") << "distanceField" << "distance_unit" << "mm" << true;
    // The degree sign lies outside ASCII, so the literal is decoded as UTF-8 explicitly.
    QTest::newRow("temperature") << "temperatureField" << "temperature_unit" << QString::fromUtf8("°F") << false;
}

void TestConfigurationRegion::unitsAreCommittedAfterThePause()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, unit);
    QFETCH(bool, enter);

    QVERIFY(showRegionPage(true));
    QQuickItem *unitField = item(field);
    QVERIFY(click(unitField));
    // Select all and Backspace empty the field, so the unit typed next replaces the old one
    // instead of being added to it.
    QTest::keyClick(unitField->window(), Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    QVERIFY(type(unitField, unit));
    if (enter) {
        // Enter commits at once.
        pressKey(Qt::Key_Return);
        QCOMPARE(storedRegionalSettings().value(key).toString(), unit);
    } else {
        // Waits for the field itself to report that nothing is pending, which ends as soon as the
        // pause is over and needs no knowledge of its length.
        QTRY_COMPARE_WITH_TIMEOUT(unitField->property("isCommitPending").toBool(), false, StationTest::c_eventuallyMs);
        QCOMPARE(storedRegionalSettings().value(key).toString(), unit);
    }
    // The edit counts as one change however many keys it took: "lbf.ft" is six characters, but the
    // configuration is marked once.
    QCOMPARE(applicationCalls().count(QStringLiteral("setConfigChanged()")), 1);
    // A unit is no reason for a reboot, nor for the clock.
    QVERIFY(!applicationCalls().contains(QStringLiteral("setNextRebootHardOne()")));
    QVERIFY(m_system->calls().isEmpty());
}

void TestConfigurationRegion::editsStillPendingAreStoredWhenTheScreenSaves_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("torque") << "torqueField" << "torque_unit" << "in.lbf";
    QTest::newRow("temperature") << "temperatureField" << "temperature_unit" << "K";
    // The one row that concerns the clock as well, so the case expects a call to the system for it
    // and none for the others.
    QTest::newRow("time server") << "ntpServerField" << "customNtp" << "10.1.2.3";
}

void TestConfigurationRegion::editsStillPendingAreStoredWhenTheScreenSaves()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);

    // The address field can only be edited while the default server is off. The custom address
    // starts empty so that the typed one is a real change.
    configuration()->setUseDefaultNtp(false);
    configuration()->setCustomNtp(QString());
    QVERIFY(showRegionPage(true));
    QQuickItem *edited = item(field);
    // The pause after typing never ends here: only the page can commit the edit.
    edited->setProperty("commitDelay", 24 * 3600 * 1000);
    QVERIFY(click(edited));
    QTest::keyClick(edited->window(), Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    QVERIFY(type(edited, text));
    // Shows that the edit is really still waiting. Had it been committed already, the save below
    // would prove nothing about the page.
    QVERIFY(edited->property("isCommitPending").toBool());
    QVERIFY(applicationCalls().isEmpty());

    // Stands for the screen's save: it has to make the page commit the pending text before the
    // file is written and read below.
    m_application->runSaveConfigPages();
    QVERIFY(applicationCalls().contains(QStringLiteral("setConfigChanged()")));
    QCOMPARE(storedRegionalSettings().value(key).toString(), text);
    QCOMPARE(m_system->calls(),
        field == QLatin1String("ntpServerField") ? QStringList { QStringLiteral("setNTP(true)") } : QStringList());
}

void TestConfigurationRegion::formatsAreStoredAndTheTimeRuleFollows()
{
    // Both starting formats differ from the ones chosen below, so each choice is a change.
    configuration()->setFormats(QStringLiteral("24 h"), QStringLiteral("DD/MM/YYYY"));
    QVERIFY(showRegionPage(true));
    QVERIFY(choose(QStringLiteral("dateFormatComboBox"), QStringLiteral("YYYY-MM-DD")));
    QCOMPARE(configuration()->currentDateFormat(), QStringLiteral("YYYY-MM-DD"));
    QCOMPARE(configuration()->currentHourFormat(), QStringLiteral("24 h"));
    // A new date format hands the time rule to the system again, although synchronisation was on
    // already.
    QCOMPARE(m_system->calls(), QStringList { QStringLiteral("setNTP(true)") });

    QVERIFY(item(QStringLiteral("timePicker"))->property("is24").toBool());
    QVERIFY(choose(QStringLiteral("hourFormatComboBox"), QStringLiteral("12 h")));
    QCOMPARE(configuration()->currentHourFormat(), QStringLiteral("12 h"));
    // The time picker follows the hour format.
    QVERIFY(!item(QStringLiteral("timePicker"))->property("is24").toBool());
    QCOMPARE(configuration()->currentDateFormat(), QStringLiteral("YYYY-MM-DD"));
    // The recorder is not cleared between the two choices, so the second setNTP(true) is the one
    // caused by the hour format. The application's list below holds two pairs of calls for the
    // same reason.
    QCOMPARE(m_system->calls(), (QStringList { QStringLiteral("setNTP(true)"), QStringLiteral("setNTP(true)") }));
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()"),
            QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));

    const QJsonObject stored = storedRegionalSettings();
    QCOMPARE(stored.value(QStringLiteral("dateFormat")).toString(), QStringLiteral("YYYY-MM-DD"));
    QCOMPARE(stored.value(QStringLiteral("hourFormat")).toString(), QStringLiteral("12 h"));
    // cleanup does not touch the formats, so they are put back here.
    configuration()->setFormats(QStringLiteral("24 h"), QStringLiteral("DD/MM/YYYY"));
}

void TestConfigurationRegion::displayDateAndSeconds()
{
    // The two boxes start in opposite states, so one click on each covers switching off as well as
    // switching on.
    configuration()->setDisplayDate(true);
    configuration()->setDisplaySeconds(false);
    QVERIFY(showRegionPage(true));
    QVERIFY(item(QStringLiteral("displayDateCheckBox"))->property("checked").toBool());
    QVERIFY(!item(QStringLiteral("displaySecondsCheckBox"))->property("checked").toBool());

    QVERIFY(click(item(QStringLiteral("displayDateCheckBox"))));
    QVERIFY(click(item(QStringLiteral("displaySecondsCheckBox"))));
    QVERIFY(!configuration()->displayDate());
    QVERIFY(configuration()->displaySeconds());
    QCOMPARE(applicationCalls().count(QStringLiteral("setConfigChanged()")), 2);
    const QJsonObject stored = storedRegionalSettings();
    QCOMPARE(stored.value(QStringLiteral("displayDate")).toBool(), false);
    QCOMPARE(stored.value(QStringLiteral("displaySeconds")).toBool(), true);
}

void TestConfigurationRegion::switchingTheTimeServerOn()
{
    QVERIFY(showRegionPage(false));
    QQuickItem *ntp = item(QStringLiteral("ntpCheckBox"));
    QVERIFY(!ntp->property("checked").toBool());
    // A clock set by hand: the pickers show, the server and zone do not.
    QVERIFY(item(QStringLiteral("manualClockRow"))->isVisible());
    QVERIFY(!item(QStringLiteral("ntpServerRow"))->isVisible());
    QVERIFY(!item(QStringLiteral("timezoneRow"))->isVisible());

    QVERIFY(click(ntp));
    // Switching on sends the rule alone. No setClock follows, unlike when the synchronisation is
    // switched off.
    QCOMPARE(m_system->calls(), QStringList { QStringLiteral("setNTP(true)") });
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));
    QVERIFY(!item(QStringLiteral("manualClockRow"))->isVisible());
    QVERIFY(item(QStringLiteral("ntpServerRow"))->isVisible());
    QVERIFY(item(QStringLiteral("timezoneRow"))->isVisible());
}

namespace {

//! The calendar's cell of \a date below \a item, found by the day it holds.
QQuickItem *dayCell(QQuickItem *item, const QDate &date)
{
    // Searches depth first: a child is tested, then everything below it, before its next sibling.
    // The starting item itself is not tested, and the first match wins.
    for (QQuickItem *child : item->childItems()) {
        // An item without this property returns an invalid variant, so items that are not day
        // cells are passed over.
        const QVariant day = child->property("__date");
        if (day.isValid() && day.toDate() == date)
            return child;
        if (QQuickItem *found = dayCell(child, date))
            return found;
    }
    // Null means no such cell exists yet, which the caller uses to keep polling while the calendar
    // is being built.
    return nullptr;
}

} // namespace

void TestConfigurationRegion::settingTheClockByHand()
{
    QVERIFY(showRegionPage(true));
    // The page opened synchronised, so this click switches the time server off and brings up the
    // manual pickers.
    QVERIFY(click(item(QStringLiteral("ntpCheckBox"))));
    QVERIFY(item(QStringLiteral("manualClockRow"))->isVisible());
    QQuickItem *timePicker = item(QStringLiteral("timePicker"));
    QQuickItem *datePicker = item(QStringLiteral("datePicker"));
    const QDateTime opened = timePicker->property("selectedTime").toDateTime();
    // The expected call is built from what the pickers show. The date has no leading zeros: with
    // the pickers at 9:00 on 18 March 2026 the text is setClock(9, 0, 3/18/2026).
    QCOMPARE(m_system->calls(),
        (QStringList { QStringLiteral("setNTP(false)"),
            QStringLiteral("setClock(%1, %2, %3)")
                .arg(opened.time().hour())
                .arg(opened.time().minute())
                .arg(datePicker->property("selectedDate").toDate().toString(QStringLiteral("M/d/yyyy"))) }));

    // A day picked in the calendar: the 18th of the month shown, or the 17th when that is the one shown.
    m_system->clearCalls();
    m_application->clearCalls();
    const QDate shown = datePicker->property("selectedDate").toDate();
    // The day must differ from the one shown, or nothing would have been picked. From 18 March
    // this gives 17 March, and both days exist in every month.
    const QDate picked(shown.year(), shown.month(), shown.day() == 18 ? 17 : 18);
    QVERIFY(click(StationTest::findVisualItem(datePicker, QStringLiteral("pickerButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(datePicker->property("calendarOpen").toBool(), StationTest::c_eventuallyMs);
    QQuickItem *cell = nullptr;
    // The search is repeated on each poll, so cell holds the latest result. A cell can exist
    // before it is laid out, and with no width there would be nothing to click.
    QTRY_VERIFY_WITH_TIMEOUT((cell = dayCell(item(QStringLiteral("calendar")), picked)) && cell->width() > 0,
        StationTest::c_eventuallyMs);
    QVERIFY(click(cell));
    QTRY_VERIFY_WITH_TIMEOUT(!datePicker->property("calendarOpen").toBool(), StationTest::c_eventuallyMs);
    const QString pickedText = picked.toString(QStringLiteral("M/d/yyyy"));
    // Picking a day changes the date only; hour and minute are still those from when the pickers
    // appeared.
    QCOMPARE(m_system->calls(),
        (QStringList { QStringLiteral("setNTP(false)"),
            QStringLiteral("setClock(%1, %2, %3)").arg(opened.time().hour()).arg(opened.time().minute()).arg(pickedText) }));
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));
    QCOMPARE(item(QStringLiteral("datePicker"))->property("displayedValue").toString(), configuration()->dateToString(picked));

    // A time turned on the tumblers and confirmed.
    m_system->clearCalls();
    QVERIFY(click(StationTest::findVisualItem(timePicker, QStringLiteral("pickerButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(timePicker->property("tumblersOpen").toBool(), StationTest::c_eventuallyMs);
    QQuickItem *hours = item(QStringLiteral("hoursTumbler"));
    QQuickItem *minutes = item(QStringLiteral("minutesTumbler"));
    QVERIFY(hours && minutes);
    // Positions count from zero, so index 14 is hour 14 and index 5 is minute 5, as the wait below
    // expects.
    hours->setProperty("currentIndex", 14);
    minutes->setProperty("currentIndex", 5);
    QQuickItem *ok = item(QStringLiteral("okButton"));
    // The picker takes over the turned values on its own time. Confirming before it has both could
    // send the former hour or minute.
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled() && timePicker->property("chosenHour").toInt() == 14
            && timePicker->property("chosenMinute").toInt() == 5,
        StationTest::c_eventuallyMs);
    QVERIFY(click(ok));
    // The day picked earlier is kept, so the clock gets the new time together with that date, and
    // the minute is written as 5, not 05.
    QCOMPARE(m_system->calls(),
        (QStringList { QStringLiteral("setNTP(false)"), QStringLiteral("setClock(14, 5, %1)").arg(pickedText) }));

    // Closing the calendar without a new day gives the clock nothing.
    m_system->clearCalls();
    QVERIFY(click(StationTest::findVisualItem(datePicker, QStringLiteral("pickerButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(datePicker->property("calendarOpen").toBool(), StationTest::c_eventuallyMs);
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!datePicker->property("calendarOpen").toBool(), StationTest::c_eventuallyMs);
    QVERIFY(m_system->calls().isEmpty());
}

void TestConfigurationRegion::theClockKeepsItsTimeUntilOnePicks()
{
    // The time at which the page opens. It differs in day, hour and minute from the later
    // readings, so a value kept from the opening would show up.
    m_now = QDateTime(QDate(2026, 3, 18), QTime(9, 0));
    QVERIFY(showRegionPage(true));
    // The page stays open a while before the synchronisation is switched off.
    m_now = QDateTime(QDate(2026, 3, 19), QTime(10, 20));
    QVERIFY(click(item(QStringLiteral("ntpCheckBox"))));
    // The clock is given the time of the switch, 10:20 on the 19th, not 9:00 on the 18th when the
    // page was loaded.
    QCOMPARE(m_system->calls(),
        (QStringList { QStringLiteral("setNTP(false)"), QStringLiteral("setClock(10, 20, 3/19/2026)") }));
    QCOMPARE(item(QStringLiteral("timePicker"))->property("displayedValue").toString(),
        configuration()->timeToString(m_now));

    // A format chosen later still leaves the clock where it is.
    m_system->clearCalls();
    m_now = QDateTime(QDate(2026, 3, 19), QTime(10, 45));
    QVERIFY(choose(QStringLiteral("dateFormatComboBox"), QStringLiteral("YYYY-MM-DD")));
    // The format sends the clock along again, with the current 10:45. A repeat of the 10:20 sent
    // before would set the station back by 25 minutes.
    QCOMPARE(m_system->calls(),
        (QStringList { QStringLiteral("setNTP(false)"), QStringLiteral("setClock(10, 45, 3/19/2026)") }));
    configuration()->setFormats(QStringLiteral("24 h"), QStringLiteral("DD/MM/YYYY"));
}

void TestConfigurationRegion::timeServerAddress_data()
{
    // The second column selects how the text arrives, through the barcode signal or by typing. The
    // third tells whether the address should reach the configuration.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("IPv4") << "10.0.0.9" << false << true;
    QTest::newRow("host name") << "ntp.example.org" << false << true;
    QTest::newRow("bracketed IPv6") << "[fe80::1]" << false << true;
    // Erasing is accepted as a value and stored, even though the field is then marked invalid.
    QTest::newRow("erased") << "" << false << true;
    QTest::newRow("blank and punctuation") << "bad host!" << false << false;
    // Refused, while the dotted host name above is taken.
    QTest::newRow("bare host") << "localhost" << false << false;
    QTest::newRow("a second line, scanned") << "10.0.0.9\nx" << true << false;
    // The whole text is judged: a good address followed by nothing but a line break is still
    // refused.
    QTest::newRow("a trailing line break, scanned") << "10.0.0.9\n" << true << false;
}

void TestConfigurationRegion::timeServerAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, scanned);
    QFETCH(bool, accepted);

    configuration()->setUseDefaultNtp(false);
    // A valid address to start from: the field opens unmarked, and a refused entry can be seen to
    // leave this value in place.
    configuration()->setCustomNtp(QStringLiteral("pool.example.net"));
    QVERIFY(showRegionPage(true));
    QQuickItem *field = item(QStringLiteral("ntpServerField"));
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("pool.example.net"));
    QVERIFY(!field->property("isInvalid").toBool());
    if (scanned) {
        // The signal carries no target, so the field needs the focus before the code arrives.
        QVERIFY(click(field));
        // The reader's code goes into the focused field and is committed at once.
        emit m_application->sigTextSetByBarcode(address, false);
    } else {
        QVERIFY(replaceText(QStringLiteral("ntpServerField"), address));
    }
    QTRY_COMPARE_WITH_TIMEOUT(field->property("isCommitPending").toBool(), false, StationTest::c_eventuallyMs);
    // The field keeps what was entered even when it is refused, so the operator can correct it.
    QCOMPARE(field->property("text").toString(), address);
    if (accepted) {
        QCOMPARE(configuration()->customNtp(), address);
        QCOMPARE(m_system->calls(), QStringList { QStringLiteral("setNTP(true)") });
        QVERIFY(applicationCalls().contains(QStringLiteral("setConfigChanged()")));
        QCOMPARE(storedRegionalSettings().value(QStringLiteral("customNtp")).toString(), address);
        // An empty address shows red, as every required field does.
        QCOMPARE(field->property("isInvalid").toBool(), address.isEmpty());
    } else {
        QVERIFY(field->property("isInvalid").toBool());
        // Field and configuration differ after a refusal: the field shows "bad host!", say, while
        // the stored address is still pool.example.net. Neither the clock nor the configuration
        // mark is touched.
        QCOMPARE(configuration()->customNtp(), QStringLiteral("pool.example.net"));
        QVERIFY(m_system->calls().isEmpty());
        QVERIFY(!applicationCalls().contains(QStringLiteral("setConfigChanged()")));
    }
}

void TestConfigurationRegion::theDefaultServerLocksTheAddress()
{
    // Starts unlocked, so the first click locks the field and the second frees it again.
    configuration()->setUseDefaultNtp(false);
    QVERIFY(showRegionPage(true));
    QQuickItem *useDefault = item(QStringLiteral("defaultNtpCheckBox"));
    QQuickItem *field = item(QStringLiteral("ntpServerField"));
    QVERIFY(!useDefault->property("checked").toBool());
    QVERIFY(!field->property("readOnly").toBool());

    QVERIFY(click(useDefault));
    QVERIFY(configuration()->useDefaultNtp());
    QVERIFY(field->property("readOnly").toBool());
    QCOMPARE(m_system->calls(), QStringList { QStringLiteral("setNTP(true)") });
    // The file is read after both clicks, so the stored flag is seen turning on and off again.
    QVERIFY(storedRegionalSettings().value(QStringLiteral("useDefaultNtp")).toBool());

    QVERIFY(click(useDefault));
    QVERIFY(!configuration()->useDefaultNtp());
    QVERIFY(!field->property("readOnly").toBool());
    QVERIFY(!storedRegionalSettings().value(QStringLiteral("useDefaultNtp")).toBool());
}

void TestConfigurationRegion::regionAndCity()
{
    // A known zone in another region, so that choosing Asia changes region and city alike.
    configuration()->setRegion(QStringLiteral("Europe"), QStringLiteral("Paris"));
    QVERIFY(showRegionPage(true));
    QCOMPARE(item(QStringLiteral("regionComboBox"))->property("contentText").toString(), QStringLiteral("Europe"));
    QCOMPARE(item(QStringLiteral("cityComboBox"))->property("contentText").toString(), QStringLiteral("Paris"));

    // A new region comes with its first city, a zone the machine knows.
    QVERIFY(choose(QStringLiteral("regionComboBox"), QStringLiteral("Asia")));
    QCOMPARE(configuration()->currentRegion(), QStringLiteral("Asia"));
    // Read after the choice, so this is the list of the new region. The check for Tokyo also shows
    // that the list is not empty, which first() requires.
    const QStringList cities = configuration()->cities();
    QVERIFY(cities.contains(QStringLiteral("Tokyo")));
    QCOMPARE(configuration()->currentCity(), cities.first());
    // Polled because the box has to take over the new region's cities before it can show the first
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("cityComboBox"))->property("contentText").toString(), cities.first(),
        StationTest::c_eventuallyMs);
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));

    // Cleared so that the city choice is seen to cause its own pair of calls.
    m_application->clearCalls();
    QVERIFY(choose(QStringLiteral("cityComboBox"), QStringLiteral("Tokyo")));
    QCOMPARE(configuration()->currentCity(), QStringLiteral("Tokyo"));
    QCOMPARE(applicationCalls(),
        (QStringList { QStringLiteral("setNextRebootHardOne()"), QStringLiteral("setConfigChanged()") }));
    const QJsonObject stored = storedRegionalSettings();
    QCOMPARE(stored.value(QStringLiteral("region")).toString(), QStringLiteral("Asia"));
    QCOMPARE(stored.value(QStringLiteral("city")).toString(), QStringLiteral("Tokyo"));
    // The zone is no matter of the clock's synchronisation.
    QVERIFY(m_system->calls().isEmpty());
}

// Supplies main(), which creates the application object and runs the class. The .moc file is
// included below because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestConfigurationRegion)
#include "tst_configuration_region.moc"
