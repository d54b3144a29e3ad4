// The production page as the operator sees it over the real application:
// a launched run walks through steps of every type, and at each step the
// page loads the panel file of that step type, a new object each time,
// given the running step as its model, made active and given the focus.
// Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <sequencer/run/d_gui_step.h>

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using PanelTest::PanelStation;

namespace {

const QUrl c_page(QStringLiteral("qrc:/pages/ProductionPage.qml"));

//! A step of \a type that waits for the operator's answer, then ends well.
QVariantMap answeredStep(const QString &type)
{
    return PanelStation::step(type,
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() });
}

//! The step types of the run, in its order, with the panel file the page loads for each.
const QList<QPair<QString, QString>> c_stepPanels {
    { QStringLiteral("userInput"), QStringLiteral("UserInputPanel.qml") },
    // The same type again: another panel object.
    { QStringLiteral("userInput"), QStringLiteral("UserInputPanel.qml") },
    { QStringLiteral("buttonInput"), QStringLiteral("ButtonChoisePanel.qml") },
    { QStringLiteral("message"), QStringLiteral("MessagePanel.qml") },
    { QStringLiteral("photoInput"), QStringLiteral("PhotoInputPanel.qml") },
    { QStringLiteral("externalData"), QStringLiteral("ExternalDataPannel.qml") },
    { QStringLiteral("labelPrint"), QStringLiteral("LabelPrintPanel.qml") },
    { QStringLiteral("testStep"), QStringLiteral("ProductionStepPanel.qml") },
};

QQuickItem *stepLoader(PanelStation &station)
{
    return station.item(QStringLiteral("stepLoader"));
}

QUrl loaderSource(PanelStation &station)
{
    QQuickItem *loader = stepLoader(station);
    return loader ? loader->property("source").toUrl() : QUrl();
}

QQuickItem *loadedPanel(PanelStation &station)
{
    QQuickItem *loader = stepLoader(station);
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

} // namespace

class TestProductionPagePanels : public QObject
{
    Q_OBJECT

private slots:
    void eachStepGetsTheNewPanelOfItsType();
    void pageAsksForTheProgramsPanelFiles();
};

void TestProductionPagePanels::eachStepGetsTheNewPanelOfItsType()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    QList<QVariantMap> steps;
    for (const auto &stepPanel : c_stepPanels)
        steps.append(answeredStep(stepPanel.first));
    const QString sequence = station.writeSequence(QStringLiteral("J7"), QStringLiteral("panels"), steps);
    QVERIFY(!sequence.isEmpty());

    // The page is there before the run, as the station shows it on a launch.
    // Its panels come from the test's stand-ins, which keep what the page gives them.
    QQuickItem *page = station.loadPanel(c_page,
        { { QStringLiteral("panelsFolder"), PanelStation::testQml(QStringLiteral("panels/")).toString() } });
    QVERIFY2(page, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000007")));
    QTRY_VERIFY_WITH_TIMEOUT(page->property("isActive").toBool(), StationTest::c_eventuallyMs);

    QSignalSpy quit(page, SIGNAL(sigQuitPage()));
    QList<QPointer<QQuickItem>> shown;
    for (int i = 0; i < c_stepPanels.size(); ++i) {
        const QString stepId = station.lastStepIds().at(i);
        const QString file = c_stepPanels.at(i).second;
        const QByteArray rowName = QStringLiteral("step %1 (%2)").arg(i + 1).arg(c_stepPanels.at(i).first).toUtf8();
        const char *row = rowName.constData();
        QVERIFY2(station.waitForStepRunning(stepId), row);
        DGuiStep *step = station.currentStep();
        QVERIFY2(StationTest::waitUntil([&] {
            QQuickItem *panel = loadedPanel(station);
            return panel && panel->property("model").value<QObject *>() == step;
        }),
            row);
        QQuickItem *panel = loadedPanel(station);
        QCOMPARE(loaderSource(station), PanelStation::testQml(QStringLiteral("panels/") + file));
        QCOMPARE(panel->property("panelName").toString() + QStringLiteral(".qml"), file);
        QVERIFY2(panel->property("isActive").toBool(), row);
        QTRY_VERIFY2_WITH_TIMEOUT(panel->hasActiveFocus(), row, StationTest::c_eventuallyMs);
        QCOMPARE(panel->objectName(), QStringLiteral("stepLoader_standInStepPanel"));
        // The panel of the step before is gone: never two step panels at once.
        for (const QPointer<QQuickItem> &before : qAsConst(shown))
            QVERIFY2(before.isNull(), row);
        shown.append(panel);

        // The operator's answer ends the step; the run walks on.
        step->setInput(QStringLiteral("ok"));
        QVERIFY2(station.waitForInput(QStringLiteral("ok"), stepId), row);
    }
    // A run that ends well has the page ask to be left.
    QVERIFY(quit.wait(StationTest::c_eventuallyMs) || !quit.isEmpty());
}

void TestProductionPagePanels::pageAsksForTheProgramsPanelFiles()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    const QString sequence = station.writeSequence(QStringLiteral("J8"), QStringLiteral("input"),
        { answeredStep(QStringLiteral("userInput")) });
    QVERIFY(!sequence.isEmpty());
    QQuickItem *page = station.loadPanel(c_page);
    QVERIFY2(page, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000008")));

    // The program's own folder of panels, beside its pages.
    const QUrl expected(QStringLiteral("qrc:/panels/UserInputPanel.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(loaderSource(station), expected, StationTest::c_eventuallyMs);
    if (!QFile::exists(QStringLiteral(":/panels/UserInputPanel.qml"))) {
        // Until the panel is part of the program, the page shows that it has none.
        QCOMPARE(stepLoader(station)->property("status").toInt(), 3); // Loader.Error
        QVERIFY(!loadedPanel(station));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(loadedPanel(station), StationTest::c_eventuallyMs);
    QCOMPARE(loadedPanel(station)->property("model").value<QObject *>(), station.currentStep());
    QVERIFY(loadedPanel(station)->property("isActive").toBool());
}

QTEST_MAIN(TestProductionPagePanels)
#include "tst_production_page_panels.moc"
