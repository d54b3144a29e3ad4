#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

namespace {

const QString c_serial = QStringLiteral("SN0002");

} // namespace

/*
 * A production run on a Quendo screwdriver whose device element lacks one
 * of the register channels the run needs: the station cannot reach that
 * register, so the action fails instead of waiting for a controller that
 * was never asked, and the operator can end the run.
 */
class TestUnconfiguredChannelRun : public QObject
{
    Q_OBJECT

private slots:
    void runEndsWithoutTheChannel_data();
    void runEndsWithoutTheChannel();
};

void TestUnconfiguredChannelRun::runEndsWithoutTheChannel_data()
{
    QTest::addColumn<QString>("channel");
    // What the action's line on the production screen of a French station
    // says, when the tool was refused.
    QTest::addColumn<QString>("shown");
    QTest::newRow("program selection") << QStringLiteral("presetChangeV2")
                                       << QStringLiteral("Outil non prêt : la voie « Choix du programme » n'est pas configurée");
    QTest::newRow("lock") << QStringLiteral("lockChangeV2")
                          << QStringLiteral("Outil non prêt : la voie « Verrouillage de l'outil » n'est pas configurée");
    QTest::newRow("tightening events") << QStringLiteral("eventDataV2") << QString();
}

void TestUnconfiguredChannelRun::runEndsWithoutTheChannel()
{
    QFETCH(QString, channel);
    QFETCH(QString, shown);
    const StationTest::ScopedStationTexts french(QStringLiteral("fr_FR"));
    QVERIFY(french.isLoaded());
    QuendoController controller;
    controller.setPreset(1, 10.0, 0);
    QVERIFY(controller.start());

    QVariantMap device = QuendoController::deviceConfiguration();
    QVariantMap channels = device.value(QStringLiteral("channels")).toMap();
    QVERIFY(channels.remove(channel) == 1);
    device.insert(QStringLiteral("channels"), channels);

    StationTest::LogCapture log;
    HeadlessStation station;
    QVERIFY(station.loadPlugins());
    QVERIFY(station.addQuendoScrewdriver(controller.port(), device));
    const QString sequence = station.saveTighteningSequence(
        QStringLiteral("MISS"), QStringLiteral("missing-channel"), { HeadlessStation::Action { 1, 0, 0 } });
    QVERIFY(!sequence.isEmpty());
    QSharedPointer<Sequencer> sequencer = station.createSequencer();
    QVERIFY(sequencer);
    auto release = qScopeGuard([&] {
        if (sequencer && sequencer->currentSequence())
            sequencer->abort();
        station.destroySequencer(sequencer);
    });

    auto &commands = station.bench().resultsManagerCommands();
    QVERIFY(station.launch(*sequencer, QStringLiteral("MISS"), 1, QStringLiteral("missing-channel"), c_serial));

    // The action ends undone on its own, with the reason in the log.
    QVERIFY2(StationTest::waitUntil(
                 [&] {
                     return commands.count(QStringLiteral("SequenceEnded")) > 0
                         || commands.count(QStringLiteral("EndAction")) > 0
                         || (sequencer->currentSequence()
                             && sequencer->currentSequence()->getSequenceStatus() == QStringLiteral("paused"));
                 },
                 StationTest::c_eventuallyMs),
        "the run waits for a register the station cannot reach");
    // The log names the channel by its id; the operator reads its name, in the station's language.
    QVERIFY(log.contains(QStringLiteral("\"%1\" is not configured").arg(channel)));
    if (!shown.isEmpty()) {
        QVERIFY(StationTest::waitUntil([&] { return !station.actionInfos().isEmpty(); }));
        QCOMPARE(station.actionInfos().constFirst(), shown);
    }

    // The operator ends the run, which is not OK.
    if (commands.count(QStringLiteral("SequenceEnded")) == 0) {
        sequencer->sltRequestSequenceStop(QStringLiteral("e2e"));
        sequencer->setNokComment(QStringLiteral("stopped by the test"));
    }
    QVERIFY(commands.waitFor(QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(commands.last(QStringLiteral("SequenceEnded")).value(QStringLiteral("doneOk")), QVariant(false));
    // The screwdriver is left locked, unless its lock is the register the station cannot reach.
    if (channel != QLatin1String("lockChangeV2"))
        QTRY_COMPARE_WITH_TIMEOUT(controller.lockState(), 1, StationTest::c_eventuallyMs);
}

QTEST_MAIN(TestUnconfiguredChannelRun)
#include "tst_unconfigured_channel_run.moc"
