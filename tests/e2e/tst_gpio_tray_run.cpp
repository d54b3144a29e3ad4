#include "gpio_tree.h"
#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include "station_chain.h"

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using GpioTest::GpioTree;
using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

namespace {

const QString c_serial = QStringLiteral("SN0077");
const QUuid c_gpioDriverPluginId(QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}"));
const QUuid c_gpioTrayPluginId(QStringLiteral("{6d022d4d-fff5-406d-a4d2-cd342cc24516}"));
// The selection outputs on pins 20 to 23; "toolAvailable" and "toolUnavailable" on 30 and 31.
constexpr int c_firstOutputPin = 20;
constexpr int c_availablePin = 30;
constexpr int c_alarmPin = 31;
// The slot the action's socket is in.
constexpr int c_bitId = 5;

QVariantMap setting(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("value"), value } };
}

QVariantMap channel(const QString &id, const QVariantMap &values)
{
    QVariantList list;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.append(setting(it.key(), it.value()));
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
        { QStringLiteral("visibility"), QStringLiteral("public") }, { QStringLiteral("value"), list } };
}

QVariantMap pin(const QString &id, int number, bool output)
{
    return channel(id, { { QStringLiteral("register"), QString::number(number) },
        { QStringLiteral("direction"), output ? QStringLiteral("output") : QStringLiteral("input") },
        { QStringLiteral("type"), output ? QStringLiteral("digitalOutput") : QStringLiteral("digitalInput") } });
}

//! The tray on the board's GPIO, in slave mode: the station selects the slot on four outputs.
StationTest::ToolChain trayChain()
{
    QVariantList driverChannels;
    QVariantList trayChannels;
    QVariantList pairs;
    for (int k = 0; k < 4; ++k) {
        const QString out = QStringLiteral("DO%1").arg(k);
        const QString selection = QStringLiteral("progSelectOut%1").arg(k + 1);
        driverChannels.append(pin(out, c_firstOutputPin + k, true));
        trayChannels.append(channel(selection, { { QStringLiteral("type"), QStringLiteral("digitalOutput") } }));
        pairs.append(QVariantMap { { QStringLiteral("id"), out }, { QStringLiteral("value"), selection } });
    }
    const QList<QPair<QString, int>> inputs { { QStringLiteral("toolAvailable"), c_availablePin },
        { QStringLiteral("toolUnavailable"), c_alarmPin } };
    for (const auto &input : inputs) {
        const QString in = QStringLiteral("DI%1").arg(input.second);
        driverChannels.append(pin(in, input.second, false));
        trayChannels.append(channel(input.first, { { QStringLiteral("type"), QStringLiteral("digitalInput") } }));
        pairs.append(QVariantMap { { QStringLiteral("id"), in }, { QStringLiteral("value"), input.first } });
    }
    const QVariantMap tray { { QStringLiteral("channels"), trayChannels },
        { QStringLiteral("parameters"), QVariantList { setting(QStringLiteral("masterSlaveMode"), QStringLiteral("slave")) } },
        { QStringLiteral("links"), QVariantList { QVariantMap { { QStringLiteral("channels"), pairs } } } } };
    return { { c_gpioDriverPluginId, QStringLiteral("GPIO"), { { QStringLiteral("channels"), driverChannels } } },
        { QUuid(), QString(), {} }, { c_gpioTrayPluginId, QStringLiteral("Tray1"), tray }, {} };
}

} // namespace

/*
 * A production run whose tightening step takes its socket from a
 * bit/socket tray wired to the board's GPIO (the GPIO driver over a fake
 * GPIO tree), beside the Quendo screwdriver on its libmodbus controller.
 * The test plays the tray: it reads the slot the station selects on the
 * four outputs and answers on its inputs whether the operator took the
 * socket of that slot. While the operator holds the wrong bit the
 * screwdriver stays locked; once the right one is taken it is freed, and
 * the run's database holds the tightening.
 */
class TestGpioTrayRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theWrongBitKeepsTheScrewdriverLocked();

private:
    //! The slot on the selection outputs, least significant first.
    int selectedSlot() const
    {
        int slot = 0;
        for (int k = 0; k < 4; ++k)
            slot |= (m_tree->read(c_firstOutputPin + k, QStringLiteral("value")).trimmed() == "1" ? 1 : 0) << k;
        return slot;
    }
    //! The tray's answer to the operator holding the socket of \a slot.
    bool takeSocketOf(int slot)
    {
        const bool right = slot == selectedSlot();
        return m_tree->write(c_availablePin, QStringLiteral("value"), right ? "1" : "0")
            && m_tree->write(c_alarmPin, QStringLiteral("value"), right ? "0" : "1");
    }

    QScopedPointer<GpioTree> m_tree;
    QuendoController m_screwdriver;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestGpioTrayRun::initTestCase()
{
    m_screwdriver.setPreset(1, 10.0, 0);
    QVERIFY(m_screwdriver.start());

    m_station.reset(new HeadlessStation);
    // After the station's start-up settings, which the tree's folder then overrides.
    m_tree.reset(new GpioTree);
    QVERIFY(m_tree->isValid());
    for (int k = 0; k < 4; ++k)
        QVERIFY(m_tree->addPin(c_firstOutputPin + k));
    // Nobody has taken a socket yet: nothing available, no alarm.
    QVERIFY(m_tree->addPin(c_availablePin, "0"));
    QVERIFY(m_tree->addPin(c_alarmPin, "0"));
    QVERIFY(m_station->loadPlugins({ "plgn_driver_modbus", "plgn_device_quendo", "plgn_tool_velmar_quendo",
        "plgn_step_tightening", "plgn_driver_gpio", "plgn_tool_velmar_olvan_gpio" }));
    QVERIFY(m_station->addChains(
        StationTest::QuendoStation::chain(m_screwdriver.port(), QuendoController::deviceConfiguration()),
        { { QStringLiteral("bitSocket"), trayChain() } }));
    m_sequence = m_station->saveGuidedTighteningSequence(QStringLiteral("E2EG"), QStringLiteral("gpiotray"),
        { StationTest::GuidedAction { { 1, 0, 0 }, 0, c_bitId } }, { QStringLiteral("bitSocket") });
    QVERIFY(!m_sequence.isEmpty());
}

void TestGpioTrayRun::cleanupTestCase()
{
    m_station.reset();
    m_tree.reset();
}

void TestGpioTrayRun::theWrongBitKeepsTheScrewdriverLocked()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    const int requestsBefore = m_screwdriver.peer().requests().size();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("E2EG"), 1, QStringLiteral("gpiotray"), c_serial));

    // The step selects the action's slot on the tray's outputs (slave mode: as it is).
    QVERIFY(StationTest::waitUntil([&] { return selectedSlot() == c_bitId; }));
    // The operator takes the socket of the slot beside it: the tray says no.
    QVERIFY(takeSocketOf(c_bitId + 1));
    auto &commands = m_station->bench().resultsManagerCommands();
    // The step asked the tray and follows it; the screwdriver stays locked all along.
    QVERIFY(StationTest::waitUntil([&] { return m_screwdriver.lockState() != 0 && m_screwdriver.writes().size() > 0; }));
    QVERIFY(!m_screwdriver.fasteningAllowed());
    QCOMPARE(m_screwdriver.tighten({ 10.05, 175, true, 0 }), -1);
    QCOMPARE(commands.count(QStringLiteral("SequenceEnded")), 0);

    // The right socket: the screwdriver is freed on the action's program and tightens.
    QVERIFY(takeSocketOf(c_bitId));
    int next = -1;
    QVERIFY(StationTest::waitUntil([&] { return (next = m_screwdriver.readyToTighten(requestsBefore, 1)) >= 0; }));
    QVERIFY(m_screwdriver.tighten({ 10.05, 175, true, 0 }) > 0);
    QVERIFY(commands.waitFor(QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(commands.last(QStringLiteral("SequenceEnded")).value("doneOk"), QVariant(true));

    QString database;
    QVERIFY(StationTest::waitUntil([&] {
        database = StationTest::findRunDatabase({ m_station->bench().resultsSavePath() }, c_serial, m_sequence);
        return database.endsWith(QLatin1String("_O.sqlite"));
    }));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    QCOMPARE(contents.value(QStringLiteral("events")).toArray().size(), 1);
    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestGpioTrayRun)
#include "tst_gpio_tray_run.moc"
