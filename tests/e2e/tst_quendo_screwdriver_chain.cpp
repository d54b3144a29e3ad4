/*
 * Runs one screwdriver tool of a headless station against a simulated controller, and checks each
 * command from both ends: the reply that comes back and the registers and write log on the
 * controller. A single controller and a single station serve the whole run, so lock state and
 * logged writes carry over from one test to the next. Commands go through one helper that waits
 * for the exchange to end and hands back its first reply; listening for tightenings is instead
 * left open and read while it runs.
 */
#include "headless_station.h"
#include "malformed_replies.h"
#include <controller_simulation/quendo_controller.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

/*
 * The screwdriver of a headless station, tool → device → driver, against
 * the Quendo controller on 127.0.0.1: what the workspace and a tightening
 * step ask of the tool reaches the controller's registers, and what the
 * controller produces comes back as the tool's tightening event.
 */
class TestQuendoScrewdriverChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs these slots in the order declared, and the order matters: the start-up check
    // compares the complete write log, so it must come before any test that clears the log or
    // writes to the lock.
    void elementsFileDescribesTheChain();
    void initIdentifiesAndLocks();
    void tighteningSelectsUnlocksAndLocksAgain();
    void controllerTighteningReachesTheTool();
    void lockedScrewdriverDoesNotRun();
    void malformedReplyIsRefused_data();
    void malformedReplyIsRefused();

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters = {});

    // Declared before the station, so it is destroyed after it and outlives the driver connected
    // to it.
    QuendoController m_controller;
    QScopedPointer<HeadlessStation> m_station;
};

// Sends one command to the tool and blocks until the exchange has ended. A timeout gives an empty
// map, as does an exchange that ended without a reply, so callers must check for a key or value
// they expect.
QVariantMap TestQuendoScrewdriverChain::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = m_station->sendToTool(command, parameters, false, 9000);
    if (!StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs))
        return {};
    return exchange->replies.value(0);
}

void TestQuendoScrewdriverChain::initTestCase()
{
    // Preset 3 is the one the tightening tests select; its 12.5 and 90 come back from the tool as
    // 1250 and 90.
    m_controller.setPreset(3, 12.5, 90);
    // Started before the station is built, because the chain is given the controller's port and
    // its start-up "init" already talks to it.
    QVERIFY(m_controller.start());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins());
    QVERIFY(m_station->addQuendoScrewdriver(m_controller.port(), QuendoController::deviceConfiguration()));
}

void TestQuendoScrewdriverChain::cleanupTestCase()
{
    // The station goes first, so that its chain is taken down while the controller can still
    // answer.
    m_station.reset();
    m_controller.stop();
}

void TestQuendoScrewdriverChain::elementsFileDescribesTheChain()
{
    // The workspace built the chain from this file: root → tool → device → driver.
    QCOMPARE(m_station->workspace()->getCurrentElementsFilePath(), m_station->elementsFilePath());
    QFile file(m_station->elementsFilePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonObject elements = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("elements")).toObject();
    // Workspace, tool, device and driver. A file that is not valid JSON yields an empty object and
    // fails here with 0.
    QCOMPARE(elements.size(), 4);
    const auto entry = [&](const QUuid &objectId) { return elements.value(objectId.toString()).toObject(); };
    // The ids an element links to, in file order; an id absent from the file gives an empty list.
    const auto links = [&](const QUuid &objectId) {
        QList<QUuid> lowers;
        for (const QJsonValue &link : entry(objectId).value(QStringLiteral("links")).toArray())
            lowers.append(QUuid(link.toObject().value(QStringLiteral("objId")).toString()));
        return lowers;
    };
    QCOMPARE(QUuid(entry(Workspace::c_workspaceId).value(QStringLiteral("plgId")).toString()), Workspace::c_rootPluginId);
    // Only membership is checked for the workspace, while the tool and the device must each have
    // exactly one link.
    QVERIFY(links(Workspace::c_workspaceId).contains(m_station->toolId()));
    QCOMPARE(links(m_station->toolId()), QList<QUuid> { m_station->deviceId() });
    QCOMPARE(links(m_station->deviceId()), QList<QUuid> { m_station->driverId() });
    QVERIFY(links(m_station->driverId()).isEmpty());
    QCOMPARE(QUuid(entry(m_station->driverId()).value(QStringLiteral("plgId")).toString()), HeadlessStation::c_driverPluginId);
    QCOMPARE(entry(m_station->toolId()).value(QStringLiteral("name")).toString(), HeadlessStation::c_toolName);
    for (const QUuid &objectId : { m_station->driverId(), m_station->deviceId(), m_station->toolId() })
        QVERIFY(m_station->workspace()->element(objectId));
}

void TestQuendoScrewdriverChain::initIdentifiesAndLocks()
{
    // The station's start-up "init" read the identification: firmware 4.01.2, the second generation.
    DAbstractPlugin *device = m_station->bench().manager().instanceOf(m_station->deviceId());
    QVERIFY(device);
    QCOMPARE(device->getProperty(QStringLiteral("softwareVersion")).toInt(), 2);
    // Firmware 4.01.2 is held as the integer 4012, its digits without the dots.
    QCOMPARE(device->getProperty(QStringLiteral("version")).toInt(), 4012);
    // Locked in both directions first, then the screen lock set.
    QCOMPARE(m_controller.writes(),
        (QList<QuendoController::Write> { { QuendoController::c_lockRegister, 1 },
            { QuendoController::c_screenLockRegister, 0 } }));
    QCOMPARE(m_controller.lockState(), 1);
}

void TestQuendoScrewdriverChain::tighteningSelectsUnlocksAndLocksAgain()
{
    // Drops the start-up writes, so that the exact comparison at the end sees this test's three
    // writes alone.
    m_controller.clearWrites();
    const QVariantMap started = ask(QStringLiteral("startTightening"),
        { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 2 }, { QStringLiteral("replyTimeout"), 5000 } });
    QCOMPARE(m_controller.selectedProgram(), 3);
    QCOMPARE(m_controller.lockState(), 2);
    QCOMPARE(started.value(QStringLiteral("lockingData")).toMap().value(QStringLiteral("lockStatus")),
        QVariant(QStringLiteral("fastening")));
    const QVariantMap preset = started.value(QStringLiteral("presetData")).toMap();
    QCOMPARE(preset.value(QStringLiteral("torque")), QVariant(1250));
    QCOMPARE(preset.value(QStringLiteral("targetAngle")), QVariant(90));
    QCOMPARE(preset.value(QStringLiteral("tcamActm")), QVariant(0));

    QCOMPARE(ask(QStringLiteral("stopTightening")).value(QStringLiteral("lockStatus")), QVariant(QStringLiteral("locked")));
    // The order counts: the program is selected while the screwdriver is still locked, then lock
    // value 2 frees it for fastening, and 1 locks it again.
    QCOMPARE(m_controller.writes(),
        (QList<QuendoController::Write> { { QuendoController::c_programRegister, 3 },
            { QuendoController::c_lockRegister, 2 }, { QuendoController::c_lockRegister, 1 } }));
}

void TestQuendoScrewdriverChain::controllerTighteningReachesTheTool()
{
    // Without this the controller would still be locked and tighten() below would return -1.
    QVERIFY(!ask(QStringLiteral("startTightening"), { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 2 } })
                 .isEmpty());
    const auto listening = m_station->sendToTool(QStringLiteral("startListening"), {}, true, 9000);
    // The first reading only sets the device's baseline counter.
    const int before = m_controller.peer().requests(3).size();
    // Waits for two further register reads, for example from 20 to 22, so that the baseline is in
    // place before the tightening; one made earlier could be taken into the baseline and never be
    // reported.
    QVERIFY(StationTest::waitUntil(
        [&] { return m_controller.peer().requests(3).size() > before + 1; }, StationTest::c_eventuallyMs));

    // The result differs from the preset on purpose: 12.75 must arrive as the converted torque
    // 1275 beside the target 1250, and 87 as the angle instead of 90, so mixed-up fields would
    // show.
    const int counter = m_controller.tighten({ 12.75, 87, true, 0 });
    QVERIFY(counter > 0);
    // The event is recognised by its counter, since other replies may arrive on the open exchange.
    QVERIFY(StationTest::waitUntil([&] {
        for (const QVariantMap &reply : listening->replies) {
            if (reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("eventCountNo")) == counter)
                return true;
        }
        return false;
    }, StationTest::c_eventuallyMs));
    QVariantMap event;
    for (const QVariantMap &reply : listening->replies) {
        if (reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("eventCountNo")) == counter)
            event = reply.value(QStringLiteral("eventData")).toMap();
    }
    QCOMPARE(event.value(QStringLiteral("status")), QVariant(1));
    QCOMPARE(event.value(QStringLiteral("presetNo")), QVariant(3));
    QCOMPARE(event.value(QStringLiteral("convertedTorque")), QVariant(1275));
    QCOMPARE(event.value(QStringLiteral("targetTorque")), QVariant(1250));
    QCOMPARE(event.value(QStringLiteral("snugTorqueAngle")), QVariant(87));
    QCOMPARE(event.value(QStringLiteral("serialNumber")), QVariant(QStringLiteral("QS-0042")));
    QCOMPARE(event.value(QStringLiteral("toolName")), QVariant(QStringLiteral("T1")));

    m_station->stopAtTool(*listening);
    // Leaves the screwdriver locked, which the next test takes as its starting point.
    QCOMPARE(ask(QStringLiteral("stopTightening")).value(QStringLiteral("lockStatus")), QVariant(QStringLiteral("locked")));
}

void TestQuendoScrewdriverChain::lockedScrewdriverDoesNotRun()
{
    QCOMPARE(m_controller.lockState(), 1);
    const int counter = m_controller.eventCount();
    // A refused tightening returns -1 and leaves the event counter alone, so there is no new event
    // for a listener to find.
    QCOMPARE(m_controller.tighten({ 10.0, 80, true, 0 }), -1);
    QCOMPARE(m_controller.eventCount(), counter);
}

void TestQuendoScrewdriverChain::malformedReplyIsRefused_data()
{
    // The shared rows must supply the two columns fetched below: "fault" as an int and "logged" as
    // a string.
    StationTest::addMalformedReplyRows();
}

void TestQuendoScrewdriverChain::malformedReplyIsRefused()
{
    // The direction read is answered badly, retries too: an error, never a direction. Sound answers mend it.
    QFETCH(int, fault);
    QFETCH(QString, logged);
    // Set up before the fault, so that messages logged while the command is handled are caught.
    StationTest::LogCapture log;
    const int served = m_controller.peer().faultsServed();
    // The fault is limited to function 3 reads of the direction register, and stays until it is
    // cleared below, so a retry meets it too.
    m_controller.peer().setFault(ControllerSimulation::ModbusTcpPeer::Fault(fault), 3, QuendoController::c_directionRegister, -1);
    const QVariantMap refused = ask(QStringLiteral("getDirection"));
    QVERIFY(m_controller.peer().faultsServed() > served);
    // An empty map from a timeout would pass this as well; the served count and the log message
    // tie the result to the fault.
    QVERIFY(!refused.contains(QStringLiteral("direction")));
    QVERIFY2(log.contains(logged), qPrintable(logged));
    // Cleared before asking again, and so that the next row starts with a controller that answers
    // properly.
    m_controller.peer().setFault(ControllerSimulation::ModbusTcpPeer::Fault::None, 0);
    QCOMPARE(ask(QStringLiteral("getDirection")).value(QStringLiteral("direction")), QVariant(0));
}

// Runs on a QCoreApplication, which provides the event loop without needing a display.
QTEST_GUILESS_MAIN(TestQuendoScrewdriverChain)
#include "tst_quendo_screwdriver_chain.moc"
