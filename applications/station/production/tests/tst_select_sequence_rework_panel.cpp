// The rework selection screen as an operator uses it, over the real
// application, sequencer and rework chart: the states it shows, the
// comment, the steps chosen for rework, and the deletion of a report.
// Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>
#include <station/production/tests/selection_screen.h>
#include <station/production/tests/selection_texts.h>

#include <station/shell/application/application.h>
#include <station/production/launch_controller.h>
#include <core/d_app_data.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <configuration/d_be_configuration.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <station/results/results_controller.h>

using PanelTest::PanelStation;

namespace {

const QUrl c_panelUrl(QStringLiteral("qrc:/panels/SelectSequenceReworkPanel.qml"));
// The name prepare() expects back from writeSequence() for product J1 and sequence door. It also
// sits inside the report file names, as in SN1_J1_1_door_K.sqlite, so the two must change
// together.
const QString c_door = QStringLiteral("J1_1_door_V");
// The sequence as the operator reads it, in the list and once chosen.
const QString c_doorShown = QStringLiteral("J1 – door");

} // namespace

// The cases share one order: build a station with prepare(), put reports in place by
// writeResultsFile() or a real run, then openPanel() and walk the screen with chooseSequence(),
// pickReport() or reachCommentEntry(). The helpers return false, null or an empty string on
// failure, and the case turns that into a test failure with QVERIFY.
class TestSelectSequenceReworkPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sequenceThenReportSelection();
    void noDeleteButtonWithoutTheRight();
    void deletingTheSelectedReportKeepsTheFilter();
    void failedLoadShowsTheErrorUntilAcknowledged();
    void commentEntryNeedsAComment();
    void failedStepComesCheckedAndStaysSo();
    void theStepARunStoppedOnCanBeReworked();
    void runsReadByProductAndState();

private:
    //! A station with a user of \a rights and a sequence of a passed, a failed and \a moreSteps other steps.
    bool prepare(const QString &rights, int moreSteps = 0);
    // The size matters only where scrolling does: a case passes a lower height to make the steps
    // list overflow.
    QQuickItem *openPanel(const QSize &size = QSize(1280, 800));
    QQuickItem *item(const QString &name) const { return m_station->item(name); }
    // Reads the live panel, so it is usable only once openPanel() has set m_panel.
    QString screenState() const { return m_panel->property("screenState").toString(); }
    // A fresh helper over the current station for each call, so nothing is kept from one screen
    // state to the next. It needs m_station to be set.
    PanelTest::SelectionScreen screen() const { return PanelTest::SelectionScreen(*m_station); }
    bool clickButton(const QString &name) { return screen().clickButton(name); }
    QQuickItem *listRow(const QString &listName, int index) const { return screen().listRow(listName, index); }
    QString errorText() const { return screen().errorText(); }
    //! Runs the sequence once for \a serial, its second step failing: a report to rework.
    QString runOnceWithAFailure(const QString &serial);
    //! Clicks the first sequence and validates it; true once the reports are shown.
    bool chooseSequence();
    //! Chooses the sequence, then double-clicks the report \a reportName.
    bool pickReport(const QString &reportName);
    //! From the opened panel to the comment entry of the report \a reportName.
    bool reachCommentEntry(const QString &reportName);

    // Owns the station of the running case. prepare(), or the case itself, sets it before any
    // other helper is used.
    std::unique_ptr<PanelStation> m_station;
    // Watches the panel without owning it: the pointer turns null by itself if the panel is
    // destroyed.
    QPointer<QQuickItem> m_panel;
};

void TestSelectSequenceReworkPanel::initTestCase()
{
    // The cases compare shown texts such as "Continue" and "Notes only" word for word. Qt Test
    // runs none of them when this check fails.
    QVERIFY(PanelTest::installSelectionTexts());
}

bool TestSelectSequenceReworkPanel::prepare(const QString &rights, int moreSteps)
{
    m_station = std::make_unique<PanelStation>();
    // The letters in the rights string decide what the screen offers: with "OZE" the cases expect
    // a delete button, with "OZ" they expect none.
    if (!m_station->isValid() || !m_station->login(rights))
        return false;
    // A step of a reworkable type that passed, one that failed, and steps
    // of a type that cannot be reworked.
    QList<QVariantMap> steps {
        PanelStation::step(QStringLiteral("userInput"), { PanelStation::started(), PanelStation::finished(true) },
            { { QStringLiteral("label"), QStringLiteral("Scan") } }),
        PanelStation::step(QStringLiteral("userInput"), { PanelStation::started(), PanelStation::finished(false) },
            { { QStringLiteral("label"), QStringLiteral("Check") } }),
    };
    // The bound is inclusive, so at least one such step is added. With moreSteps 0 it is "Label"
    // alone; with 14 it is T0 to T13 and then "Label", fifteen steps, which makes seventeen with
    // the two above.
    for (int index = 0; index <= moreSteps; ++index) {
        steps.append(PanelStation::step(QStringLiteral("testStep"),
            { PanelStation::started(), PanelStation::finished(true) },
            { { QStringLiteral("label"), index == moreSteps ? QStringLiteral("Label") : QStringLiteral("T%1").arg(index) } }));
    }
    // The returned name must be exactly the one the launches and the report names are built on;
    // any other result would make the later lookups miss.
    if (m_station->writeSequence(QStringLiteral("J1"), QStringLiteral("door"), steps) != c_door)
        return false;
    Application *app = m_station->application();
    // The mode is set only when the station is not already in it, so being there counts as success
    // without a second change.
    return app->isCurrentFunctionMode(DAppData::CeAfmWelcome) || app->setFunctionMode(DAppData::CeAfmWelcome);
}

QQuickItem *TestSelectSequenceReworkPanel::openPanel(const QSize &size)
{
    // A panel that does not load gives null and prints the QML errors. Errors met while it did
    // load are printed too, but do not fail the case by themselves.
    m_panel = m_station->loadPanel(c_panelUrl, {}, size);
    if (!m_panel) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return nullptr;
    }
    if (!m_station->qmlErrors().isEmpty())
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
    // The panel is activated only after it is loaded, and the wait below then covers both the
    // first state and the focus. Returning earlier would let a case click or type before the
    // screen is ready for it.
    m_panel->setProperty("isActive", true);
    if (!StationTest::waitUntil([&] {
            return screenState() == QLatin1String("SequenceSelection")
                && item(QStringLiteral("sequenceField"))->hasActiveFocus();
        }))
        return nullptr;
    return m_panel;
}

bool TestSelectSequenceReworkPanel::chooseSequence()
{
    // Assigned inside the polled condition, so the click goes to the row found by the last poll
    // and a list that is still empty is simply polled again.
    QQuickItem *row = nullptr;
    if (!StationTest::waitUntil([&] { return (row = listRow(QStringLiteral("sequenceList"), 0)) != nullptr; })
        || !m_station->click(row))
        return false;
    // The chart validates a chosen sequence by itself when the sequencer
    // reports a change meanwhile; otherwise the operator does.
    QQuickItem *validate = item(QStringLiteral("validateButton"));
    // Either outcome ends the wait: the panel is already at the reports, or the sequence is in its
    // field and the button is ready to be clicked.
    if (!StationTest::waitUntil([&] {
            return screenState() == QLatin1String("ResultsSelection")
                || (validate->isEnabled() && item(QStringLiteral("sequenceField"))->property("text") == c_doorShown);
        }))
        return false;
    // The same button serves the later states as well, so it is clicked only while the sequences
    // are still shown.
    if (screenState() == QLatin1String("SequenceSelection") && !clickButton(QStringLiteral("validateButton")))
        return false;
    // The focus is awaited along with the state because the cases go on to type a filter into this
    // field.
    return StationTest::waitUntil([&] {
        return screenState() == QLatin1String("ResultsSelection")
            && item(QStringLiteral("resultsField"))->hasActiveFocus();
    });
}

QString TestSelectSequenceReworkPanel::runOnceWithAFailure(const QString &serial)
{
    // A launch that is refused gives an empty name, which callers check before they open the
    // panel.
    if (!m_station->launch(c_door, serial))
        return QString();
    // The run ends on its own once its last step is done; its results file
    // then carries the failed status.
    const QString report = serial + QStringLiteral("_J1_1_door_K.sqlite");
    const QString path = QDir(m_station->resultsFolder()).filePath(report);
    Sequencer *sequencer = m_station->sequencer();
    QSignalSpy finished(sequencer, &Sequencer::sigSequenceFinished);
    // Both are needed: the signal tells that the run has ended, the file that its report exists
    // under the final name. One of them alone could come before the other.
    if (!StationTest::waitUntil([&] { return !finished.isEmpty() && QFile::exists(path); }))
        return QString();
    // The ended run is closed as the end of its report closes it.
    sequencer->resetParams();
    // The panel later works on the same sequencer, so the report is handed out only once the run
    // has let go of it.
    if (!StationTest::waitUntil([&] { return sequencer->checkSequencerAvailable(); }))
        return QString();
    // The bare file name, not the path, is returned; pickReport() derives the row to look for from
    // it.
    return report;
}

bool TestSelectSequenceReworkPanel::reachCommentEntry(const QString &reportName)
{
    // The comment area is looked at only after the report has been picked, since the double click
    // is what leads to this state.
    return pickReport(reportName) && StationTest::waitUntil([&] {
        return screenState() == QLatin1String("CommentEntry") && item(QStringLiteral("commentArea"))->isVisible();
    });
}

bool TestSelectSequenceReworkPanel::pickReport(const QString &reportName)
{
    if (!chooseSequence())
        return false;
    QQuickItem *row = nullptr;
    // Only the last suffix is dropped, so SN1_J1_1_door_K.sqlite is looked up as SN1_J1_1_door_K.
    // A full path gives the same result as a bare name.
    const QString wanted = QFileInfo(reportName).completeBaseName();
    const bool found = StationTest::waitUntil([&] {
        return (row = screen().fileRow(QStringLiteral("resultsList"), wanted)) != nullptr;
    });
    // The double click chooses and validates the report in one go, with no use of the validate
    // button. The caller waits for the state it expects next, which may be the comment entry or
    // the error.
    return found && m_station->doubleClick(row);
}

// Sequence, then report: each state shows its fields, the validate button
// follows the selection, and the report field filters the reports.
void TestSelectSequenceReworkPanel::sequenceThenReportSelection()
{
    QVERIFY(prepare(QStringLiteral("OZE")));
    // Two reports of one sequence, so that the filter typed later has something to leave out.
    for (const QString &serial : { QStringLiteral("SN1"), QStringLiteral("SN2") })
        QVERIFY(!m_station->writeResultsFile(serial, QStringLiteral("J1"), 1, QStringLiteral("door"),
                    QStringLiteral("K")).isEmpty());
    QVERIFY(openPanel());

    // One button is followed through all the states of the case; its enabled state tells whether
    // the current list has a selection.
    QQuickItem *validate = item(QStringLiteral("validateButton"));
    QCOMPARE(validate->property("title").toString(), QStringLiteral("Continue"));
    QVERIFY(item(QStringLiteral("sequenceList"))->isVisible());
    QVERIFY(!item(QStringLiteral("resultsField"))->isVisible());
    QVERIFY(!item(QStringLiteral("commentArea"))->isVisible());
    QVERIFY(!item(QStringLiteral("deleteButton"))->isVisible());
    QVERIFY(!validate->isEnabled());

    QTRY_VERIFY(listRow(QStringLiteral("sequenceList"), 0));
    QVERIFY(chooseSequence());

    QTRY_COMPARE(screenState(), QStringLiteral("ResultsSelection"));
    QTRY_VERIFY(item(QStringLiteral("resultsField"))->hasActiveFocus());
    QVERIFY(item(QStringLiteral("sequenceField"))->isVisible());
    QVERIFY(!item(QStringLiteral("sequenceList"))->isVisible());
    QVERIFY(item(QStringLiteral("resultsList"))->isVisible());
    QVERIFY(item(QStringLiteral("deleteButton"))->isVisible());
    // With the right to delete, the button shows as soon as the reports do, but it stays disabled
    // until one of them is selected.
    QVERIFY(!item(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(!validate->isEnabled());
    QTRY_COMPARE(item(QStringLiteral("resultsList"))->property("count").toInt(), 2);

    // The filter SN2 leaves one of the two reports, so the click on row 0 below does not depend on
    // how the list is sorted.
    QVERIFY(m_station->typeText(item(QStringLiteral("resultsField")), QStringLiteral("SN2")));
    QTRY_COMPARE(item(QStringLiteral("resultsList"))->property("count").toInt(), 1);
    QVERIFY(m_station->click(listRow(QStringLiteral("resultsList"), 0)));
    QTRY_VERIFY(validate->isEnabled());
    QVERIFY(item(QStringLiteral("deleteButton"))->isEnabled());
    // The field names the chosen report by its product; the chart keeps its file.
    QTRY_COMPARE(item(QStringLiteral("resultsField"))->property("text").toString(), QStringLiteral("SN2"));
    // The field and the backend hold different values once a report is chosen: the field shows
    // SN2, the backend the full base name. Code that needs the file must read the backend.
    QCOMPARE(m_panel->property("backend").value<QObject *>()->property("resultsFieldValue").toString(),
        QStringLiteral("SN2_J1_1_door_K"));
    QCOMPARE(item(QStringLiteral("sequenceField"))->property("text").toString(), c_doorShown);

    // A click into the sequence field goes back to the sequences.
    QVERIFY(m_station->click(item(QStringLiteral("sequenceField"))));
    QTRY_COMPARE(screenState(), QStringLiteral("SequenceSelection"));
    // Going back drops the earlier choice: the button waits for a sequence to be chosen again.
    QVERIFY(!validate->isEnabled());
}

void TestSelectSequenceReworkPanel::noDeleteButtonWithoutTheRight()
{
    // The same rights as in the delete cases except for the E, which is the one difference under
    // test.
    QVERIFY(prepare(QStringLiteral("OZ")));
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN1"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("K")).isEmpty());
    QVERIFY(openPanel());
    QVERIFY(chooseSequence());
    QTRY_COMPARE(item(QStringLiteral("resultsList"))->property("count").toInt(), 1);
    QVERIFY(m_station->click(listRow(QStringLiteral("resultsList"), 0)));
    // The enabled button shows that the selection has arrived. The delete button is therefore
    // hidden because of the rights, not for want of a chosen report.
    QTRY_VERIFY(item(QStringLiteral("validateButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("deleteButton"))->isVisible());
}

// The report deleted while a filter is typed: no report stays selected,
// the field shows the typed filter again and the list is filtered anew.
void TestSelectSequenceReworkPanel::deletingTheSelectedReportKeepsTheFilter()
{
    QVERIFY(prepare(QStringLiteral("OZE")));
    // The serials are chosen for the filter: SN1 matches both SN1 and SN12 but not SN2, so three
    // reports become two.
    const QString kept = m_station->writeResultsFile(QStringLiteral("SN1"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("K"));
    const QString removed = m_station->writeResultsFile(QStringLiteral("SN12"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("O"));
    QVERIFY(!m_station->writeResultsFile(QStringLiteral("SN2"), QStringLiteral("J1"), 1, QStringLiteral("door"),
                QStringLiteral("K")).isEmpty());
    QVERIFY(!kept.isEmpty() && !removed.isEmpty());
    QVERIFY(openPanel());
    QVERIFY(chooseSequence());
    QQuickItem *list = item(QStringLiteral("resultsList"));
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QVERIFY(m_station->typeText(item(QStringLiteral("resultsField")), QStringLiteral("SN1")));
    QTRY_COMPARE(list->property("count").toInt(), 2);

    QQuickItem *row = nullptr;
    const QString removedName = QFileInfo(removed).completeBaseName();
    // Two rows match the filter, so the one to delete is found by name and not by position.
    QTRY_VERIFY((row = screen().fileRow(QStringLiteral("resultsList"), removedName)) != nullptr);
    QVERIFY(m_station->click(row));
    // The field now shows the chosen product SN12 in place of the typed SN1. This is what makes
    // the later check meaningful, since the field has to return to what was typed.
    QTRY_COMPARE(item(QStringLiteral("resultsField"))->property("text").toString(), QStringLiteral("SN12"));
    QTRY_VERIFY(item(QStringLiteral("deleteButton"))->isEnabled());

    Application *app = m_station->application();
    // The spy is set up before the question is confirmed, so that the result cannot be missed. Its
    // arguments are read below as success (0), reason (1) and file name (2).
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    QObject *popup = m_station->object(QStringLiteral("DeleteFileConfirmationPopup"));
    QVERIFY(popup);
    QVERIFY(clickButton(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popup->property("opened").toBool());
    // The question names the file with its suffix, while the rows are looked up by the base name
    // without it.
    QCOMPARE(popup->property("itemName").toString(), QFileInfo(removed).fileName());
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    // Polls the recorded signals instead of waiting for a new one, so a deletion already reported
    // during the click also counts.
    QVERIFY(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().at(2).toString(), QFileInfo(removed).fileName());

    QObject *backend = m_panel->property("backend").value<QObject *>();
    QCOMPARE(deleted.first().at(0).toBool(), true);
    QVERIFY(!QFile::exists(removed));
    // One row proves that the filter was applied again: SN1 and SN2 are both left on disk, and an
    // unfiltered list would show two.
    QTRY_COMPARE(list->property("count").toInt(), 1);
    // The view and the backend each keep an index, and both must say that nothing is selected. If
    // one of them stayed behind, the buttons could act on a report that took the place of the
    // deleted one.
    QCOMPARE(list->property("currentIndex").toInt(), -1);
    QCOMPARE(backend->property("resultsListIndex").toInt(), -1);
    QTRY_COMPARE(item(QStringLiteral("resultsField"))->property("text").toString(), QStringLiteral("SN1"));
    // With no report chosen, the backend holds the typed filter again and not a file's base name.
    QCOMPARE(backend->property("resultsFieldValue").toString(), QStringLiteral("SN1"));
    QVERIFY(!item(QStringLiteral("validateButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("deleteButton"))->isEnabled());
    QCOMPARE(screenState(), QStringLiteral("ResultsSelection"));
    QCOMPARE(errorText(), QString());
    QVERIFY(QFile::exists(kept));
    QVERIFY(screen().fileRow(QStringLiteral("resultsList"), QFileInfo(kept).completeBaseName()));

    // A report that went away while the question was shown: the reason shows.
    QQuickItem *keptRow = screen().fileRow(QStringLiteral("resultsList"), QFileInfo(kept).completeBaseName());
    QVERIFY(m_station->click(keptRow));
    QTRY_VERIFY(item(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("itemName").toString(), QFileInfo(kept).fileName());
    // The file is removed behind the open question, so the confirmation that follows meets a
    // report that no longer exists.
    QVERIFY(QFile::remove(kept));
    // Drops the record of the first deletion; otherwise the wait would end at once and first()
    // would still read the earlier success.
    deleted.clear();
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    QVERIFY(QTest::qWaitFor([&] { return !deleted.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().at(0).toBool(), false);
    // The reason is taken from the signal itself, so the check holds whatever its wording, and
    // proves that the same reason reaches the screen.
    QCOMPARE(errorText(), QStringLiteral("Failed to delete result '%1': %2")
                              .arg(QFileInfo(kept).fileName(), deleted.first().at(1).toString()));
}

// A report that cannot be read: the error alone shows, with the validate
// button that acknowledges it and goes back to the reports.
void TestSelectSequenceReworkPanel::failedLoadShowsTheErrorUntilAcknowledged()
{
    QVERIFY(prepare(QStringLiteral("OZ")));
    // A file written this way is enough to be listed, but loading it ends in the error state. The
    // cases that go on to the comment take their report from a real run instead.
    const QString broken = m_station->writeResultsFile(QStringLiteral("SN3"), QStringLiteral("J1"), 1,
        QStringLiteral("door"), QStringLiteral("K"));
    QVERIFY(!broken.isEmpty());
    QVERIFY(openPanel());
    // The signal is named by its text because the panel is handled as a plain QQuickItem, which
    // has no such member in C++.
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(pickReport(QFileInfo(broken).fileName()));
    QTRY_COMPARE_WITH_TIMEOUT(screenState(), QStringLiteral("Error"), StationTest::c_eventuallyMs);
    QVERIFY(!errorText().isEmpty());
    QQuickItem *validate = item(QStringLiteral("validateButton"));
    QVERIFY(validate->isVisible());
    QVERIFY(validate->isEnabled());
    // The item's name is passed as the message, so a failure tells which of the nine was still
    // visible.
    for (const char *hidden : { "sequenceField", "resultsField", "sequenceList", "resultsList", "commentArea",
             "stepsList", "notesOnlyButton", "backButton", "deleteButton" })
        QVERIFY2(!item(QLatin1String(hidden))->isVisible(), hidden);

    QVERIFY(clickButton(QStringLiteral("validateButton")));
    QTRY_COMPARE(screenState(), QStringLiteral("ResultsSelection"));
    QCOMPARE(errorText(), QString());
    QVERIFY(item(QStringLiteral("resultsList"))->isVisible());
    // Acknowledging the error uses the button that otherwise continues, so this makes sure that it
    // did not accept the panel as well.
    QCOMPARE(ok.count(), 0);
}

// In the comment entry, Continue and Notes only wait for a comment; the
// notes saved alone close the popup.
void TestSelectSequenceReworkPanel::commentEntryNeedsAComment()
{
    QVERIFY(prepare(QStringLiteral("OZ")));
    // The run has to end before the panel is opened, since the comment entry needs a report that
    // can really be loaded.
    const QString report = runOnceWithAFailure(QStringLiteral("SN1"));
    QVERIFY(!report.isEmpty());
    QVERIFY(openPanel());
    // The panel has two ways to end, and both are watched: saving the notes alone must give the
    // close and not the OK.
    QSignalSpy closed(m_panel, SIGNAL(panelCloseClicked()));
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(reachCommentEntry(report));

    QQuickItem *validate = item(QStringLiteral("validateButton"));
    QQuickItem *notesOnly = item(QStringLiteral("notesOnlyButton"));
    QQuickItem *comment = item(QStringLiteral("commentArea"));
    QVERIFY(notesOnly->isVisible());
    QVERIFY(!item(QStringLiteral("backButton"))->isVisible());
    QVERIFY(!item(QStringLiteral("stepsList"))->isVisible());
    QVERIFY(item(QStringLiteral("resultsField"))->isVisible());
    QCOMPARE(notesOnly->property("title").toString(), QStringLiteral("Notes only"));
    QCOMPARE(comment->property("title").toString(), QStringLiteral("Repair comment for the report"));
    // The comment area wraps the editor that takes the keys, so focus and typing are checked on
    // that inner item.
    QTRY_VERIFY(comment->property("textEditor").value<QQuickItem *>()->hasActiveFocus());
    QVERIFY(!validate->isEnabled());
    QVERIFY(!notesOnly->isEnabled());

    // A single character is enough to enable both buttons, and removing it disables them again:
    // they follow the text as it stands, not the fact that something was typed once.
    QVERIFY(m_station->typeText(comment->property("textEditor").value<QQuickItem *>(), QStringLiteral("x")));
    QTRY_VERIFY(validate->isEnabled());
    QVERIFY(notesOnly->isEnabled());
    m_station->key(Qt::Key_Backspace);
    QTRY_VERIFY(!validate->isEnabled());
    QVERIFY(!notesOnly->isEnabled());

    QVERIFY(m_station->typeText(comment->property("textEditor").value<QQuickItem *>(), QStringLiteral("Loose")));
    QTRY_VERIFY(notesOnly->isEnabled());
    QObject *backend = m_panel->property("backend").value<QObject *>();
    QCOMPARE(backend->property("commentFieldValue").toString(), QStringLiteral("Loose"));
    QVERIFY(clickButton(QStringLiteral("notesOnlyButton")));
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(ok.count(), 0);
    // The notes are saved and the report's run is released.
    QTRY_VERIFY(m_station->sequencer()->checkSequencerAvailable());
    // The mode is back to normal, so no rework run was started. A run started from the steps
    // leaves the sequencer in the rework mode instead.
    QCOMPARE(m_station->sequencer()->functionMode(), Sequencer::C_functionModeNormal);
}

// The failed step of a reworkable type comes checked, once: scrolling the
// list and going back to the comment and on again keep the choice.
void TestSelectSequenceReworkPanel::failedStepComesCheckedAndStaysSo()
{
    // Fourteen more steps make the list long enough to scroll in the low window below.
    QVERIFY(prepare(QStringLiteral("OZ"), 14));
    const QString report = runOnceWithAFailure(QStringLiteral("SN1"));
    QVERIFY(!report.isEmpty());
    // A low window: the steps list shows a few rows and scrolls.
    QVERIFY(openPanel(QSize(1280, 560)));
    QSignalSpy ok(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(reachCommentEntry(report));
    QQuickItem *comment = item(QStringLiteral("commentArea"))->property("textEditor").value<QQuickItem *>();
    QVERIFY(m_station->typeText(comment, QStringLiteral("Torque redone")));
    QQuickItem *validate = item(QStringLiteral("validateButton"));
    QTRY_VERIFY(validate->isEnabled());
    QVERIFY(clickButton(QStringLiteral("validateButton")));
    QTRY_COMPARE(screenState(), QStringLiteral("StepsSelection"));

    QObject *backend = m_panel->property("backend").value<QObject *>();
    auto *steps = qobject_cast<QQuickItem *>(item(QStringLiteral("stepsList")));
    QVERIFY(steps->isVisible());
    QVERIFY(item(QStringLiteral("backButton"))->isVisible());
    QVERIFY(!item(QStringLiteral("notesOnlyButton"))->isVisible());
    // Seventeen rows: the two input steps and the fifteen test steps. Those that cannot be
    // reworked are listed too.
    QTRY_COMPARE(steps->property("count").toInt(), 17);
    // Content more than twice the height of the view makes sure that row 1 is well out of sight
    // once the list stands at its end.
    QVERIFY(steps->property("contentHeight").toReal() > 2 * steps->height());

    // The view returns null for a row it has not created, so callers poll for the row first. It is
    // looked up anew for each check because scrolling destroys rows and makes others.
    const auto stepRow = [&](int index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(steps, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    };
    const auto child = [](QQuickItem *row, const char *name) {
        return row ? row->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    };
    QTRY_VERIFY(stepRow(1));
    // A step without information shows its name alone, with no dash after it.
    QCOMPARE(child(stepRow(0), "stepText")->property("text").toString(), QStringLiteral("Scan"));
    QCOMPARE(child(stepRow(0), "stepStatus")->property("name").toString(), QStringLiteral("icon-ok"));
    QCOMPARE(child(stepRow(1), "stepStatus")->property("name").toString(), QStringLiteral("icon-cancel"));
    QCOMPARE(child(stepRow(1), "stepIcon")->property("name").toString(),
        DAppData::getStepIconFromTag(QStringLiteral("userInput")));
    // The three kinds of step side by side: passed and reworkable is enabled but unchecked, failed
    // and reworkable comes checked, and a type that cannot be reworked is disabled and dimmed.
    QVERIFY(child(stepRow(0), "stepCheck")->isEnabled());
    QCOMPARE(child(stepRow(0), "stepCheck")->property("checked").toBool(), false);
    QCOMPARE(child(stepRow(1), "stepCheck")->property("checked").toBool(), true);
    QVERIFY(!child(stepRow(2), "stepCheck")->isEnabled());
    QCOMPARE(child(stepRow(2), "stepCheck")->opacity(), 0.3);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), true);
    QVERIFY(validate->isEnabled());

    // Scrolled out of view and back: the row is made again, still checked.
    QPointer<QQuickItem> firstMade = stepRow(1);
    QMetaObject::invokeMethod(steps, "positionViewAtEnd");
    QTRY_VERIFY(firstMade.isNull());
    QMetaObject::invokeMethod(steps, "positionViewAtBeginning");
    QTRY_VERIFY(stepRow(1));
    QCOMPARE(child(stepRow(1), "stepCheck")->property("checked").toBool(), true);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), true);

    // Back to the comment and on again.
    QVERIFY(clickButton(QStringLiteral("backButton")));
    QTRY_COMPARE(screenState(), QStringLiteral("CommentEntry"));
    // The comment typed before is still there, so the button is enabled without typing again.
    QTRY_VERIFY(validate->isEnabled());
    QVERIFY(clickButton(QStringLiteral("validateButton")));
    QTRY_COMPARE(screenState(), QStringLiteral("StepsSelection"));
    QTRY_VERIFY(stepRow(1));
    QCOMPARE(child(stepRow(1), "stepCheck")->property("checked").toBool(), true);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), true);

    // A click on a row is the operator's choice; a step that cannot be
    // reworked takes no click.
    QVERIFY(m_station->click(stepRow(1)));
    QTRY_COMPARE(child(stepRow(1), "stepCheck")->property("checked").toBool(), false);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), false);
    QVERIFY(!validate->isEnabled());
    QVERIFY(m_station->click(stepRow(2)));
    // No change is expected here, so there is nothing to wait for. Handling the pending events
    // gives a wrong change the chance to show before the check.
    QCoreApplication::processEvents();
    QCOMPARE(child(stepRow(2), "stepCheck")->property("checked").toBool(), false);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), false);
    // A step that passed can be chosen as well, and is enough on its own to go on.
    QVERIFY(m_station->click(stepRow(0)));
    QTRY_COMPARE(child(stepRow(0), "stepCheck")->property("checked").toBool(), true);
    QCOMPARE(backend->property("hasStepsToRework").toBool(), true);

    // Continue starts the rework run of the chosen step.
    QVERIFY(clickButton(QStringLiteral("validateButton")));
    QTRY_COMPARE_WITH_TIMEOUT(ok.count(), 1, StationTest::c_eventuallyMs);
    // The OK signal alone would not tell which kind of run was started; the mode does.
    QCOMPARE(m_station->sequencer()->functionMode(), Sequencer::C_functionModeSequenceRework);
}

// A run stopped on its third step, reworked: the step it stopped on is
// listed with the steps before it, and can be chosen.
void TestSelectSequenceReworkPanel::theStepARunStoppedOnCanBeReworked()
{
    // Built by hand because prepare() writes another sequence. The login, the name check and the
    // welcome mode further down match what prepare() does.
    m_station = std::make_unique<PanelStation>();
    QVERIFY(m_station->isValid() && m_station->login(QStringLiteral("OZ")));
    const auto inputStep = [](const QString &label, const QVariantMap &end) {
        return PanelStation::step(QStringLiteral("userInput"), { PanelStation::started(), end },
            { { QStringLiteral("label"), label } });
    };
    QCOMPARE(m_station->writeSequence(QStringLiteral("J1"), QStringLiteral("door"),
                 { inputStep(QStringLiteral("Scan"), PanelStation::finished(true)),
                     inputStep(QStringLiteral("Check"), PanelStation::finished(false)),
                     inputStep(QStringLiteral("Hold"), PanelStation::waitFor(QStringLiteral("userInput"))),
                     inputStep(QStringLiteral("Later"), PanelStation::finished(true)) }),
        c_door);
    Application *app = m_station->application();
    QVERIFY(app->isCurrentFunctionMode(DAppData::CeAfmWelcome) || app->setFunctionMode(DAppData::CeAfmWelcome));
    QVERIFY(m_station->launch(c_door, QStringLiteral("SN4")));
    // The ids count from 0, so at(2) is "Hold". The stop is requested only once that step runs; an
    // earlier one would end the run on another step.
    QVERIFY(m_station->waitForStepRunning(m_station->lastStepIds().at(2)));
    QSignalSpy stopped(app->launchController(), &LaunchController::sigSequenceStopValid);
    app->launchController()->requestSequenceStop(QStringLiteral("ui_operator:stop"));
    // wait() sees only signals that come after it is called. If the stop was already reported
    // during the request, it times out and the second test still accepts the recorded signal.
    QVERIFY(stopped.wait(StationTest::c_eventuallyMs) || !stopped.isEmpty());
    Sequencer *sequencer = m_station->sequencer();
    QVERIFY(StationTest::waitUntil([&] { return sequencer->checkSequencerAvailable(); }));
    const QDir results(m_station->resultsFolder());
    QString report;
    QVERIFY(StationTest::waitUntil([&] {
        // The status letter of a stopped run is left open by the pattern. value(0) gives an empty
        // string while no file matches, which keeps the poll going.
        report = results.entryList({ QStringLiteral("SN4_J1_1_door_*.sqlite") }, QDir::Files).value(0);
        return !report.isEmpty();
    }));
    // The launch may have changed the mode, so the welcome mode is restored before the panel is
    // opened.
    QVERIFY(app->isCurrentFunctionMode(DAppData::CeAfmWelcome) || app->setFunctionMode(DAppData::CeAfmWelcome));

    QVERIFY(openPanel());
    QVERIFY(reachCommentEntry(report));
    QQuickItem *comment = item(QStringLiteral("commentArea"))->property("textEditor").value<QQuickItem *>();
    QVERIFY(m_station->typeText(comment, QStringLiteral("Redo")));
    QTRY_VERIFY(item(QStringLiteral("validateButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("validateButton")));
    QTRY_COMPARE(screenState(), QStringLiteral("StepsSelection"));

    auto *steps = item(QStringLiteral("stepsList"));
    // The steps the run came to; the one it stopped on can be chosen.
    QTRY_COMPARE(steps->property("count").toInt(), 3);
    const auto stepRow = [&](int index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(steps, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    };
    QTRY_VERIFY(stepRow(2));
    // The stopped step keeps the running status in the report. It can be chosen but does not come
    // checked, unlike a failed one.
    QCOMPARE(stepRow(2)->property("status").toInt(), int(DAbstractGui::CeGsRunning));
    QQuickItem *holdCheck = stepRow(2)->findChild<QQuickItem *>(QStringLiteral("stepCheck"));
    QVERIFY(holdCheck->isEnabled());
    QCOMPARE(holdCheck->property("checked").toBool(), false);
    QVERIFY(m_station->click(stepRow(2)));
    QTRY_COMPARE(holdCheck->property("checked").toBool(), true);
    QCOMPARE(m_panel->property("backend").value<QObject *>()->property("hasStepsToRework").toBool(), true);
}

// The runs that may be reworked read by product, the sequence as it was
// chosen, when they last changed and how they stand: open, OK or NOK.
void TestSelectSequenceReworkPanel::runsReadByProductAndState()
{
    QVERIFY(prepare(QStringLiteral("OZ")));
    const QStringList states { QStringLiteral("P"), QStringLiteral("O"), QStringLiteral("K") };
    QMap<QString, QString> files;
    for (const QString &state : states) {
        // The state letter is also made part of the serial, as in SN-P, so that a row can be
        // traced back to its file from the product it shows.
        files.insert(state, m_station->writeResultsFile(QStringLiteral("SN-") + state, QStringLiteral("J1"), 1,
                                QStringLiteral("door"), state));
        QVERIFY(!files.value(state).isEmpty());
    }
    QVERIFY(openPanel());
    QVERIFY(chooseSequence());
    QQuickItem *list = item(QStringLiteral("resultsList"));
    QTRY_COMPARE(list->property("count").toInt(), 3);

    const QMap<QString, QString> shown { { "P", "Open" }, { "O", "OK" }, { "K", "NOK" } };
    // The order of the rows is not assumed: each row tells which file it belongs to, and the
    // expected cells are built from that.
    for (int index = 0; index < 3; ++index) {
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = listRow(QStringLiteral("resultsList"), index)) != nullptr);
        const QStringList cells = PanelTest::SelectionScreen::cellTexts(row, QStringLiteral("itemCell"), 4);
        // Skips the three characters of "SN-", so SN-K gives K. A serial of another form would not
        // be found in the map, and the check below then prints the cells.
        const QString state = cells.value(0).mid(3);
        QVERIFY2(files.contains(state), qPrintable(cells.join(QLatin1Char('|'))));
        // The expected date comes from the file itself, through the application's own formatting,
        // so the check does not depend on the configured date format.
        const QString when
            = DBeConfiguration::getInstance()->dateTimeToString(QFileInfo(files.value(state)).lastModified());
        QCOMPARE(cells, (QStringList { QStringLiteral("SN-") + state, QStringLiteral("J1 – door"), when, shown.value(state) }));
    }
}

// Provides main() for the test. The moc output is included after it because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSelectSequenceReworkPanel)
#include "tst_select_sequence_rework_panel.moc"
