// The configuration screen as an operator uses it: its tabs come from the
// real page rules for a logged user of chosen rights, and its leaving
// rules are seen in what it asks of the application, in the configuration
// file written, and in the real folder synchronisation it pauses.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/configuration/tests/configuration_page_fixture.h>
#include <configuration/i_sync_manager.h>
#include <station/shell/application/page_models.h>

#include <QSignalSpy>

class TestConfigurationPage : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstTab_data();
    void firstTab();
    void blankWorkstationNameKeepsTheScreen_data();
    void blankWorkstationNameKeepsTheScreen();
    void changedSettingsAreSavedBeforeTheChoice_data();
    void changedSettingsAreSavedBeforeTheChoice();
    void unchangedScreenLeavesAtOnce();
    void nameTypedJustBeforeLeavingIsKept();
    void pendingEditSurvivesItsPage_data();
    void pendingEditSurvivesItsPage();
    void synchronisationPausedWhileOpen_data();
    void synchronisationPausedWhileOpen();
    void mainScreenCommandSavesAndLeaves();
    void mainScreenCommandIgnoredWhileInactive();
    void lostRightsSaveAndLeave();
    void missingPageLeavesTheAreaEmpty();

protected:
    // Hands over whatever logInUser() stored last, so a user chosen after the screen is shown has
    // no effect on its tabs.
    void prepareStandIns(ConfigurationTest::StandInApplication &application,
        ConfigurationTest::StandInAccessControlManager &accessControl) override
    {
        Q_UNUSED(accessControl)
        application.setConfigurationPagesModel(m_tabs);
        application.setDefaultPageIndex(m_defaultIndex);
    }

private:
    // The tabs and first tab the page rules give a user holding roles.
    void logInUser(const QString &roles, bool editorOnly = false)
    {
        // Needs m_users, which initTestCase() creates.
        const StationApplication::PageModelInputs inputs
            = m_users->inputsFor(roles, editorOnly, StationApplication::ProfileState { true, true, false, false });
        // A failure here returns from this helper alone: the test is marked failed but its caller
        // carries on with the tabs of the previous user.
        QVERIFY(inputs.accessControl);
        m_tabs = m_pageModels.configurationTabs(inputs);
        m_defaultIndex = m_pageModels.defaultConfigurationIndex(inputs);
    }

    // Returns null when the page cannot be shown, and m_quits is then not renewed, so tests check
    // the result before they read the count. The spy starts after the page is up, so a quit sent
    // while opening is not counted. The signal is named as text because QQuickItem has no such C++
    // member to point to.
    QQuickItem *showScreen(const QString &initialTabName = QString(), bool editorOnly = false)
    {
        QQuickItem *page = showPage(QStringLiteral("ConfigurationPage.qml"),
            { { QStringLiteral("initialTabName"), initialTabName } }, editorOnly);
        if (page)
            m_quits = std::make_unique<QSignalSpy>(page, SIGNAL(sigQuitPage()));
        return page;
    }

    // Gives -1 when no page is shown, which cannot be mistaken for a tab.
    int currentIndex() const { return m_page ? m_page->property("currentIndex").toInt() : -1; }
    // An empty name means that no page is shown, that the tab's area is empty, or that the page
    // there has no object name.
    QString currentPageName() const
    {
        const auto *current = m_page ? m_page->property("currentPage").value<QQuickItem *>() : nullptr;
        return current ? current->objectName() : QString();
    }
    QObject *choicePopup() const { return m_page ? m_page->property("choicePopup").value<QObject *>() : nullptr; }
    bool choicePopupOpened() const
    {
        const QObject *popup = choicePopup();
        return popup && popup->property("opened").toBool();
    }
    // Asks the real synchronisation manager without a null check; initTestCase() makes sure that
    // it exists.
    bool syncPaused() const { return configuration()->directories()->syncManager()->isPausedAll(); }

    // Marks a setting changed as a settings page does.
    void changeTorqueUnit(const QString &unit)
    {
        // The value goes straight into the configuration, then the application is told of the
        // change. That second step is recorded as a call, so tests clear the calls after using
        // this helper.
        configuration()->setTorqueUnit(unit);
        QMetaObject::invokeMethod(m_application.get(), "setConfigChanged");
    }

    // Loaded once for the whole run with the three roles the tests use, then asked again for every
    // login.
    std::unique_ptr<StationTest::AccessUsers> m_users;
    StationApplication::PageModels m_pageModels;
    QVariantList m_tabs;
    int m_defaultIndex = 1;
    std::unique_ptr<QSignalSpy> m_quits;
    // A commit pause longer than any test: what it holds is committed only
    // when something else commits it.
    static constexpr int s_neverOnItsOwn = 24 * 60 * 60 * 1000;
};

// The station has to run first, since the configuration and its synchronisation manager are
// checked right after it.
void TestConfigurationPage::initTestCase()
{
    startStation();
    QVERIFY(configuration()->directories()->syncManager());
    m_users = std::make_unique<StationTest::AccessUsers>(
        QStringList { QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("W") });
    QVERIFY(m_users->isLoaded());
}

// Gives each test function and data row the same start: a user with role F, a workstation name
// that does not block leaving, and a torque unit that differs from those the tests set.
void TestConfigurationPage::init()
{
    logInUser(QStringLiteral("F"));
    configuration()->setWorkplaceName(QStringLiteral("Panel 7"));
    configuration()->setTorqueUnit(QStringLiteral("Nm"));
    // One row of synchronisationPausedWhileOpen() ends with the synchronisation still paused;
    // without this, the next test would begin that way.
    configuration()->directories()->resumeAllSync();
}

// The spy watches the page, so it is dropped before the page closes.
void TestConfigurationPage::cleanup()
{
    m_quits.reset();
    closePage();
}

void TestConfigurationPage::cleanupTestCase()
{
    m_users.reset();
    stopStation();
}

// An empty expectedPage means that the page's name is not compared, only the index and the
// highlighted tab.
void TestConfigurationPage::firstTab_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("initialTabName");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedPage");
    QTest::addColumn<bool>("editorOnly");

    // The regional tab is shown to a configuration user only.
    QTest::newRow("regional tab shown") << "C" << "regionalSettings" << 7 << QString() << false;
    // A tab the user may not see is treated like an unknown one: the screen falls back to the
    // default tab, which is index 1 here.
    QTest::newRow("regional tab hidden") << "W" << "regionalSettings" << 1 << "ConfigurationGeneral" << false;
    QTest::newRow("no tab asked") << "F" << "" << 1 << "ConfigurationGeneral" << false;
    QTest::newRow("unknown tab") << "F" << "nowhere" << 1 << "ConfigurationGeneral" << false;
    QTest::newRow("comments tab") << "F" << "comments" << 11 << "ConfigurationComments" << false;
    // An editor with a chosen profile starts on its workplace, whose page
    // is not part of this program yet.
    QTest::newRow("editor default") << "F" << "" << 3 << QString() << true;
    QTest::newRow("editor, unknown tab") << "F" << "nowhere" << 3 << QString() << true;
}

// Replaces the user set by init(), which has to happen before the screen is shown.
void TestConfigurationPage::firstTab()
{
    QFETCH(QString, roles);
    QFETCH(QString, initialTabName);
    QFETCH(int, expectedIndex);
    QFETCH(QString, expectedPage);
    QFETCH(bool, editorOnly);

    logInUser(roles, editorOnly);
    QVERIFY(showScreen(initialTabName, editorOnly));
    QCOMPARE(m_page->objectName(), QStringLiteral("ObjectConfigurationPage"));
    QCOMPARE(currentIndex(), expectedIndex);
    // Goes from the expected index to the tab's item through the model: index 11 gives "comments"
    // and so the item configurationTab_comments. This also ties the order of the model to the
    // order on the screen.
    const QString tabName = m_tabs.at(expectedIndex).toMap().value(DAppData::C_ModelKeyName).toString();
    QQuickItem *tab = item(QStringLiteral("configurationTab_") + tabName);
    QVERIFY(tab);
    QVERIFY(tab->property("highlighted").toBool());
    if (!expectedPage.isEmpty())
        QCOMPARE(currentPageName(), expectedPage);

    if (editorOnly)
        return;
    // A tab the user may not see is not offered.
    const bool regionalShown = roles != QLatin1String("W");
    QCOMPARE(item(QStringLiteral("configurationTab_regionalSettings"))->isVisible(), regionalShown);
}

void TestConfigurationPage::blankWorkstationNameKeepsTheScreen_data()
{
    QTest::addColumn<bool>("fromMenu");

    QTest::newRow("home tab") << true;
    QTest::newRow("main screen command") << false;
}

// A name of spaces alone counts as blank. Both ways of leaving are refused with the same error,
// but the home tab also moves to the page where the name can be typed, while the command leaves
// the current page in place.
void TestConfigurationPage::blankWorkstationNameKeepsTheScreen()
{
    QFETCH(bool, fromMenu);

    configuration()->setWorkplaceName(QStringLiteral("   "));
    QVERIFY(showScreen(QStringLiteral("comments")));
    QCOMPARE(currentPageName(), QStringLiteral("ConfigurationComments"));
    // With a change waiting, the single expected call below shows that the name is checked before
    // anything is saved.
    changeTorqueUnit(QStringLiteral("lbf.ft"));
    m_application->clearCalls();

    if (fromMenu)
        QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
    else
        Q_EMIT m_application->sigCmdCbOpenMainScreen();

    QCOMPARE(m_application->calls(),
        QStringList { QStringLiteral("notifyError(ConfigurationPage_Workstation_Name_Required)") });
    QCOMPARE(m_quits->count(), 0);
    QVERIFY(!choicePopupOpened());
    if (fromMenu) {
        // The general page shows, with the empty name in red.
        QCOMPARE(currentIndex(), 1);
        QCOMPARE(currentPageName(), QStringLiteral("ConfigurationGeneral"));
        QQuickItem *field = item(QStringLiteral("workstationNameField"));
        QVERIFY(field);
        QVERIFY(field->property("isInvalid").toBool());
    } else {
        QCOMPARE(currentPageName(), QStringLiteral("ConfigurationComments"));
    }
}

// The choice is the index of the button pressed, 0 to go ahead and 1 to cancel. A restart does not
// ask the screen to quit, so leaves is true just for the editor's apply, which reloads the
// workspace instead.
void TestConfigurationPage::changedSettingsAreSavedBeforeTheChoice_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("firstButton");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("callsAfterChoice");
    QTest::addColumn<bool>("leaves");

    const QString restartText = QStringLiteral("ConfigurationPage_The_application_will_now_restart_to_apply_the_changes_");
    const QString applyText = QStringLiteral("ConfigurationPage_would_you_like_to_apply_the_changes");
    QTest::newRow("station, restart") << false << 0 << "Configuration_Restart" << restartText
                                      << QStringList { QStringLiteral("doReboot()") } << false;
    QTest::newRow("station, cancel") << false << 1 << "Configuration_Restart" << restartText << QStringList()
                                     << false;
    QTest::newRow("editor, apply") << true << 0 << "Configuration_Apply" << applyText
                                   << QStringList { QStringLiteral("reloadWorkspace()") } << true;
    QTest::newRow("editor, cancel") << true << 1 << "Configuration_Apply" << applyText << QStringList() << false;
}

// The changes are written before the question is asked, so pressing Cancel does not undo the file;
// it only puts off the restart or reload.
void TestConfigurationPage::changedSettingsAreSavedBeforeTheChoice()
{
    QFETCH(bool, editorOnly);
    QFETCH(int, choice);
    QFETCH(QString, firstButton);
    QFETCH(QString, message);
    QFETCH(QStringList, callsAfterChoice);
    QFETCH(bool, leaves);

    // An editor-only station needs no workstation name.
    if (editorOnly) {
        logInUser(QStringLiteral("F"), true);
        // An empty name would stop a full station from leaving, so getting as far as the popup
        // proves that the rule is not applied to an editor.
        configuration()->setWorkplaceName(QString());
    }
    QVERIFY(showScreen(QString(), editorOnly));
    QQuickItem *glyph = item(QStringLiteral("configurationChangedGlyph"));
    QVERIFY(glyph);
    QVERIFY(!glyph->isVisible());

    changeTorqueUnit(QStringLiteral("lbf.ft"));
    QVERIFY(glyph->isVisible());
    QCOMPARE(glyph->property("name").toString(),
        editorOnly ? QStringLiteral("icon-arrows-cw") : QStringLiteral("icon-off"));
    m_application->clearCalls();

    QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
    // The pages hand over their values first and the file is written second; in the other order
    // the file would lack an edit still held by a page.
    QCOMPARE(m_application->calls(),
        (QStringList { QStringLiteral("runSaveConfigPages()"), QStringLiteral("saveConfigurationToFile()") }));
    // The file is read while the question is still unanswered, which proves that the saving did
    // not wait for the choice.
    QCOMPARE(configurationFile()
                 .value(QStringLiteral("regionalSettings"))
                 .toObject()
                 .value(QStringLiteral("torque_unit"))
                 .toString(),
        QStringLiteral("lbf.ft"));
    // The popup reports itself opened a little after the click, hence the retry.
    QTRY_VERIFY(choicePopupOpened());
    QCOMPARE(choicePopup()->property("messageText").toString(), message);
    QQuickItem *button = item(QStringLiteral("choiceButton0"));
    QVERIFY(button);
    QCOMPARE(button->property("title").toString(), firstButton);
    QCOMPARE(item(QStringLiteral("choiceButton1"))->property("title").toString(),
        QStringLiteral("FileBrowserPanel_Cancel"));
    m_application->clearCalls();

    QVERIFY(click(item(QStringLiteral("choiceButton") + QString::number(choice))));
    QTRY_VERIFY(!choicePopupOpened());
    QCOMPARE(m_application->calls(), callsAfterChoice);
    QCOMPARE(m_quits->count(), leaves ? 1 : 0);
    // Cancel stays on the screen, which still offers to leave.
    if (choice == 1) {
        QVERIFY(m_page);
        // The change flag survives a cancel: a second try at leaving brings the question up again
        // and does not quit at once.
        QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
        QTRY_VERIFY(choicePopupOpened());
    }
}

// With nothing changed, home neither saves nor asks. The two calls compared first are those made
// by opening the screen, which resets the change flag so that an earlier change does not count
// here.
void TestConfigurationPage::unchangedScreenLeavesAtOnce()
{
    QVERIFY(showScreen());
    QCOMPARE(m_application->calls(),
        (QStringList { QStringLiteral("catchNfcForMaintenance(true)"), QStringLiteral("resetConfigChanged()") }));
    m_application->clearCalls();

    QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
    QCOMPARE(m_quits->count(), 1);
    QVERIFY(m_application->calls().isEmpty());
    QVERIFY(!choicePopupOpened());
}

// The stored name starts empty, so leaving works only if the typed name is committed before the
// check for a blank one. The expected order shows it: setConfigChanged() comes from that commit
// and precedes the saving.
void TestConfigurationPage::nameTypedJustBeforeLeavingIsKept()
{
    configuration()->setWorkplaceName(QString());
    QVERIFY(showScreen());
    QCOMPARE(currentPageName(), QStringLiteral("ConfigurationGeneral"));
    m_application->clearCalls();

    // Home comes before the typing pause is over.
    QQuickItem *field = item(QStringLiteral("workstationNameField"));
    QVERIFY(field);
    // The pause becomes 86,400,000 milliseconds, which still fits an int, so the commit cannot
    // come from the timer by chance.
    field->setProperty("commitDelay", s_neverOnItsOwn);
    QVERIFY(type(field, QStringLiteral("Panel 9")));
    QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
    QCOMPARE(m_application->calls(),
        (QStringList { QStringLiteral("setConfigChanged()"), QStringLiteral("runSaveConfigPages()"),
            QStringLiteral("saveConfigurationToFile()") }));
    QCOMPARE(configurationFile()
                 .value(QStringLiteral("general"))
                 .toObject()
                 .value(QStringLiteral("workplace_name"))
                 .toString(),
        QStringLiteral("Panel 9"));
    QTRY_VERIFY(choicePopupOpened());
}

// The name field and the spin boxes call their pause differently, so its property is given per
// row. The setting column is the configuration property in which the edit must end up.
void TestConfigurationPage::pendingEditSurvivesItsPage_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("delayProperty");
    QTest::addColumn<QString>("nextTab");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("name, then another tab") << "workstationNameField" << QByteArray("commitDelay") << "comments"
                                            << QByteArray("workplaceName") << QVariant(QStringLiteral("Panel 9"));
    QTest::newRow("inactivity step, then another tab")
        << "inactivityTimeoutSpinBox" << QByteArray("signalDelay") << "comments"
        << QByteArray("inactivityTimeout") << QVariant(1);
    QTest::newRow("threshold step, then home") << "warningThresholdSpinBox" << QByteArray("signalDelay") << "home"
                                               << QByteArray("sequenceWarningThreshold") << QVariant(1);
}

// Covers both ways for a page to go, a switch to another tab and home, with a text field and with
// spin boxes.
void TestConfigurationPage::pendingEditSurvivesItsPage()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, delayProperty);
    QFETCH(QString, nextTab);
    QFETCH(QByteArray, setting);
    QFETCH(QVariant, expected);

    // Both numbers start at 0, so a single press on the increase button gives the expected 1.
    configuration()->setInactivityTimeout(0);
    configuration()->setSequenceWarningThreshold(0);
    QVERIFY(showScreen());
    QCOMPARE(currentPageName(), QStringLiteral("ConfigurationGeneral"));
    QQuickItem *edited = item(control);
    QVERIFY(edited);
    // The edit's own pause never ends while the test runs: only the page
    // going can commit it.
    QVERIFY(edited->setProperty(delayProperty.constData(), s_neverOnItsOwn));
    m_application->clearCalls();

    // The type of the expected value picks the way of editing: text is typed over the selected
    // name, a number is reached with one step.
    if (expected.type() == QVariant::String) {
        QVERIFY(click(edited));
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(expected.toString());
    } else {
        QVERIFY(click(StationTest::findVisualItem(edited, QStringLiteral("spinBoxIncrease"))));
        QTRY_COMPARE(edited->property("value"), expected);
    }
    // The control already shows the new value, yet nobody has been told: the edit is still
    // waiting.
    QVERIFY(m_application->calls().isEmpty());

    QVERIFY(click(item(QStringLiteral("configurationTab_") + nextTab)));
    QCOMPARE(configuration()->property(setting.constData()), expected);
    // Only the first call is compared, because home adds its saving calls after it. value(0) gives
    // an empty string for an empty list, so a missing call fails the comparison instead of
    // stopping the program.
    QCOMPARE(m_application->calls().value(0), QStringLiteral("setConfigChanged()"));
    if (nextTab == QLatin1String("home")) {
        QVERIFY(m_application->calls().contains(QStringLiteral("saveConfigurationToFile()")));
        QTRY_VERIFY(choicePopupOpened());
    } else {
        QCOMPARE(currentPageName(), QStringLiteral("ConfigurationComments"));
    }
}

void TestConfigurationPage::synchronisationPausedWhileOpen_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("pausedAfter");

    QTest::newRow("nothing changed") << false << false << false;
    // A changed configuration restarts the station, which resumes it.
    QTest::newRow("configuration changed") << false << true << true;
    // An editor-only station does not restart for its changes.
    QTest::newRow("editor-only, nothing changed") << true << false << false;
    QTest::newRow("editor-only, configuration changed") << true << true << false;
}

// Opening the screen pauses the synchronisation in all rows. Closing it resumes the work, except
// on a full station with a changed configuration, where it stays paused until the restart.
void TestConfigurationPage::synchronisationPausedWhileOpen()
{
    QFETCH(bool, editorOnly);
    QFETCH(bool, changed);
    QFETCH(bool, pausedAfter);

    if (editorOnly)
        logInUser(QStringLiteral("F"), true);
    // Guards the start: if the synchronisation were already paused, the check after opening would
    // prove nothing.
    QVERIFY(!syncPaused());
    QVERIFY(showScreen(QString(), editorOnly));
    QVERIFY(syncPaused());
    if (changed)
        changeTorqueUnit(QStringLiteral("lbf.ft"));
    m_application->clearCalls();

    // Closes the page directly, without home or the popup, so what follows comes from the page
    // going away and not from a choice.
    closePage();
    QCOMPARE(syncPaused(), pausedAfter);
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("catchNfcForMaintenance(false)") });
}

// The command asks no question: the changed configuration is written and the screen quits once,
// with no restart requested. Unlike home, it does not call runSaveConfigPages().
void TestConfigurationPage::mainScreenCommandSavesAndLeaves()
{
    QVERIFY(showScreen());
    changeTorqueUnit(QStringLiteral("kgf.m"));
    m_application->clearCalls();

    Q_EMIT m_application->sigCmdCbOpenMainScreen();
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("saveConfigurationToFile()") });
    QCOMPARE(m_quits->count(), 1);
    QVERIFY(!choicePopupOpened());
    QCOMPARE(configurationFile()
                 .value(QStringLiteral("regionalSettings"))
                 .toObject()
                 .value(QStringLiteral("torque_unit"))
                 .toString(),
        QStringLiteral("kgf.m"));
}

// The application sends the command whatever page is in front, so the screen must ignore it unless
// it is the active one; otherwise it would quit from behind another page.
void TestConfigurationPage::mainScreenCommandIgnoredWhileInactive()
{
    QVERIFY(showScreen());
    // Another page is on top of the screen.
    m_application->setFunctionMode(DAppData::CeAfmEdition);
    m_application->clearCalls();

    Q_EMIT m_application->sigCmdCbOpenMainScreen();
    QVERIFY(m_application->calls().isEmpty());
    QCOMPARE(m_quits->count(), 0);
}

// Losing the rights overrides the rule about the name: the screen saves and quits although the
// name is blank, and it saves although nothing was changed.
void TestConfigurationPage::lostRightsSaveAndLeave()
{
    configuration()->setWorkplaceName(QStringLiteral("  "));
    QVERIFY(showScreen());
    m_application->clearCalls();

    m_accessControl->setAllowed(false);
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("saveConfigurationToFile()") });
    QCOMPARE(m_quits->count(), 1);
}

// A page that cannot be loaded must not trap the operator: the tab is still selected, its area
// stays empty, one error is logged and the other tabs go on working.
void TestConfigurationPage::missingPageLeavesTheAreaEmpty()
{
    QVERIFY(showScreen());
    QCOMPARE(currentPageName(), QStringLiteral("ConfigurationGeneral"));

    // A tab whose page file is not in the program (here the workplace tab's, renamed).
    QStringList files = m_page->property("pageFiles").toStringList();
    // The file list follows the tab indexes, so entry 3 belongs to the workplace tab. The property
    // was read as a copy, so the changed list has to be written back to take effect.
    files[3] = QStringLiteral("ConfigurationNotInTheProgram.qml");
    m_page->setProperty("pageFiles", files);
    QVERIFY(click(item(QStringLiteral("configurationTab_workplace"))));
    QCOMPARE(currentIndex(), 3);
    QCOMPARE(currentPageName(), QString());
    const QStringList errors = m_application->logLines().filter(QStringLiteral("ERROR:"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("ConfigurationNotInTheProgram.qml")), qPrintable(errors.first()));

    // The screen goes on: another tab shows its page, and home leaves. The
    // screen that failed is forgotten first, so that it loads afresh next time.
    m_application->clearCalls();
    QVERIFY(click(item(QStringLiteral("configurationTab_comments"))));
    QCOMPARE(currentPageName(), QStringLiteral("ConfigurationComments"));
    QVERIFY(m_application->calls().contains(QStringLiteral("forgetFailedScreens()")));
    QVERIFY(click(item(QStringLiteral("configurationTab_home"))));
    // Home quits without a question, so the failed page did not mark the configuration as changed.
    QCOMPARE(m_quits->count(), 1);
}

QTEST_MAIN(TestConfigurationPage)
#include "tst_configuration_page.moc"
