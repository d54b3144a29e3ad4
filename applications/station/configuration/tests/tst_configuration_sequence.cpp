#include <station/configuration/tests/configuration_file_choice.h>
#include <station/configuration/tests/configuration_page_fixture.h>
#include <station/configuration/tests/configuration_test_sequencer.h>

#include <utilities/models/sequence_io_relation.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

// The Sequence tab as an operator uses it: the launch options and their
// exclusions, the code-to-sequence table with its popup, the ready-status
// output and the launch script's files, checked in what the configuration
// holds and, after saving, in config_system.json.
class TestConfigurationSequence : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first case and cleanupTestCase() once after the last, so
    // settings changed by one case would still be there in the next without init().
    void initTestCase() { startStation(); }
    void cleanupTestCase() { stopStation(); }
    // Runs before each test function and before each data row, with cleanup() closing the page
    // after it, so every row of a data-driven test starts from the same settings.
    void init();
    void cleanup() { closePage(); }

    // Qt Test pairs this slot with the test by the _data suffix, so the two names have to change
    // together.
    void launchOptionsExcludeEachOther_data();
    void launchOptionsExcludeEachOther();
    void ioLaunchNeedsTheInternalTool();
    void ioLaunchIsKeptWhenThePageOpensWithoutTheTool();
    void autoSerialNumberGoesWithTheLoop();
    void relationBoxesFollowTheEnabledInputs();
    void withoutEnabledInputsOnlyCodeOneIsAccepted();
    void addingARelationStoresIt();
    void theListNamesSequencesInWordsAndStoresTheBaseName();
    void aDuplicateCodeKeepsThePopupOpen();
    void editingKeepsTheSequenceAcrossAReload();
    void deletingARelation();
    void statusOutputIsStored();
    void scriptFilesAreInstalledAndStored();

private:
    QQuickItem *showSequencePage();
    QQuickItem *openRelationPopup();
    // Looks the child up below one parent because names such as fileField or itemCell0 are not
    // unique on the page.
    QQuickItem *within(const QString &parent, const QString &child) const
    {
        return StationTest::findVisualItem(item(parent), child);
    }
    // False stands both for an unticked box and for a name that finds no item.
    bool checked(const QString &name) const { return item(name) && item(name)->property("checked").toBool(); }
    // Saves first and then reads the file back, so each call rewrites config_system.json with the
    // current configuration. Through QJsonValue's defaults, a key the file lacks reads as false,
    // zero or an empty string.
    QJsonObject storedSequencer()
    {
        m_application->saveConfigurationToFile();
        return configurationFile().value(QStringLiteral("sequencer")).toObject();
    }
    //! Plays the operator's choice of \a fullPath in the file browser of the selector \a selectorName.
    bool chooseFile(const QString &selectorName, const QString &fullPath)
    {
        // The shared helper is a free function, so it is given the fixture's click() as a callback
        // for the buttons it has to press.
        return ConfigurationTest::chooseFile(
            item(selectorName), fullPath, [this](QQuickItem *button) { return click(button); });
    }
    static QVariantList launchInputs();

    // One object serves all cases and is handed to the page by address, so it has to outlive each
    // page. Its sequences and recorded calls are reset in init().
    ConfigurationTest::StandInSequencer m_sequencer;
};

// Clears the settings these cases change. A new case that touches another sequencer setting needs
// it reset here too, or the value carries over into later cases.
void TestConfigurationSequence::init()
{
    DBeConfiguration *settings = configuration();
    settings->setSequenceAutoLaunch(false);
    settings->setSequenceAutoSerialNumber(false);
    settings->setSequenceIoLaunch(false);
    settings->setSequenceScriptLaunch(false);
    settings->setSequenceStatusOutput(QString());
    settings->setSequenceScriptPath(QString());
    settings->setSequenceScriptData(QString());
    settings->sequenceIoRelations()->clear();
    m_sequencer.setSequences({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma") });
    // Cleared after the sequences are set, so a case finds only the calls made from here on.
    m_sequencer.clearCalls();
    // Has to happen before a case shows the page, which looks this object up by name.
    setContextObject(QStringLiteral("sequencer"), &m_sequencer);
}

// The values are bit weights: 1, 2 and 4 for the boxes 0, 1 and 2. With the first and third
// enabled, the mask the popup works out is 1 + 4 = 5, a number several cases below depend on.
QVariantList TestConfigurationSequence::launchInputs()
{
    auto input = [](const QString &name, int value, bool enabled) {
        return QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("value"), value },
            { QStringLiteral("enabled"), enabled } };
    };
    // Input 2 is linked to no device channel.
    return { input(QStringLiteral("IN1"), 1, true), input(QStringLiteral("IN2"), 2, false),
        input(QStringLiteral("IN3"), 4, true) };
}

// Shows the page as it looks with the tool present. Returns null if the page does not load, so
// callers wrap it in QVERIFY. Cases about a missing tool call showPage() directly instead.
QQuickItem *TestConfigurationSequence::showSequencePage()
{
    QQuickItem *page = showPage(QStringLiteral("ConfigurationSequence.qml"));
    if (page) {
        // Set only once the page exists, so the page takes the inputs, the outputs and the
        // connection as changes while it is open. A case that needs other inputs replaces them
        // after this function returns.
        m_application->setInternalGpioLaunchInputs(launchInputs());
        m_application->setInternalGpio(QStringLiteral("digitalOutput"),
            { QStringLiteral("OUT1"), QStringLiteral("OUT2"), QStringLiteral("OUT3") });
        m_application->setInternalGpioToolConnected(true);
    }
    return page;
}

// Presses the table's add button and waits until the popup is fully open. Returns the form inside
// the popup, whose visibility the cases use to tell whether it has closed, or null if a step
// fails.
QQuickItem *TestConfigurationSequence::openRelationPopup()
{
    if (!click(within(QStringLiteral("relationTable"), QStringLiteral("addButton"))))
        return nullptr;
    QQuickItem *form = item(QStringLiteral("relationForm"));
    // The popup object is reached through a property of the page; its mask, title and acceptance
    // state are read from it, while the fields and boxes are found by name.
    QObject *popup = m_page->property("relationPopup").value<QObject *>();
    // Opened, not only shown: the popup reacts to being opened.
    if (!form || !popup || !StationTest::waitUntil([popup] { return popup->property("opened").toBool(); }))
        return nullptr;
    return form;
}

// Each row gives the state before the click, the box clicked and the state after it. The rows
// cover both directions of the exclusion, the one pair that may be on together, and switching an
// option off.
void TestConfigurationSequence::launchOptionsExcludeEachOther_data()
{
    QTest::addColumn<QString>("initial");  // loop, I/O, script: "1" on, "0" off
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("loop clears the I/O launch") << "010" << "loopSequencesCheck" << "100";
    QTest::newRow("I/O clears loop and script") << "101" << "ioLaunchCheck" << "010";
    QTest::newRow("script clears the I/O launch") << "010" << "scriptLaunchCheck" << "001";
    QTest::newRow("loop and script go together") << "001" << "loopSequencesCheck" << "101";
    QTest::newRow("I/O off touches nothing else") << "010" << "ioLaunchCheck" << "000";
}

// For the row "101" with ioLaunchCheck, the page opens with loop and script on; one click has to
// leave only the I/O launch on, "010", in the boxes and in the saved file.
void TestConfigurationSequence::launchOptionsExcludeEachOther()
{
    QFETCH(QString, initial);
    QFETCH(QString, clicked);
    QFETCH(QString, expected);
    // Set before the page is shown, so the page opens in the row's starting state and the click is
    // the only change made through it.
    configuration()->setSequenceAutoLaunch(initial.at(0) == '1');
    configuration()->setSequenceIoLaunch(initial.at(1) == '1');
    configuration()->setSequenceScriptLaunch(initial.at(2) == '1');
    QVERIFY(showSequencePage());
    // A click on a disabled box has no effect, so the rows that click this one need the tool that
    // showSequencePage() connects.
    QVERIFY(item(QStringLiteral("ioLaunchCheck"))->isEnabled());

    QVERIFY(click(item(clicked)));

    const bool loop = expected.at(0) == '1', io = expected.at(1) == '1', script = expected.at(2) == '1';
    QCOMPARE(checked(QStringLiteral("loopSequencesCheck")), loop);
    QCOMPARE(checked(QStringLiteral("ioLaunchCheck")), io);
    QCOMPARE(checked(QStringLiteral("scriptLaunchCheck")), script);
    // The automatic serial number goes with the loop, the table with the I/O launch.
    QCOMPARE(item(QStringLiteral("autoSerialNumberCheck"))->isVisible(), loop);
    QCOMPARE(item(QStringLiteral("ioLaunchSection"))->isVisible(), io);
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));

    const QJsonObject stored = storedSequencer();
    QCOMPARE(stored.value(QStringLiteral("sequenceAutoLaunch")).toBool(), loop);
    QCOMPARE(stored.value(QStringLiteral("sequenceIoLaunch")).toBool(), io);
    QCOMPARE(stored.value(QStringLiteral("sequenceScriptLaunch")).toBool(), script);
}

// Uses showPage() directly, so the case begins without a connected tool and controls the
// connection itself: absent, present, then gone again.
void TestConfigurationSequence::ioLaunchNeedsTheInternalTool()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationSequence.qml")));
    QQuickItem *ioBox = item(QStringLiteral("ioLaunchCheck"));
    QVERIFY(!ioBox->isEnabled());
    // click() reports that the click was delivered, not that it changed anything: it has to
    // succeed on the disabled box too, and the checks after it show that the option stayed off.
    QVERIFY(click(ioBox));
    QVERIFY(!checked(QStringLiteral("ioLaunchCheck")));
    QVERIFY(!configuration()->sequenceIoLaunch());

    m_application->setInternalGpioToolConnected(true);
    QVERIFY(ioBox->isEnabled());
    QVERIFY(click(ioBox));
    QVERIFY(configuration()->sequenceIoLaunch());
    // Drops the record of the click above, so the exact comparison below sees only what the loss
    // of the tool causes: one setConfigChanged().
    m_application->clearCalls();

    // The tool goes away: the option is given up and stored so.
    m_application->setInternalGpioToolConnected(false);
    // Only the change from connected to disconnected gives the option up. The next case covers a
    // page that opens with the tool already absent.
    QTRY_VERIFY(!checked(QStringLiteral("ioLaunchCheck")));
    QVERIFY(!configuration()->sequenceIoLaunch());
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("setConfigChanged()") });
    QCOMPARE(storedSequencer().value(QStringLiteral("sequenceIoLaunch")).toBool(), false);
}

void TestConfigurationSequence::ioLaunchIsKeptWhenThePageOpensWithoutTheTool()
{
    // The tool may not be there yet when the page opens: a stored I/O
    // launch is shown as it is, not given up.
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(showPage(QStringLiteral("ConfigurationSequence.qml")));
    QQuickItem *ioBox = item(QStringLiteral("ioLaunchCheck"));
    QVERIFY(!ioBox->isEnabled());
    // Disabled and ticked at once: the operator cannot change the option, but still sees what is
    // stored.
    QVERIFY(checked(QStringLiteral("ioLaunchCheck")));
    QVERIFY(configuration()->sequenceIoLaunch());
    // Opening the page must not mark the configuration as changed, since nothing was edited.
    QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));
}

void TestConfigurationSequence::autoSerialNumberGoesWithTheLoop()
{
    QVERIFY(showSequencePage());
    // The item is found while it is still invisible, so the same pointer can be used once the loop
    // option reveals it.
    QQuickItem *serialBox = item(QStringLiteral("autoSerialNumberCheck"));
    QVERIFY(!serialBox->isVisible());
    QVERIFY(click(item(QStringLiteral("loopSequencesCheck"))));
    QTRY_VERIFY(serialBox->isVisible());
    // The click on the loop box marks the configuration as changed as well; without this the exact
    // comparison below would find more than one call.
    m_application->clearCalls();

    QVERIFY(click(serialBox));
    QVERIFY(configuration()->sequenceAutoSerialNumber());
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("setConfigChanged()") });
    QCOMPARE(storedSequencer().value(QStringLiteral("sequenceAutoSerialNumber")).toBool(), true);

    // The second click checks the way back: false has to reach the file in place of the true saved
    // a moment ago.
    QVERIFY(click(serialBox));
    QVERIFY(!configuration()->sequenceAutoSerialNumber());
    QCOMPARE(storedSequencer().value(QStringLiteral("sequenceAutoSerialNumber")).toBool(), false);
}

// Covers the link between the code field and the input boxes in both directions, the range of
// accepted codes and cancelling with Escape.
void TestConfigurationSequence::relationBoxesFollowTheEnabledInputs()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(showSequencePage());
    QQuickItem *form = openRelationPopup();
    QVERIFY(form);
    QObject *popup = m_page->property("relationPopup").value<QObject *>();
    // Inputs 1 and 3 are enabled, so the mask is 1 + 4 = 5.
    QCOMPARE(popup->property("enabledMask").toInt(), 5);
    QCOMPARE(popup->property("title").toString(), QStringLiteral("ConfigurationSequence_Add_relation"));
    QVERIFY(m_sequencer.calls().contains(QStringLiteral("loadSequencesDirectory()")));
    QVERIFY(item(QStringLiteral("inputBox_0"))->isEnabled());
    QVERIFY(!item(QStringLiteral("inputBox_1"))->isEnabled());
    QVERIFY(item(QStringLiteral("inputBox_2"))->isEnabled());
    QQuickItem *code = item(QStringLiteral("codeField"));
    // pressKey() names no item, so the Backspace and Escape presses of this case depend on the
    // focus being in the popup.
    QVERIFY(code->hasActiveFocus());

    // Typed 7: the enabled boxes of its bits only, and out of range.
    QVERIFY(type(code, QStringLiteral("7")));
    // 7 is 1 + 2 + 4, but the box for 2 belongs to a disabled input and stays clear. The code is
    // refused because 7 is above the mask of 5.
    QVERIFY(checked(QStringLiteral("inputBox_0")));
    QVERIFY(!checked(QStringLiteral("inputBox_1")));
    QVERIFY(checked(QStringLiteral("inputBox_2")));
    QVERIFY(!popup->property("codeAccepted").toBool());
    QVERIFY(code->property("isInvalid").toBool());
    QVERIFY(!item(QStringLiteral("okButton"))->isEnabled());

    // The codes of the enabled inputs, 1 to 5, are accepted; 0, 6 and 12 are not. Only digits get typed.
    pressKey(Qt::Key_Backspace);
    // The test is a range from 1 up to the mask, not a match of bits: 2 and 3 are accepted
    // although they need the disabled input 2, while 6 and 12 are refused for being above 5.
    for (const QString &text : { "1", "2", "3", "4", "5", "0", "6", "12" }) {
        // None of these characters may reach the field. type() still returns true, so the proof is
        // the empty text on the next line.
        QVERIFY(type(code, QStringLiteral("+-a ")));
        QCOMPARE(code->property("text").toString(), QString());
        QVERIFY(type(code, text));
        QCOMPARE(code->property("text").toString(), text);
        const bool accepted = text.toInt() >= 1 && text.toInt() <= 5;
        QCOMPARE(popup->property("codeAccepted").toBool(), accepted);
        QCOMPARE(code->property("isInvalid").toBool(), !accepted);
        // One Backspace for each character typed, two for "12", so the next code starts in an
        // empty field.
        for (int i = 0; i < text.size(); ++i)
            pressKey(Qt::Key_Backspace);
    }

    // Ticking boxes writes the code; no box left, no code.
    QVERIFY(!checked(QStringLiteral("inputBox_0")) && !checked(QStringLiteral("inputBox_2")));
    // The emptied field has left both boxes clear, so the code builds up from nothing: box 2 gives
    // 4, and box 0 then gives 4 + 1 = 5.
    QVERIFY(click(item(QStringLiteral("inputBox_2"))));
    QCOMPARE(code->property("text").toString(), QStringLiteral("4"));
    QVERIFY(click(item(QStringLiteral("inputBox_0"))));
    QCOMPARE(code->property("text").toString(), QStringLiteral("5"));
    // The box of the disabled input ignores the click, so the code stays 5 and does not become 7.
    QVERIFY(click(item(QStringLiteral("inputBox_1"))));
    QCOMPARE(code->property("text").toString(), QStringLiteral("5"));
    QVERIFY(click(item(QStringLiteral("inputBox_0"))));
    QVERIFY(click(item(QStringLiteral("inputBox_2"))));
    QCOMPARE(code->property("text").toString(), QString());

    // Escape cancels: nothing stored, the filter given back.
    QVERIFY(click(code));
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 0);
    // Polled on its own, because the form may be hidden before the filter is reset.
    QTRY_VERIFY(m_sequencer.calls().contains(QStringLiteral("setSequencesFilter(, )")));
}

// With no input enabled the mask is 0 and a range from 1 to the mask would be empty. The popup
// still has to accept code 1, and only that: 2 is refused.
void TestConfigurationSequence::withoutEnabledInputsOnlyCodeOneIsAccepted()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(showSequencePage());
    auto input = [](const QString &name, int value) {
        return QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("value"), value },
            { QStringLiteral("enabled"), false } };
    };
    // Has to follow showSequencePage(), which publishes the default inputs and would overwrite
    // these.
    m_application->setInternalGpioLaunchInputs({ input(QStringLiteral("IN1"), 1), input(QStringLiteral("IN2"), 2) });
    QVERIFY(openRelationPopup());
    QObject *popup = m_page->property("relationPopup").value<QObject *>();
    QCOMPARE(popup->property("enabledMask").toInt(), 0);
    QVERIFY(!item(QStringLiteral("inputBox_0"))->isEnabled());
    QVERIFY(!item(QStringLiteral("inputBox_1"))->isEnabled());

    QQuickItem *code = item(QStringLiteral("codeField"));
    QVERIFY(type(code, QStringLiteral("1")));
    QVERIFY(popup->property("codeAccepted").toBool());
    // No box of a disabled input gets ticked by a code.
    QVERIFY(!checked(QStringLiteral("inputBox_0")));
    pressKey(Qt::Key_Backspace);
    QVERIFY(type(code, QStringLiteral("2")));
    QVERIFY(!popup->property("codeAccepted").toBool());
    QVERIFY(!checked(QStringLiteral("inputBox_1")));
}

// Follows one relation from the popup to the table row and the saved file, with a change of mind
// on the way: alpha is chosen first, then gamma through a search.
void TestConfigurationSequence::addingARelationStoresIt()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(showSequencePage());
    QQuickItem *form = openRelationPopup();
    QVERIFY(form);

    QVERIFY(type(item(QStringLiteral("codeField")), QStringLiteral("5")));
    QQuickItem *list = item(QStringLiteral("sequenceList"));
    QQuickItem *okButton = item(QStringLiteral("okButton"));
    QVERIFY(okButton);
    QQuickItem *name = item(QStringLiteral("nameField"));
    // The search is limited to the list because the cells of the relation table are also called
    // itemCell0.
    QVERIFY(click(StationTest::findVisualItem(list, QStringLiteral("itemCell0"))));
    QCOMPARE(name->property("text").toString(), QStringLiteral("alpha"));
    QVERIFY(okButton->isEnabled());

    // Searching again gives the first choice up: the row the filtered list
    // is left with was never chosen, so nothing can be stored yet.
    QVERIFY(click(name));
    // Five presses, one for each letter of "alpha"; a different first sequence would need a
    // different count.
    for (int i = 0; i < 5; ++i)
        pressKey(Qt::Key_Backspace);
    QVERIFY(type(name, QStringLiteral("ga")));
    QVERIFY(m_sequencer.calls().contains(QStringLiteral("setSequencesFilter(ga, .*)")));
    // Of alpha, beta and gamma only the last contains "ga", so one row is left. It must not count
    // as chosen, hence the index of -1 and the disabled OK button.
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QCOMPARE(list->property("currentIndex").toInt(), -1);
    QVERIFY(!okButton->isEnabled());
    // The cell is looked up again, since filtering has changed which row comes first.
    QVERIFY(click(StationTest::findVisualItem(list, QStringLiteral("itemCell0"))));
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("gamma"));
    QVERIFY(okButton->isEnabled());
    // Both records are cleared here, so the checks after OK see only what accepting the relation
    // causes: one change notice and the filter being reset.
    m_application->clearCalls();
    m_sequencer.clearCalls();

    QVERIFY(click(okButton));
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("setConfigChanged()") });
    QVERIFY(m_sequencer.calls().contains(QStringLiteral("setSequencesFilter(, )")));
    QQuickItem *row = item(QStringLiteral("relationRow_0"));
    QVERIFY(row);
    // The first cell of a table row holds the code, the second the sequence.
    QCOMPARE(StationTest::findVisualItem(row, QStringLiteral("itemCell0"))->property("text").toString(),
        QStringLiteral("5"));
    QCOMPARE(StationTest::findVisualItem(row, QStringLiteral("itemCell1"))->property("text").toString(),
        QStringLiteral("gamma"));

    const QJsonArray relations = storedSequencer().value(QStringLiteral("sequenceIoRelations")).toArray();
    QCOMPARE(relations.size(), 1);
    QCOMPARE(relations.at(0).toObject().value(QStringLiteral("binaryCode")).toInt(), 5);
    QCOMPARE(relations.at(0).toObject().value(QStringLiteral("sequenceId")).toString(), QStringLiteral("gamma"));

    // The next add starts empty.
    QVERIFY(openRelationPopup());
    QCOMPARE(item(QStringLiteral("codeField"))->property("text").toString(), QString());
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QString());
    QCOMPARE(list->property("currentIndex").toInt(), -1);
}

// A sequence named B7_1_left-door_T is displayed as "B7 – left-door", but the file has to hold the
// base name. The case saves a reference file through the configuration alone, then requires the
// popup to produce the same bytes, both when adding and when editing.
void TestConfigurationSequence::theListNamesSequencesInWordsAndStoresTheBaseName()
{
    const QString fileName = QDir(configurationDirectory()).filePath(QStringLiteral("config_system.json"));
    // The file as saved, but for the time of the save, which it records to the second.
    const auto savedBytes = [&]() {
        // Saves on each call, so the bytes reflect the configuration at that moment. A file that
        // cannot be opened gives an empty result.
        m_application->saveConfigurationToFile();
        QFile file(fileName);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // The first group keeps the key and its spacing, and only the quoted time is replaced by
        // "(saved)". Without this, two saves in different seconds would differ even with equal
        // settings.
        static const QRegularExpression saveTime(QStringLiteral("(\"lastModification\": *)\"[^\"]*\""));
        // Replacing changes a string in place, so it is done on a copy of the constant text.
        return QString(text).replace(saveTime, QStringLiteral("\\1\"(saved)\"")).toUtf8();
    };
    configuration()->setSequenceIoLaunch(true);
    m_sequencer.setSequences({ QStringLiteral("A1_2_alpha_V"), QStringLiteral("B7_1_left-door_T") });
    // The file as the same relation, stored without the popup, writes it.
    QVERIFY(configuration()->addSequenceIoRelation(5, QStringLiteral("B7_1_left-door_T")));
    const QByteArray expected = savedBytes();
    // Makes sure the reference holds the relation; two empty results would otherwise compare as
    // equal.
    QVERIFY(expected.contains("B7_1_left-door_T"));
    // The reference relation is removed again, so the popup can add code 5 without meeting a
    // duplicate.
    configuration()->removeSequenceIoRelation(0);
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 0);

    QVERIFY(showSequencePage());
    QQuickItem *form = openRelationPopup();
    QVERIFY(form);
    QVERIFY(type(item(QStringLiteral("codeField")), QStringLiteral("5")));
    QQuickItem *list = item(QStringLiteral("sequenceList"));
    QTRY_COMPARE(list->property("count").toInt(), 2);
    // The first cell of each row, in the list's items.
    QStringList shown;
    QQuickItem *door = nullptr;
    // A named std::function is needed because the lambda calls itself, which it does through the
    // reference it captures. It walks all levels below the list, gathers the visible first cells
    // and remembers the one for B7.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *parent) {
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == QLatin1String("itemCell0") && child->isVisible()) {
                shown << child->property("text").toString();
                if (shown.last().startsWith(QLatin1String("B7")))
                    door = child;
            }
            collect(child);
        }
    };
    collect(list);
    // Child items need not come in the order of the rows, so the texts are sorted before they are
    // compared.
    shown.sort();
    QCOMPARE(shown, (QStringList { QStringLiteral("A1 – alpha"), QStringLiteral("B7 – left-door") }));
    QVERIFY(click(door));
    QCOMPARE(m_page->property("relationPopup").value<QObject *>()->property("selectedBaseName").toString(),
        QStringLiteral("B7_1_left-door_T"));
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("B7 – left-door"));
    QQuickItem *okButton = item(QStringLiteral("okButton"));
    QVERIFY(okButton->isEnabled());
    QVERIFY(click(okButton));
    QTRY_VERIFY(!form->isVisible());
    // Comparing the whole file also shows that neither the displayed name nor any other setting
    // has changed along the way.
    QCOMPARE(savedBytes(), expected);

    // Edited again, the row's sequence is named as the list names it.
    QVERIFY(doubleClick(item(QStringLiteral("relationRow_0"))));
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("B7 – left-door"));
    QVERIFY(click(item(QStringLiteral("okButton"))));
    QTRY_VERIFY(!form->isVisible());
    // Accepting an edit without changes has to leave the file as it was.
    QCOMPARE(savedBytes(), expected);
}

// Codes are unique among the relations. A refused code leaves the popup open for correction, and
// the relation count and the change record as they were.
void TestConfigurationSequence::aDuplicateCodeKeepsThePopupOpen()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(configuration()->addSequenceIoRelation(5, QStringLiteral("alpha")));
    QVERIFY(showSequencePage());
    QQuickItem *form = openRelationPopup();
    QVERIFY(form);
    QVERIFY(type(item(QStringLiteral("codeField")), QStringLiteral("5")));
    QQuickItem *list = item(QStringLiteral("sequenceList"));
    QVERIFY(click(StationTest::findVisualItem(list, QStringLiteral("itemCell0"))));
    QQuickItem *okButton = item(QStringLiteral("okButton"));
    QVERIFY(okButton->isEnabled());
    // Cleared so that the empty record below proves the refused code did not mark the
    // configuration as changed.
    m_application->clearCalls();

    QVERIFY(click(okButton));
    QQuickItem *error = item(QStringLiteral("relationError"));
    QTRY_VERIFY(error->isVisible());
    // The text expected is the message key itself, as with the popup titles in the other cases.
    QCOMPARE(error->property("text").toString(), QStringLiteral("EditSequencePanel_Binary_code_already_exist"));
    QVERIFY(form->isVisible());
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 1);
    QVERIFY(m_application->calls().isEmpty());

    // Another code clears the error and is taken.
    pressKey(Qt::Key_Backspace);
    QVERIFY(type(item(QStringLiteral("codeField")), QStringLiteral("4")));
    QVERIFY(!error->isVisible());
    QVERIFY(click(okButton));
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 2);
}

// The popup holds on to the chosen sequence by its base name, not by its row. The case checks this
// across a reload of the list, then opens a row with the edit button and chooses with the arrow
// keys.
void TestConfigurationSequence::editingKeepsTheSequenceAcrossAReload()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(configuration()->addSequenceIoRelation(3, QStringLiteral("alpha")));
    QVERIFY(configuration()->addSequenceIoRelation(4, QStringLiteral("beta")));
    QVERIFY(showSequencePage());
    QQuickItem *row = item(QStringLiteral("relationRow_1"));
    QVERIFY(row);
    QVERIFY(doubleClick(row));
    QQuickItem *form = item(QStringLiteral("relationForm"));
    QTRY_VERIFY(form->isVisible());
    QObject *popup = m_page->property("relationPopup").value<QObject *>();
    QCOMPARE(popup->property("title").toString(), QStringLiteral("ConfigurationSequence_Edit_relation"));
    QCOMPARE(item(QStringLiteral("codeField"))->property("text").toString(), QStringLiteral("4"));
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("beta"));
    // Code 4 is the weight of input 3, so box 2 is the one ticked.
    QVERIFY(checked(QStringLiteral("inputBox_2")));
    QQuickItem *list = item(QStringLiteral("sequenceList"));
    QCOMPARE(list->property("currentIndex").toInt(), 1);

    // The list comes back from its reload with another sequence before it.
    m_sequencer.setSequences(
        { QStringLiteral("aardvark"), QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma") });
    // The new first entry moves beta from row 1 to row 2. An index kept as a plain number would
    // now point at alpha.
    QTRY_COMPARE(list->property("currentIndex").toInt(), 2);
    QCOMPARE(popup->property("selectedBaseName").toString(), QStringLiteral("beta"));

    pressKey(Qt::Key_Backspace);
    QVERIFY(type(item(QStringLiteral("codeField")), QStringLiteral("1")));
    QQuickItem *okButton = item(QStringLiteral("okButton"));
    QVERIFY(click(okButton));
    QTRY_VERIFY(!form->isVisible());
    // Still two relations: accepting an edit replaces the entry and does not add one. It also
    // keeps its place, so code 1 is found at index 1, after code 3.
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 2);
    const QJsonArray relations = storedSequencer().value(QStringLiteral("sequenceIoRelations")).toArray();
    QCOMPARE(relations.at(1).toObject().value(QStringLiteral("binaryCode")).toInt(), 1);
    QCOMPARE(relations.at(1).toObject().value(QStringLiteral("sequenceId")).toString(), QStringLiteral("beta"));

    // The edit button opens the row selected.
    QVERIFY(click(item(QStringLiteral("relationRow_0"))));
    QVERIFY(click(within(QStringLiteral("relationTable"), QStringLiteral("editButton"))));
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(item(QStringLiteral("codeField"))->property("text").toString(), QStringLiteral("3"));
    // Row 0 holds code 3 with alpha, which is now the second entry, behind aardvark.
    QCOMPARE(list->property("currentIndex").toInt(), 1);

    // The arrow keys choose too: what the list shows chosen is stored.
    QVERIFY(click(StationTest::findVisualItem(list, QStringLiteral("itemCell0"))));
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("aardvark"));
    // Two steps down from aardvark at row 0 pass alpha and end on beta at row 2. The name field
    // has to follow the keys as it follows a click.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);
    QCOMPARE(list->property("currentIndex").toInt(), 2);
    QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("beta"));
    QVERIFY(click(okButton));
    QTRY_VERIFY(!form->isVisible());
    // Both relations now name beta. Only codes have to be unique; one sequence may be started by
    // several codes.
    QCOMPARE(storedSequencer()
                 .value(QStringLiteral("sequenceIoRelations"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("sequenceId"))
                 .toString(),
        QStringLiteral("beta"));
}

void TestConfigurationSequence::deletingARelation()
{
    configuration()->setSequenceIoLaunch(true);
    QVERIFY(configuration()->addSequenceIoRelation(3, QStringLiteral("alpha")));
    QVERIFY(configuration()->addSequenceIoRelation(4, QStringLiteral("beta")));
    QVERIFY(showSequencePage());
    QQuickItem *deleteButton = within(QStringLiteral("relationTable"), QStringLiteral("deleteButton"));
    // There is nothing to delete until a row is selected, so the button starts disabled and
    // becomes enabled with the click on a row.
    QVERIFY(!deleteButton->isEnabled());
    QVERIFY(click(item(QStringLiteral("relationRow_0"))));
    QVERIFY(deleteButton->isEnabled());
    QVERIFY(click(deleteButton));
    QCOMPARE(configuration()->sequenceIoRelations()->length(), 1);
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
    const QJsonArray relations = storedSequencer().value(QStringLiteral("sequenceIoRelations")).toArray();
    QCOMPARE(relations.size(), 1);
    // Row 0 was alpha; finding beta at index 0 shows that the selected relation was removed and
    // the other moved up.
    QCOMPARE(relations.at(0).toObject().value(QStringLiteral("sequenceId")).toString(), QStringLiteral("beta"));
}

void TestConfigurationSequence::statusOutputIsStored()
{
    configuration()->setSequenceIoLaunch(true);
    configuration()->setSequenceStatusOutput(QStringLiteral("OUT3"));
    QVERIFY(showSequencePage());
    QQuickItem *combo = item(QStringLiteral("statusOutputCombo"));
    // The outputs are published only after the page has loaded, so the combo box has to find the
    // stored OUT3 once its list arrives. It is the third entry, index 2.
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 2);

    QVERIFY(click(combo));
    QQuickItem *choice = nullptr;
    // The row may not exist until the list has opened, so it is looked up again on each poll and
    // its visibility is read only once it has been found.
    QTRY_VERIFY((choice = item(QStringLiteral("comboBoxRow_1"))) && choice->isVisible());
    QVERIFY(click(choice));
    QCOMPARE(configuration()->sequenceStatusOutput(), QStringLiteral("OUT2"));
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
    QCOMPARE(storedSequencer().value(QStringLiteral("sequenceStatusOutput")).toString(), QStringLiteral("OUT2"));
}

// The configuration has to keep the name that installing a file answers with, not the path the
// operator picked. The test sets that answer in advance, once for the script and once for its data
// file.
void TestConfigurationSequence::scriptFilesAreInstalledAndStored()
{
    configuration()->setSequenceScriptLaunch(true);
    QVERIFY(showSequencePage());
    QVERIFY(item(QStringLiteral("scriptLaunchSection"))->isVisible());

    m_application->setScriptAnswer(QStringLiteral("launch.script"));
    QVERIFY(chooseFile(QStringLiteral("scriptFileSelector"), QStringLiteral("/media/key/launch.script")));
    QVERIFY(m_application->calls().contains(QStringLiteral("addScriptFile(/media/key/launch.script)")));
    QCOMPARE(configuration()->sequenceScriptFileName(), QStringLiteral("launch.script"));
    QCOMPARE(within(QStringLiteral("scriptFileSelector"), QStringLiteral("fileField"))->property("text").toString(),
        QStringLiteral("launch.script"));

    // The answer differs from the chosen name on purpose, with an underscore for the space, so the
    // checks can tell which of the two was stored.
    m_application->setScriptAnswer(QStringLiteral("data_file.csv"));
    QVERIFY(chooseFile(QStringLiteral("scriptDataFileSelector"), QStringLiteral("/media/key/data file.csv")));
    QVERIFY(m_application->calls().contains(QStringLiteral("addScriptDataFile(/media/key/data file.csv)")));
    QCOMPARE(configuration()->sequenceScriptDataFileName(), QStringLiteral("data_file.csv"));
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));

    // Both names are read from one save; the script set earlier must still be there after the data
    // file was chosen.
    QJsonObject stored = storedSequencer();
    QCOMPARE(stored.value(QStringLiteral("sequenceScriptPath")).toString(), QStringLiteral("launch.script"));
    QCOMPARE(stored.value(QStringLiteral("sequenceScriptData")).toString(), QStringLiteral("data_file.csv"));

    // The clear button gives the data file up.
    QVERIFY(click(within(QStringLiteral("scriptDataFileSelector"), QStringLiteral("clearButton"))));
    // Clearing has to reach the live configuration as well as the next save, checked on the line
    // after.
    QCOMPARE(configuration()->sequenceScriptDataFileName(), QString());
    QCOMPARE(storedSequencer().value(QStringLiteral("sequenceScriptData")).toString(), QString());

    // A page opened later shows the stored script by its name.
    QVERIFY(showSequencePage());
    QCOMPARE(within(QStringLiteral("scriptFileSelector"), QStringLiteral("fileField"))->property("text").toString(),
        QStringLiteral("launch.script"));
}

// Supplies main() and runs the slots of the class. As the class with Q_OBJECT is defined in this
// source file and not in a header, its generated moc code has to be included after the definition.
QTEST_MAIN(TestConfigurationSequence)
#include "tst_configuration_sequence.moc"
