// The General tab as an operator uses it: typing, the spin boxes' buttons,
// the check boxes and the volume slider, checked in the real configuration
// object, in the configuration file it writes and in what the page asks of
// the application and the access control.
#include <station/configuration/tests/configuration_page_fixture.h>

#include <test_support/station_texts.h>

// Each test function gets known settings from init(), opens ConfigurationGeneral.qml with
// showPage(), finds controls by object name and works them with simulated clicks and keys. The
// outcome is read back from configuration(), from changeMarks() and from savedGeneralSection(). Qt
// Test runs a function once for each row of its _data() partner, with init() and cleanup() around
// every row, and cleanup() closes the page even after a failed check. Whatever the page must find
// on opening, such as a stored name or m_soundAvailable, has to be set before showPage().
class TestConfigurationGeneral : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void init();
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopStation(); }

    void typedNamesAreStoredAfterThePause_data();
    void typedNamesAreStoredAfterThePause();
    void theDefaultLineReadsInTheStationsLanguage();
    void workstationNameRedWhileEmpty_data();
    void workstationNameRedWhileEmpty();
    void emptiedWorkstationNameIsStored();
    void spinBoxSteps_data();
    void spinBoxSteps();
    void checkBoxesStoreTheirSetting_data();
    void checkBoxesStoreTheirSetting();
    void volumeStoredOnRelease();
    void volumeHiddenWithoutSound();
    void customerParametersOpenInTheirPopup();

protected:
    void prepareStandIns(ConfigurationTest::StandInApplication &application,
        ConfigurationTest::StandInAccessControlManager &accessControl) override
    {
        Q_UNUSED(accessControl)
        application.setSoundAvailable(m_soundAvailable);
    }

private:
    // Has the application write the file first, so the section read back reflects the current
    // settings. The method is called by name through the meta-object, so it must remain a slot or
    // be invokable. A missing section comes back as an empty object.
    QJsonObject savedGeneralSection()
    {
        QMetaObject::invokeMethod(m_application.get(), "saveConfigurationToFile");
        return configurationFile().value(QStringLiteral("general")).toObject();
    }
    // Counts the recorded calls whose text is exactly this one. clearCalls() therefore also sets
    // the count back to zero.
    int changeMarks() const { return m_application->calls().count(QStringLiteral("setConfigChanged()")); }
    // The key goes to the window, which hands it to the item with focus, so a test clicks the
    // field first.
    void selectAll() const { QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier); }

    // Set it before showPage() to open the page without sound; init() returns it to true for the
    // next test.
    bool m_soundAvailable = true;
};

void TestConfigurationGeneral::init()
{
    m_soundAvailable = true;
    // typedNamesAreStoredAfterThePause() expects these two names literally while its text is still
    // uncommitted, so change them together.
    configuration()->setWorkplaceName(QStringLiteral("Panel 1"));
    configuration()->setProdLineName(QStringLiteral("Line 1"));
    configuration()->setInactivityTimeout(0);
    configuration()->setSequenceWarningThreshold(0);
    configuration()->setSoundVolume(50);
    // checkBoxesStoreTheirSetting() needs all three boxes unchecked at the start, because its
    // first click must turn the setting on.
    configuration()->setForceAutoLogoutForAllUsers(false);
    configuration()->setHideProductionTimer(false);
    configuration()->setOperatorCannotSelectSequence(false);
}

void TestConfigurationGeneral::typedNamesAreStoredAfterThePause_data()
{
    // Each row names one setting in three ways: the field's object name, the property of the
    // configuration object and the key in the file. For the workstation these are
    // workstationNameField, workplaceName and workplace_name.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("fileKey");

    QTest::newRow("workstation name") << "workstationNameField" << QByteArray("workplaceName") << "workplace_name";
    QTest::newRow("line name") << "lineNameField" << QByteArray("prodLineName") << "production_line_name";
}

void TestConfigurationGeneral::typedNamesAreStoredAfterThePause()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, setting);
    QFETCH(QString, fileKey);

    QQuickItem *page = showPage(QStringLiteral("ConfigurationGeneral.qml"));
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("ConfigurationGeneral"));
    QQuickItem *input = item(field);
    QVERIFY(input);
    // The pause is held open while typing, so that however slowly the keys
    // arrive, none of them ends it.
    const int pause = input->property("commitDelay").toInt();
    // A page that has no pause at all must fail here, since the long delay set next would hide it.
    QVERIFY(pause > 0);
    // The product is 86,400,000, a day in milliseconds, which still fits a 32-bit int.
    QVERIFY(input->setProperty("commitDelay", 24 * 60 * 60 * 1000));
    QVERIFY(click(input));
    // With the old name selected, typing replaces it; otherwise "Cell 42" would be added to "Panel
    // 1".
    selectAll();
    typeText(QStringLiteral("Cell 42"));
    // Nothing is stored keystroke by keystroke.
    QCOMPARE(configuration()->property(setting.constData()).toString(), setting == "workplaceName"
            ? QStringLiteral("Panel 1") : QStringLiteral("Line 1"));
    QCOMPARE(changeMarks(), 0);

    // The pause runs again from now, and its end commits the text.
    QVERIFY(input->setProperty("commitDelay", pause));
    // The check is polled, by default for up to five seconds, so the page's own pause has to be
    // shorter than that.
    QTRY_COMPARE(configuration()->property(setting.constData()).toString(), QStringLiteral("Cell 42"));
    // Seven typed characters give one mark, because the text is committed as a whole.
    QCOMPARE(changeMarks(), 1);
    QCOMPARE(savedGeneralSection().value(fileKey).toString(), QStringLiteral("Cell 42"));

    // Enter commits at once; the same text again is no change.
    QVERIFY(click(input));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(changeMarks(), 1);
}

// The line the station names at its first start, "Default line", reads in
// French on a French station, and stays stored in English until someone
// names the line otherwise.
void TestConfigurationGeneral::theDefaultLineReadsInTheStationsLanguage()
{
    const StationTest::ScopedStationTexts french(QStringLiteral("fr_FR"));
    // Checked before the page opens, so that missing texts fail here and not later as a wrong line
    // name.
    QVERIFY(french.isLoaded());
    configuration()->setProdLineName(QStringLiteral("Default line"));
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *input = item(QStringLiteral("lineNameField"));
    QVERIFY(input);
    QTRY_COMPARE(input->property("text").toString(), QStringLiteral("Ligne par défaut"));

    // Enter on the shown text changes nothing.
    QVERIFY(click(input));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // If the page committed what it shows, the stored name would now be "Ligne par défaut".
    QCOMPARE(configuration()->prodLineName(), QStringLiteral("Default line"));
    QCOMPARE(changeMarks(), 0);

    // A name of its own is stored as typed.
    QVERIFY(click(input));
    selectAll();
    typeText(QStringLiteral("Ligne 2"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(configuration()->prodLineName(), QStringLiteral("Ligne 2"));
    QCOMPARE(savedGeneralSection().value(QStringLiteral("production_line_name")).toString(), QStringLiteral("Ligne 2"));
}

void TestConfigurationGeneral::workstationNameRedWhileEmpty_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("red");

    QTest::newRow("named") << "Panel 1" << false;
    QTest::newRow("empty") << "" << true;
    // Three spaces are not an empty string, yet they must be marked like one, so a plain length
    // test in the page would fail this row.
    QTest::newRow("spaces only") << "   " << true;
}

void TestConfigurationGeneral::workstationNameRedWhileEmpty()
{
    QFETCH(QString, stored);
    QFETCH(bool, red);

    configuration()->setWorkplaceName(stored);
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *input = item(QStringLiteral("workstationNameField"));
    QVERIFY(input);
    // Compared without waiting: the mark has to be right as soon as the page is up.
    QCOMPARE(input->property("isInvalid").toBool(), red);
    // The line name is not required.
    configuration()->setProdLineName(QString());
    QTRY_COMPARE(item(QStringLiteral("lineNameField"))->property("text").toString(), QString());
    QVERIFY(!item(QStringLiteral("lineNameField"))->property("isInvalid").toBool());
}

void TestConfigurationGeneral::emptiedWorkstationNameIsStored()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *input = item(QStringLiteral("workstationNameField"));
    QVERIFY(click(input));
    selectAll();
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    // The field turns invalid at once, while the stored name follows only after the pause. The
    // mark is a warning and does not hold the empty name back.
    QVERIFY(input->property("isInvalid").toBool());
    QTRY_COMPARE(configuration()->workplaceName(), QString());
    QCOMPARE(changeMarks(), 1);
}

void TestConfigurationGeneral::spinBoxSteps_data()
{
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("expected");

    // The steps differ by direction. Going up from 0 the box counts 1, 2, 3, 4, 5 and then 10, 15
    // and so on; going down it keeps to fives, so 5 is followed directly by 0.
    QList<int> inactivityUp { 1, 2, 3, 4, 5 };
    for (int minutes = 10; minutes <= 60; minutes += 5)
        inactivityUp << minutes;
    QList<int> inactivityDown;
    for (int minutes = 55; minutes >= 5; minutes -= 5)
        inactivityDown << minutes;
    inactivityDown << 0;
    QList<int> thresholdUp { 1, 2, 3, 4, 5 };
    for (int percent = 10; percent <= 100; percent += 5)
        thresholdUp << percent;
    QList<int> thresholdDown;
    for (int percent = 95; percent >= 5; percent -= 5)
        thresholdDown << percent;
    thresholdDown << 0;

    QTest::newRow("inactivity up") << "inactivityTimeoutSpinBox" << QByteArray("inactivityTimeout") << 0
                                   << "spinBoxIncrease" << inactivityUp;
    QTest::newRow("inactivity down") << "inactivityTimeoutSpinBox" << QByteArray("inactivityTimeout") << 60
                                     << "spinBoxDecrease" << inactivityDown;
    QTest::newRow("threshold up") << "warningThresholdSpinBox" << QByteArray("sequenceWarningThreshold") << 0
                                  << "spinBoxIncrease" << thresholdUp;
    QTest::newRow("threshold down") << "warningThresholdSpinBox" << QByteArray("sequenceWarningThreshold")
                                    << 100 << "spinBoxDecrease" << thresholdDown;
    // Starts on the value where the two step sizes meet: one click down must give 0, not 4.
    QTest::newRow("inactivity down from 5") << "inactivityTimeoutSpinBox" << QByteArray("inactivityTimeout")
                                            << 5 << "spinBoxDecrease" << QList<int> { 0 };
}

void TestConfigurationGeneral::spinBoxSteps()
{
    QFETCH(QString, spinBox);
    QFETCH(QByteArray, setting);
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(QList<int>, expected);

    // setProperty() returns false for a name the object does not declare, so a misspelt setting in
    // a row fails here.
    QVERIFY(configuration()->setProperty(setting.constData(), start));
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *box = item(spinBox);
    QVERIFY(box);
    QCOMPARE(box->property("value").toInt(), start);
    // Searched inside this box, because both spin boxes use the same object names for their
    // buttons.
    QQuickItem *step = StationTest::findVisualItem(box, button);
    QVERIFY(step);

    // Click after click until the end of the range disables the button.
    QList<int> seen;
    // The limit allows one click more than expected. With the single expected value 0, a button
    // that never disables stops after two clicks, and the longer list then fails the comparison
    // instead of looping forever.
    while (step->isEnabled() && seen.size() <= expected.size()) {
        const int before = box->property("value").toInt();
        QVERIFY(click(step));
        // Each click must be seen to change the value before the next, so no step is missed or
        // recorded twice.
        QTRY_VERIFY(box->property("value").toInt() != before);
        seen << box->property("value").toInt();
    }
    QCOMPARE(seen, expected);
    // The setting may follow the box with a delay, so it is waited for; for the same reason the
    // number of change marks is left open below.
    QTRY_COMPARE(configuration()->property(setting.constData()).toInt(), expected.last());
    QVERIFY(changeMarks() >= 1);

    // The value is set with the buttons and arrows only.
    QQuickItem *editor = StationTest::findVisualItem(box, QStringLiteral("spinBoxEditor"));
    QVERIFY(editor);
    QVERIFY(editor->property("readOnly").toBool());
}

void TestConfigurationGeneral::checkBoxesStoreTheirSetting_data()
{
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("fileKey");
    // True only for the setting that the page must also pass on to the access control.
    QTest::addColumn<bool>("tellsAccessControl");

    QTest::newRow("force auto-logout") << "forceAutoLogoutCheckBox" << QByteArray("forceAutoLogoutForAllUsers")
                                       << "forceAutoLogoutForAllUsers" << true;
    QTest::newRow("hide production timer") << "hideProductionTimerCheckBox" << QByteArray("hideProductionTimer")
                                           << "hideProductionTimer" << false;
    QTest::newRow("operators cannot select") << "operatorCannotSelectSequenceCheckBox"
                                             << QByteArray("operatorCannotSelectSequence")
                                             << "operatorCannotSelectSequence" << false;
}

void TestConfigurationGeneral::checkBoxesStoreTheirSetting()
{
    QFETCH(QString, checkBox);
    QFETCH(QByteArray, setting);
    QFETCH(QString, fileKey);
    QFETCH(bool, tellsAccessControl);

    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *box = item(checkBox);
    QVERIFY(box);
    QVERIFY(!box->property("checked").toBool());

    QVERIFY(click(box));
    // No waiting here: unlike a typed name, a check box stores its setting with the click itself.
    QCOMPARE(configuration()->property(setting.constData()).toBool(), true);
    QCOMPARE(changeMarks(), 1);
    QCOMPARE(savedGeneralSection().value(fileKey).toBool(), true);

    QVERIFY(click(box));
    QCOMPARE(configuration()->property(setting.constData()).toBool(), false);
    QVERIFY(!box->property("checked").toBool());
    QCOMPARE(changeMarks(), 2);
    QCOMPARE(savedGeneralSection().value(fileKey).toBool(), false);

    // The list covers both clicks in order. For the other two boxes it is empty, so any call to
    // the access control fails the test.
    const QStringList expected = tellsAccessControl
        ? QStringList { QStringLiteral("setForceAutoLogoutForAllUsers(true)"),
              QStringLiteral("setForceAutoLogoutForAllUsers(false)") }
        : QStringList();
    QCOMPARE(m_accessControl->calls(), expected);
}

void TestConfigurationGeneral::volumeStoredOnRelease()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *slider = item(QStringLiteral("soundVolumeSlider"));
    QVERIFY(slider);
    QVERIFY(slider->isVisible());
    QQuickItem *control = StationTest::findVisualItem(slider, QStringLiteral("sliderControl"));
    QVERIFY(control);

    // A click takes the slider to where it lands, in steps of ten.
    QVERIFY(click(control));
    const int clicked = slider->property("value").toInt();
    // Where the click lands depends on the layout, so only the step size is checked and later
    // values are counted from this one.
    QCOMPARE(clicked % 10, 0);
    QCOMPARE(configuration()->getSoundVolume(), clicked);
    QVERIFY(m_application->calls().contains(QStringLiteral("playTestSound()")));
    // At 100 the key press below would have no step left to take.
    QVERIFY(clicked < 100);
    // Forgets the calls made by the click, so that the list compared below holds only what the key
    // causes.
    m_application->clearCalls();

    // One step right, and the operator hears the new volume on letting go.
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QCOMPARE(slider->property("value").toInt(), clicked + 10);
    QCOMPARE(configuration()->getSoundVolume(), clicked + 10);
    // Compares the whole list, so order and number count: one change mark, then one sound. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(m_application->calls(),
        (QStringList { QStringLiteral("setConfigChanged()"), QStringLiteral("playTestSound()") }));
    QCOMPARE(savedGeneralSection().value(QStringLiteral("sound_volume")).toInt(), clicked + 10);
}

void TestConfigurationGeneral::volumeHiddenWithoutSound()
{
    // Must come before showPage(), and after init(), which has just set it to true.
    m_soundAvailable = false;
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *slider = item(QStringLiteral("soundVolumeSlider"));
    QVERIFY(slider);
    QVERIFY(!slider->isVisible());

    // Sound turning up while the page is open must show the slider at once, without reopening the
    // page.
    m_application->setSoundAvailable(true);
    QVERIFY(slider->isVisible());
}

void TestConfigurationGeneral::customerParametersOpenInTheirPopup()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationGeneral.qml")));
    QQuickItem *button = item(QStringLiteral("ravikParametersButton"));
    QVERIFY(button);

    QVERIFY(click(button));
    // Read after the click and without waiting, so the loader must have created its item by the
    // time the click returns.
    QObject *popup = item(QStringLiteral("ravikParametersLoader"))->property("item").value<QObject *>();
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("ConfigurationRavikParameters"));
    QTRY_VERIFY(popup->property("opened").toBool());
    // Comparing the filtered lines with an empty list prints any error line when the check fails.
    QCOMPARE(m_application->logLines().filter(QStringLiteral("ERROR:")), QStringList());

    // Closed, it leaves the page as it was; a second click opens it again.
    QVERIFY(click(item(QStringLiteral("ravikSaveButton"))));
    QTRY_VERIFY(!popup->property("opened").toBool());
    // The setting can change only if the click reaches the box, which shows that the closed popup
    // no longer catches input.
    QVERIFY(click(item(QStringLiteral("hideProductionTimerCheckBox"))));
    QVERIFY(configuration()->hideProductionTimer());
    QVERIFY(click(button));
    // The pointer is the one read after the first click, so the loader has to keep its item alive
    // while the popup is closed.
    QTRY_VERIFY(popup->property("opened").toBool());
}

QTEST_MAIN(TestConfigurationGeneral)
#include "tst_configuration_general.moc"
