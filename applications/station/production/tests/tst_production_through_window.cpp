// A whole production as an operator does it on the program's own window:
// the badge typed on the login panel, the sequence and the product chosen
// on the production tile's panel, the launch, the answer to an input step
// on the production page, the end of the run, and its results database on
// disk.
#include <station/production/tests/panel_station.h>

#include <station/shell/tests/process/test_users.h>

#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/quick_item_search.h>
#include <run_database.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using PanelTest::PanelStation;

class TestProductionThroughWindow : public QObject
{
    Q_OBJECT

private slots:
    void operatorRunsAProductionToItsResults();

private:
    QQuickWindow *mainWindow() const;
    //! The item named \a name anywhere in the main window, popups included.
    QQuickItem *item(const QString &name) const;
    //! The item named \a name below the item named \a within.
    QQuickItem *itemIn(const QString &within, const QString &name) const;
    bool click(QQuickItem *target);
    bool type(QQuickItem *field, const QString &text);
    void key(Qt::Key key);

    PanelStation *m_station = nullptr;
};

QQuickWindow *TestProductionThroughWindow::mainWindow() const
{
    const QList<QObject *> roots = m_station->engine().rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
}

QQuickItem *TestProductionThroughWindow::item(const QString &name) const
{
    QQuickWindow *window = mainWindow();
    return window ? StationTest::findVisualItem(window->contentItem(), name) : nullptr;
}

QQuickItem *TestProductionThroughWindow::itemIn(const QString &within, const QString &name) const
{
    return StationTest::findVisualItem(item(within), name);
}

bool TestProductionThroughWindow::click(QQuickItem *target)
{
    if (!target || !StationTest::waitUntil([target] { return target->isVisible() && target->isEnabled(); }))
        return false;
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(mainWindow(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

bool TestProductionThroughWindow::type(QQuickItem *field, const QString &text)
{
    if (!field || !StationTest::waitUntil([field] { return field->isVisible() && field->isEnabled(); }))
        return false;
    // The operator touches the field unless the panel already put the focus there.
    if (!field->hasActiveFocus() && !click(field))
        return false;
    if (!StationTest::waitUntil([field] { return field->hasActiveFocus(); }))
        return false;
    for (const QChar character : text)
        QTest::keyClick(mainWindow(), char(character.unicode()));
    return true;
}

void TestProductionThroughWindow::key(Qt::Key key)
{
    QTest::keyClick(mainWindow(), key);
}

void TestProductionThroughWindow::operatorRunsAProductionToItsResults()
{
    PanelStation station;
    QVERIFY(station.isValid());
    m_station = &station;
    QVERIFY(StationTest::loadTestUsers());

    // One input step: it waits for the operator's answer, then ends well.
    const QString baseName = station.writeSequence(QStringLiteral("J7"), QStringLiteral("hinge"),
        { PanelStation::step(QStringLiteral("userInput"),
            { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                PanelStation::finished(true) },
            { { "label", "Frame number" } }) });
    QVERIFY(!baseName.isEmpty());
    const QString stepId = station.lastStepIds().constFirst();

    station.engine().load(QUrl(QStringLiteral("qrc:/main.qml")));
    QVERIFY(mainWindow());
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));

    // Nobody is logged in: the login panel waits for a badge number.
    QObject *loginPopup = mainWindow()->findChild<QObject *>(QStringLiteral("loginPopup"));
    QVERIFY(loginPopup);
    QVERIFY(StationTest::waitUntil([loginPopup] { return loginPopup->property("opened").toBool(); }));
    QVERIFY(type(itemIn(QStringLiteral("SelectUser"), QStringLiteral("userField")), StationTest::c_operatorNumber));
    key(Qt::Key_Return);
    QVERIFY2(StationTest::waitUntil([loginPopup] { return !loginPopup->property("opened").toBool(); }),
        "the login popup stays open");
    QCOMPARE(AccessControlManager::getInstance(QString())->getUserName(), QStringLiteral("Olga"));

    // The production tile opens the selection panel.
    QVERIFY(click(itemIn(QStringLiteral("MainPage"), QStringLiteral("tile_production"))));
    QVERIFY(StationTest::waitUntil([this] {
        QQuickItem *field = itemIn(QStringLiteral("SelectSequencePanel"), QStringLiteral("sequenceField"));
        return field && field->hasActiveFocus();
    }));
    QVERIFY(type(itemIn(QStringLiteral("SelectSequencePanel"), QStringLiteral("sequenceField")), QStringLiteral("J7")));
    key(Qt::Key_Return);
    QQuickItem *serialField = itemIn(QStringLiteral("SelectSequencePanel"), QStringLiteral("serialField"));
    QVERIFY(serialField);
    QVERIFY(
        StationTest::waitUntil([serialField] { return serialField->isVisible() && serialField->hasActiveFocus(); }));

    // The product's number and Enter launch the run.
    QSignalSpy finished(station.sequencer(), &Sequencer::sigSequenceFinished);
    QVERIFY(type(serialField, QStringLiteral("SN77")));
    key(Qt::Key_Return);
    QVERIFY2(station.waitForStepRunning(stepId), "the run did not start its step");

    // The production page shows the step's input panel; the answer goes to the step.
    QVERIFY(StationTest::waitUntil(
        [this] { return itemIn(QStringLiteral("ProductionPage"), QStringLiteral("userInputField")); }));
    QVERIFY(type(itemIn(QStringLiteral("ProductionPage"), QStringLiteral("userInputField")), QStringLiteral("F-1234")));
    key(Qt::Key_Return);
    QVERIFY(station.waitForInput(QStringLiteral("F-1234"), stepId));

    // The run ends by itself and leaves its results database.
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }));
    QVERIFY(StationTest::waitUntil([&] { return !station.sequencer()->currentSequence(); }));
    const QDir saved(DBeConfiguration::getInstance()->getLocalDatabasesDirectoryPath());
    const QString pattern = QStringLiteral("SN77_J7_1_hinge_*.sqlite");
    QString fileName;
    QVERIFY2(StationTest::waitUntil([&] {
        fileName = saved.entryList({ pattern }, QDir::Files).value(0);
        return !fileName.isEmpty();
    }),
        qPrintable(QStringLiteral("no %1 in %2").arg(pattern, saved.path())));

    // A sound results database that holds the run's one step, done well.
    const QJsonObject run = StationTest::inspectRunDatabase(saved.filePath(fileName));
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    m_station = nullptr;
}

QTEST_MAIN(TestProductionThroughWindow)
#include "tst_production_through_window.moc"
