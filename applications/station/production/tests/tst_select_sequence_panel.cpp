// The sequence selection panel as an operator uses it, over the real
// application and sequencer: choosing a sequence and a serial number,
// the launch request and its answers, and the deletion of a pending
// result. Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>
#include <station/production/tests/selection_screen.h>
#include <station/production/tests/selection_texts.h>
#include <test_support/station_texts.h>

#include <access_management/access_control_manager.h>
#include <station/shell/application/application.h>
#include <station/production/launch_controller.h>
#include <configuration/d_be_configuration.h>
#include <core/d_app_data.h>
#include <utilities/kernel/d_error_info.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <station/production/launch_handshake.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/controller/sequence_launch_validation.h>

#include <QDateTime>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <station/results/results_controller.h>

using PanelTest::PanelStation;

namespace {

const QUrl c_panelUrl(QStringLiteral("qrc:/panels/SelectSequencePanel.qml"));
const QString c_door = QStringLiteral("J1_1_door_V");
const QString c_lid = QStringLiteral("K2_1_lid_V");
// The sequences as the operator reads them, in the list and once chosen.
const QString c_doorShown = QStringLiteral("J1 – door");
const QString c_lidShown = QStringLiteral("K2 – lid");

// A step that holds the run until the operator answers: the launched run stays on it.
QList<QVariantMap> holdingStep()
{
    return { PanelStation::step(QStringLiteral("testStep"),
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")) }) };
}

} // namespace

class TestSelectSequencePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startLaunchesTheRun();
    void twoQuickClicksSendOneRequest();
    void resetSendsModeTwo();
    void answerWithAnotherSourceIsIgnored();
    void refusalCodesShowTheirTexts_data();
    void refusalCodesShowTheirTexts();
    void realRefusalsShowTheirTexts();
    void unansweredRequestTimesOut();
    void sequencerMessagesWhileActive();
    void serialFieldRefusesLongAndBlankInput_data();
    void serialFieldRefusesLongAndBlankInput();
    void deleteNeedsTheRightToDeleteResults();
    void deletionOfAPendingResult();
    void pendingRunsReadAsAnOperatorNamesThem_data();
    void pendingRunsReadAsAnOperatorNamesThem();
    void whatFollowsAPickedRunReplacesIt_data();
    void whatFollowsAPickedRunReplacesIt();
    void theRunChosenWithTheArrowKeysIsStarted();
    void theRunOfTheTypedProductIdIsStarted();
    void failedDeletionShowsWhy();
    void lastSequenceIsOfferedAgain();
    void stationCommandsWhileActive();
    void scannedReferenceAndSerialStartTheRun();
    void serialFieldStartsAfterThePause_data();
    void serialFieldStartsAfterThePause();
    void launchScriptWithoutAServiceFailsSoft();
    void operatorsOfTheDefaultGroupMayBeKeptFromChoosing();

private:
    //! A station with two sequences and a user of \a rights, at the home screen.
    bool prepare(const QString &rights = QStringLiteral("O"));
    //! The panel loaded and made active, as the tiles page opens it.
    QQuickItem *openPanel();
    //! Types \a reference into the sequence field and validates it; true once the serial field has the focus.
    bool chooseSequence(const QString &reference, const QString &shownAs);
    //! The panel opened by a user of \a rights on the sequence "J1", whose pending run of "SN5" is listed; its results file.
    QString openWithOnePendingRun(const QString &rights);
    //! Stops the sequencer from answering launch requests: the request stays pending.
    void silenceSequencer();
    QQuickItem *item(const QString &name) const { return m_station->item(name); }
    PanelTest::SelectionScreen screen() const { return PanelTest::SelectionScreen(*m_station); }
    bool clickButton(const QString &name) { return screen().clickButton(name); }
    QQuickItem *serialRow(const QString &fileName) const { return screen().fileRow(QStringLiteral("serialList"), fileName); }
    QString errorText() const { return screen().errorText(); }
    QQuickItem *listRow(const QString &listName, int index) const { return screen().listRow(listName, index); }
    QString pendingSource() const { return m_panel->property("pendingSource").toString(); }

    std::unique_ptr<PanelStation> m_station;
    QPointer<QQuickItem> m_panel;
    //! The serial field's placeholder: the default serial number of the next run.
    QString m_placeholder;
    bool m_sequencesWritten = false;
};

void TestSelectSequencePanel::initTestCase()
{
    QVERIFY(PanelTest::installSelectionTexts());
}

bool TestSelectSequencePanel::prepare(const QString &rights)
{
    if (!m_station)
        m_station = std::make_unique<PanelStation>();
    if (!m_station->isValid() || !m_station->login(rights))
        return false;
    // The rows of a data table share the station and its files.
    if (!m_sequencesWritten) {
        if (m_station->writeSequence(QStringLiteral("J1"), QStringLiteral("door"), holdingStep()) != c_door
            || m_station->writeSequence(QStringLiteral("K2"), QStringLiteral("lid"), holdingStep()) != c_lid)
            return false;
        m_sequencesWritten = true;
    }
    Application *app = m_station->application();
    // The panel opens from the main menu: the station is on its home mode.
    return app->isCurrentFunctionMode(DAppData::CeAfmWelcome) || app->setFunctionMode(DAppData::CeAfmWelcome);
}

QQuickItem *TestSelectSequencePanel::openPanel()
{
    m_panel = m_station->loadPanel(c_panelUrl);
    if (!m_panel) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return nullptr;
    }
    m_panel->setProperty("isActive", true);
    m_placeholder = item(QStringLiteral("serialField"))->property("placeholderText").toString();
    QQuickItem *sequenceField = item(QStringLiteral("sequenceField"));
    if (!StationTest::waitUntil([&] {
            return m_panel->property("sequencerAvailable").toBool() && sequenceField
                && sequenceField->hasActiveFocus() && item(QStringLiteral("sequenceList"))->property("count").toInt() == 2;
        }))
        return nullptr;
    return m_panel;
}

bool TestSelectSequencePanel::chooseSequence(const QString &reference, const QString &shownAs)
{
    if (!m_station->typeText(item(QStringLiteral("sequenceField")), reference))
        return false;
    m_station->key(Qt::Key_Return);
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    return StationTest::waitUntil([&] {
        return item(QStringLiteral("sequenceField"))->property("text").toString() == shownAs
            && serialField->isVisible() && serialField->hasActiveFocus();
    });
}

QString TestSelectSequencePanel::openWithOnePendingRun(const QString &rights)
{
    if (!prepare(rights))
        return QString();
    const QString results = m_station->writeResultsFile(QStringLiteral("SN5"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("P"));
    if (results.isEmpty() || !openPanel() || !chooseSequence(QStringLiteral("J1"), c_doorShown))
        return QString();
    QQuickItem *serialList = item(QStringLiteral("serialList"));
    return StationTest::waitUntil([&] { return serialList->property("count").toInt() == 1; }) ? results : QString();
}

void TestSelectSequencePanel::silenceSequencer()
{
    QObject::disconnect(m_station->application()->launchController(), &LaunchController::sigRequestSequenceLaunch, m_station->sequencer(),
        nullptr);
}

// Typing a reference that leaves one sequence, then a serial number and
// Return, launches that sequence for that serial number: the application
// validates the request of the panel's own tag and the run starts.
void TestSelectSequencePanel::startLaunchesTheRun()
{
    QVERIFY(prepare());
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QSignalSpy valid(app->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));

    QVERIFY(chooseSequence(QStringLiteral("j1"), c_doorShown));
    QCOMPARE(item(QStringLiteral("sequenceList"))->isVisible(), false);
    QCOMPARE(item(QStringLiteral("startButton"))->property("title").toString(), QStringLiteral("New"));

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("SN-42")));
    m_station->key(Qt::Key_Return);
    QVERIFY(valid.wait(StationTest::c_eventuallyMs));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    QCOMPARE(requests.count(), 1);
    const QList<QVariant> request = requests.first();
    QCOMPARE(request.at(0).toString(), QStringLiteral("J1"));
    QCOMPARE(request.at(3).toString(), QStringLiteral("SN-42"));
    QCOMPARE(request.at(5).toInt(), int(SequenceLaunchValidation::CeStart));
    const QString source = request.at(6).toString();
    QVERIFY2(source.startsWith(QStringLiteral("ui_operator:")), qPrintable(source));
    const qint64 stamp = source.mid(QStringLiteral("ui_operator:").size()).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);

    QCOMPARE(valid.first().at(0).toString(), source);
    const auto validation = valid.first().at(1).value<SequenceLaunchValidation>();
    QCOMPARE(validation.resolvedBaseName(), c_door);
    QCOMPARE(validation.serialNo(), QStringLiteral("SN-42"));
    QTRY_COMPARE(ok.count(), 1);
    QCOMPARE(pendingSource(), QString());

    // The run of that sequence started, with what the operator typed as its raw input.
    QVERIFY(StationTest::waitUntil([&] {
        const DGuiStep *step = m_station->currentStep();
        return step
            && !m_station->records()
                    .records(QUuid(step->getId()), QStringLiteral("Instruction"), QStringLiteral("startStep"))
                    .isEmpty();
    }));
    DGuiSequence *run = m_station->sequencer()->currentSequence();
    QVERIFY(run);
    QCOMPARE(run->getSerialNumber(), QStringLiteral("SN-42"));
    QCOMPARE(run->sltUpdateSequenceParameters({}).value(QStringLiteral("JOB_ID_INPUT")).toString(),
        QStringLiteral("j1"));
    QVERIFY(app->isCurrentFunctionMode(DAppData::CeAfmProduction));
    // The sequence is remembered for the next opening of the panel.
    QCOMPARE(m_station->sequencer()->getSequenceIndexFromBaseName(c_door),
        m_station->sequencer()->lastSequenceIndex());
}

void TestSelectSequencePanel::twoQuickClicksSendOneRequest()
{
    QVERIFY(prepare());
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QSignalSpy valid(app->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(app->launchController(), &LaunchController::sigSequenceLaunchInvalid);

    // A click on the second row chooses it and moves on to the serial number.
    // The field then names the sequence as the row did, not by its file.
    QQuickItem *row = listRow(QStringLiteral("sequenceList"), 1);
    QVERIFY(row);
    QCOMPARE(row->property("rowText").toString(), c_lidShown);
    QVERIFY(m_station->click(row));
    QTRY_COMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), c_lidShown);
    QTRY_VERIFY(item(QStringLiteral("serialField"))->hasActiveFocus());
    QQuickItem *start = item(QStringLiteral("startButton"));
    QTRY_VERIFY(start->isEnabled());

    QVERIFY(clickButton(QStringLiteral("startButton")));
    QVERIFY(clickButton(QStringLiteral("startButton")));
    QCOMPARE(requests.count(), 1);
    QVERIFY(!start->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !valid.isEmpty() || !invalid.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(invalid.count(), 0);
    QCOMPARE(valid.count(), 1);
    QCOMPARE(requests.count(), 1);
    // The empty serial field stands for the station's next default serial number.
    const auto validation = valid.first().at(1).value<SequenceLaunchValidation>();
    QCOMPARE(validation.resolvedBaseName(), c_lid);
    QCOMPARE(validation.serialNo(), m_placeholder);
    QVERIFY(!m_placeholder.isEmpty());
}

void TestSelectSequencePanel::resetSendsModeTwo()
{
    QVERIFY(prepare());
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN7"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("P"))
                 .isEmpty());
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QSignalSpy valid(app->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(app->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));

    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    // The pending run of the sequence is offered.
    QTRY_COMPARE(item(QStringLiteral("serialList"))->property("count").toInt(), 1);
    QQuickItem *reset = item(QStringLiteral("resetButton"));
    QVERIFY(!reset->isVisible());
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("SN7")));
    QTRY_VERIFY(reset->isVisible());
    QQuickItem *start = item(QStringLiteral("startButton"));
    QCOMPARE(start->property("title").toString(), QStringLiteral("Continue"));
    QCOMPARE(start->property("backgroundColor").value<QColor>(), QColor(QStringLiteral("#137080")));
    QCOMPARE(reset->property("title").toString(), QStringLiteral("Reset"));

    QVERIFY(clickButton(QStringLiteral("resetButton")));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(3).toString(), QStringLiteral("SN7"));
    QCOMPARE(requests.first().at(5).toInt(), int(SequenceLaunchValidation::CeReset));
    // Reset stays shown, and disabled, while the request is pending.
    QVERIFY(reset->isVisible());
    QVERIFY(!reset->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !valid.isEmpty() || !invalid.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(invalid.count(), 0);
    QVERIFY(valid.first().at(1).value<SequenceLaunchValidation>().isReset());
    QTRY_COMPARE(ok.count(), 1);
    // A reset is not a new start: the sequence is not kept for the next opening.
    QCOMPARE(m_station->sequencer()->lastSequenceIndex(), -1);
}

void TestSelectSequencePanel::answerWithAnotherSourceIsIgnored()
{
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QVERIFY(clickButton(QStringLiteral("startButton")));
    const QString source = pendingSource();
    QVERIFY(source.startsWith(QStringLiteral("ui_operator:")));

    // Answers to other requests: an older tag of this panel, another requester.
    const QString older = QStringLiteral("ui_operator:%1").arg(source.mid(12).toLongLong() - 1);
    Q_EMIT app->launchController()->sigSequenceLaunchInvalid(older, SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeHalvoBusy));
    Q_EMIT app->launchController()->sigSequenceLaunchValid(QStringLiteral("mqtt"), SequenceLaunchValidation::acceptance(c_door, QStringLiteral("X")));
    QCoreApplication::processEvents();
    QCOMPARE(pendingSource(), source);
    QCOMPARE(errorText(), QString());
    QCOMPARE(ok.count(), 0);
    QVERIFY(!item(QStringLiteral("startButton"))->isEnabled());

    // Its own answer is taken, as the sequencer gives it; a second one of the same tag comes too late.
    app->launchController()->sltSequenceLaunchInvalid(source, SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeToolExpired));
    QCOMPARE(pendingSource(), QString());
    QCOMPARE(errorText(), QStringLiteral("One or more tool validity dates have expired"));
    Q_EMIT app->launchController()->sigSequenceLaunchValid(source, SequenceLaunchValidation::acceptance(c_door, QStringLiteral("X")));
    QCoreApplication::processEvents();
    QCOMPARE(ok.count(), 0);
    QTRY_VERIFY(item(QStringLiteral("startButton"))->isEnabled());
}

void TestSelectSequencePanel::refusalCodesShowTheirTexts_data()
{
    using Validation = SequenceLaunchValidation;
    using StationApplication::LaunchHandshake;
    QTest::addColumn<Validation>("refusal");
    QTest::addColumn<bool>("fromTheSequencer");
    QTest::addColumn<QString>("text");

    // The application's own refusals.
    QTest::newRow("busy") << LaunchHandshake::refusal(Validation::CeHalvoBusy, LaunchHandshake::c_halvoBusy) << false
                          << QStringLiteral("HALVO Corvel is busy");
    QTest::newRow("no sequencer") << LaunchHandshake::refusal(Validation::CeSequencerNotAvailable,
                                         LaunchHandshake::c_sequencerNotAvailable)
                                  << false << QStringLiteral("Sequencer is not available");
    QTest::newRow("not producing") << LaunchHandshake::refusal(Validation::CeHalvoNotProducing,
                                          LaunchHandshake::c_halvoNotProducing)
                                   << false << QStringLiteral("HALVO is not in production");
    QTest::newRow("load failed") << LaunchHandshake::refusal(Validation::CeInternalError, LaunchHandshake::c_loadFailed)
                                 << false << QStringLiteral("Sequence launch failed (internal error)");
    // The sequencer's, in the panel's words for their codes.
    QTest::newRow("1 sequencer busy") << Validation::refusal(Validation::CeHalvoBusy) << true
                                      << QStringLiteral("HALVO Corvel is busy");
    QTest::newRow("3 missing") << Validation::refusal(Validation::CeSequenceMissing) << true
                               << QStringLiteral("Sequence not found");
    QTest::newRow("4 serial format") << Validation::refusal(Validation::CeSerialNotAvailable) << true
                                     << QStringLiteral("Serial number format is invalid");
    QTest::newRow("5 pending") << Validation::refusal(Validation::CeSequenceAlreadyStarted) << true
                               << QStringLiteral("This serial number is already in use with a pending sequence");
    QTest::newRow("6 finished") << Validation::refusal(Validation::CeSequenceFinished) << true
                                << QStringLiteral("This serial number has already been used and completed");
    QTest::newRow("7 tools") << Validation::refusal(Validation::CeToolNotAvailable) << true
                             << QStringLiteral("One or more required tools are not available");
    QTest::newRow("8 expired") << Validation::refusal(Validation::CeToolExpired) << true
                               << QStringLiteral("One or more tool validity dates have expired");
    QTest::newRow("10 not pending") << Validation::refusal(Validation::CeJobNotPending) << true
                                    << QStringLiteral("No pending sequence found for this serial number");
    QTest::newRow("12 serial missing") << Validation::refusal(Validation::CeSerialNumberMissing) << true
                                       << QStringLiteral("Serial number is required");
    // Where one code has two reasons, the other reason keeps the sequencer's text.
    QTest::newRow("4 serial finished") << Validation::refusal(Validation::CeSerialNotAvailable,
                                              Validation::c_serialFinishedId)
                                       << true << QStringLiteral("A run of this serial number is already finished");
    QTest::newRow("12 nothing to reset") << Validation::refusal(Validation::CeSerialNumberMissing,
                                                Validation::c_nothingToResetId)
                                         << true << QStringLiteral("There is no run to reset");
    // A requester that gives no text.
    Validation bare;
    bare.setErrorCode(Validation::CeSerialNotAvailable);
    QTest::newRow("code without a text") << bare << true << QStringLiteral("Sequence launch failed (internal error)");
}

// Each refusal shows the panel's words for its code, or its own reason.
void TestSelectSequencePanel::refusalCodesShowTheirTexts()
{
    QFETCH(SequenceLaunchValidation, refusal);
    QFETCH(bool, fromTheSequencer);
    QFETCH(QString, text);
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QVERIFY(clickButton(QStringLiteral("startButton")));
    const QString source = pendingSource();
    QVERIFY(!source.isEmpty());

    LaunchController *controller = m_station->application()->launchController();
    if (fromTheSequencer)
        controller->sltSequenceLaunchInvalid(source, refusal);
    else
        Q_EMIT controller->sigSequenceLaunchInvalid(source, refusal);
    QCOMPARE(errorText(), text);
    QCOMPARE(pendingSource(), QString());
    QTRY_VERIFY(item(QStringLiteral("startButton"))->isEnabled());
}

// Refusals the station itself gives: a station that is not on its home
// screen, a serial number whose run is finished, a sequence whose file
// went away since it was listed.
void TestSelectSequencePanel::realRefusalsShowTheirTexts()
{
    QVERIFY(prepare());
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN9"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("O"))
                 .isEmpty());
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy invalid(app->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    QSignalSpy results(m_station->sequencer(), &Sequencer::sigResultsChanged);
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), StationTest::c_eventuallyMs);

    // Busy: another screen holds the station.
    QVERIFY(app->setFunctionMode(DAppData::CeAfmConfiguration));
    QVERIFY(clickButton(QStringLiteral("startButton")));
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.last().at(1).value<SequenceLaunchValidation>().errorCode(),
        int(SequenceLaunchValidation::CeHalvoBusy));
    QCOMPARE(errorText(), QStringLiteral("HALVO Corvel is busy"));
    QVERIFY(app->quitFunctionMode(DAppData::CeAfmConfiguration));

    // The serial number of a finished run cannot start again. Each typed
    // character reads the runs of the sequence again: the station knows the
    // finished run once the last reading is over.
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("SN9")));
    QCOMPARE(errorText(), QString());
    QTRY_VERIFY(m_station->sequencer()->resultList()->sourceModel() != nullptr);
    QTRY_VERIFY(item(QStringLiteral("startButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("startButton")));
    QVERIFY(QTest::qWaitFor([&] { return invalid.count() == 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(invalid.last().at(1).value<SequenceLaunchValidation>().errorCode(),
        int(SequenceLaunchValidation::CeSerialNotAvailable));
    // Told apart from a serial number of the wrong format.
    QCOMPARE(errorText(), QStringLiteral("A run of this serial number is already finished"));
    // The error stays until the operator changes the serial number.
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("0")));
    QCOMPARE(errorText(), QString());

    // The sequence file is gone: the run cannot be loaded. The sequencer
    // tells why, and its message stays: the refusal that follows it is no
    // longer awaited, and the time-out cannot cover it either.
    QSignalSpy sequencerErrors(m_station->sequencer(), &Sequencer::sigSetError);
    QVERIFY(QFile::remove(QDir(m_station->sequencesFolder()).filePath(c_door + QStringLiteral(".seq"))));
    QTRY_VERIFY(item(QStringLiteral("startButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("startButton")));
    QVERIFY(QTest::qWaitFor([&] { return invalid.count() == 3; }, StationTest::c_eventuallyMs));
    QCOMPARE(invalid.last().at(1).value<SequenceLaunchValidation>().errorCode(),
        int(SequenceLaunchValidation::CeInternalError));
    QVERIFY(!sequencerErrors.isEmpty());
    const auto error = sequencerErrors.first().at(0).value<DErrorInfo>();
    QVERIFY(!error.message().isEmpty());
    QCOMPARE(errorText(), error.message());
    QCOMPARE(pendingSource(), QString());
    QTRY_VERIFY(item(QStringLiteral("startButton"))->isEnabled());
    QCOMPARE(m_station->object(QStringLiteral("validationTimer"))->property("running").toBool(), false);
}

void TestSelectSequencePanel::unansweredRequestTimesOut()
{
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));
    QCOMPARE(m_station->object(QStringLiteral("validationTimer"))->property("interval").toInt(), 3000);
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QQuickItem *start = item(QStringLiteral("startButton"));
    QTRY_VERIFY(start->isEnabled());
    QVERIFY(clickButton(QStringLiteral("startButton")));
    const QString source = pendingSource();
    QVERIFY(!source.isEmpty());
    QVERIFY(!start->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(errorText(), QStringLiteral("Sequencer did not respond to the launch request"), 10000);
    QCOMPARE(pendingSource(), QString());
    QTRY_VERIFY(start->isEnabled());
    // An answer that comes after the time-out changes nothing.
    Q_EMIT m_station->application()->launchController()->sigSequenceLaunchValid(source,
        SequenceLaunchValidation::acceptance(c_door, m_placeholder));
    QCoreApplication::processEvents();
    QCOMPARE(ok.count(), 0);
}

// What the sequencer tells the open panel: an error drops the pending
// request, a finished run hides Start, a reopened last sequence resets the
// panel. A closed panel hears none of it.
void TestSelectSequencePanel::sequencerMessagesWhileActive()
{
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    Sequencer *sequencer = m_station->sequencer();
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QVERIFY(clickButton(QStringLiteral("startButton")));
    QVERIFY(!pendingSource().isEmpty());

    Q_EMIT sequencer->sigSetErrorMessage(QStringLiteral("Tool T1 is missing"));
    QCOMPARE(errorText(), QStringLiteral("Tool T1 is missing"));
    QCOMPARE(pendingSource(), QString());
    QCOMPARE(m_station->object(QStringLiteral("validationTimer"))->property("running").toBool(), false);
    // A second message does not cover the first.
    Q_EMIT sequencer->sigSetErrorMessage(QStringLiteral("Another"));
    QCOMPARE(errorText(), QStringLiteral("Tool T1 is missing"));

    Q_EMIT sequencer->sigErrorSequenceDone();
    QCOMPARE(errorText(), QStringLiteral("ERROR: Sequence already done"));
    QVERIFY(!item(QStringLiteral("startButton"))->isVisible());

    // The operator changes the sequence: the panel starts again from the sequence field.
    Q_EMIT sequencer->sigOpenOperationOnLastSequence();
    QCOMPARE(errorText(), QString());
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), QString());
    QVERIFY(item(QStringLiteral("startButton"))->isVisible());

    m_panel->setProperty("isActive", false);
    Q_EMIT sequencer->sigSetErrorMessage(QStringLiteral("Tool T1 is missing"));
    Q_EMIT sequencer->sigErrorSequenceDone();
    QCOMPARE(errorText(), QString());
    QCOMPARE(m_panel->property("sequenceDone").toBool(), false);
}

void TestSelectSequencePanel::serialFieldRefusesLongAndBlankInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString fortyThree = QStringLiteral("ABCDEFGHIJ0123456789abcdefghij-$+%KLMNOPQRS");
    QCOMPARE(fortyThree.size(), 43);
    QTest::newRow("43 characters") << fortyThree << fortyThree.left(42);
    QTest::newRow("blank") << QStringLiteral("SN 12") << QStringLiteral("SN12");
    QTest::newRow("path separator") << QStringLiteral("A/B\\C") << QStringLiteral("ABC");
    QTest::newRow("allowed signs") << QStringLiteral("a-b$c+d%e") << QStringLiteral("a-b$c+d%e");
}

void TestSelectSequencePanel::serialFieldRefusesLongAndBlankInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QVERIFY(prepare());
    QVERIFY(openPanel());
    QVERIFY(chooseSequence(QStringLiteral("K2"), c_lidShown));
    QQuickItem *serial = item(QStringLiteral("serialField"));
    QVERIFY(m_station->typeText(serial, typed));
    QCOMPARE(serial->property("text").toString(), kept);
}

void TestSelectSequencePanel::deleteNeedsTheRightToDeleteResults()
{
    const QString results = openWithOnePendingRun(QStringLiteral("O"));
    QVERIFY(!results.isEmpty());
    QQuickItem *deleteButton = item(QStringLiteral("deleteButton"));
    QVERIFY(deleteButton);
    QVERIFY(!deleteButton->isVisible());

    // Asked all the same, the application refuses: the file stays.
    Application *app = m_station->application();
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    const QString name = QFileInfo(results).fileName();
    app->resultsController()->deleteResultsDatabase(name, true);
    QVERIFY(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().at(0).toBool(), false);
    QVERIFY(QFile::exists(results));

    // A user who holds the right sees the button once logged in.
    QVERIFY(m_station->login(QStringLiteral("OE")));
    QTRY_VERIFY(deleteButton->isVisible());
    QVERIFY(!deleteButton->isEnabled());
    QVERIFY(m_station->click(listRow(QStringLiteral("serialList"), 0)));
    QTRY_VERIFY(deleteButton->isEnabled());
    QCOMPARE(item(QStringLiteral("serialField"))->property("text").toString(), QStringLiteral("SN5"));
}

// The pending result of a serial number is deleted after the operator
// confirms it; the application's answer either refreshes the list or
// shows why it failed.
void TestSelectSequencePanel::deletionOfAPendingResult()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString kept = m_station->writeResultsFile(QStringLiteral("SN5"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("P"));
    const QString removed = m_station->writeResultsFile(QStringLiteral("SN6"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("P"));
    QVERIFY(!kept.isEmpty() && !removed.isEmpty());
    QVERIFY(openPanel());
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QQuickItem *serialList = item(QStringLiteral("serialList"));
    QTRY_COMPARE(serialList->property("count").toInt(), 2);
    QObject *popup = m_station->object(QStringLiteral("DeleteFileConfirmationPopup"));
    QVERIFY(popup);
    Application *app = m_station->application();
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);

    const QString name = QFileInfo(removed).fileName();

    // Cancel deletes nothing.
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = serialRow(QFileInfo(removed).completeBaseName())) != nullptr);
    QVERIFY(m_station->click(row));
    QTRY_COMPARE(item(QStringLiteral("serialField"))->property("text").toString(), QStringLiteral("SN6"));
    QTRY_VERIFY(item(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("itemName").toString(), name);
    QVERIFY(m_station->click(item(QStringLiteral("cancelDeleteButton"))));
    QTRY_VERIFY(!popup->property("opened").toBool());
    QCoreApplication::processEvents();
    QCOMPARE(deleted.count(), 0);
    QVERIFY(QFile::exists(removed));

    QVERIFY(clickButton(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popup->property("opened").toBool());
    // While this deletion is asked, an answer about another file is not this panel's.
    Q_EMIT app->resultsController()->resultsDatabaseDeleted(false, QStringLiteral("Disk error"), QFileInfo(kept).fileName(), {});
    QCOMPARE(errorText(), QString());
    deleted.clear();
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    QVERIFY(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().at(0).toBool(), true);
    QCOMPARE(deleted.first().at(2).toString(), name);
    QVERIFY(!QFile::exists(removed));
    // The list is read again under the serial number still in the field:
    // the deleted run is gone, no row is chosen, and the serial number
    // would now start a new run.
    QTRY_COMPARE(serialList->property("count").toInt(), 0);
    QCOMPARE(serialList->property("currentIndex").toInt(), -1);
    QVERIFY(!item(QStringLiteral("deleteButton"))->isEnabled());
    QCOMPARE(errorText(), QString());
    QTRY_COMPARE(item(QStringLiteral("startButton"))->property("title").toString(), QStringLiteral("New"));
    // The other pending run of the sequence stays.
    QVERIFY(QFile::exists(kept));
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    QVERIFY(m_station->typeText(serialField, QString()));
    for (int typed = serialField->property("text").toString().size(); typed > 0; --typed)
        m_station->key(Qt::Key_Backspace);
    QTRY_COMPARE(serialList->property("count").toInt(), 1);
    QTRY_VERIFY(serialRow(QFileInfo(kept).completeBaseName()));
}

void TestSelectSequencePanel::pendingRunsReadAsAnOperatorNamesThem_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("state");
    QTest::newRow("English") << "en_GB" << QStringList { "Product ID", "Sequence", "Last change", "State" } << "Open";
    QTest::newRow("French") << "fr_FR" << QStringList { "ID du produit", "Séquence", "Dernière modification", "État" }
                            << "En cours";
}

// The runs left open of the chosen sequence read as the operator knows
// them: the product, the sequence as it was chosen, when the run last
// changed and how it stands, in the station's language; never as the
// names of their files.
void TestSelectSequencePanel::pendingRunsReadAsAnOperatorNamesThem()
{
    QFETCH(QString, language);
    QFETCH(QStringList, header);
    QFETCH(QString, state);
    const StationTest::ScopedStationTexts texts(language);
    QVERIFY(texts.isLoaded());
    const QString results = openWithOnePendingRun(QStringLiteral("O"));
    QVERIFY(!results.isEmpty());

    QQuickItem *list = item(QStringLiteral("serialList"));
    QQuickItem *headerRow = StationTest::findVisualItem(list, QStringLiteral("listHeader"));
    QVERIFY(headerRow && headerRow->isVisible());
    QCOMPARE(PanelTest::SelectionScreen::cellTexts(headerRow, QStringLiteral("headerCell"), 4), header);

    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = listRow(QStringLiteral("serialList"), 0)) != nullptr);
    const QStringList cells = PanelTest::SelectionScreen::cellTexts(row, QStringLiteral("itemCell"), 4);
    const QString when = DBeConfiguration::getInstance()->dateTimeToString(QFileInfo(results).lastModified());
    QVERIFY(!when.isEmpty());
    QCOMPARE(cells, (QStringList { QStringLiteral("SN5"), c_doorShown, when, state }));
    // The file stays the row's own, for the run it stands for.
    QCOMPARE(row->property("rowFileName").toString(), QFileInfo(results).completeBaseName());
    QCOMPARE(list->property("count").toInt(), 1);
}

void TestSelectSequencePanel::whatFollowsAPickedRunReplacesIt_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("serial");
    // Return alone starts the picked run itself, not the first one listed.
    QTest::newRow("Return") << "return" << "SN5";
    QTest::newRow("typed") << "typed" << "X7";
    QTest::newRow("scanned") << "scanned" << "SN-9";
}

// Picking a pending run fills the product ID with the run's own; what the
// operator types or scans next stands for a product ID of its own and
// replaces the picked one, and drops the picked run.
void TestSelectSequencePanel::whatFollowsAPickedRunReplacesIt()
{
    QFETCH(QString, input);
    QFETCH(QString, serial);
    QVERIFY(prepare());
    const QString picked = m_station->writeResultsFile(QStringLiteral("SN5"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("P"));
    QVERIFY(!picked.isEmpty());
    // The newer run is listed first.
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN6"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("P"))
                 .isEmpty());
    QFile older(picked);
    QVERIFY(older.open(QIODevice::ReadWrite));
    QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    older.close();
    silenceSequencer();
    QVERIFY(openPanel());
    QSignalSpy requests(m_station->application()->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QQuickItem *serialList = item(QStringLiteral("serialList"));
    QTRY_COMPARE(serialList->property("count").toInt(), 2);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = serialRow(QFileInfo(picked).completeBaseName())) != nullptr);
    QVERIFY(row != listRow(QStringLiteral("serialList"), 0));

    QVERIFY(m_station->click(row));
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    QTRY_COMPARE(serialField->property("text").toString(), QStringLiteral("SN5"));
    QTRY_VERIFY(serialField->hasActiveFocus());
    QCOMPARE(serialField->property("selectedText").toString(), QStringLiteral("SN5"));
    const int pickedRow = serialList->property("currentIndex").toInt();
    QVERIFY(pickedRow >= 0);

    if (input == QLatin1String("return")) {
        m_station->key(Qt::Key_Return);
    } else if (input == QLatin1String("typed")) {
        for (const QChar character : serial)
            QTest::keyClick(serialField->window(), character.toLatin1());
        QCOMPARE(serialField->property("text").toString(), serial);
        QCOMPARE(serialList->property("currentIndex").toInt(), -1);
        m_station->key(Qt::Key_Return);
    } else {
        m_station->scanBarcode(serial);
        QCOMPARE(serialField->property("text").toString(), serial);
    }
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(3).toString(), serial);
    // Return alone starts the picked run, not the first one listed.
    if (input == QLatin1String("return"))
        QCOMPARE(serialList->property("currentIndex").toInt(), pickedRow);
}

// The list has the focus once a start from the serial field was refused:
// the run the operator then chooses with the arrow keys and Return is
// started under its own product ID, not under what the field held.
void TestSelectSequencePanel::theRunChosenWithTheArrowKeysIsStarted()
{
    QVERIFY(prepare());
    for (const QString &serial : { QStringLiteral("SN5"), QStringLiteral("SN6") })
        QVERIFY(!m_station->writeResultsFile(serial, QStringLiteral("J1"), 1, QStringLiteral("door"), QStringLiteral("P"))
                     .isEmpty());
    silenceSequencer();
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QQuickItem *serialList = item(QStringLiteral("serialList"));
    QTRY_COMPARE(serialList->property("count").toInt(), 2);
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("SN")));
    QTRY_VERIFY(m_station->sequencer()->resultList()->sourceModel() != nullptr);
    QTRY_COMPARE(serialList->property("count").toInt(), 2);
    m_station->key(Qt::Key_Return);
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QCOMPARE(requests.last().at(3).toString(), QStringLiteral("SN"));
    Q_EMIT app->launchController()->sigSequenceLaunchInvalid(pendingSource(),
        SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeHalvoBusy));
    QTRY_VERIFY(serialList->hasActiveFocus());
    QCOMPARE(serialList->property("currentIndex").toInt(), 0);

    m_station->key(Qt::Key_Down);
    QTRY_COMPARE(serialList->property("currentIndex").toInt(), 1);
    const QString chosen = m_station->sequencer()->getSerialNumberByProxyIndex(1);
    QVERIFY(chosen == QLatin1String("SN5") || chosen == QLatin1String("SN6"));
    m_station->key(Qt::Key_Return);
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(requests.last().at(3).toString(), chosen);
    QCOMPARE(item(QStringLiteral("serialField"))->property("text").toString(), chosen);
}

// A typed product ID whose run is listed starts that run, not the newer
// one of a longer product ID the filter leaves first ("SN50" for "SN5").
void TestSelectSequencePanel::theRunOfTheTypedProductIdIsStarted()
{
    QVERIFY(prepare());
    const QString own = m_station->writeResultsFile(QStringLiteral("SN5"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("P"));
    QVERIFY(!own.isEmpty());
    QFile older(own);
    QVERIFY(older.open(QIODevice::ReadWrite));
    QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    older.close();
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN50"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("P"))
                 .isEmpty());
    silenceSequencer();
    QVERIFY(openPanel());
    QSignalSpy requests(m_station->application()->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QQuickItem *serialList = item(QStringLiteral("serialList"));
    QVERIFY(m_station->typeText(item(QStringLiteral("serialField")), QStringLiteral("SN5")));
    QTRY_VERIFY(m_station->sequencer()->resultList()->sourceModel() != nullptr);
    QTRY_COMPARE(serialList->property("count").toInt(), 2);
    QCOMPARE(m_station->sequencer()->getSerialNumberByProxyIndex(0), QStringLiteral("SN50"));
    QTRY_COMPARE(item(QStringLiteral("startButton"))->property("title").toString(), QStringLiteral("Continue"));

    m_station->key(Qt::Key_Return);
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QCOMPARE(requests.first().at(3).toString(), QStringLiteral("SN5"));
    const int chosen = serialList->property("currentIndex").toInt();
    QCOMPARE(m_station->sequencer()->getSerialNumberByProxyIndex(chosen), QStringLiteral("SN5"));
}

// A deletion the application cannot carry out shows the file and the reason.
void TestSelectSequencePanel::failedDeletionShowsWhy()
{
    const QString results = openWithOnePendingRun(QStringLiteral("OE"));
    QVERIFY(!results.isEmpty());
    QVERIFY(m_station->click(listRow(QStringLiteral("serialList"), 0)));
    QTRY_VERIFY(item(QStringLiteral("deleteButton"))->isEnabled());
    QObject *popup = m_station->object(QStringLiteral("DeleteFileConfirmationPopup"));
    QVERIFY(clickButton(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popup->property("opened").toBool());

    // The file goes away while the operator reads the question.
    QVERIFY(QFile::remove(results));
    QSignalSpy deleted(m_station->application()->resultsController(), &ResultsController::resultsDatabaseDeleted);
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    QVERIFY(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().at(0).toBool(), false);
    const QString message = deleted.first().at(1).toString();
    QVERIFY(!message.isEmpty());
    QCOMPARE(errorText(),
        QStringLiteral("Failed to delete result '%1': %2").arg(QFileInfo(results).fileName(), message));
}

// A sequence the station is asked to open remotely, with automatic serial
// numbers, is chosen and started at once with the default serial number;
// the last sequence the operator chose by hand is only offered again.
void TestSelectSequencePanel::lastSequenceIsOfferedAgain()
{
    QVERIFY(prepare());
    silenceSequencer();
    Sequencer *sequencer = m_station->sequencer();
    sequencer->loadSequencesDirectory();
    QTRY_VERIFY(sequencer->getSequenceIndexFromBaseName(c_lid) >= 0);
    sequencer->setLastSequenceId(c_lid);
    m_panel = m_station->loadPanel(c_panelUrl);
    QVERIFY(m_panel);
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    m_panel->setProperty("isActive", true);
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    QTRY_VERIFY(serialField->isVisible() && serialField->hasActiveFocus());
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), c_lidShown);
    QCOMPARE(sequencer->lastSequenceIndex(), -1);
    QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 0);
    QCOMPARE(pendingSource(), QString());

    sequencer->sltStartSequence(c_door);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), c_doorShown);
    QCOMPARE(requests.first().at(0).toString(), QStringLiteral("J1"));
    QCOMPARE(requests.first().at(3).toString(),
        item(QStringLiteral("serialField"))->property("placeholderText").toString());
    QCOMPARE(requests.first().at(5).toInt(), int(SequenceLaunchValidation::CeStart));
    QVERIFY(!pendingSource().isEmpty());

    // Closing the panel drops the request it still waits for.
    m_panel->setProperty("isActive", false);
    QCOMPARE(pendingSource(), QString());
    QCOMPARE(m_station->object(QStringLiteral("validationTimer"))->property("running").toBool(), false);
}

// The station's start, stop and return commands, and Enter, while the panel is open.
void TestSelectSequencePanel::stationCommandsWhileActive()
{
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);

    // Start is taken only once the serial number is being chosen.
    Q_EMIT app->sigCmdCbStart();
    QVERIFY(QMetaObject::invokeMethod(m_panel, "sigEnterPressed"));
    QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 0);
    QVERIFY(chooseSequence(QStringLiteral("K2"), c_lidShown));
    Q_EMIT app->sigCmdCbStart();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.last().at(0).toString(), QStringLiteral("K2"));
    Q_EMIT app->launchController()->sigSequenceLaunchInvalid(pendingSource(),
        SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeHalvoBusy));
    QCOMPARE(pendingSource(), QString());

    // Stop gives the panel back to the sequence field.
    Q_EMIT app->sigCmdCbStop();
    QTRY_VERIFY(item(QStringLiteral("sequenceField"))->hasActiveFocus());
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), QString());
    QVERIFY(item(QStringLiteral("sequenceList"))->isVisible());
    QVERIFY(!item(QStringLiteral("serialField"))->isVisible());

    QVERIFY(chooseSequence(QStringLiteral("J1"), c_doorShown));
    QVERIFY(QMetaObject::invokeMethod(m_panel, "sigEnterPressed"));
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(requests.last().at(0).toString(), QStringLiteral("J1"));

    Q_EMIT app->sigCmdCbReturn();
    QTRY_VERIFY(item(QStringLiteral("sequenceField"))->hasActiveFocus());
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), QString());

    // A closed panel takes no command.
    m_panel->setProperty("isActive", false);
    Q_EMIT app->sigCmdCbStart();
    QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 2);
}

// Scanned codes: a sequence reference, then a serial number, each ended
// by a carriage return, start the run after the pause of the start timer.
void TestSelectSequencePanel::scannedReferenceAndSerialStartTheRun()
{
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    QCOMPARE(m_station->object(QStringLiteral("startTimer"))->property("interval").toInt(), 150);
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);

    m_station->scanBarcode(QStringLiteral("K2"));
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    QTRY_VERIFY(serialField->isVisible() && serialField->hasActiveFocus());
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), c_lidShown);
    QCOMPARE(requests.count(), 0);

    m_station->scanBarcode(QStringLiteral("SN-9"));
    QCOMPARE(serialField->property("text").toString(), QStringLiteral("SN-9"));
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).toString(), QStringLiteral("K2"));
    QCOMPARE(requests.first().at(3).toString(), QStringLiteral("SN-9"));
}

// The serial number the panel is given to load, and an empty serial field
// validated by Return (the default serial number), start after the pause.
void TestSelectSequencePanel::serialFieldStartsAfterThePause_data()
{
    QTest::addColumn<QString>("toLoad");
    QTest::addColumn<bool>("defaultSerial");
    QTest::newRow("loaded serial number") << QStringLiteral("SN-77") << false;
    QTest::newRow("empty field, Return") << QString() << true;
}

void TestSelectSequencePanel::serialFieldStartsAfterThePause()
{
    QFETCH(QString, toLoad);
    QFETCH(bool, defaultSerial);
    QVERIFY(prepare());
    silenceSequencer();
    QVERIFY(openPanel());
    Application *app = m_station->application();
    QSignalSpy requests(app->launchController(), &LaunchController::sigRequestSequenceLaunch);
    m_panel->setProperty("sequenceSnToLoad", toLoad);

    QVERIFY(m_station->click(listRow(QStringLiteral("sequenceList"), 0)));
    QQuickItem *serialField = item(QStringLiteral("serialField"));
    QTRY_VERIFY(serialField->isVisible() && serialField->hasActiveFocus());
    QCOMPARE(serialField->property("text").toString(), toLoad);
    QCOMPARE(m_panel->property("sequenceSnToLoad").toString(), QString());
    if (defaultSerial) {
        // The empty field stands for the default serial number: it is no error.
        QCOMPARE(serialField->property("acceptableInput").toBool(), true);
        QCOMPARE(serialField->property("isInvalid").toBool(), false);
        m_station->key(Qt::Key_Return);
    }
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).toString(), QStringLiteral("J1"));
    QCOMPARE(requests.first().at(3).toString(), defaultSerial ? m_placeholder : toLoad);
}

// With the launch script in charge of scanned codes, the panel asks the
// application to read the code; a station that cannot tells the operator.
void TestSelectSequencePanel::launchScriptWithoutAServiceFailsSoft()
{
    QVERIFY(prepare());
    DBeConfiguration::getInstance()->setSequenceScriptLaunch(true);
    QVERIFY(openPanel());
    QSignalSpy requests(m_station->application()->launchController(), &LaunchController::sigRequestSequenceLaunch);
    m_station->scanBarcode(QStringLiteral("K2"));
    QCOMPARE(errorText(), QStringLiteral("ERROR: Barecode reader returned incorrect data"));
    // The field did not take the code as typed text.
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), QString());
    QVERIFY(item(QStringLiteral("sequenceField"))->hasActiveFocus());
    QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 0);
}

// A station set so that its operators do not choose the sequence: the
// list takes no click from a user of the default group, and does from
// anybody else.
void TestSelectSequencePanel::operatorsOfTheDefaultGroupMayBeKeptFromChoosing()
{
    QVERIFY(prepare(QStringLiteral("O")));
    DBeConfiguration::getInstance()->setOperatorCannotSelectSequence(true);
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(access && access->isCurrentUserInDefaultGroup());
    QVERIFY(openPanel());
    QQuickItem *list = item(QStringLiteral("sequenceList"));
    QVERIFY(!list->isEnabled());
    QVERIFY(m_station->click(listRow(QStringLiteral("sequenceList"), 1)));
    QCoreApplication::processEvents();
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), QString());
    QVERIFY(!item(QStringLiteral("serialField"))->isVisible());

    // Typing the reference stays open to them.
    QVERIFY(chooseSequence(QStringLiteral("K2"), c_lidShown));

    QVERIFY(m_station->login(QStringLiteral("OE")));
    QVERIFY(!access->isCurrentUserInDefaultGroup());
    QTRY_VERIFY(list->isEnabled());
}

QTEST_MAIN(TestSelectSequencePanel)
#include "tst_select_sequence_panel.moc"
