// The production screen's skip, skip-to-step, repair comment and not-OK
// comment popups, shown over a real run of the sequence test step and
// driven by clicks and keys; the verdict is what reaches the run: the
// commands the step's plug-in received, the sequencer's mode and comment,
// the results manager's commands. Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <station/shell/application/application.h>
#include <station/production/launch_controller.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer_bench.h>

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextOption>
#include <QTranslator>

#include <memory>

using PanelTest::PanelStation;

namespace {

const QUrl c_skipPanel(QStringLiteral("qrc:/panels/SelectSkipPannel.qml"));
const QUrl c_skipToStepPanel(QStringLiteral("qrc:/panels/SelectMultipleSkipPannel.qml"));
const QUrl c_reworkPanel(QStringLiteral("qrc:/panels/ReworkCommentPannel.qml"));
const QUrl c_nokPanel(QStringLiteral("qrc:/panels/NokCommentPannel.qml"));
const QUrl c_productionPage(QStringLiteral("qrc:/pages/ProductionPage.qml"));

const QString c_serial = QStringLiteral("SN0000000001");

//! A step that starts with one action and keeps it under way until the end of the run.
QVariantMap stepWithAnActionUnderWay(const QString &label = QStringLiteral("Fit"))
{
    const QVariantMap actionStarted { { "eventType", "actionStarted" },
        { "returns", QVariantMap { { "actionId", "a1" }, { "toolsData", QVariantMap() } } } };
    return PanelStation::step(QStringLiteral("testStep"), { PanelStation::started(1), actionStarted },
        { { "label", label }, { "actions", QVariantList { QVariantMap { { "id", "a1" }, { "label", "Torque" } } } } });
}

//! A step without actions that runs until it is skipped, then ends not OK.
QVariantMap stepWaitingForASkip(const QString &label)
{
    return PanelStation::step(QStringLiteral("testStep"),
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("skipStep")), PanelStation::finished(false) },
        { { "label", label } });
}

//! The text field of the editable combo box \a comboName.
QQuickItem *commentField(const PanelStation &station, const QString &comboName)
{
    QQuickItem *box = station.item(comboName);
    return box ? box->property("textField").value<QQuickItem *>() : nullptr;
}

//! Clicks \a opener, then the row \a row of the combo box list it opens, once the list shows it.
bool clickRow(PanelStation &station, QQuickItem *opener, int row)
{
    if (!station.click(opener))
        return false;
    const QString name = QStringLiteral("comboBoxRow_%1").arg(row);
    if (!StationTest::waitUntil([&] {
            QQuickItem *item = station.item(name);
            return item && item->isVisible() && item->width() > 0;
        }))
        return false;
    return station.click(station.item(name));
}

//! Opens the list of the combo box \a box with a click and clicks its row \a row.
bool choose(PanelStation &station, QQuickItem *box, int row)
{
    return clickRow(station, box, row);
}

//! The same for an editable combo box, whose list opens by its arrow: a click on its text edits it.
bool chooseEditable(PanelStation &station, QQuickItem *box, int row)
{
    return clickRow(station, box ? box->findChild<QQuickItem *>(QStringLiteral("comboBoxArrow")) : nullptr, row);
}

//! The texts of the rows of the combo box \a box, as its list shows them.
QStringList rowTexts(QQuickItem *box)
{
    QStringList texts;
    const int count = box ? box->property("count").toInt() : 0;
    for (int row = 0; row < count; ++row) {
        QVariant text;
        QMetaObject::invokeMethod(box, "rowTextAt", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, row));
        texts << text.toString();
    }
    return texts;
}

QString text(QQuickItem *item, const char *property = "text")
{
    return item ? item->property(property).toString() : QStringLiteral("<no item>");
}

} // namespace

class TestProductionPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void popupsAsDrawn_data();
    void popupsAsDrawn();
    void skipCancelAndSkipResetTheBoxes();
    void skipToStepByEnterOrCancel();

    void skipWithoutAnActionFallsBackToTheStep();
    void skipTheRestOfTheSequenceWithAComment();
    void enterSkipsTheActionAndKeepsTheChoice();
    void skipRefusedWithoutTheRight();
    void skipToAStepAhead();
    void repairComment_data();
    void repairComment();
    void nokCommentByContinue();
    void nokCommentEmptyByEnter();
    void nokCommentByTheValidateCommand();
    void nokCommentInTheStationsLanguage();
    void choicesInTheStationsLanguage();
    void pageSkipPopupAnswersEnter();
    void pageAsksTheRepairCommentOnAmend();
    void pageAsksTheNokCommentThenLeaves();

private:
    //! The production page over the current run; null when it did not load.
    QQuickItem *loadPage(PanelStation &station);
    //! The panel the page's popup shows, once the popup is open; null otherwise.
    QQuickItem *popupPanel(PanelStation &station, const QString &objectName);

    //! Launches a run of \a steps for a user with \a rights; false when it did not start.
    bool startRun(PanelStation &station, const QString &rights, const QList<QVariantMap> &steps);
    //! Opens \a url as the page's popup does: loaded, then made active.
    QQuickItem *openPopup(PanelStation &station, const QUrl &url);
    //! A run whose only step ends not OK, over and waiting for its comment.
    bool finishedNotOk(PanelStation &station);
    enum class NokAnswer { ContinueButton, ReturnKey, ValidateCommand };
    //! The not-OK comment popup after such a run: \a typed, then answered as \a answer says.
    void answerNokComment(NokAnswer answer, const QString &typed);

    QTranslator m_texts;
    std::unique_ptr<PanelStation> m_station;
};

void TestProductionPopups::initTestCase()
{
    // The texts the tests compare, in their default English.
    QVERIFY(m_texts.load(
        QStringLiteral("popup_texts"), StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QVERIFY(QCoreApplication::installTranslator(&m_texts));
}

void TestProductionPopups::cleanupTestCase()
{
    m_station.reset();
    QCoreApplication::removeTranslator(&m_texts);
}

bool TestProductionPopups::startRun(PanelStation &station, const QString &rights, const QList<QVariantMap> &steps)
{
    if (!station.isValid() || !station.login(rights))
        return false;
    const QString sequence = station.writeSequence(QStringLiteral("J1"), QStringLiteral("door"), steps);
    return !sequence.isEmpty() && station.launch(sequence, c_serial);
}

QQuickItem *TestProductionPopups::openPopup(PanelStation &station, const QUrl &url)
{
    QQuickItem *panel = station.loadPanel(url, {}, QSize(900, 700));
    if (panel)
        panel->setProperty("isActive", true);
    return panel;
}

bool TestProductionPopups::finishedNotOk(PanelStation &station)
{
    if (!startRun(station, QStringLiteral("O"),
            { PanelStation::step(QStringLiteral("testStep"), { PanelStation::started(), PanelStation::finished(false) }) }))
        return false;
    DGuiSequence *sequence = station.sequencer()->currentSequence();
    return StationTest::waitUntil(
        [&] { return sequence && sequence->getSequenceStatus() == QLatin1String("failure"); });
}

void TestProductionPopups::popupsAsDrawn_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QSize>("size"); // a height of 0: as high as the content
    QTest::addColumn<qreal>("margin"); // around the content, 0: not compared
    QTest::addColumn<QString>("lastItem"); // the lowest item, which must show whole
    QTest::addColumn<QList<QStringList>>("properties"); // object name, property, value
    QTest::addColumn<QVariantMap>("rows"); // combo box → its rows, or the configuration's list naming them

    const QString buttonWidth = QString::number(0.4 * 600);
    QTest::newRow("skip") << c_skipPanel << QSize(600, 372) << 37.2 << "cancelButton"
                          << QList<QStringList> { { "skipTypeComboBox", "title", "Skip type" },
                                 { "skipTypeComboBox", "editable", "false" },
                                 { "skipCommentComboBox", "title", "Comment" },
                                 { "skipCommentComboBox", "editable", "true" },
                                 { "noActionWarning", "wrapMode", QString::number(QTextOption::WordWrap) },
                                 { "skipButton", "title", "Skip" }, { "skipButton", "iconName", "icon-to-end" },
                                 { "skipButton", "width", buttonWidth }, { "cancelButton", "title", "Cancel" },
                                 { "cancelButton", "iconName", "icon-cancel" }, { "cancelButton", "width", buttonWidth } }
                          << QVariantMap { { "skipTypeComboBox",
                                               QStringList { "Current action", "Current step", "Current sequence" } },
                                 { "skipCommentComboBox", "skipComments" } };
    QTest::newRow("skip to step") << c_skipToStepPanel << QSize(600, 0) << 0.0 << "cancelButton"
                                  << QList<QStringList> { { "skipToStepComboBox", "title", "Skip to step" },
                                         { "skipToStepComboBox", "editable", "false" },
                                         { "skipButton", "title", "Skip" },
                                         { "skipButton", "iconName", "icon-to-end" },
                                         { "cancelButton", "title", "Cancel" } }
                                  << QVariantMap { { "skipToStepComboBox", QStringList() } };
    QTest::newRow("repair comment") << c_reworkPanel << QSize(600, 200) << 20.0 << "cancelButton"
                                    << QList<QStringList> { { "reworkCommentComboBox", "title",
                                                                "Repair comment for the report" },
                                           { "reworkCommentComboBox", "editable", "true" },
                                           { "validateButton", "title", "Validate" },
                                           { "validateButton", "iconName", "icon-ok" },
                                           { "cancelButton", "title", "Cancel" } }
                                    << QVariantMap { { "reworkCommentComboBox", "reworkComments" } };
    QTest::newRow("not-OK comment") << c_nokPanel << QSize(600, 180) << 18.0 << "continueButton"
                                    << QList<QStringList> { { "nokCommentField", "title", "Comment" },
                                           { "nokCommentField", "placeholderText", "Enter a comment" },
                                           { "continueButton", "title", "Continue" },
                                           { "continueButton", "iconName", "icon-to-end" },
                                           { "continueButton", "width", "230" } }
                                    << QVariantMap();
}

void TestProductionPopups::popupsAsDrawn()
{
    QFETCH(QUrl, url);
    QFETCH(QSize, size);
    QFETCH(qreal, margin);
    QFETCH(QString, lastItem);
    QFETCH(QList<QStringList>, properties);
    QFETCH(QVariantMap, rows);

    // One station for the rows: the application is one per process.
    if (!m_station)
        m_station = std::make_unique<PanelStation>();
    PanelStation &station = *m_station;
    QVERIFY(station.isValid());
    QQuickItem *panel = station.loadPanel(url, {}, QSize(900, 700));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));

    // As the page's popup shows it: at its own size.
    QCOMPARE(panel->implicitWidth(), qreal(size.width()));
    if (size.height() > 0)
        QCOMPARE(panel->implicitHeight(), qreal(size.height()));
    QVERIFY(panel->implicitHeight() > 0);
    QSignalSpy frames(station.window(), &QQuickWindow::frameSwapped);
    panel->setSize(QSizeF(panel->implicitWidth(), panel->implicitHeight()));
    panel->setProperty("isActive", true);
    // The layouts place their items before the next frame is drawn.
    station.window()->update();
    QVERIFY(frames.wait(StationTest::c_eventuallyMs));
    QCOMPARE(panel->property("radius").toReal(), 16.0);
    QCOMPARE(panel->property("color").value<QColor>(), QColor(Qt::white));

    for (const QStringList &expected : properties) {
        QQuickItem *item = station.item(expected.at(0));
        QVERIFY2(item, qPrintable(expected.at(0)));
        QCOMPARE(item->property(qPrintable(expected.at(1))).toString(), expected.at(2));
    }
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        QStringList expected = it.value().toStringList();
        if (it.value().type() == QVariant::String) {
            expected = configuration->property(qPrintable(it.value().toString())).toStringList();
            QVERIFY2(expected.size() > 1, qPrintable(it.value().toString()));
        }
        QCOMPARE(rowTexts(station.item(it.key())), expected);
    }

    // The content sits within the margins and nothing is cut at the bottom.
    QQuickItem *first = panel->findChild<QQuickItem *>(properties.first().at(0));
    QQuickItem *last = station.item(lastItem);
    QVERIFY(first && last);
    const auto inPanel = [panel](QQuickItem *item, const QPointF &point) { return item->mapToItem(panel, point); };
    const qreal bottomLimit = panel->height() - margin + 0.5;
    QVERIFY2(last->height() > 0 && inPanel(last, QPointF(0, last->height())).y() <= bottomLimit
            && (margin == 0
                || (qAbs(inPanel(first, QPointF()).x() - margin) < 0.5 && inPanel(first, QPointF()).y() >= margin - 0.5)),
        qPrintable(QStringLiteral("first at (%1, %2), last ends at %3 of %4")
                       .arg(inPanel(first, QPointF()).x())
                       .arg(inPanel(first, QPointF()).y())
                       .arg(inPanel(last, QPointF(0, last->height())).y())
                       .arg(panel->height())));
}

void TestProductionPopups::skipCancelAndSkipResetTheBoxes()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWithAnActionUnderWay() }));
    QVERIFY(StationTest::waitUntil([&] { return station.currentStep() && station.currentStep()->getCurrentAction(); }));
    const QString stepId = station.lastStepIds().value(0);
    const QStringList comments = DBeConfiguration::getInstance()->skipComments();
    QVERIFY(comments.size() > 1);

    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY(panel);
    QQuickItem *typeBox = station.item(QStringLiteral("skipTypeComboBox"));
    QQuickItem *commentBox = station.item(QStringLiteral("skipCommentComboBox"));
    QVERIFY(typeBox && commentBox);
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));

    // A type and a comment of the list chosen, then cancelled: nothing is skipped, both boxes start over.
    QVERIFY(choose(station, typeBox, 2));
    QVERIFY(chooseEditable(station, commentBox, 1));
    QCOMPARE(panel->property("selectedType").toInt(), 2);
    QCOMPARE(panel->property("comment").toString(), comments.at(1));
    QVERIFY(station.click(station.item(QStringLiteral("cancelButton"))));
    QCOMPARE(done.count(), 1);
    QCOMPARE(panel->property("selectedType").toInt(), 0);
    QCOMPARE(typeBox->property("currentIndex").toInt(), 0);
    QCOMPARE(commentBox->property("currentIndex").toInt(), -1);
    QCOMPARE(panel->property("comment").toString(), QString());

    // Shown again: the comment of the list chosen, the action skipped with it.
    panel->setProperty("isActive", false);
    panel->setProperty("isActive", true);
    QVERIFY(chooseEditable(station, commentBox, 0));
    QCOMPARE(panel->property("comment").toString(), comments.at(0));
    QVERIFY(station.click(station.item(QStringLiteral("skipButton"))));
    QCOMPARE(done.count(), 2);
    QVERIFY(station.records().waitFor(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipAction")));
    // The cancelled "Current sequence" was not kept: the action was skipped, not the step or the sequence.
    QVERIFY(station.records().records(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipStep")).isEmpty());
    QCOMPARE(commentBox->property("currentIndex").toInt(), -1);
    QCOMPARE(panel->property("comment").toString(), QString());
    QCOMPARE(typeBox->property("currentIndex").toInt(), panel->property("selectedType").toInt());
}

void TestProductionPopups::skipToStepByEnterOrCancel()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"),
        { stepWaitingForASkip(QStringLiteral("Fit")), stepWaitingForASkip(QStringLiteral("Check")),
            stepWaitingForASkip(QStringLiteral("Close")) }));
    const QStringList ids = station.lastStepIds();
    QQuickItem *panel = openPopup(station, c_skipToStepPanel);
    QVERIFY(panel);
    QQuickItem *stepBox = station.item(QStringLiteral("skipToStepComboBox"));
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));

    // Chosen, then cancelled: the choice is cleared and the run stays on its step.
    QVERIFY(choose(station, stepBox, 1));
    QVERIFY(station.click(station.item(QStringLiteral("cancelButton"))));
    QCOMPARE(done.count(), 1);
    QCOMPARE(stepBox->property("currentIndex").toInt(), -1);
    QVERIFY(!station.item(QStringLiteral("skipButton"))->isEnabled());

    // Shown again, the choice answered by Enter: the run goes on with "Check".
    panel->setProperty("isActive", false);
    panel->setProperty("isActive", true);
    QVERIFY(choose(station, stepBox, 0));
    QCOMPARE(panel->property("chosenStep").toString(), QStringLiteral("Check"));
    QTRY_VERIFY_WITH_TIMEOUT(stepBox->hasActiveFocus(), StationTest::c_eventuallyMs);
    station.key(Qt::Key_Enter);
    QCOMPARE(done.count(), 2);
    QVERIFY(station.waitForStepRunning(ids.at(1)));
    QCOMPARE(station.records().records(QUuid(ids.at(0)), QStringLiteral("Command"), QStringLiteral("skipStep")).size(),
        1);
    QVERIFY(station.records().records(QUuid(ids.at(2))).isEmpty());
}

void TestProductionPopups::skipWithoutAnActionFallsBackToTheStep()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWaitingForASkip(QStringLiteral("Fit")) }));
    const QString stepId = station.lastStepIds().value(0);
    QPointer<DGuiStep> step = station.currentStep();
    QVERIFY(step && !step->getCurrentAction());

    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QCOMPARE(panel->property("canSkipAction").toBool(), false);
    QCOMPARE(panel->property("selectedType").toInt(), 1);
    QQuickItem *typeBox = station.item(QStringLiteral("skipTypeComboBox"));
    QCOMPARE(text(typeBox, "displayText"), QStringLiteral("Current step"));
    QQuickItem *warning = station.item(QStringLiteral("noActionWarning"));
    QVERIFY(warning && warning->isVisible());
    QCOMPARE(text(warning),
        QStringLiteral("No action is currently active on this step. Skip type has been set to 'Current step'."));
    // The comment box has the focus: typing goes there.
    QVERIFY(station.item(QStringLiteral("skipCommentComboBox"))->hasActiveFocus());

    // "Current action" chosen with nothing to skip at that level stands for the step.
    QVERIFY(choose(station, typeBox, 0));
    QCOMPARE(panel->property("selectedType").toInt(), 1);
    QCOMPARE(text(typeBox, "displayText"), QStringLiteral("Current step"));

    QVERIFY(station.typeText(commentField(station, QStringLiteral("skipCommentComboBox")), QStringLiteral("worn thread")));
    QCOMPARE(panel->property("comment").toString(), QStringLiteral("worn thread"));
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));
    QVERIFY(station.click(station.item(QStringLiteral("skipButton"))));
    QCOMPARE(done.count(), 1);
    QVERIFY(station.records().waitFor(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipStep")));
    QVERIFY(step);
    QCOMPARE(step->getProperty(QStringLiteral("comment")), QStringLiteral("worn thread"));
    // The boxes are reset for the next time.
    QCOMPARE(panel->property("comment").toString(), QString());
    QCOMPARE(panel->property("selectedType").toInt(), 1);
}

void TestProductionPopups::skipTheRestOfTheSequenceWithAComment()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWithAnActionUnderWay() }));
    QVERIFY(StationTest::waitUntil([&] { return station.currentStep() && station.currentStep()->getCurrentAction(); }));
    QPointer<DGuiSequence> sequence = station.sequencer()->currentSequence();

    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY(panel);
    QCOMPARE(panel->property("canSkipAction").toBool(), true);
    QCOMPARE(panel->property("selectedType").toInt(), 0);
    QCOMPARE(text(station.item(QStringLiteral("skipTypeComboBox")), "displayText"), QStringLiteral("Current action"));
    QVERIFY(!station.item(QStringLiteral("noActionWarning"))->isVisible());

    QVERIFY(choose(station, station.item(QStringLiteral("skipTypeComboBox")), 2));
    QCOMPARE(panel->property("selectedType").toInt(), 2);
    QVERIFY(station.typeText(commentField(station, QStringLiteral("skipCommentComboBox")), QStringLiteral("c")));
    QSignalSpy finished(station.sequencer(), &Sequencer::sigSequenceFinished);
    QVERIFY(station.click(station.item(QStringLiteral("skipButton"))));

    // skipSequence(2, "c"): the run ends not OK, with the comment.
    QVERIFY(finished.count() > 0 || finished.wait(StationTest::c_eventuallyMs));
    QVERIFY(sequence);
    QCOMPARE(sequence->getSequenceStatus(), QStringLiteral("failure"));
    QCOMPARE(sequence->getProperty(QStringLiteral("comment")), QStringLiteral("c"));
    QVERIFY(station.records().records(QUuid(station.lastStepIds().value(0)), QStringLiteral("Command"),
        QStringLiteral("skipAction")).isEmpty());
}

void TestProductionPopups::enterSkipsTheActionAndKeepsTheChoice()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWithAnActionUnderWay() }));
    QVERIFY(StationTest::waitUntil([&] { return station.currentStep() && station.currentStep()->getCurrentAction(); }));
    const QString stepId = station.lastStepIds().value(0);

    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY(panel);
    // Typed straight away: the comment box took the focus.
    for (const char letter : { 'x', 'y' })
        QTest::keyClick(station.window(), letter);
    QCOMPARE(panel->property("comment").toString(), QStringLiteral("xy"));
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));
    station.key(Qt::Key_Return);

    QCOMPARE(done.count(), 1);
    QVERIFY(station.records().waitFor(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipAction")));
    QCOMPARE(panel->property("comment").toString(), QStringLiteral("xy"));
    QCOMPARE(panel->property("selectedType").toInt(), 0);

    // Enter on the type box answers as well.
    QQuickItem *typeBox = station.item(QStringLiteral("skipTypeComboBox"));
    typeBox->forceActiveFocus();
    station.key(Qt::Key_Enter);
    QCOMPARE(done.count(), 2);

    // With the type list open, Return takes the highlighted type and answers nothing.
    QVERIFY(station.click(typeBox));
    QObject *list = typeBox->property("popup").value<QObject *>();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->property("opened").toBool(), StationTest::c_eventuallyMs);
    station.key(Qt::Key_Down);
    station.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(panel->property("selectedType").toInt(), 1);
    QCOMPARE(done.count(), 2);

    // The same with the comment list open: the highlighted comment is taken.
    QQuickItem *commentBox = station.item(QStringLiteral("skipCommentComboBox"));
    QVERIFY(station.click(commentBox->findChild<QQuickItem *>(QStringLiteral("comboBoxArrow"))));
    QObject *comments = commentBox->property("popup").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(comments->property("opened").toBool(), StationTest::c_eventuallyMs);
    station.key(Qt::Key_Down);
    const int highlighted = commentBox->property("highlightedIndex").toInt();
    QVERIFY(highlighted >= 0);
    station.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!comments->property("visible").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(done.count(), 2);
    QCOMPARE(panel->property("comment").toString(), DBeConfiguration::getInstance()->skipComments().value(highlighted));

    // Hidden, the panel answers no key.
    panel->setProperty("isActive", false);
    station.key(Qt::Key_Return);
    commentField(station, QStringLiteral("skipCommentComboBox"))->forceActiveFocus();
    station.key(Qt::Key_Enter);
    QCOMPARE(done.count(), 2);
}

void TestProductionPopups::skipRefusedWithoutTheRight()
{
    PanelStation station;
    // Skip is hidden from an operator without S; the popup reached all the same gets nothing through.
    QVERIFY(startRun(station, QStringLiteral("O"), { stepWaitingForASkip(QStringLiteral("Fit")) }));
    const QString stepId = station.lastStepIds().value(0);
    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY(panel);
    QVERIFY(station.typeText(commentField(station, QStringLiteral("skipCommentComboBox")), QStringLiteral("refused")));
    StationTest::LogCapture log;
    QVERIFY(station.click(station.item(QStringLiteral("skipButton"))));
    QVERIFY(log.contains(QStringLiteral("[Application] skipSequence refused")));
    QCOMPARE(station.currentStep()->getStatus(), DAbstractGui::CeGsRunning);

    // The same for a user with the right: one skip, the refused one never came.
    QVERIFY(station.login(QStringLiteral("OS")));
    panel->setProperty("isActive", false);
    panel->setProperty("isActive", true);
    QVERIFY(station.typeText(commentField(station, QStringLiteral("skipCommentComboBox")), QStringLiteral("allowed")));
    QVERIFY(station.click(station.item(QStringLiteral("skipButton"))));
    QVERIFY(station.records().waitFor(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipStep")));
    QCOMPARE(station.records().records(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipStep")).size(),
        1);
}

void TestProductionPopups::skipToAStepAhead()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"),
        { stepWaitingForASkip(QStringLiteral("Fit")), stepWaitingForASkip(QStringLiteral("Check")),
            stepWaitingForASkip(QStringLiteral("Close")) }));
    const QStringList ids = station.lastStepIds();
    QCOMPARE(ids.size(), 3);

    QQuickItem *panel = openPopup(station, c_skipToStepPanel);
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QCOMPARE(panel->property("stepsPath").toStringList(),
        station.sequencer()->currentSequence()->getStepsPath());
    QCOMPARE(panel->property("stepsPath").toStringList(), (QStringList { QStringLiteral("Check"), QStringLiteral("Close") }));
    QQuickItem *stepBox = station.item(QStringLiteral("skipToStepComboBox"));
    QVERIFY(stepBox->hasActiveFocus());
    QCOMPARE(stepBox->property("currentIndex").toInt(), -1);
    QQuickItem *skip = station.item(QStringLiteral("skipButton"));
    QVERIFY(!skip->isEnabled());

    // Enter with nothing chosen skips nothing.
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));
    station.key(Qt::Key_Return);
    QCOMPARE(done.count(), 1);

    QVERIFY(choose(station, stepBox, 1));
    QCOMPARE(panel->property("chosenStep").toString(), QStringLiteral("Close"));
    QVERIFY(skip->isEnabled());
    QVERIFY(station.click(skip));
    QCOMPARE(done.count(), 2);
    QCOMPARE(stepBox->property("currentIndex").toInt(), -1);

    // The first step is skipped and the run goes on with the chosen one, past "Check".
    QVERIFY(station.waitForStepRunning(ids.at(2)));
    QCOMPARE(station.records().records(QUuid(ids.at(0)), QStringLiteral("Command"), QStringLiteral("skipStep")).size(),
        1);
    QVERIFY(station.records().records(QUuid(ids.at(1))).isEmpty());
}

void TestProductionPopups::repairComment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listRow"); // the row of the configuration's list chosen instead, -1: none
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("comment"); // "%1": the chosen row's text

    QTest::newRow("validated") << "x" << -1 << "validateButton" << Sequencer::C_functionModeStepAmend << "REPAIR: x";
    QTest::newRow("validated empty") << "" << -1 << "validateButton" << Sequencer::C_functionModeStepAmend
                                     << "REPAIR: ";
    QTest::newRow("chosen from the list") << "" << 1 << "validateButton" << Sequencer::C_functionModeStepAmend
                                          << "REPAIR: %1";
    QTest::newRow("cancelled") << "x" << -1 << "cancelButton" << Sequencer::C_functionModeNormal << "";
    QTest::newRow("chosen, then cancelled") << "" << 2 << "cancelButton" << Sequencer::C_functionModeNormal << "";
}

void TestProductionPopups::repairComment()
{
    QFETCH(QString, typed);
    QFETCH(int, listRow);
    QFETCH(QString, button);
    QFETCH(QString, mode);
    QFETCH(QString, comment);

    // One run for the rows: the application is one per process.
    if (!m_station) {
        m_station = std::make_unique<PanelStation>();
        QVERIFY(startRun(*m_station, QStringLiteral("OZ"), { stepWithAnActionUnderWay() }));
    }
    PanelStation &station = *m_station;
    Sequencer *sequencer = station.sequencer();
    // The operator turns the step amend on; the page then asks for the repair comment.
    sequencer->setStepAmend(true);
    QCOMPARE(sequencer->functionMode(), Sequencer::C_functionModeStepAmend);

    QQuickItem *panel = openPopup(station, c_reworkPanel);
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY(station.item(QStringLiteral("reworkCommentComboBox"))->hasActiveFocus());
    for (const QChar letter : typed)
        QTest::keyClick(station.window(), letter.toLatin1());
    QCOMPARE(panel->property("comment").toString(), typed);
    QQuickItem *commentBox = station.item(QStringLiteral("reworkCommentComboBox"));
    if (listRow >= 0) {
        const QStringList comments = DBeConfiguration::getInstance()->reworkComments();
        QVERIFY(comments.size() > listRow);
        QVERIFY(chooseEditable(station, commentBox, listRow));
        QCOMPARE(panel->property("comment").toString(), comments.at(listRow));
        if (comment.contains(QLatin1String("%1")))
            comment = comment.arg(comments.at(listRow));
    }
    QSignalSpy done(panel, SIGNAL(panelOkClicked()));
    QVERIFY(station.click(station.item(button)));

    QCOMPARE(done.count(), 1);
    QCOMPARE(sequencer->functionMode(), mode);
    QCOMPARE(sequencer->commentData().value(QStringLiteral("comment")).toString(), comment);
    if (!comment.isEmpty())
        QCOMPARE(sequencer->commentData().value(QStringLiteral("commentOrigin")).toString(),
            QStringLiteral("REPAIR STEP"));
    // The box starts over: no row, no text.
    QCOMPARE(panel->property("comment").toString(), QString());
    if (button == QLatin1String("cancelButton"))
        QCOMPARE(commentBox->property("currentIndex").toInt(), -1);
}

void TestProductionPopups::answerNokComment(NokAnswer answer, const QString &typed)
{
    PanelStation station;
    QVERIFY(finishedNotOk(station));
    StationTest::BusCommandLog results(StationTest::SequencerBench::resultsManagerUuid());
    QVERIFY(results.connectToBus());

    QQuickItem *panel = openPopup(station, c_nokPanel);
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QQuickItem *field = station.item(QStringLiteral("nokCommentField"));
    QVERIFY(field->hasActiveFocus());
    QCOMPARE(text(field, "title"), QStringLiteral("Comment"));
    QCOMPARE(text(field, "placeholderText"), QStringLiteral("Enter a comment"));
    for (const QChar letter : typed)
        QTest::keyClick(station.window(), letter.toLatin1());
    QCOMPARE(panel->property("comment").toString(), typed);

    QSignalSpy done(panel, SIGNAL(panelOkClicked()));
    switch (answer) {
    case NokAnswer::ContinueButton:
        QVERIFY(station.click(station.item(QStringLiteral("continueButton"))));
        break;
    case NokAnswer::ReturnKey:
        station.key(Qt::Key_Return);
        break;
    case NokAnswer::ValidateCommand:
        // Not while the popup is hidden.
        panel->setProperty("isActive", false);
        Q_EMIT station.application()->sigCmdCbValidate();
        QCOMPARE(done.count(), 0);
        panel->setProperty("isActive", true);
        Q_EMIT station.application()->sigCmdCbValidate();
        break;
    }
    QCOMPARE(done.count(), 1);
    // The comment is taken as it is, an empty one too.
    QVERIFY(results.waitFor(QStringLiteral("AddSequenceComment")));
    QCOMPARE(results.data(QStringLiteral("AddSequenceComment")).size(), 1);
    const QVariantMap comment = results.last(QStringLiteral("AddSequenceComment"));
    QCOMPARE(comment.value(QStringLiteral("comment")).toString(), typed);
    QCOMPARE(comment.value(QStringLiteral("commentOrigin")).toString(), QStringLiteral("NOK SEQUENCE"));
}

void TestProductionPopups::nokCommentByContinue()
{
    answerNokComment(NokAnswer::ContinueButton, QStringLiteral("bad"));
}

void TestProductionPopups::nokCommentEmptyByEnter()
{
    answerNokComment(NokAnswer::ReturnKey, QString());
}

void TestProductionPopups::nokCommentByTheValidateCommand()
{
    answerNokComment(NokAnswer::ValidateCommand, QStringLiteral("ok"));
}

QQuickItem *TestProductionPopups::loadPage(PanelStation &station)
{
    // The page's other parts (tiles, step panels) are not what is looked at here.
    return station.loadPanel(c_productionPage, {}, QSize(1280, 800));
}

QQuickItem *TestProductionPopups::popupPanel(PanelStation &station, const QString &objectName)
{
    QObject *popup = station.object(QStringLiteral("productionPagePopup"));
    if (!popup || !StationTest::waitUntil([&] { return popup->property("opened").toBool(); }))
        return nullptr;
    return station.item(objectName);
}

void TestProductionPopups::nokCommentInTheStationsLanguage()
{
    // A French station asks for the comment in French; the field's title is
    // a fixed text, the same in every language.
    QVERIFY(StationTest::installStationTexts(QStringLiteral("fr_FR")));
    const auto english = qScopeGuard([] { StationTest::installStationTexts(QStringLiteral("en_GB")); });
    PanelStation station;
    QVERIFY(finishedNotOk(station));
    QVERIFY(openPopup(station, c_nokPanel));
    QQuickItem *field = station.item(QStringLiteral("nokCommentField"));
    QCOMPARE(text(field, "title"), QStringLiteral("Comment"));
    QCOMPARE(text(field, "placeholderText"), QStringLiteral("Saisissez un commentaire"));
    QCOMPARE(text(station.item(QStringLiteral("continueButton")), "title"), QStringLiteral("Continuer"));
}

// The skip and repair choices the station wrote at its first start
// ("Part missing") read in French on a French station, and the one picked
// is the comment as the operator read it; the configuration keeps them in
// English.
void TestProductionPopups::choicesInTheStationsLanguage()
{
    QVERIFY(StationTest::installStationTexts(QStringLiteral("fr_FR")));
    const auto english = qScopeGuard([] { StationTest::installStationTexts(QStringLiteral("en_GB")); });
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OSZ"), { stepWithAnActionUnderWay() }));
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QCOMPARE(configuration->skipComments(),
        (QStringList { QStringLiteral("Part missing"), QStringLiteral("Manually done"), QStringLiteral("Other") }));

    QQuickItem *panel = openPopup(station, c_skipPanel);
    QVERIFY(panel);
    QQuickItem *skipBox = station.item(QStringLiteral("skipCommentComboBox"));
    QCOMPARE(rowTexts(skipBox),
        (QStringList { QStringLiteral("Pièce manquante"), QStringLiteral("Fait à la main"), QStringLiteral("Autre") }));
    QVERIFY(chooseEditable(station, skipBox, 1));
    QTRY_COMPARE(panel->property("comment").toString(), QStringLiteral("Fait à la main"));

    station.sequencer()->setStepAmend(true);
    panel = openPopup(station, c_reworkPanel);
    QVERIFY(panel);
    QCOMPARE(rowTexts(station.item(QStringLiteral("reworkCommentComboBox"))),
        (QStringList { QStringLiteral("Pièce manquante"), QStringLiteral("Filetage défectueux"), QStringLiteral("Autre") }));
    QCOMPARE(configuration->reworkComments(),
        (QStringList { QStringLiteral("Part missing"), QStringLiteral("Defective thread"), QStringLiteral("Other") }));
}

void TestProductionPopups::pageSkipPopupAnswersEnter()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWithAnActionUnderWay() }));
    QVERIFY(StationTest::waitUntil([&] { return station.currentStep() && station.currentStep()->getCurrentAction(); }));
    const QString stepId = station.lastStepIds().value(0);
    QQuickItem *page = loadPage(station);
    QVERIFY2(page, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY(page->property("isActive").toBool());

    // What the run information tile's Skip asks for.
    QVERIFY(QMetaObject::invokeMethod(page, "onSkipClicked"));
    QQuickItem *panel = popupPanel(station, QStringLiteral("SelectSkipPannel"));
    QVERIFY(panel);
    QVERIFY(panel->property("isActive").toBool());
    QCOMPARE(panel->property("selectedType").toInt(), 0);
    // The popup gives the panel the keys: typed straight into the comment, answered by Return.
    QTest::keyClick(station.window(), 'c');
    QCOMPARE(panel->property("comment").toString(), QStringLiteral("c"));
    station.key(Qt::Key_Return);
    QVERIFY(station.records().waitFor(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipAction")));
    QObject *popup = station.object(QStringLiteral("productionPagePopup"));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), StationTest::c_eventuallyMs);
    QVERIFY(!station.item(QStringLiteral("SelectSkipPannel")) || !station.item(QStringLiteral("SelectSkipPannel"))
            ->property("isActive").toBool());

    // Escape closes the choice without an answer.
    QVERIFY(QMetaObject::invokeMethod(page, "onSkipClicked"));
    QVERIFY(popupPanel(station, QStringLiteral("SelectSkipPannel")));
    station.key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(station.records().records(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("skipAction")).size(),
        1);
}

void TestProductionPopups::pageAsksTheRepairCommentOnAmend()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OZ"), { stepWithAnActionUnderWay() }));
    QQuickItem *page = loadPage(station);
    QVERIFY(page);
    QSignalSpy quit(page, SIGNAL(sigQuitPage()));

    // The step tile's amend button turns the amend on; the page asks for the reason.
    station.sequencer()->setStepAmend(true);
    QQuickItem *panel = popupPanel(station, QStringLiteral("ReworkCommentPannel"));
    QVERIFY(panel);
    QVERIFY(panel->property("isActive").toBool());
    QTest::keyClick(station.window(), 'x');
    // The page's error popup has a button of that name too.
    QVERIFY(station.click(panel->findChild<QQuickItem *>(QStringLiteral("validateButton"))));
    QCOMPARE(station.sequencer()->commentData().value(QStringLiteral("comment")).toString(), QStringLiteral("REPAIR: x"));
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeStepAmend);
    QObject *popup = station.object(QStringLiteral("productionPagePopup"));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(quit.count(), 0);
}

void TestProductionPopups::pageAsksTheNokCommentThenLeaves()
{
    PanelStation station;
    QVERIFY(startRun(station, QStringLiteral("OS"), { stepWaitingForASkip(QStringLiteral("Fit")) }));
    StationTest::BusCommandLog results(StationTest::SequencerBench::resultsManagerUuid());
    QVERIFY(results.connectToBus());
    QQuickItem *page = loadPage(station);
    QVERIFY(page);
    QSignalSpy quit(page, SIGNAL(sigQuitPage()));

    // The step skipped, the run ends not OK: the page asks for a comment before it leaves.
    station.application()->launchController()->skipSequence(1, QString());
    QQuickItem *panel = popupPanel(station, QStringLiteral("NokCommentPannel"));
    QVERIFY(panel);
    QCOMPARE(quit.count(), 0);
    for (const char letter : { 'b', 'a', 'd' })
        QTest::keyClick(station.window(), letter);
    QVERIFY(station.click(station.item(QStringLiteral("continueButton"))));
    QCOMPARE(quit.count(), 1);
    QVERIFY(results.waitFor(QStringLiteral("AddSequenceComment")));
    QCOMPARE(results.last(QStringLiteral("AddSequenceComment")).value(QStringLiteral("comment")).toString(),
        QStringLiteral("bad"));
}

QTEST_MAIN(TestProductionPopups)
#include "tst_production_popups.moc"
