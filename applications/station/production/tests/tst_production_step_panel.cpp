// The production step panel over a real run of the test step: its media
// made again for each step, and its details and counter tiles following
// the step's actions. Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using PanelTest::PanelStation;

namespace {

// Three cases load the step panel alone and hand it a step through its model property. Only
// pageLoadsAFreshPanelForEveryStep goes through the whole page, which has to find the step by
// itself.
const QUrl c_stepPanel(QStringLiteral("qrc:/panels/ProductionStepPanel.qml"));
const QUrl c_productionPage(QStringLiteral("qrc:/pages/ProductionPage.qml"));

// The step is cast to QObject * so that the variant holds that exact type, the one the cases also
// use when they replace or read back the model. The width feeds the layout checks: 1200 gives a
// right column of 180.
QVariantMap panelProperties(DGuiStep *step)
{
    return { { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(step)) },
             { QStringLiteral("width"), 1200 },
             { QStringLiteral("height"), 760 } };
}

QVariantMap action(const QString &id, const QString &detailsText, const QString &detailsImage)
{
    return { { QStringLiteral("id"), id },
             { QStringLiteral("label"), id },
             { QStringLiteral("detailsText"), detailsText },
             { QStringLiteral("detailsImageFilename"), detailsImage } };
}

QVariantMap actionFinished(const QString &id, bool doneOk)
{
    return { { QStringLiteral("eventType"), QStringLiteral("actionFinished") },
             { QStringLiteral("returns"),
               QVariantMap { { QStringLiteral("actionId"), id },
                             { QStringLiteral("doneOk"), doneOk },
                             { QStringLiteral("results"), QVariantMap() } } } };
}

// A missing item reads as an empty text, so a comparison fails with a readable message, or is
// tried again by QTRY_COMPARE, instead of crashing on a null pointer.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

//! The items named \a objectName below \a item, in the order they are drawn.
QList<QQuickItem *> visualDescendants(QQuickItem *item, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    // Walks the visual tree rather than the QObject tree, because a Repeater's delegates hang
    // below their visual parent and a search by QObject parent can miss them. A match is added
    // before its own descendants, and the search goes on below it, so nested matches are found
    // too.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        found += visualDescendants(child, objectName);
    }
    return found;
}

//! The counter rows' values by status, read from the shown rows.
QMap<QString, QString> shownCounters(QQuickItem *tile)
{
    QMap<QString, QString> values;
    // Two rows with the same status would fall into one entry, the later one winning. A caller
    // that cares about the number of rows has to count the delegates themselves.
    for (QQuickItem *row : visualDescendants(tile, QStringLiteral("UiCounterItemDelegate")))
        values.insert(row->property("status").toString(), row->property("valueText").toString());
    return values;
}

//! Whether the media panels of \a panel show exactly the rows of its back-end's media model.
bool panelsShowTheMediaModel(QQuickItem *panel)
{
    // A panel without a back-end, or a back-end without a model yet, gives false rather than an
    // error, so the callers can poll this function with QTRY_VERIFY.
    QObject *backend = panel->property("mediaBackend").value<QObject *>();
    auto *model = backend ? qobject_cast<QAbstractItemModel *>(backend->property("mediaModel").value<QObject *>())
                          : nullptr;
    if (!model)
        return false;
    // The role is looked up by name because its number belongs to the model. The key is -1 when
    // the model has no such role.
    const int role = model->roleNames().key(QByteArrayLiteral("modelData"), -1);
    QList<QObject *> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->data(model->index(row, 0), role).value<QObject *>());
    QList<QObject *> shown;
    for (QQuickItem *item : visualDescendants(panel, QStringLiteral("MediaPanel")))
        shown.append(item->property("media").value<QObject *>());
    // Sorting by address makes the comparison independent of order, while duplicates still count.
    // Rows A, B match panels B, A, but not A, A, nor A alone.
    std::sort(rows.begin(), rows.end());
    std::sort(shown.begin(), shown.end());
    // Without the first test, an empty model and a screen without panels would count as equal, and
    // a polling caller would stop before any media was laid out. A null row is refused because a
    // panel with no media would match it.
    return !rows.isEmpty() && !rows.contains(nullptr) && rows == shown;
}

} // namespace

// Qt Test runs the private slots one by one. Each builds its own PanelStation and launches its own
// sequence, so no case relies on what another left behind.
class TestProductionStepPanel : public QObject
{
    Q_OBJECT

private slots:
    void detailsAndCountersFollowTheActions();
    void everyStepGetsNewMediaPanels();
    void pageLoadsAFreshPanelForEveryStep();
    void panelsShowTheLaidOutMedia();
};

void TestProductionStepPanel::detailsAndCountersFollowTheActions()
{
    // Nothing is ever written to this directory, so the picture path below is sure to name a file
    // that doesn't exist. It is declared before the station and so outlives it.
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    const QString missingPicture = pictures.filePath(QStringLiteral("screw-a2.png"));

    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The script stops at the userInput wait with a1 started, which holds the first state still
    // while it is checked. After the input, a1 finishes and a2 starts. No finished event follows,
    // so the script doesn't end the step under the second set of checks.
    const QVariantMap step = PanelStation::step(QStringLiteral("testStep"),
        { PanelStation::started(2), PanelStation::actionStarted(QStringLiteral("a1")),
          PanelStation::waitFor(QStringLiteral("userInput")), actionFinished(QStringLiteral("a1"), true),
          PanelStation::actionStarted(QStringLiteral("a2")) },
        { { QStringLiteral("showDetails"), true },
          { QStringLiteral("showCounter"), true },
          { QStringLiteral("actions"),
            QVariantList { action(QStringLiteral("a1"), QString(), missingPicture),
                           action(QStringLiteral("a2"), QStringLiteral("Torque 12 Nm"), missingPicture) } } });
    const QString sequence = station.writeSequence(QStringLiteral("P1"), QStringLiteral("hinge"), { step });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000011")));
    // The step runs on its own time, so the panel is loaded only once a1 is the current action.
    QTRY_COMPARE_WITH_TIMEOUT(station.currentStep()->getCurrentActionIndex(), 0, StationTest::c_eventuallyMs);

    QQuickItem *panel = station.loadPanel(c_stepPanel, panelProperties(station.currentStep()));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    const qreal margins = panel->property("margins").toReal();
    // The right column takes 15 % of the width: 1200 * 0.15 = 180.
    QCOMPARE(panel->property("rightColumnWidth").toReal(), 1200 * 0.15);
    QQuickItem *tools = station.item(QStringLiteral("ProdTileTools"));
    QQuickItem *details = station.item(QStringLiteral("ProdTileDetails"));
    QQuickItem *counters = station.item(QStringLiteral("ProdTileCounters"));
    // All three tiles must exist from the start, the hidden details tile included. The pointers
    // are kept and read again after the action changes.
    QVERIFY(tools && details && counters);

    // The first action has a picture but no text: no details tile, and the
    // counters sit right under the tools.
    QVERIFY(!details->isVisible());
    // A hidden details tile must leave neither its height nor its gap behind: one gap of two
    // margins separates the tools from the counters.
    QVERIFY(counters->isVisible());
    // The column lays its tiles out when the scene is next polished.
    QTRY_COMPARE(counters->y(), tools->y() + tools->height() + 2 * margins);
    QTRY_COMPARE(textOf(station.item(QStringLiteral("counterText"))), QStringLiteral("0/2"));
    QTRY_COMPARE(shownCounters(counters).value(QStringLiteral("ToDo")), QStringLiteral("2"));

    // The second action, once the first is done, brings its text and a
    // picture that is not there.
    station.currentStep()->setInput(QStringLiteral("ok"));
    // The input ends the script's wait. Index 1 is a2, reached only after a1 was reported
    // finished.
    QTRY_COMPARE_WITH_TIMEOUT(station.currentStep()->getCurrentActionIndex(), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY(details->isVisible());
    QCOMPARE(textOf(station.item(QStringLiteral("detailText"))), QStringLiteral("Torque 12 Nm"));
    QQuickItem *pictureError = station.item(QStringLiteral("detailImageError"));
    QTRY_VERIFY(pictureError && pictureError->isVisible());
    QCOMPARE(textOf(pictureError), QStringLiteral("Unavailable image: ") + missingPicture);
    QTRY_COMPARE(details->y(), tools->y() + tools->height() + 2 * margins);
    // The details tile now sits where the counters were, and they move down by its height plus one
    // more gap of two margins.
    QTRY_COMPARE(counters->y(), details->y() + details->height() + 2 * margins);

    QTRY_COMPARE(textOf(station.item(QStringLiteral("counterText"))), QStringLiteral("1/2"));
    const QMap<QString, QString> rows = shownCounters(counters);
    QCOMPARE(rows.value(QStringLiteral("ToDo")), QStringLiteral("1"));
    QCOMPARE(rows.value(QStringLiteral("Done")), QStringLiteral("1"));
    QCOMPARE(rows.value(QStringLiteral("Fail")), QStringLiteral("0"));
    // Each row's point tells its kind of count.
    const QList<QQuickItem *> rowItems = visualDescendants(counters, QStringLiteral("UiCounterItemDelegate"));
    // The map above can't show a doubled row, so the delegates are counted here.
    QCOMPARE(rowItems.size(), 3);
    for (QQuickItem *row : rowItems) {
        const QString status = row->property("status").toString();
        const QColor expected = status == QLatin1String("ToDo") ? QColor("orange")
                              : status == QLatin1String("Done") ? QColor("green")
                                                                : QColor("red");
        // value(0) gives null on an empty list, so a row without a point fails the next check
        // instead of reading out of range.
        QQuickItem *led = visualDescendants(row, QStringLiteral("counterLed")).value(0);
        QVERIFY(led);
        QCOMPARE(led->property("targetColor").value<QColor>(), expected);
    }
    // The missing picture is the only thing the screen had to complain about.
    for (const QString &message : station.qmlErrors())
        QVERIFY2(message.contains(QStringLiteral("Cannot open")) && message.contains(missingPicture), qPrintable(message));
}

void TestProductionStepPanel::everyStepGetsNewMediaPanels()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The first step ends after its input, which lets the sequence move on. The second has no
    // finished event and stays at its wait while its panels are examined.
    const QString sequence = station.writeSequence(QStringLiteral("P2"), QStringLiteral("cover"),
        { PanelStation::step(QStringLiteral("testStep"),
              { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() },
              { { QStringLiteral("instructions"), QStringLiteral("Place the cover") } }),
          PanelStation::step(QStringLiteral("testStep"),
              { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")) },
              { { QStringLiteral("instructions"), QStringLiteral("Screw the cover") } }) });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000012")));
    DGuiStep *first = station.currentStep();

    QQuickItem *panel = station.loadPanel(c_stepPanel, panelProperties(first));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QQuickItem *repeater = station.item(QStringLiteral("mediaRepeater"));
    QVERIFY(repeater);
    QTRY_COMPARE(repeater->property("count").toInt(), 1);
    // The back-end lays the media out after it took them: the panels show what it laid out.
    QTRY_VERIFY(panelsShowTheMediaModel(panel));
    // The QPointer turns null when the item is destroyed, which is how the case later proves that
    // the panel was replaced and not just given new media. A raw pointer couldn't tell, as a new
    // item may get the same address.
    QPointer<QQuickItem> firstPanel = station.item(QStringLiteral("MediaPanel"));
    QVERIFY(firstPanel);
    auto *firstMedia = firstPanel->property("media").value<QObject *>();
    QVERIFY(firstMedia);
    QCOMPARE(firstMedia->property("text").toString(), QStringLiteral("Place the cover"));

    // The media fill the width left of the right column, up to the panel's edges.
    QQuickItem *area = station.item(QStringLiteral("mediaArea"));
    const qreal margins = panel->property("margins").toReal();
    // The area starts one margin outside the panel on the left and ends one margin past the start
    // of the right column. With a width of 1200 and a column of 180 it measures 1020 plus two
    // margins.
    QCOMPARE(area->width(), panel->width() + 2 * margins - panel->property("rightColumnWidth").toReal());
    QCOMPARE(area->mapToItem(panel, QPointF(0, 0)), QPointF(-margins, -margins));

    // The next step, with as many media, gets panels of its own.
    first->setInput(QStringLiteral("ok"));
    // The current step may still be the first one right after the input, so the second is fetched
    // only once its id is reported running.
    QVERIFY(station.waitForStepRunning(station.lastStepIds().value(1)));
    DGuiStep *second = station.currentStep();
    QVERIFY(second && second != first);
    // The same panel item is kept and only its model changes, so the new media panels must come
    // from the panel itself, not from a reload.
    panel->setProperty("model", QVariant::fromValue(static_cast<QObject *>(second)));
    // The count is 1 both before and after the change and proves nothing alone. Waiting for the
    // old panel to go also keeps the lookup below from returning it.
    QTRY_VERIFY(firstPanel.isNull());
    QTRY_COMPARE(repeater->property("count").toInt(), 1);
    QTRY_VERIFY(panelsShowTheMediaModel(panel));
    QQuickItem *secondPanel = station.item(QStringLiteral("MediaPanel"));
    QVERIFY(secondPanel);
    QCOMPARE(secondPanel->property("media").value<QObject *>()->property("text").toString(),
             QStringLiteral("Screw the cover"));
    // The area itself survives the change of step, and the new panel is bound to that same item.
    QCOMPARE(secondPanel->property("boundaryItem").value<QObject *>(), area);

    // Without a step the panel shows no media.
    panel->setProperty("model", QVariant::fromValue(static_cast<QObject *>(nullptr)));
    // The count is checked directly because panelsShowTheMediaModel is false for an empty model.
    QTRY_COMPARE(repeater->property("count").toInt(), 0);
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
}

void TestProductionStepPanel::pageLoadsAFreshPanelForEveryStep()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OS")));
    const QVariantList passing { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                                 PanelStation::finished() };
    const QString sequence = station.writeSequence(QStringLiteral("P3"), QStringLiteral("door"),
        { PanelStation::step(QStringLiteral("testStep"), passing),
          PanelStation::step(QStringLiteral("testStep"),
              { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")) }) });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000013")));
    // The ids are taken while the first step waits, so that entry 1 can be awaited after the
    // input.
    const QStringList steps = station.lastStepIds();
    DGuiStep *first = station.currentStep();
    QVERIFY(first);

    // The page comes while the first step runs: its panel shows at once, and the left column with it.
    QQuickItem *page = station.loadPanel(c_productionPage, { { QStringLiteral("width"), 1600 },
                                                             { QStringLiteral("height"), 900 } });
    QVERIFY2(page, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    const QString stepPanelName = QStringLiteral("stepLoader_ProductionStepPanel");
    QTRY_VERIFY(station.item(stepPanelName));
    QPointer<QQuickItem> firstPanel = station.item(stepPanelName);
    // The page was given no step, so this shows that it found the running one itself and passed it
    // on, along with its own width. The left column is 18 % of that: 1600 * 0.18 = 288.
    QCOMPARE(firstPanel->property("model").value<QObject *>(), first);
    QCOMPARE(firstPanel->property("rootWidth").toReal(), 1600.0);
    QCOMPARE(firstPanel->property("leftColumnWidth").toReal(), 1600 * 0.18);
    QVERIFY(firstPanel->hasActiveFocus());
    // The tile is looked up again on each try, as it may appear after the step panel does.
    QTRY_VERIFY(station.item(QStringLiteral("ProdTileInfos")) && station.item(QStringLiteral("ProdTileInfos"))->isVisible());
    QVERIFY(station.item(QStringLiteral("ProdTileStep"))->isVisible());
    QVERIFY(station.item(QStringLiteral("ProdActionsList"))->isVisible());

    // A step of the same kind still gets a panel of its own.
    first->setInput(QStringLiteral("ok"));
    QVERIFY(station.waitForStepRunning(steps.value(1)));
    DGuiStep *second = station.currentStep();
    QVERIFY(second && second != first);
    // Both steps use a panel with the same object name, so the old one must be gone before the
    // name can be trusted to find the new one.
    QTRY_VERIFY(firstPanel.isNull());
    QTRY_VERIFY(station.item(stepPanelName));
    QCOMPARE(station.item(stepPanelName)->property("model").value<QObject *>(), second);
    QVERIFY(station.item(QStringLiteral("ProdTileInfos"))->isVisible());
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
}

// A layout with a panel the step gives no media for: the back-end lays a
// media of its own in it, and the screen shows that one too.
void TestProductionStepPanel::panelsShowTheLaidOutMedia()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The two panels share x and width and differ in role and vertical range: role 1 covers 0 to
    // 50 and role 2 covers 50 to 100, so they stack without overlap.
    const auto panelOf = [](const QString &roles, int y, int height) {
        return QVariantMap { { QStringLiteral("x"), 0 }, { QStringLiteral("y"), y }, { QStringLiteral("width"), 100 },
                             { QStringLiteral("height"), height }, { QStringLiteral("opacity"), 100 },
                             { QStringLiteral("roles"), roles }, { QStringLiteral("floating"), false } };
    };
    // The only media has role 1, which leaves the panel of role 2 with nothing from the step.
    const QVariantMap mediaData { { QStringLiteral("template"), QStringLiteral("twoRows") },
        { QStringLiteral("panels"), QVariantList { panelOf(QStringLiteral("1"), 0, 50), panelOf(QStringLiteral("2"), 50, 50) } },
        { QStringLiteral("stepMedia"),
          QVariantList { QVariantMap { { QStringLiteral("type"), QStringLiteral("text") },
                                       { QStringLiteral("text"), QStringLiteral("Fit the seal") },
                                       { QStringLiteral("textSizePx"), 48 },
                                       { QStringLiteral("role"), QStringLiteral("1") } } } } };
    const QString sequence = station.writeSequence(QStringLiteral("P4"), QStringLiteral("seal"),
        { PanelStation::step(QStringLiteral("testStep"),
              { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")) },
              { { QStringLiteral("mediaData"), mediaData } }) });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000014")));

    QQuickItem *panel = station.loadPanel(c_stepPanel, panelProperties(station.currentStep()));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QQuickItem *repeater = station.item(QStringLiteral("mediaRepeater"));
    QVERIFY(repeater);
    // One media was given but two are expected, one for each panel of the layout.
    QTRY_COMPARE(repeater->property("count").toInt(), 2);
    // The helper refuses null rows, so the second panel must show a real media object, the very
    // one in the model.
    QTRY_VERIFY(panelsShowTheMediaModel(panel));
}

QTEST_MAIN(TestProductionStepPanel)
#include "tst_production_step_panel.moc"
