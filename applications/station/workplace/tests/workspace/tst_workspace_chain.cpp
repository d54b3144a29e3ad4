// The initialisation chain over the real plug-in manager and the workspace
// test plug-ins: one instance at a time, lower elements by role, how a
// refusal, a stray answer, a slow chain and a failed build end it.

#include <station/workplace/tests/workspace/workspace_core_fixture.h>

#include <device/device.h>
#include <utilities/configuration/element.h>
#include <test_support/log_capture.h>
#include <tool/tool.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTest>


using namespace WorkspaceCoreTest;
using StationTest::LogCapture;

namespace {

// The ids in the order in which initialisation was requested. A repeated request appears twice, so
// comparing whole lists also catches repeats.
QList<QUuid> initialisedIds(const QSignalSpy &spy)
{
    QList<QUuid> ids;
    for (const auto &init : spy)
        ids.append(init.at(0).toUuid());
    return ids;
}

// Five devices under the root, each closed by an end element; \a behaviours by position.
QJsonObject fiveDevices(const QList<QUuid> &devices, const QMap<int, QJsonObject> &behaviours)
{
    // The root links every device directly, so no device is a lower element of another and a
    // failure of one cannot be put down to a missing parent.
    QJsonObject elements = elementsOf({rootLinking(devices)});
    for (int i = 0; i < devices.size(); ++i) {
        // A separate end element for each device keeps the branches apart; they share the root
        // alone.
        const QUuid end = QUuid::createUuid();
        // A position missing from behaviours yields an empty object and thus an ordinary device.
        // With {2: initOk false}, only the third one, "Device 3", is given a behaviour.
        const QJsonObject device =
            WorkspaceBench::element(devices.at(i), WorkspaceBench::c_devicePluginId,
                                    QStringLiteral("Device %1").arg(i + 1), QString(),
                                    QJsonArray{WorkspaceBench::link(end)}, behaviours.value(i));
        elements.insert(devices.at(i).toString(), device);
        elements.insert(end.toString(), endElement(end));
    }
    return elements;
}

// Appends "changed" and "done true"/"done false" to \a events as \a workspace ends its chain.
void recordChainEnd(Workspace *workspace, QStringList &events)
{
    // Both signals write to one list, which keeps their order relative to each other; two separate
    // spies would show only how often each came.
    QObject::connect(workspace, &Workspace::sigWorkspaceChanged, workspace, [&events] { events << "changed"; });
    QObject::connect(workspace, &Workspace::sigInitPluginsDone, workspace,
                     [&events](bool ok) { events << (ok ? "done true" : "done false"); });
}

} // namespace

// The bench with its plug-ins is loaded once and shared by the tests, while each test that drives
// a chain writes its own elements file and watches its own workspace. Answers are mostly produced
// by the test plug-ins, whose behaviour is set in the elements file; where the moment matters, the
// instance is kept silent and the test emits the manager's signal itself.
class TstWorkspaceChain : public QObject
{
    Q_OBJECT

private:
    WorkspaceBench m_bench;

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, which could not build an
    // instance without the plug-ins.
    void initTestCase() { QVERIFY(m_bench.loadPlugins()); }

    void initialisesOneElementAtATimeWithItsLowerElements()
    {
        const QUuid driver = QUuid::createUuid();
        const QUuid device = QUuid::createUuid();
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // Slow answers widen the window in which a second request would show.
        const QJsonObject slow{{QStringLiteral("initDelayMs"), 100}};
        // The links run from tool to device to driver to end, and the root names the tools before
        // the device. The order expected below, driver first, is therefore the reverse of the
        // links and cannot come from simply following the root's list.
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({first, second, device}),
             WorkspaceBench::element(driver, WorkspaceBench::c_driverPluginId, QStringLiteral("Line"),
                                     QStringLiteral("Serial line"), QJsonArray{WorkspaceBench::link(end)}, slow),
             WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller"),
                                     QStringLiteral("Acme CX"), QJsonArray{WorkspaceBench::link(driver)}, slow),
             WorkspaceBench::element(first, WorkspaceBench::c_toolPluginId, QStringLiteral("Wrench 1"),
                                     QStringLiteral("Acme W1"), QJsonArray{WorkspaceBench::link(device)}, slow),
             WorkspaceBench::element(second, WorkspaceBench::c_toolPluginId, QStringLiteral("Wrench 2"),
                                     QStringLiteral("Acme W2"), QJsonArray{WorkspaceBench::link(device)}, slow),
             endElement(end)}));

        WatchedWorkspace workspace(m_bench);
        // Set up before initialize(), so that the exchange is followed from its first request.
        InitExchange exchange(workspace.get());
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));
        QCOMPARE(workspace.done.first().first().toBool(), true);

        // Initialised in build order, each after the answer of the one before.
        QList<QUuid> built;
        for (const auto &build : workspace.builds)
            built.append(build.at(1).toUuid());
        // The places of driver and device are fixed by what rests on them. The two tools both rest
        // on the device alone, and their order between themselves is left open.
        QCOMPARE(built.first(), driver);
        QCOMPARE(built.at(1), device);
        // Driver, device and two tools make four; the root and the end element are not
        // initialised.
        QCOMPARE(initialisedIds(workspace.inits).size(), 4);
        // For requests A and B the list is init A, answer A, init B, answer B. Had B been
        // requested while A was still pending, the log would read init A, init B and the
        // comparison would fail.
        QStringList expected;
        for (const QUuid &id : initialisedIds(workspace.inits))
            expected << QStringLiteral("init ") + id.toString() << QStringLiteral("answer ") + id.toString();
        // Other events in the log are dropped, but the order of those kept is untouched, so an
        // overlap still shows.
        QStringList seen;
        for (const QString &event : exchange.events()) {
            if (expected.contains(event))
                seen.append(event);
        }
        QCOMPARE(seen, expected);

        // What each request should carry as its second argument: the elements directly below,
        // keyed by role. The tools get the device but not the driver beneath it, and the end
        // element is passed to the driver like any other lower element.
        const QMap<QUuid, QVariantMap> lowerIdsExpected{
            {driver, {{QString(), QVariant::fromValue(end)}}},
            {device, {{QStringLiteral("driver"), QVariant::fromValue(driver)}}},
            {first, {{QStringLiteral("device"), QVariant::fromValue(device)}}},
            {second, {{QStringLiteral("device"), QVariant::fromValue(device)}}},
        };
        const QMap<QUuid, QString> references{{driver, "Serial line"}, {device, "Acme CX"}, {first, "Acme W1"},
                                              {second, "Acme W2"}};
        for (const auto &init : workspace.inits) {
            const QUuid id = init.at(0).toUuid();
            QCOMPARE(init.at(1).toMap(), lowerIdsExpected.value(id));
            QCOMPARE(init.at(2).toMap().value(QStringLiteral("reference")).toString(), references.value(id));
        }
        // The instances saw the same request.
        const auto deviceInit = m_bench.records(QStringLiteral("init"), device);
        QCOMPARE(deviceInit.size(), 1);
        // The record holds the id as text; turning it back into a QUuid compares the value and not
        // its spelling.
        QCOMPARE(QUuid(deviceInit.first().value(QStringLiteral("lowerIds")).toMap().value(QStringLiteral("driver")).toString()),
                 driver);
    }

    // A tool that rests on two devices has room for one, since the role is the key of the map.
    // Both devices are still initialised.
    void takesTheLaterOfTwoLowerElementsOfOneRole()
    {
        const QList<QUuid> devices = sortedIds(2);
        const QUuid tool = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The tool links the second of the sorted ids first and the first one last. As the second
        // is the one expected below, the place in the link list is not what decides, but the order
        // of the ids.
        QJsonObject elements = elementsOf(
            {rootLinking({tool}), endElement(end),
             WorkspaceBench::element(tool, WorkspaceBench::c_toolPluginId, QStringLiteral("Bridge"), QString(),
                                     QJsonArray{WorkspaceBench::link(devices.at(1)), WorkspaceBench::link(devices.at(0))})});
        for (const QUuid &device : devices) {
            elements.insert(device.toString(),
                            WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Side"),
                                                    QString(), QJsonArray{WorkspaceBench::link(end)}));
        }
        const QString path = m_bench.writeElementsFile(elements);

        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));
        const QList<QUuid> initialised = initialisedIds(workspace.inits);
        // Two devices and the tool. The tool has to come last because it waits for both devices,
        // including the one it will not be given.
        QCOMPARE(initialised.size(), 3);
        QCOMPARE(initialised.last(), tool);
        // Comparing the whole map also shows that the other device is not passed under some
        // further key.
        QCOMPARE(workspace.inits.last().at(1).toMap(),
                 (QVariantMap{{QStringLiteral("device"), QVariant::fromValue(devices.at(1))}}));
    }

    void listsInNameOrderWhenTheChainEnds()
    {
        // The names are out of order along the ids: beta, Alpha, gamma for the devices and zeta,
        // Eta for the tools. Lists left in id order would fail the checks at the end.
        const QList<QUuid> ids = sortedIds(5);
        const QStringList names{"beta", "Alpha", "gamma", "zeta", "Eta"};
        const QUuid end = QUuid::createUuid();
        QJsonObject elements = elementsOf({rootLinking(ids), endElement(end)});
        for (int i = 0; i < 3; ++i) {
            elements.insert(ids.at(i).toString(),
                            WorkspaceBench::element(ids.at(i), WorkspaceBench::c_devicePluginId, names.at(i),
                                                    QString(), QJsonArray{WorkspaceBench::link(end)}));
        }
        // The last two ids become tools on the first device, so that both models have something to
        // sort.
        for (int i = 3; i < 5; ++i) {
            elements.insert(ids.at(i).toString(),
                            WorkspaceBench::element(ids.at(i), WorkspaceBench::c_toolPluginId, names.at(i), QString(),
                                                    QJsonArray{WorkspaceBench::link(ids.at(0))}));
        }
        const QString path = m_bench.writeElementsFile(elements);

        WatchedWorkspace workspace(m_bench);
        QStringList events;
        recordChainEnd(workspace.get(), events);
        QVERIFY(workspace->initialize(path));
        QVERIFY(StationTest::waitUntil([&] { return events.contains("done true"); }));

        // Takes the entry just before "done true" together with it. Earlier "changed" entries are
        // allowed, but one must come immediately before the end, so that whoever acts on the end
        // finds the change already announced.
        QCOMPARE(events.mid(events.indexOf("done true") - 1, 2), (QStringList{"changed", "done true"}));
        QStringList devices;
        // Read without sorting here, as the order of the model's items is what is being tested.
        for (const auto &device : workspace->devicesModel()->m_items)
            devices << device->name;
        QCOMPARE(devices, (QStringList{"Alpha", "beta", "gamma"}));
        QStringList tools;
        for (const auto &tool : workspace->toolsModel()->m_items)
            tools << tool->name;
        QCOMPARE(tools, (QStringList{"Eta", "zeta"}));
    }

    // A refusal ends the whole chain, unlike a failed build, which carriesOnPastAFailedBuild()
    // shows being passed over.
    void stopsAtARefusedInitialisation()
    {
        const QList<QUuid> devices = sortedIds(5);
        // Position 2 is the third device: two succeed, the third refuses, and two are left that
        // must not be asked.
        const QString path =
            m_bench.writeElementsFile(fiveDevices(devices, {{2, QJsonObject{{QStringLiteral("initOk"), false}}}}));

        LogCapture log;
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));

        QCOMPARE(workspace.done.size(), 1);
        QCOMPARE(workspace.done.first().first().toBool(), false);
        // mid(0, 3) includes the refusing device itself, since it was asked before it could
        // refuse.
        QCOMPARE(initialisedIds(workspace.inits), devices.mid(0, 3));
        QVERIFY(log.contains(QStringLiteral("ERROR: Previous plugin initialisation failed, stop init now!")));
        // Checked on the side of the instances too: the last two devices recorded no request at
        // all.
        QVERIFY(m_bench.records(QStringLiteral("init"), devices.at(3)).isEmpty());
        QVERIFY(m_bench.records(QStringLiteral("init"), devices.at(4)).isEmpty());
        // Failed for good: a new start of the chain ends at once.
        QVERIFY(!workspace->initLinkedPlugins());
        // Still the three requests from before, so the attempt to start again asked nobody.
        QCOMPARE(workspace.inits.size(), 3);
    }

    void endsAtAnAnswerForAnotherElement()
    {
        const QList<QUuid> devices = sortedIds(5);
        // The first device takes the request but gives no answer, which holds the chain at a known
        // point until the test steps in.
        const QString path =
            m_bench.writeElementsFile(fiveDevices(devices, {{0, QJsonObject{{QStringLiteral("initSilent"), true}}}}));

        LogCapture log;
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(StationTest::waitUntil([&] { return workspace.inits.size() == 1; }));
        // The spy shows that the request was sent; this waits until the instance has recorded it
        // as well, so that the stray answer cannot overtake the request.
        QVERIFY(m_bench.waitForRecord([&](const QVariantMap &record) {
            return record.value("event") == "init" && QUuid(record.value("objectId").toString()) == devices.first();
        }));

        // The second device answers while the first is awaited.
        emit manager()->sigInstanceInitDone(devices.at(1), true);
        QVERIFY(caught(workspace.done));
        // The answer itself was a success; the chain ends badly because it came from an element
        // other than the awaited one.
        QCOMPARE(workspace.done.first().first().toBool(), false);
        QCOMPARE(workspace.inits.size(), 1);
        const auto lines = log.linesContaining(QStringLiteral("ERROR: Failure to initialise plugin"));
        QCOMPARE(lines.size(), 1);
        // Of five devices one had been asked, which leaves the four named in the message.
        QVERIFY2(lines.first().text.contains(QStringLiteral("4 plugin(s) wasn't initialized!")),
                 qPrintable(lines.first().text));
    }

    void ignoresAnswersOutsideTheChain()
    {
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QString path = m_bench.writeElementsFile(oneDeviceElements(device, end));
        WatchedWorkspace workspace(m_bench);
        QSignalSpy changed(workspace.get(), &Workspace::sigWorkspaceChanged);
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));
        // The baseline is taken after the end, so that changes announced during the chain do not
        // count against the answers sent below.
        const int changes = changed.size();

        // Instances initialised by others (steps) answer through the manager
        // too: they neither end nor restart a chain that is over.
        emit manager()->sigInstanceInitDone(QUuid::createUuid(), true);
        // Even a refusal from the chain's own device has no effect once the chain is over.
        emit manager()->sigInstanceInitDone(device, false);
        // A marker for the event queue: Qt delivers events posted to one object in order, so once
        // this call has run, any answer queued for the workspace before it has been handled.
        // Without it the checks below could pass merely because nothing had arrived yet.
        bool delivered = false;
        QMetaObject::invokeMethod(workspace.get(), [&] { delivered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(delivered);
        QCOMPARE(workspace.done.size(), 1);
        QCOMPARE(changed.size(), changes);
        // After a good end a new start succeeds, where a chain that failed returns false. The
        // stray refusal has therefore not marked this one as failed.
        QVERIFY(workspace->initLinkedPlugins());
    }

    // The slow chain is heard of through two signals: sigInitToolsDone with false at the time-out,
    // then sigInitPluginsDone with true when the answer has come.
    void reportsASlowChainTwice()
    {
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The instance stays silent; the test answers for it once the
        // time-out has been heard, however slow the machine is.
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({device}),
             WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Slow"), QString(),
                                     QJsonArray{WorkspaceBench::link(end)},
                                     QJsonObject{{QStringLiteral("initSilent"), true}}),
             endElement(end)}));

        WatchedWorkspace workspace(m_bench);
        // One list for both signals, as their order is part of what is tested.
        QStringList events;
        connect(workspace.get(), &Workspace::sigInitToolsDone, this,
                [&](bool ok) { events << (ok ? "tools true" : "tools false"); });
        connect(workspace.get(), &Workspace::sigInitPluginsDone, this,
                [&](bool ok) { events << (ok ? "plugins true" : "plugins false"); });
        QVERIFY(workspace->initialize(path));
        QVERIFY(StationTest::waitUntil([&] { return events.contains("tools false"); }));
        // The time-out stops nothing: the chain is still waiting for its answer.
        QVERIFY(StationTest::waitUntil([&] { return workspace.inits.size() == 1; }));
        // Sent after the request has been seen, because the answer has to meet a chain that is
        // waiting for this very device.
        emit manager()->sigInstanceInitDone(device, true);
        QVERIFY(StationTest::waitUntil([&] { return events.contains("plugins true"); }));
        // Compares the first two events and leaves open what may follow them.
        QCOMPARE(events.mid(0, 2), (QStringList{"tools false", "plugins true"}));
    }

    // Elements added while the chain waits join it instead of starting a second one: they are
    // built at once but asked in turn, the driver ahead of the device that needs it.
    void initialisesADeviceAddedMidChainAfterItsDriver()
    {
        const QUuid slow = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The first element keeps the chain waiting until the test answers for it.
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({slow}), endElement(end),
             WorkspaceBench::element(slow, WorkspaceBench::c_devicePluginId, QStringLiteral("Waiting"), QString(),
                                     QJsonArray{WorkspaceBench::link(end)},
                                     QJsonObject{{QStringLiteral("initSilent"), true}})}));
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(StationTest::waitUntil([&] { return workspace.inits.size() == 1; }));

        // Counted beforehand, because the builds spy already holds the request for the waiting
        // device.
        const int requested = workspace.builds.size();
        workspace->addDevice(WorkspaceBench::c_devicePluginId.toString(), WorkspaceBench::c_driverPluginId.toString(),
                             QStringLiteral("Controller"), QString(), QString());
        // Checked without waiting: addDevice() requests the build before it returns. The single
        // new request names the device, and its driver is found through getParentUuid().
        QCOMPARE(workspace.builds.size(), requested + 1);
        const QUuid device = workspace.builds.last().at(1).toUuid();
        const QUuid driver = workspace->element(device)->getParentUuid();
        // Holding the pointer keeps the configured element alive, so its address cannot be reused
        // and a differing pointer really means that the element was replaced.
        const QSharedPointer<Element> configuredDriver = workspace->element(driver);
        // The driver is listed as built once its instance is reported.
        QVERIFY(StationTest::waitUntil([&] { return workspace->element(driver) != configuredDriver; }));
        // Still the waiting device alone: a finished build does not let the newcomers past an
        // unanswered request.
        QCOMPARE(workspace.inits.size(), 1);

        emit manager()->sigInstanceInitDone(slow, true);
        QVERIFY(caught(workspace.done));
        QCOMPARE(workspace.done.first().first().toBool(), true);
        // The driver goes before the device although the build request named the device.
        QCOMPARE(initialisedIds(workspace.inits), (QList<QUuid>{slow, driver, device}));
        // The driver's id reaches the device in its request, just as for elements read from the
        // file.
        QCOMPARE(workspace.inits.last().at(1).toMap().value(QStringLiteral("driver")).toUuid(), driver);
    }

    void endsAtOnceAtAnInvalidQueuedElement()
    {
        // An element without plug-in id can be queued only by a build report
        // of the manager, which the test gives before the manager's own.
        const QUuid invalid = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The null id is only a placeholder for the helper; the key is removed below, so that the
        // file holds no plug-in id for this element.
        QJsonObject broken = WorkspaceBench::element(invalid, QUuid(), QStringLiteral("No plug-in"), QString(),
                                                     QJsonArray{WorkspaceBench::link(end)});
        broken.remove(QStringLiteral("plgId"));
        const QString path = m_bench.writeElementsFile(elementsOf({rootLinking({invalid}), endElement(end), broken}));
        // A real instance, created under an id of its own, because the build report needs one to
        // hand over. It does not belong to the broken element.
        const pDElement instance = m_bench.manager().create(WorkspaceBench::c_devicePluginId, QUuid::createUuid()).first;
        QVERIFY(instance);

        LogCapture log;
        WatchedWorkspace workspace(m_bench);
        QStringList events;
        recordChainEnd(workspace.get(), events);
        QVERIFY(workspace->initialize(path));
        // The slot is called by name, and the call returns false if no slot takes these argument
        // types, which the check would catch. The direct connection runs it before the next line,
        // so the checks below need no waiting.
        QVERIFY(QMetaObject::invokeMethod(workspace.get(), "sltPluginInstanceBuilt", Qt::DirectConnection,
                                          Q_ARG(QUuid, invalid), Q_ARG(pDElement, instance), Q_ARG(bool, false)));

        // Nobody would answer for it: the chain ends there and then, badly.
        QVERIFY(log.contains(QStringLiteral("ERROR: Invalidity of the element with ObjectId =")));
        // The same pair as at a good end, but with false: listeners hear of the change even when
        // the chain fails.
        QCOMPARE(events, (QStringList{"changed", "done false"}));
        QVERIFY(workspace.inits.isEmpty());
        // Failed for good, as after a refusal.
        QVERIFY(!workspace->initLinkedPlugins());
    }

    // Runs the test with the failing element at each of the three positions, since a chain could
    // go wrong at its start, between two elements or at its end.
    void carriesOnPastAFailedBuild_data()
    {
        // Name and type have to match the QFETCH in the test function.
        QTest::addColumn<int>("failingPosition");
        QTest::newRow("failed build first") << 0;
        QTest::newRow("failed build in the middle") << 1;
        QTest::newRow("failed build last") << 2;
    }

    void carriesOnPastAFailedBuild()
    {
        QFETCH(int, failingPosition);
        const QList<QUuid> ids = sortedIds(3);
        const QUuid end = QUuid::createUuid();
        // A freshly made id that belongs to no loaded plug-in, so building this element fails.
        const QUuid unknownPlugin = QUuid::createUuid();
        QJsonObject elements = elementsOf({rootLinking(ids), endElement(end)});
        QList<QUuid> good;
        for (int i = 0; i < ids.size(); ++i) {
            const bool failing = i == failingPosition;
            elements.insert(ids.at(i).toString(),
                            WorkspaceBench::element(ids.at(i),
                                                    failing ? unknownPlugin : WorkspaceBench::c_devicePluginId,
                                                    QStringLiteral("Device %1").arg(i), QString(),
                                                    QJsonArray{WorkspaceBench::link(end)}));
            // The ids that should be initialised: with the failure at position 1, those at 0 and
            // 2.
            if (!failing)
                good.append(ids.at(i));
        }
        const QString path = m_bench.writeElementsFile(elements);

        LogCapture log;
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));

        // The chain ends well despite the missing instance; a failed build is logged and left out,
        // not counted as a refusal.
        QCOMPARE(workspace.done.first().first().toBool(), true);
        QVERIFY(log.contains(QStringLiteral("ERROR: Failure to create instance of plugin : name =")));
        QList<QUuid> initialised = initialisedIds(workspace.inits);
        // Sorted because the order of requests is not the point here. The expected ids are still
        // in the order of sortedIds(), so the comparison needs that order to agree with QUuid's
        // own.
        std::sort(initialised.begin(), initialised.end());
        QCOMPARE(initialised, good);
        // The element whose build failed is not listed among the devices.
        QCOMPARE(workspace->devicesModel()->m_items.size(), 2);
    }
};

// A core application is enough: the tests need an event loop for queued calls and time-outs, but
// no display.
QTEST_GUILESS_MAIN(TstWorkspaceChain)
#include "tst_workspace_chain.moc"
