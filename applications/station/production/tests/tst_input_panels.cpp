// The operator input step panels over a real run: the step's plug-in sends
// the returns from its reply script, the panel is shown as the production
// page shows it, the operator types, scans, clicks or waits, and the verdict
// is what the step's plug-in received through setInput(). Each case (and
// each row of a table) runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <station/shell/application/application.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using PanelTest::PanelStation;

namespace {

// What the test itself answers to let a waiting reply script go on; it
// reaches the plug-in as any answer does.
const QString c_release = QStringLiteral("release");
// The widgets' alarm red, which reads on the panels' pale fields.
const QColor c_errorColour(QStringLiteral("#b01c22"));

// Builds one entry of a "choices" list. The same content is expected back twice: choice("A") must
// show as a button titled "A" and be sent as the answer "A".
QVariantMap choice(const QString &content)
{
    return { { QStringLiteral("content"), content } };
}

} // namespace

// Qt Test calls the private slots: initTestCase() first, then each test, once per row of the slot
// of the same name ending in _data, and cleanupTestCase() last. A test holds a real step at a
// waitFor("userInput") in its reply script, loads the panel, acts as the operator, then compares
// inputsSent() with the whole list of expected answers. Nothing is reset between tests (there is
// no init() or cleanup() slot), so a run left waiting by one test is still there until the station
// goes.
class TestInputPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void frameShowsTheStepsPictureAndInstruction_data();
    void frameShowsTheStepsPictureAndInstruction();

    void userInputAnswers_data();
    void userInputAnswers();
    void userInputScanWithoutCarriageReturnOnlyFills();
    void userInputTakesReturnsWhileShown();
    void userInputIgnoresScansWhileInactive();

    void buttonChoicesSentBeforeThePanelShow();
    void buttonChoicesSentWhileShown();

    void messageLockedThenAcknowledgedByItself();
    void messageValidationStopsTheCountdown();
    void messageTimeoutAloneStartsAtOnce();
    void messageDelayAloneOnlyLocks();
    void messageBarFillsWhileLocked();
    void messageAcknowledgedBy_data();
    void messageAcknowledgedBy();

    void externalDataShowsReturns_data();
    void externalDataShowsReturns();
    void externalDataFollowsReturnsWhileActive();

    void labelWaitingOffersPrintAgainAndWait_data();
    void labelWaitingOffersPrintAgainAndWait();
    void labelRefusedShowsTheReasonAlone();

    void photoInputDrivesTheCameraView();
    void photoInputClosingAbortsTheRun();
    void photoInputWithoutCameraViewTellsAndSendsNothing();
    void photoInputRunsTheProgramsCameraViewWithoutCamera();

    void productionPageShowsTheReturnOfItsNextStep_data();
    void productionPageShowsTheReturnOfItsNextStep();

private:
    //! Writes a one-step sequence of \a type replaying \a script and launches it; the step's id.
    QString launchStep(const QString &type, const QVariantList &script);
    /*!
     * Launches a step of \a type that sends \a stepReturn (when not empty)
     * as it starts, then waits for the operator's answer; its id once the
     * step keeps that return, so that it is there before any panel is.
     */
    QString launchStepAwaitingAnswer(const QString &type, const QVariantMap &stepReturn = {});
    //! Waits until the running step kept a return holding \a key.
    bool waitForReturn(const QString &key) const;
    //! Loads the panel \a file of the program; null when it did not load cleanly (see errors()).
    QQuickItem *loadPanel(const QString &file, const QVariantMap &initialProperties = {});
    /*!
     * Loads the panel \a file and binds it as the production page does: the
     * panel exists first, then gets the running step, is made active and
     * takes the focus.
     */
    QQuickItem *showPanel(const QString &file, const QVariantMap &initialProperties = {});
    //! Lets the reply script waiting for an answer go on.
    void release();
    // One QML error to a line, as the failure text beside loadPanel() and showPanel(): both return
    // null as soon as this list is not empty, so the text tells why.
    QString errors() const { return m_station->qmlErrors().join(QLatin1Char('\n')); }

    // Made by initTestCase() once the translator is installed and destroyed by cleanupTestCase()
    // before the translator is removed; the helpers below use it without a null check.
    std::unique_ptr<PanelStation> m_station;
    // A member because installTranslator() does not take ownership: the object has to live as long
    // as the application may look up texts in it.
    QTranslator m_translator;
};

// A check that fails here makes Qt Test skip the test functions, so they can rely on a valid
// station with a user logged in.
void TestInputPanels::initTestCase()
{
    // The panels' texts in their default English, as the operator reads them.
    QVERIFY(m_translator.load(QStringLiteral("input_panels_texts"),
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    // Installed before any panel is loaded: a text looked up through qsTr() is translated when its
    // binding is evaluated, and a later install would not change it by itself. The tests compare
    // such texts word for word, "Enter a value" or "Print again" for example.
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
    m_station = std::make_unique<PanelStation>();
    QVERIFY(m_station->isValid());
    QVERIFY(m_station->login(QStringLiteral("O")));
}

void TestInputPanels::cleanupTestCase()
{
    // The station goes first, so that its panels are gone while their translator is still
    // installed.
    m_station.reset();
    QCoreApplication::removeTranslator(&m_translator);
}

// Three things can fail here: writing the sequence, launching it, and the step reaching its
// running state in time. Each gives an empty id, which the callers test before they touch the
// current step.
QString TestInputPanels::launchStep(const QString &type, const QVariantList &script)
{
    const QString sequence = m_station->writeSequence(QStringLiteral("IN1"), type, { PanelStation::step(type, script) });
    if (sequence.isEmpty() || !m_station->launch(sequence, QStringLiteral("SN0000000001")))
        return QString();
    // value(0) gives an empty string for an empty list instead of asserting, so a launch that
    // names no step also ends as an empty id, whatever the wait says.
    const QString stepId = m_station->lastStepIds().value(0);
    return m_station->waitForStepRunning(stepId) ? stepId : QString();
}

// Builds the script in order: started, the return if there is one, a wait for one answer,
// finished. As the script holds a single wait, the first answer that reaches the plug-in, wanted
// or not, lets the step finish; a test must therefore do all its checks on a waiting step before
// it answers.
QString TestInputPanels::launchStepAwaitingAnswer(const QString &type, const QVariantMap &stepReturn)
{
    QVariantList script { PanelStation::started() };
    if (!stepReturn.isEmpty())
        script.append(PanelStation::stepReturn(stepReturn));
    script << PanelStation::waitFor(QStringLiteral("userInput")) << PanelStation::finished();
    // With { "text": "ABC" } the script is started, stepReturn, waitFor, finished; without a
    // return it is started, waitFor, finished.
    const QString stepId = launchStep(type, script);
    // A QVariantMap is sorted by key, so firstKey() of { delayMin, timeout, buttonText } is
    // "buttonText"; one key is enough to know that the return was kept. firstKey() must not be
    // called on an empty map, hence the isEmpty() test in front of it.
    if (stepId.isEmpty() || (!stepReturn.isEmpty() && !waitForReturn(stepReturn.firstKey())))
        return QString();
    return stepId;
}

// Returns false when the key has not shown up by the time waitUntil() gives up, so callers have to
// check the result.
bool TestInputPanels::waitForReturn(const QString &key) const
{
    // The current step is asked for again at each poll, and may be null between steps: a pointer
    // taken once before the wait could belong to a step that is over.
    return StationTest::waitUntil([this, key] {
        return m_station->currentStep() && m_station->currentStep()->getLastStepReturn().contains(key);
    });
}

// The file name is relative to the panels' resource folder: "MessagePanel.qml" becomes
// "qrc:/panels/MessagePanel.qml". A panel that was created but reported a QML error is also given
// back as null, so a test that expects such errors has to call the station's loadPanel() itself.
QQuickItem *TestInputPanels::loadPanel(const QString &file, const QVariantMap &initialProperties)
{
    QQuickItem *panel = m_station->loadPanel(QUrl(QStringLiteral("qrc:/panels/") + file), initialProperties);
    return m_station->qmlErrors().isEmpty() ? panel : nullptr;
}

// Tests that need to watch the binding or the activation on their own, with a spy set up in
// between, call loadPanel() and set the properties themselves.
QQuickItem *TestInputPanels::showPanel(const QString &file, const QVariantMap &initialProperties)
{
    QQuickItem *panel = loadPanel(file, initialProperties);
    if (!panel)
        return nullptr;
    // The model comes before isActive because some panels apply the step's last return when they
    // are made active, and would find no step to read it from. The step is passed as a plain
    // QObject pointer, the type a QML object property takes.
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    panel->setProperty("isActive", true);
    // Keys go to the item that has the focus in the window. The tests then wait for the panel's
    // own field or button to get it before they press a key.
    panel->forceActiveFocus();
    return panel;
}

// Goes through setInput() like an operator's answer, so it is recorded too: expected lists start
// with it, as in { "release", "T2" }. A step must be current, as the pointer is used unchecked.
void TestInputPanels::release()
{
    m_station->currentStep()->setInput(c_release);
}

// ------------------------------------------------------------------ frame

void TestInputPanels::frameShowsTheStepsPictureAndInstruction_data()
{
    // Column names and types have to match the QFETCH() calls of the test. The rows stream plain
    // string literals into QString columns, which Qt Test converts.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    // Whether the panel has an area of its own below the instruction.
    QTest::addColumn<bool>("ownArea");

    // The area flag is expected to follow from the step type: input, choices and the acknowledge
    // button live in the area, while the external data panel leaves it hidden.
    QTest::newRow("userInput") << "userInput" << "UserInputPanel.qml" << true;
    QTest::newRow("buttonInput") << "buttonInput" << "ButtonChoisePanel.qml" << true;
    QTest::newRow("message") << "message" << "MessagePanel.qml" << true;
    QTest::newRow("externalData") << "externalData" << "ExternalDataPannel.qml" << false;
}

// Runs a step that has a picture and an instruction but sends no return, so what the frame shows
// comes from the step itself. The layout is then checked by arithmetic on the real heights, and
// the model is taken away and given back.
void TestInputPanels::frameShowsTheStepsPictureAndInstruction()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(bool, ownArea);

    // The picture is made in memory: QBuffer writes the PNG into the byte array, which is then
    // handed to the sequence as the content of its media file.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));
    const QVariantMap media { { "media", QVariantMap { { "type", "image" }, { "source", "door.png" } } },
        { "instructions", "Check the door seal" } };
    // Written here and not through launchStep(), which takes neither media nor files. The step
    // names its picture "door.png", and the file is stored as "media/door.png"; the two have to
    // agree for the step to have a media URL.
    const QString sequence = m_station->writeSequence(QStringLiteral("IN3"), type,
        { PanelStation::step(type,
            { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() },
            media) },
        QStringLiteral("V"), { { QStringLiteral("media/door.png"), png } });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(m_station->launch(sequence, QStringLiteral("SN0000000003")));
    QVERIFY(m_station->waitForStepRunning(m_station->lastStepIds().value(0)));
    DGuiStep *step = m_station->currentStep();
    // Checked first because an empty URL here would let the comparison with the picture's source
    // pass with both sides empty.
    QVERIFY(!step->getTargetMediaUrl().isEmpty());

    QQuickItem *panel = showPanel(file);
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *picture = m_station->item(QStringLiteral("stepPicture"));
    QQuickItem *instruction = m_station->item(QStringLiteral("instructionText"));
    QQuickItem *area = m_station->item(QStringLiteral("contentArea"));
    QQuickItem *column = m_station->item(QStringLiteral("panelColumn"));
    QVERIFY(picture && instruction && area && column);
    QCOMPARE(picture->property("source").toUrl(), step->getTargetMediaUrl());
    // 1: Image.Ready.
    QTRY_COMPARE(picture->property("status").toInt(), 1);
    // Read once the picture is loaded, so that the heights compared below are those of the
    // finished frame.
    QCOMPARE(instruction->property("text").toString(), QStringLiteral("Check the door seal"));
    QVERIFY(instruction->height() > 0);
    QCOMPARE(area->isVisible(), ownArea);
    if (ownArea) {
        // The area spans the column and takes a fifth of its height: 120 in a column of 600.
        QCOMPARE(area->width(), column->width());
        QCOMPARE(area->height(), column->height() * 0.2);
    }
    // The picture takes what the instruction and the area leave.
    const qreal areaHeight = ownArea ? area->height() + column->property("spacing").toReal() : 0;
    // For a column of 600 with a spacing of 10 and an instruction 40 high, the area takes 120 +
    // 10, so the picture gets 600 - 40 - 130 - 10 = 420. Without the area it gets 600 - 40 - 10 =
    // 550: a hidden area must cost neither height nor spacing.
    QCOMPARE(picture->height(),
        column->height() - instruction->height() - areaHeight - column->property("spacing").toReal());

    // Without a step the frame shows nothing.
    panel->setProperty("model", QVariant::fromValue<QObject *>(nullptr));
    // No wait here: the bindings have to follow the model within the setProperty() call. The step
    // itself is untouched and still waits for its answer, so the same pointer can be bound again
    // below.
    QCOMPARE(picture->property("source").toUrl(), QUrl());
    QCOMPARE(instruction->property("text").toString(), QString());
    // Bound again, it reads the step again.
    panel->setProperty("model", QVariant::fromValue<QObject *>(step));
    QCOMPARE(instruction->property("text").toString(), QStringLiteral("Check the door seal"));
}

// -------------------------------------------------------------- user input

void TestInputPanels::userInputAnswers_data()
{
    // "typed" is added to the preset text, and "expected" is the whole value sent: "AB" and then
    // "C" must give "ABC". For the scan row, "expected" is also the scanned text.
    QTest::addColumn<QVariantMap>("stepReturn");
    QTest::addColumn<QString>("typed");
    // "Return", "Enter", "okButton", "validateCommand" or "scan" (with a carriage return).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // A preset text can be sent as it stands, with no typing at all.
    QTest::newRow("presetTextAndReturn") << QVariantMap { { "text", "ABC" } } << QString() << "Return" << "ABC";
    QTest::newRow("presetTextExtendedAndEnter")
        << QVariantMap { { "text", "AB" } } << "C" << "Enter" << "ABC";
    QTest::newRow("typedAndOkButton") << QVariantMap { { "placeholderText", "Part" } } << "XY" << "okButton" << "XY";
    QTest::newRow("typedAndValidateCommand")
        << QVariantMap { { "placeholderText", "Part" } } << "V1" << "validateCommand" << "V1";
    // A scan replaces what the field holds: with "old" preset, "S-42" is sent, not "oldS-42".
    QTest::newRow("scanWithCarriageReturn")
        << QVariantMap { { "text", "old" } } << QString() << "scan" << "S-42";
}

// Each way of answering has to end the same: one answer holding the full text, one panelOkClicked
// and an emptied panel. The start depends on the return, which may preset the text, name a
// placeholder, or both.
void TestInputPanels::userInputAnswers()
{
    QFETCH(QVariantMap, stepReturn);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    // The step sends its return before the panel exists, as a first step does.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("userInput"), stepReturn);
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("UserInputPanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));

    QQuickItem *field = m_station->item(QStringLiteral("userInputField"));
    // Found by object name, as in the other tests; item() may give null, which is why the pointers
    // are checked together before they are used.
    QQuickItem *okButton = m_station->item(QStringLiteral("userInputOkButton"));
    QVERIFY(field && okButton);
    QCOMPARE(field->property("title").toString(), QStringLiteral("Enter a value"));
    QCOMPARE(okButton->property("title").toString(), QStringLiteral("OK"));
    QTRY_VERIFY(field->hasActiveFocus());
    // For a return without "text", value() gives an invalid variant that converts to an empty
    // string, so the same line also checks that the field starts empty.
    QCOMPARE(field->property("text").toString(), stepReturn.value("text").toString());
    // The button is free just when there is something to send. Testing for the key is enough
    // because the rows that have "text" give it a value that is not empty.
    QCOMPARE(okButton->isEnabled(), stepReturn.contains("text"));
    if (stepReturn.contains("placeholderText"))
        QCOMPARE(field->property("placeholderText"), stepReturn.value("placeholderText"));

    // typeText() is skipped for the rows that type nothing. Otherwise the text goes in after the
    // preset one.
    QVERIFY(typed.isEmpty() || m_station->typeText(field, typed));
    // The signal is declared in QML and has no C++ member to point to, hence the SIGNAL() form.
    // The spy is made before the answer is given, since it counts only what is emitted after it
    // exists.
    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    if (answer == QLatin1String("Return"))
        m_station->key(Qt::Key_Return);
    else if (answer == QLatin1String("Enter"))
        m_station->key(Qt::Key_Enter);
    else if (answer == QLatin1String("okButton"))
        QVERIFY(m_station->click(okButton));
    else if (answer == QLatin1String("validateCommand"))
        emit m_station->application()->sigCmdCbValidate();
    else
        emit m_station->application()->sigTextSetByBarcode(expected, true);

    // The answer reaches the plug-in some time after the key or click, so it is waited for.
    // Comparing the complete list afterwards shows that it went once and that nothing else was
    // sent.
    QVERIFY(m_station->waitForInput(expected, stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { expected });
    QCOMPARE(ok.count(), 1);
    // The panel is ready for the next value.
    QCOMPARE(field->property("text").toString(), QString());
    // The field's text and the panel's own copy are separate properties, and both have to be
    // emptied: a copy left behind could be sent as the next answer.
    QCOMPARE(panel->property("usrInput").toString(), QString());
    QVERIFY(!okButton->isEnabled());
}

// The flag that comes with a scan tells whether it ended in a carriage return. Without it the text
// stays in the field as if typed, and the operator still has to confirm it.
void TestInputPanels::userInputScanWithoutCarriageReturnOnlyFills()
{
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("userInput"));
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("UserInputPanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *field = m_station->item(QStringLiteral("userInputField"));
    QVERIFY(field);
    QTRY_VERIFY(field->hasActiveFocus());

    // An empty field sends nothing, by key or by command.
    m_station->key(Qt::Key_Return);
    // That nothing was sent cannot be seen at this point, as an answer takes time to arrive. It
    // shows at the end: an empty answer would stand in front of "XY" in the list.
    emit m_station->application()->sigCmdCbValidate();

    emit m_station->application()->sigTextSetByBarcode(QStringLiteral("X"), false);
    // Read right after the emit with no wait, so the panel has to handle the scan within the emit
    // itself.
    QCOMPARE(field->property("text").toString(), QStringLiteral("X"));
    QCOMPARE(panel->property("usrInput").toString(), QStringLiteral("X"));
    QVERIFY(m_station->item(QStringLiteral("userInputOkButton"))->isEnabled());

    // The operator completes the scanned value; it goes once, whole, and
    // nothing went before it.
    QVERIFY(m_station->typeText(field, QStringLiteral("Y")));
    m_station->key(Qt::Key_Return);
    QVERIFY(m_station->waitForInput(QStringLiteral("XY"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("XY") });
}

// Covers the other arrival order: the panel is bound first and learns of each return while it is
// on screen. It also checks that a return alone makes the panel active.
void TestInputPanels::userInputTakesReturnsWhileShown()
{
    // The returns come while the panel is shown: after the first answer,
    // then after the second.
    const QVariantMap preset { { "placeholderText", "Serial" }, { "text", "T" }, { "errorMessage", "Too short" } };
    // Three waits make three stages. "release" brings the preset, the operator's "T2" brings the
    // return with the new instruction, and the last wait keeps the step running while the panel is
    // checked after it.
    const QString stepId = launchStep(QStringLiteral("userInput"),
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn(preset), PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn({ { "instructionMessage", true } }),
            PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() });
    QVERIFY(!stepId.isEmpty());
    // Not showPanel(), which would make the panel active and leave nothing to see when the return
    // does it.
    QQuickItem *panel = loadPanel(QStringLiteral("UserInputPanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    QSignalSpy dataLoaded(panel, SIGNAL(sigDataLoaded()));
    QQuickItem *field = m_station->item(QStringLiteral("userInputField"));
    QQuickItem *errorLine = m_station->item(QStringLiteral("userInputErrorLabel"));
    QVERIFY(field && errorLine);
    QVERIFY(!panel->property("isActive").toBool());

    release();
    QTRY_COMPARE_WITH_TIMEOUT(dataLoaded.count(), 1, StationTest::c_eventuallyMs);
    // A return makes the panel active, with the field focused.
    QVERIFY(panel->property("isActive").toBool());
    // The focus may settle a little after the panel becomes active, so it is waited for, while
    // isActive is expected at once.
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Serial"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("T"));
    QCOMPARE(errorLine->property("text").toString(), QStringLiteral("Too short"));
    QCOMPARE(errorLine->property("color").value<QColor>(), c_errorColour);

    // Typing clears the error line.
    QVERIFY(m_station->typeText(field, QStringLiteral("2")));
    // The "2" goes in behind the preset "T", so the panel's value becomes "T2" while the error
    // about the old text is dropped.
    QCOMPARE(errorLine->property("text").toString(), QString());
    QCOMPARE(panel->property("usrInput").toString(), QStringLiteral("T2"));
    m_station->key(Qt::Key_Return);
    QVERIFY(m_station->waitForInput(QStringLiteral("T2"), stepId));

    // A new instruction counts as data and gives the field the focus again.
    QTRY_COMPARE_WITH_TIMEOUT(dataLoaded.count(), 2, StationTest::c_eventuallyMs);
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(m_station->inputsSent(stepId), (QStringList { c_release, QStringLiteral("T2") }));
}

// Scans come from the application and not through the focused item, so a panel that is not active
// hears them as well and has to drop them itself.
void TestInputPanels::userInputIgnoresScansWhileInactive()
{
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("userInput"));
    QVERIFY(!stepId.isEmpty());
    // The model is set at creation and isActive is left alone: the step is there to be answered,
    // and the inactive state is the one thing that holds the scan back.
    QQuickItem *panel = loadPanel(QStringLiteral("UserInputPanel.qml"),
        { { "model", QVariant::fromValue<QObject *>(m_station->currentStep()) } });
    QVERIFY2(panel, qPrintable(errors()));
    QVERIFY(!panel->property("isActive").toBool());

    // Sent with the carriage return flag, which on an active panel would send the value at once;
    // the inactive panel must not even keep the text.
    emit m_station->application()->sigTextSetByBarcode(QStringLiteral("IGNORED"), true);
    QCOMPARE(panel->property("usrInput").toString(), QString());

    // The page gives it the focus: from then on a scan is an answer.
    QVERIFY(QMetaObject::invokeMethod(panel, "sigTakeFocus"));
    // sigTakeFocus is a signal declared in QML; invoking it by name emits it, and the panel has to
    // be active by the time the call returns.
    QVERIFY(panel->property("isActive").toBool());
    emit m_station->application()->sigTextSetByBarcode(QStringLiteral("TAKEN"), true);
    QVERIFY(m_station->waitForInput(QStringLiteral("TAKEN"), stepId));
    // "IGNORED" would come first in this list if the earlier scan had got through.
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("TAKEN") });
}

// ------------------------------------------------------------ button input

void TestInputPanels::buttonChoicesSentBeforeThePanelShow()
{
    // The choices come before the panel exists, as for the first step of a run.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("buttonInput"),
        { { "choices", QVariantList { choice("A"), choice("B") } } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("ButtonChoisePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));

    QQuickItem *first = m_station->item(QStringLiteral("choiceButton_0"));
    // The buttons are numbered from 0 in the order of the choices; asking for number 2 and getting
    // nothing shows that just two were made.
    QQuickItem *second = m_station->item(QStringLiteral("choiceButton_1"));
    QVERIFY(first && second);
    QVERIFY(!m_station->item(QStringLiteral("choiceButton_2")));
    QCOMPARE(first->property("title").toString(), QStringLiteral("A"));
    QCOMPARE(second->property("title").toString(), QStringLiteral("B"));
    QVERIFY(first->isVisible() && first->width() > 0 && first->height() > 0);

    // A scan is a choice at once, carriage return or not.
    QQuickItem *errorLine = m_station->item(QStringLiteral("buttonChoiceErrorLabel"));
    QVERIFY(errorLine);
    // "C" is none of the choices. It must not be sent, has to show the error line, and must leave
    // both choices standing so that the operator can still answer.
    emit m_station->application()->sigTextSetByBarcode(QStringLiteral("C"), false);
    QCOMPARE(errorLine->property("text").toString(), QStringLiteral("Invalid input"));
    QCOMPARE(errorLine->property("color").value<QColor>(), c_errorColour);
    QCOMPARE(panel->property("choices").toList().size(), 2);

    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    // The flag is false here too. In the user input panel that would only fill the field, but a
    // choice is complete as soon as it matches.
    emit m_station->application()->sigTextSetByBarcode(QStringLiteral("A"), false);
    QVERIFY(m_station->waitForInput(QStringLiteral("A"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("A") });
    QCOMPARE(ok.count(), 1);
    QCOMPARE(errorLine->property("text").toString(), QString());
    // Once answered, the choices are gone along with the error line, so the same question cannot
    // be answered twice.
    QVERIFY(panel->property("choices").toList().isEmpty());
}

// The choices arrive on a bound panel. Four of them are used because three fill one row, so the
// fourth shows where the grid wraps.
void TestInputPanels::buttonChoicesSentWhileShown()
{
    const QVariantList fourChoices { choice("Left"), choice("Right"), choice("Top"), choice("Bottom") };
    const QString stepId = launchStep(QStringLiteral("buttonInput"),
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn({ { "choices", fourChoices }, { "errorMessage", "Pick the side" } }),
            PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = loadPanel(QStringLiteral("ButtonChoisePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    QSignalSpy dataLoaded(panel, SIGNAL(sigDataLoaded()));
    // Before the return there is no button at all; the ones found below can only come from it.
    QVERIFY(!m_station->item(QStringLiteral("choiceButton_0")));

    release();
    QTRY_COMPARE_WITH_TIMEOUT(dataLoaded.count(), 1, StationTest::c_eventuallyMs);
    QVERIFY(panel->property("isActive").toBool());
    QCOMPARE(m_station->item(QStringLiteral("buttonChoiceErrorLabel"))->property("text").toString(),
        QStringLiteral("Pick the side"));
    // Three to a row: the fourth opens a second row, below the first.
    QQuickItem *grid = m_station->item(QStringLiteral("choicesGrid"));
    QVERIFY(grid);
    // Four choices at three to a row give two rows: indexes 0 to 2 in the first, index 3 at the
    // start of the second.
    QCOMPARE(grid->property("rows").toInt(), 2);
    QQuickItem *left = m_station->item(QStringLiteral("choiceButton_0"));
    QQuickItem *top = m_station->item(QStringLiteral("choiceButton_2"));
    QQuickItem *bottom = m_station->item(QStringLiteral("choiceButton_3"));
    QVERIFY(left && top && bottom);
    // Positions are set when the layout runs, after the items exist, so this one is waited for.
    // The checks below then compare settled places.
    QTRY_COMPARE(bottom->x(), left->x());
    QVERIFY(bottom->y() >= left->y() + left->height());
    QVERIFY(top->x() > left->x());
    QCOMPARE(bottom->property("title").toString(), QStringLiteral("Bottom"));

    // The click goes to the button that wrapped, which shows that the second row is within reach
    // and sends its own title.
    QVERIFY(m_station->click(bottom));
    QVERIFY(m_station->waitForInput(QStringLiteral("Bottom"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), (QStringList { c_release, QStringLiteral("Bottom") }));
}

// ----------------------------------------------------------------- message

void TestInputPanels::messageLockedThenAcknowledgedByItself()
{
    // The return comes before the panel exists: it is applied once the
    // panel is bound to its step.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("message"),
        { { "delayMin", 300 }, { "timeout", 1000 }, { "buttonText", "Door closed" } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = loadPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QQuickItem *bar = m_station->item(QStringLiteral("messageProgressBar"));
    QVERIFY(button && bar);
    // Without a step the panel is neutral: button free, no bar. This makes the change after the
    // binding visible.
    QVERIFY(button->isEnabled());
    QVERIFY(!bar->isVisible());

    QElapsedTimer clock;
    // Started before the binding, so the measured time cannot be shorter than the time the panel
    // itself has counted; the lower bounds below depend on that.
    clock.start();
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    // Applying the return made the panel active, the button locked.
    QVERIFY(panel->property("isActive").toBool());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->property("toolTip").toString(), QStringLiteral("Door closed"));
    QVERIFY(bar->isVisible());
    QVERIFY(!bar->property("inverted").toBool());
    const QColor lockedColour = bar->property("barColor").value<QColor>();
    QCOMPARE(lockedColour, QColor(QStringLiteral("#808080")));
    // Neither a key nor the validate command acknowledges a locked step.
    m_station->key(Qt::Key_Return);
    // If either had got through, "ok" would have been sent during the lock, well before the 1230
    // ms demanded below.
    emit m_station->application()->sigCmdCbValidate();

    // Timers may fire a little early (coarse timers: 5 %).
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), StationTest::c_eventuallyMs);
    // 300 ms less 5 % is 285 ms, so 280 leaves a small margin. There is no tight upper bound, as a
    // loaded machine may be late.
    QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
    // On a slow machine the countdown can be over before the focus is seen, so an answer already
    // sent ends this wait as well.
    QTRY_VERIFY(button->hasActiveFocus() || !m_station->inputsSent(stepId).isEmpty());
    // Then the bar empties towards the automatic acknowledgement.
    QVERIFY(bar->property("inverted").toBool());
    // Direction and colour both change between the phases, so the operator can tell a lock from a
    // countdown.
    QVERIFY(bar->property("barColor").value<QColor>() != lockedColour);

    QVERIFY(m_station->waitForInput(QStringLiteral("ok"), stepId));
    // Both phases together: 1300 ms less 5 % is 1235 ms. If the timeout ran from the binding, "ok"
    // would arrive at about 1000 ms and fail here.
    QVERIFY2(clock.elapsed() >= 1230, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("ok") });
    QVERIFY(button->isEnabled());
    QVERIFY(!bar->isVisible());
    // The bar is set back to zero as well as hidden, so a later return starts it afresh.
    QCOMPARE(bar->property("value").toReal(), 0.0);
}

// An operator who acknowledges during the countdown has to stop it; a timer left running would
// send a second "ok" for the same step.
void TestInputPanels::messageValidationStopsTheCountdown()
{
    // A countdown long enough to be in its second phase whatever the load.
    const QString stepId
        = launchStepAwaitingAnswer(QStringLiteral("message"), { { "delayMin", 300 }, { "timeout", 60000 } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QObject *countdown = m_station->object(QStringLiteral("timeoutTimer"));
    QVERIFY(button && countdown);
    QVERIFY(!button->isEnabled());
    // During the lock the countdown timer must stand still; it is started by the end of the lock.
    QVERIFY(!countdown->property("running").toBool());

    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), StationTest::c_eventuallyMs);
    QVERIFY(countdown->property("running").toBool());
    // The bar, drawn inverted, empties as the minute runs.
    QQuickItem *bar = m_station->item(QStringLiteral("messageProgressBar"));
    QVERIFY(bar);
    QVERIFY(bar->property("inverted").toBool());
    QTRY_VERIFY(bar->property("value").toReal() < 1.0);
    // The value starts at 1 and falls to 0 over 60 s, so half is reached after about 30 s. The two
    // bounds together show that it moves, and that it moves at the pace of the timeout.
    QVERIFY(bar->property("value").toReal() > 0.5);
    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    QVERIFY(m_station->click(button));
    QCOMPARE(ok.count(), 1);
    // Read straight after the click, so the timer has to be stopped while the click is handled and
    // not when the answer reaches the step.
    QVERIFY(!countdown->property("running").toBool());
    QVERIFY(!m_station->item(QStringLiteral("messageProgressBar"))->isVisible());
    QVERIFY(m_station->waitForInput(QStringLiteral("ok"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("ok") });
    QVERIFY(button->isEnabled());
    QTRY_VERIFY(button->hasActiveFocus());
}

// With no minimum delay there is no lock: the button is free and the countdown runs as soon as the
// panel is bound.
void TestInputPanels::messageTimeoutAloneStartsAtOnce()
{
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("message"), { { "timeout", 500 } });
    QVERIFY(!stepId.isEmpty());
    // Started before the panel is loaded, so the loading time only adds to the measured value. 500
    // ms less 5 % is 475 ms, and the bound of 450 lies below it.
    QElapsedTimer clock;
    clock.start();
    QQuickItem *panel = showPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QQuickItem *bar = m_station->item(QStringLiteral("messageProgressBar"));
    QVERIFY(button && bar);
    QVERIFY(button->isEnabled());
    QVERIFY(m_station->object(QStringLiteral("timeoutTimer"))->property("running").toBool());
    QVERIFY(bar->isVisible());
    QVERIFY(bar->property("inverted").toBool());

    QVERIFY(m_station->waitForInput(QStringLiteral("ok"), stepId));
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("ok") });
}

// With no timeout the end of the lock must lead to a free button and nothing more: the step then
// waits for the operator without limit.
void TestInputPanels::messageDelayAloneOnlyLocks()
{
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("message"), { { "delayMin", 300 } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QQuickItem *bar = m_station->item(QStringLiteral("messageProgressBar"));
    QVERIFY(button && bar);
    QVERIFY(!button->isEnabled());
    QVERIFY(bar->isVisible());

    // Unlocked, with no countdown to follow: the bar goes, nothing is sent by itself.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), StationTest::c_eventuallyMs);
    QVERIFY(!bar->isVisible());
    // The stopped timer shows that no acknowledgement is on its way, without having to wait for
    // one that should not come.
    QVERIFY(!m_station->object(QStringLiteral("timeoutTimer"))->property("running").toBool());
    QTRY_VERIFY(button->hasActiveFocus());
    // Space works here because the button itself took the focus when it was unlocked; the test
    // waits for that first.
    m_station->key(Qt::Key_Space);
    QVERIFY(m_station->waitForInput(QStringLiteral("ok"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("ok") });
}

// The delay is long enough for the lock to outlast the whole test, so the bar can be read several
// times in the same phase.
void TestInputPanels::messageBarFillsWhileLocked()
{
    // Locked for a minute: the bar fills from the left, tick after tick.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("message"),
        { { "delayMin", 60000 }, { "instructionMessage", "Wait for the glue to set" } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = loadPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    // A new instruction in the return counts as data.
    QSignalSpy dataLoaded(panel, SIGNAL(sigDataLoaded()));
    // Binding applies the return within this call, so the spy had to exist before it, and the
    // count can be read on the next line.
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    QCOMPARE(dataLoaded.count(), 1);
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QQuickItem *bar = m_station->item(QStringLiteral("messageProgressBar"));
    QVERIFY(button && bar);
    QVERIFY(!button->isEnabled());
    QVERIFY(bar->isVisible());
    QVERIFY(!bar->property("inverted").toBool());
    QCOMPARE(bar->property("from").toReal(), 0.0);
    QCOMPARE(bar->property("to").toReal(), 1.0);

    // Two readings are needed: the first shows that the bar left zero, the second that it keeps
    // moving.
    QTRY_VERIFY(bar->property("value").toReal() > 0.0);
    const qreal first = bar->property("value").toReal();
    QTRY_VERIFY(bar->property("value").toReal() > first);
    // Half would mean about 30 s of the 60 s lock, so a bar that runs much too fast fails here.
    QVERIFY(bar->property("value").toReal() < 0.5);
    QVERIFY(!button->isEnabled());
    QVERIFY(m_station->inputsSent(stepId).isEmpty());
}

void TestInputPanels::messageAcknowledgedBy_data()
{
    // The rows name the ways to acknowledge; a name the test does not compare with falls to its
    // last branch, the validate command.
    QTest::addColumn<QString>("answer");
    QTest::newRow("click") << "click";
    QTest::newRow("Return") << "Return";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("validateCommand") << "validateCommand";
}

// Every way has to give the same "ok", sent once, whatever the operator used. There is no return
// here, so neither a lock nor a countdown takes part.
void TestInputPanels::messageAcknowledgedBy()
{
    QFETCH(QString, answer);
    // A message step without a return: the button is free from the start.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("message"));
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("MessagePanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *button = m_station->item(QStringLiteral("messageButton"));
    QVERIFY(button);
    QCOMPARE(button->property("title").toString(), QStringLiteral("OK"));
    // Waited for in all rows, as Return and Enter reach the button through the focus.
    QTRY_VERIFY(button->hasActiveFocus());
    QVERIFY(!m_station->item(QStringLiteral("messageProgressBar"))->isVisible());

    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    if (answer == QLatin1String("click"))
        QVERIFY(m_station->click(button));
    else if (answer == QLatin1String("Return"))
        m_station->key(Qt::Key_Return);
    else if (answer == QLatin1String("Enter"))
        m_station->key(Qt::Key_Enter);
    else
        emit m_station->application()->sigCmdCbValidate();
    QVERIFY(m_station->waitForInput(QStringLiteral("ok"), stepId));
    QCOMPARE(m_station->inputsSent(stepId), QStringList { QStringLiteral("ok") });
    QCOMPARE(ok.count(), 1);
}

// ----------------------------------------------------------- external data

void TestInputPanels::externalDataShowsReturns_data()
{
    // "progress" is the bar's expected value between 0 and 1, while the return carries a
    // percentage.
    QTest::addColumn<QVariantMap>("stepReturn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isError");
    // -1: no bar.
    QTest::addColumn<qreal>("progress");
    QTest::addColumn<QString>("progressText");

    // The percentage may come as text or as a number: "42" gives a bar at 0.42 and the text "42%",
    // and 75 gives 0.75 and "75%".
    QTest::newRow("progressAsText") << QVariantMap { { "progress", "42" } } << QString() << false << 0.42 << "42%";
    QTest::newRow("progressAsNumber")
        << QVariantMap { { "progress", 75 }, { "message", "Sending" } } << "Sending" << false << 0.75 << "75%";
    QTest::newRow("errorMessage")
        << QVariantMap { { "isError", true }, { "message", "M" } } << "M" << true << -1.0 << QString();
    QTest::newRow("titleOnly") << QVariantMap { { "title", "Export" } } << QString() << false << -1.0 << QString();
    // Text that is no number hides the bar, but the rest of the return still counts: the message
    // is shown.
    QTest::newRow("progressNotANumber")
        << QVariantMap { { "progress", "soon" }, { "message", "Waiting" } } << "Waiting" << false << -1.0 << QString();
}

// Each part of the return is shown or hidden by itself, so a row may have a message without a bar
// or a bar without a message.
void TestInputPanels::externalDataShowsReturns()
{
    QFETCH(QVariantMap, stepReturn);
    QFETCH(QString, message);
    QFETCH(bool, isError);
    QFETCH(qreal, progress);
    QFETCH(QString, progressText);

    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("externalData"), stepReturn);
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("ExternalDataPannel.qml"));
    QVERIFY2(panel, qPrintable(errors()));

    QQuickItem *messageLine = m_station->item(QStringLiteral("externalDataMessage"));
    QQuickItem *bar = m_station->item(QStringLiteral("externalDataProgressBar"));
    QQuickItem *text = m_station->item(QStringLiteral("externalDataProgressText"));
    QVERIFY(messageLine && bar && text);
    QCOMPARE(messageLine->isVisible(), !message.isEmpty());
    QCOMPARE(messageLine->property("text").toString(), message);
    // Compares two booleans, so it checks both ways: the alarm colour has to be there for an error
    // and must not be there otherwise.
    QCOMPARE(messageLine->property("color").value<QColor>() == c_errorColour, isError);
    QCOMPARE(bar->isVisible(), progress >= 0);
    QCOMPARE(text->isVisible(), progress >= 0);
    // The contents of a hidden bar are not checked; -1 in the row stands for "hidden" and is no
    // value the bar would hold.
    if (progress >= 0) {
        QCOMPARE(bar->property("value").toReal(), progress);
        QCOMPARE(text->property("text").toString(), progressText);
    }
}

// Follows one panel through four returns: one sent before it is active, two while it is active and
// one after it stopped being active.
void TestInputPanels::externalDataFollowsReturnsWhileActive()
{
    // "Connecting" is sent at the start. Each release() then brings the next return: "Refused",
    // "Sending", "Done". The last wait keeps the step current, so that its last return can still
    // be read when the test ends.
    const QString stepId = launchStep(QStringLiteral("externalData"),
        { PanelStation::started(), PanelStation::stepReturn({ { "message", "Connecting" } }),
            PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn({ { "message", "Refused" }, { "isError", true }, { "progress", "10" } }),
            PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn({ { "message", "Sending" }, { "progress", "60" } }),
            PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::stepReturn({ { "message", "Done" } }),
            PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() });
    QVERIFY(!stepId.isEmpty());
    QVERIFY(waitForReturn(QStringLiteral("message")));
    QQuickItem *panel = loadPanel(QStringLiteral("ExternalDataPannel.qml"),
        { { "model", QVariant::fromValue<QObject *>(m_station->currentStep()) } });
    QVERIFY2(panel, qPrintable(errors()));
    QQuickItem *messageLine = m_station->item(QStringLiteral("externalDataMessage"));
    QQuickItem *bar = m_station->item(QStringLiteral("externalDataProgressBar"));
    QVERIFY(messageLine && bar);
    // Not active yet: nothing shown.
    QVERIFY(!messageLine->isVisible());
    QVERIFY(!bar->isVisible());

    // Made active, it shows the return sent before.
    QVERIFY(QMetaObject::invokeMethod(panel, "sigTakeFocus"));
    // The same return was there all along; becoming active is what makes the panel read it.
    QCOMPARE(messageLine->property("text").toString(), QStringLiteral("Connecting"));
    QVERIFY(messageLine->isVisible());

    release();
    QTRY_COMPARE_WITH_TIMEOUT(messageLine->property("text").toString(), QStringLiteral("Refused"),
        StationTest::c_eventuallyMs);
    QCOMPARE(messageLine->property("color").value<QColor>(), c_errorColour);
    // "10" percent gives 0.1. The bar, hidden until now, is fed by the same return as the error.
    QCOMPARE(bar->property("value").toReal(), 0.1);

    // A later message without the error flag is no error.
    release();
    QTRY_COMPARE_WITH_TIMEOUT(messageLine->property("text").toString(), QStringLiteral("Sending"),
        StationTest::c_eventuallyMs);
    QVERIFY(messageLine->property("color").value<QColor>() != c_errorColour);
    // Message, colour and bar come from the latest return: "60" replaces the 0.1 of the one
    // before, and the error colour must not be carried over.
    QCOMPARE(bar->property("value").toReal(), 0.6);

    // No longer active: the next return is not shown.
    panel->setProperty("isActive", false);
    release();
    // The panel is expected not to change, so there is nothing on it to wait for. The wait is on
    // the step: once it holds "Done", the panel has had its chance to react.
    QVERIFY(StationTest::waitUntil([this] {
        return m_station->currentStep()->getLastStepReturn().value("message").toString() == QLatin1String("Done");
    }));
    QCOMPARE(messageLine->property("text").toString(), QStringLiteral("Sending"));
}

// ------------------------------------------------------------- label print

void TestInputPanels::labelWaitingOffersPrintAgainAndWait_data()
{
    // "button" is the object name of the item to click, "answer" the word the step's plug-in has
    // to receive for it.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");
    QTest::newRow("printAgain") << "labelPrintAgainButton" << "printAgain";
    QTest::newRow("wait") << "labelPrintWaitButton" << "wait";
}

void TestInputPanels::labelWaitingOffersPrintAgainAndWait()
{
    QFETCH(QString, button);
    QFETCH(QString, answer);
    // The message is shown exactly as the step words it; the panel adds neither the printer's name
    // nor a reason of its own.
    const QString waiting = QStringLiteral("The label is waiting at printer Zebra: paper out");
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("labelPrint"),
        { { "message", waiting }, { "isError", true }, { "labelWaiting", true }, { "printer", "Zebra" } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("LabelPrintPanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));

    QQuickItem *messageLine = m_station->item(QStringLiteral("labelPrintMessage"));
    QQuickItem *again = m_station->item(QStringLiteral("labelPrintAgainButton"));
    QQuickItem *wait = m_station->item(QStringLiteral("labelPrintWaitButton"));
    QVERIFY(messageLine && again && wait);
    QCOMPARE(messageLine->property("text").toString(), waiting);
    QCOMPARE(messageLine->property("color").value<QColor>(), c_errorColour);
    QVERIFY(again->isVisible() && wait->isVisible());
    QCOMPARE(again->property("title").toString(), QStringLiteral("Print again"));
    QCOMPARE(wait->property("title").toString(), QStringLiteral("Wait"));

    QVERIFY(m_station->click(m_station->item(button)));
    QVERIFY(m_station->waitForInput(answer, stepId));
    // One entry shows that a click sends the word of its own button and nothing for the other.
    QCOMPARE(m_station->inputsSent(stepId), QStringList { answer });
    // One answer per waiting label: the choices go until the step tells again.
    QVERIFY(!again->isVisible());
    QVERIFY(!wait->isVisible());
}

// Differs from the waiting label in the labelWaiting flag: the message is shown as before, but a
// refused job leaves the operator nothing to choose, so both buttons stay hidden.
void TestInputPanels::labelRefusedShowsTheReasonAlone()
{
    const QString refused = QStringLiteral("The printer Zebra refuses jobs: ribbon out");
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("labelPrint"),
        { { "message", refused }, { "isError", true }, { "labelWaiting", false }, { "printer", "Zebra" } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("LabelPrintPanel.qml"));
    QVERIFY2(panel, qPrintable(errors()));
    QCOMPARE(m_station->item(QStringLiteral("labelPrintMessage"))->property("text").toString(), refused);
    QVERIFY(!m_station->item(QStringLiteral("labelPrintAgainButton"))->isVisible());
    QVERIFY(!m_station->item(QStringLiteral("labelPrintWaitButton"))->isVisible());
    // Nobody can answer from this panel, so the test itself lets the script run to its end.
    release();
}

// ------------------------------------------------------------- photo input

void TestInputPanels::photoInputDrivesTheCameraView()
{
    // Expected effect: "cameraId" gives "load:cam-2" and "activationButton" gives "capture"; title
    // and message are handed to the view as properties.
    const QVariantMap first { { "cameraId", "cam-2" }, { "title", "Front face" }, { "message", "Hold still" },
        { "activationButton", true } };
    const QString stepId = launchStep(QStringLiteral("photoInput"),
        { PanelStation::started(), PanelStation::stepReturn(first),
            PanelStation::waitFor(QStringLiteral("userInput")),
            PanelStation::stepReturn({ { "activationButton", true }, { "returnButton", true }, { "cameraId", "" } }),
            PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() });
    // The script holds at its first wait here; the picture's path is the answer that brings the
    // second return.
    QVERIFY(!stepId.isEmpty());
    QVERIFY(waitForReturn(QStringLiteral("title")));
    QQuickItem *panel = loadPanel(QStringLiteral("PhotoInputPanel.qml"),
        { { "cameraViewSource", PanelStation::testQml(QStringLiteral("StubCameraView.qml")) },
            { "model", QVariant::fromValue<QObject *>(m_station->currentStep()) } });
    QVERIFY2(panel, qPrintable(errors()));
    QObject *camera = m_station->object(QStringLiteral("stubCameraView"));
    QVERIFY(camera);
    QCOMPARE(panel->property("cameraView").value<QObject *>(), camera);
    QVERIFY(camera->property("executionMode").toBool());
    // Binding the model is not enough: the panel must not touch the camera until it is active.
    QVERIFY(camera->property("calls").toStringList().isEmpty());

    // Made active, the panel applies the return sent before it existed.
    QSignalSpy dataLoaded(panel, SIGNAL(sigDataLoaded()));
    panel->setProperty("isActive", true);
    QCOMPARE(dataLoaded.count(), 1);
    QCOMPARE(camera->property("title").toString(), QStringLiteral("Front face"));
    QCOMPARE(camera->property("message").toString(), QStringLiteral("Hold still"));
    // The order matters: the camera has to be chosen before the capture, or the picture would be
    // taken with another one.
    QCOMPARE(camera->property("calls").toStringList(), (QStringList { "load:cam-2", "capture" }));

    // The finished picture goes to the step; the camera has a picture to
    // validate when the next return presses the button.
    camera->setProperty("cameraReady", false);
    // With cameraReady false, the same activation button means "validate" instead of "capture", as
    // the calls checked below show.
    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    const QString picture = QStringLiteral("/var/station/photos/front.jpg");
    // Emits the stub's signal by name, as the real view would when a picture is finished. The
    // argument is the path, and the panel is expected to pass it on unchanged as the answer.
    QVERIFY(QMetaObject::invokeMethod(camera, "sigActionDone", Q_ARG(QString, picture)));
    QCOMPARE(ok.count(), 1);
    QVERIFY(m_station->waitForInput(picture, stepId));
    // The second return adds "validate" and then "return". Its empty camera id must not add
    // another "load:" entry, and comparing the full list would show one.
    QTRY_COMPARE_WITH_TIMEOUT(camera->property("calls").toStringList(),
        (QStringList { "load:cam-2", "capture", "validate", "return" }), StationTest::c_eventuallyMs);
    QCOMPARE(m_station->inputsSent(stepId), QStringList { picture });
    // The second return holds no title or message but only button presses, and does not count as
    // loaded data.
    QCOMPARE(dataLoaded.count(), 1);
}

// Closing the view is the operator giving up: the panel reports that it is done, yet the step gets
// no answer and the run is stopped instead.
void TestInputPanels::photoInputClosingAbortsTheRun()
{
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("photoInput"), { { "title", "Back face" } });
    QVERIFY(!stepId.isEmpty());
    QQuickItem *panel = showPanel(QStringLiteral("PhotoInputPanel.qml"),
        { { "cameraViewSource", PanelStation::testQml(QStringLiteral("StubCameraView.qml")) } });
    QVERIFY2(panel, qPrintable(errors()));
    QObject *camera = m_station->object(QStringLiteral("stubCameraView"));
    QVERIFY(camera);
    QTRY_COMPARE_WITH_TIMEOUT(camera->property("title").toString(), QStringLiteral("Back face"),
        StationTest::c_eventuallyMs);

    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    QVERIFY(QMetaObject::invokeMethod(camera, "sigClosePopup"));
    QCOMPARE(ok.count(), 1);
    // The run is aborted: the step's plug-in is told to stop, and nothing was answered.
    QVERIFY(StationTest::waitUntil([this, stepId] {
        // Asks the recorded calls for a stopStep of this very step, so a stop meant for another
        // one does not count.
        return !m_station->records().records(QUuid(stepId), QString(), QStringLiteral("stopStep")).isEmpty();
    }));
    // Once aborted, the sequence may already be gone or still be there with another status; both
    // count as ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_station->sequencer()->currentSequence()
            || m_station->sequencer()->currentSequence()->getStatus() != DAbstractGui::CeGsRunning,
        StationTest::c_eventuallyMs);
    QVERIFY(m_station->inputsSent(stepId).isEmpty());
}

void TestInputPanels::photoInputWithoutCameraViewTellsAndSendsNothing()
{
    // The camera view cannot be loaded: the panel says so and stands.
    StationTest::LogCapture log;
    // The log capture is already in place at this point: the first of the two messages is written
    // while the panel loads.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("photoInput"),
        { { "title", "Side" }, { "activationButton", true }, { "cameraId", "cam-1" } });
    QVERIFY(!stepId.isEmpty());
    // The station's loadPanel() is called directly because the helper gives null for any QML
    // error, and here a view that cannot be loaded is the case under test.
    QQuickItem *panel = m_station->loadPanel(QUrl(QStringLiteral("qrc:/panels/PhotoInputPanel.qml")),
        { { "cameraViewSource", PanelStation::testQml(QStringLiteral("MissingCameraView.qml")) } });
    QVERIFY2(panel, qPrintable(errors()));
    QVERIFY(!panel->property("cameraView").value<QObject *>());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to load the camera view")));

    QSignalSpy dataLoaded(panel, SIGNAL(sigDataLoaded()));
    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    // The steps of showPanel() done by hand, with the spies made first: activating the panel is
    // what would apply the return.
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    panel->setProperty("isActive", true);
    QVERIFY(log.contains(QStringLiteral("ERROR: No camera view to apply the step return to")));
    // Without a view the return is not applied at all, so neither signal may tell the page that
    // something happened.
    QCOMPARE(dataLoaded.count(), 0);
    QCOMPARE(ok.count(), 0);
    // The run goes on, waiting for its picture.
    QCOMPARE(m_station->currentStep()->getId(), stepId);
    QCOMPARE(m_station->currentStep()->getStatus(), DAbstractGui::CeGsRunning);
    // The failure leaves the run as it was: the same step is current, still running and
    // unanswered.
    QVERIFY(m_station->inputsSent(stepId).isEmpty());
}

void TestInputPanels::photoInputRunsTheProgramsCameraViewWithoutCamera()
{
    // This machine has no camera: the program's camera view shows no
    // preview, takes no picture and sends nothing; the run waits.
    const QString stepId = launchStepAwaitingAnswer(QStringLiteral("photoInput"),
        { { "title", "Side" }, { "activationButton", true }, { "cameraId", "cam-1" } });
    QVERIFY(!stepId.isEmpty());
    // No cameraViewSource is given, so the panel loads the view it uses by default.
    QQuickItem *panel = m_station->loadPanel(QUrl(QStringLiteral("qrc:/panels/PhotoInputPanel.qml")));
    QVERIFY2(panel, qPrintable(errors()));
    QObject *camera = panel->property("cameraView").value<QObject *>();
    QVERIFY(camera);
    QVERIFY(camera->property("executionMode").toBool());

    QSignalSpy ok(panel, SIGNAL(panelOkClicked()));
    panel->setProperty("model", QVariant::fromValue<QObject *>(m_station->currentStep()));
    panel->setProperty("isActive", true);
    // Checked before the skip below, so that it also runs on a machine that has a camera.
    QCOMPARE(camera->property("title").toString(), QStringLiteral("Side"));
    // With a camera present the view could start a preview or take a picture, and the checks that
    // follow would not hold.
    if (!camera->property("cameraSources").toList().isEmpty())
        QSKIP("This machine has a camera");
    QCOMPARE(camera->property("viewState").toString(), QStringLiteral("stopPreview"));
    // The return presses the activation button, so an empty path shows that the press took no
    // picture.
    QCOMPARE(camera->property("capturedImagePath").toString(), QString());
    QCOMPARE(ok.count(), 0);
    QCOMPARE(m_station->currentStep()->getId(), stepId);
    QCOMPARE(m_station->currentStep()->getStatus(), DAbstractGui::CeGsRunning);
    QVERIFY(m_station->inputsSent(stepId).isEmpty());
}

// ---------------------------------------------------------- production page

void TestInputPanels::productionPageShowsTheReturnOfItsNextStep_data()
{
    // Each row gives a step type, the panel the page has to choose for it, and one property of one
    // item that proves the return arrived.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QVariantMap>("stepReturn");
    // What the panel shows of the return: an item's property.
    QTest::addColumn<QString>("shownItem");
    // A byte array because QObject::property() takes the name as a plain C string; the expected
    // value is a QVariant since it may be a text or, for "enabled", a boolean.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("shown");
    // How the operator answers (a clicked item, "Return", or none) and the answer sent.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("input");

    QTest::newRow("buttonInput") << "buttonInput" << "ButtonChoisePanel"
                                 << QVariantMap { { "choices", QVariantList { choice("Red"), choice("Blue") } } }
                                 << "choiceButton_1" << QByteArray("title") << QVariant("Blue") << "choiceButton_1"
                                 << "Blue";
    QTest::newRow("userInput") << "userInput" << "UserInputPanel" << QVariantMap { { "text", "ABC" } } << "userInputField"
                               << QByteArray("text") << QVariant("ABC") << "Return" << "ABC";
    // The return is visible as a locked button: "enabled" would be true without it. The lock lasts
    // a minute, so this row gives no answer.
    QTest::newRow("message") << "message" << "MessagePanel" << QVariantMap { { "delayMin", 60000 } } << "messageButton"
                             << QByteArray("enabled") << QVariant(false) << QString() << QString();
    QTest::newRow("externalData") << "externalData" << "ExternalDataPannel" << QVariantMap { { "progress", "42" } }
                                  << "externalDataProgressText" << QByteArray("text") << QVariant("42%") << QString()
                                  << QString();
    QTest::newRow("labelPrint") << "labelPrint" << "LabelPrintPanel"
                                << QVariantMap { { "message", "The label is waiting at printer P" },
                                       { "labelWaiting", true }, { "isError", true } }
                                << "labelPrintMessage" << QByteArray("text")
                                << QVariant("The label is waiting at printer P") << "labelPrintAgainButton"
                                << "printAgain";
}

// Goes through the page itself, where the other tests play its part: nothing here sets the model,
// the active flag or the focus of the panel.
void TestInputPanels::productionPageShowsTheReturnOfItsNextStep()
{
    QFETCH(QString, type);
    QFETCH(QString, panelName);
    QFETCH(QVariantMap, stepReturn);
    QFETCH(QString, shownItem);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, shown);
    QFETCH(QString, answer);
    QFETCH(QString, input);

    // The page makes the second step's panel once that step is current; the
    // step's return, sent as it starts, reaches the panel through the step.
    const QString sequence = m_station->writeSequence(QStringLiteral("IN2"), QStringLiteral("page"),
        { PanelStation::step(QStringLiteral("testStep"),
              { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                  PanelStation::finished() }),
            PanelStation::step(type,
                { PanelStation::started(), PanelStation::stepReturn(stepReturn),
                    PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() }) });
    // The first step waits too, which keeps the second from starting before the page is loaded.
    QVERIFY(!sequence.isEmpty());
    QVERIFY(m_station->launch(sequence, QStringLiteral("SN0000000002")));
    const QStringList stepIds = m_station->lastStepIds();
    QVERIFY(m_station->waitForStepRunning(stepIds.value(0)));
    // Loaded while the first step is current, so the page has to notice the change of step and
    // make the new panel by itself.
    QQuickItem *page = m_station->loadPanel(QUrl(QStringLiteral("qrc:/pages/ProductionPage.qml")));
    QVERIFY2(page, qPrintable(errors()));

    // Answers the first step, whose script then finishes and lets the run move on to the second.
    m_station->currentStep()->setInput(c_release);
    QVERIFY(m_station->waitForStepRunning(stepIds.value(1)));
    QVERIFY(waitForReturn(stepReturn.firstKey()));
    // The item does not exist until the page has made the panel, so its existence is waited for
    // first, and then the value it shows.
    QTRY_VERIFY_WITH_TIMEOUT(m_station->item(shownItem), StationTest::c_eventuallyMs);
    QQuickItem *item = m_station->item(shownItem);
    QTRY_COMPARE(item->property(property.constData()), shown);
    // The page chose the step type's panel and made it active.
    QQuickItem *panel = m_station->item(QStringLiteral("stepLoader_") + panelName);
    // Panels made by the page are named by a prefix and the panel, "stepLoader_MessagePanel" for
    // example; finding it shows that the page picked the right one for the type.
    QVERIFY(panel);
    QVERIFY(panel->property("isActive").toBool());

    // Rows without an answer end here with the step still waiting; the station is closed by
    // cleanupTestCase().
    if (answer.isEmpty())
        return;
    // The key goes to whatever has the focus, so this also shows that the page passed the focus on
    // to the panel's field.
    if (answer == QLatin1String("Return"))
        m_station->key(Qt::Key_Return);
    else
        QVERIFY(m_station->click(m_station->item(answer)));
    QVERIFY(m_station->waitForInput(input, stepIds.value(1)));
    // Asked for the second step's id, so the "release" sent to the first step is not in this list.
    QCOMPARE(m_station->inputsSent(stepIds.value(1)), QStringList { input });
}

// Creates the Qt application and runs the slots. As the Q_OBJECT class is declared in a source
// file and not in a header, its moc output has to be included below, or the meta-object code would
// be missing at link time.
QTEST_MAIN(TestInputPanels)
#include "tst_input_panels.moc"
