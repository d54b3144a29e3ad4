// The station's own GPIO through the workspace: the lists of wired outputs
// and launch inputs, and the I/O sequence launch, on a topology of the
// on-board GPIO device with a GPIO tool loaded by the real plug-in manager.
// What the workspace sends is read off the bus, what the tool reports is
// played by the GPIO test tool.

#include <station/workplace/tests/workspace/instruction_records.h>
#include <station/workplace/tests/workspace/workspace_instruction_watch.h>

#include <configuration/d_be_configuration.h>
#include <test_support/log_capture.h>
#include <utilities/models/sequence_io_relation.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include <workspace_bench.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <memory>
#include <optional>

using StationTest::LogCapture;
using StationTest::waitUntil;
using StationTest::WorkspaceBench;
using StationTest::WorkspaceInstructionWatch;

namespace {

// The command pair of the tool's recurrent listener: loadStation() declares the second as the one
// that ends the first, and the tests count both on the bus by these names.
const QString c_listenToAll = QStringLiteral("listenToAll");
const QString c_stopListening = QStringLiteral("stopListening");
// The next texts are matched against captured log output. Some tests expect a count of zero, so a
// reworded message in the workspace would let those checks pass without testing anything; change
// both sides together.
const QString c_notConnected =
    QStringLiteral("ERROR: GPIO internal tool is not connected, I/O sequence launch is not available");
const QString c_beyondBit30 = QStringLiteral("WARNING: launch input beyond bit 30 ignored");
const QString c_relationIsNull = QStringLiteral("Workspace::replyIoSequenceLaunch: relation is null");
const QString c_listenerFailed = QStringLiteral("ERROR: I/O sequence launch listener ended with an error");

//! A GPIO tool channel of the tool-side \a type ("digitalOutput" mirrors a device digital input).
QJsonObject toolChannel(const QString &id, const QString &type)
{
    // Only the tool-side type "digitalInput" gives "out"; any other type gives "in",
    // "analogOutput" included. The direction is therefore seen from the station: a tool input is
    // driven by a device output.
    const QString direction = type == QLatin1String("digitalInput") ? QStringLiteral("out") : QStringLiteral("in");
    return {{"id", id},
            {"name", id},
            {"visibility", "public"},
            {"value", QJsonArray{QJsonObject{{"id", "direction"}, {"name", "direction"}, {"value", direction}},
                                 QJsonObject{{"id", "type"}, {"name", "type"}, {"value", type}}}}};
}

//! The link entry that wires the device channel \a deviceChannel to the tool channel \a toolChannelId.
QJsonObject wire(const QString &deviceChannel, const QString &toolChannelId)
{
    // The device side goes in "id" and the tool side in "value". A tool channel that no such entry
    // names counts as unwired in these tests.
    return {{"id", deviceChannel}, {"value", toolChannelId}};
}

//! One sequence I/O relation for setRelations(); a null QVariant stands for a null relation.
QVariant relation(int code, const QString &baseName)
{
    // Packs the pair as a two-element list, code first, which setRelations() takes apart by
    // position. Test data can then hold relations and null entries in one QVariantList.
    return QVariant(QVariantList{code, baseName});
}

//! The tool of most tests: outputs 1 (wired) and 2, inputs 1, 2 and 10 with 1 and 10 wired, one analogue input.
struct GpioTool
{
    // digitalInput2 is listed before digitalInput10 on purpose: sorted by id as text, the inputs
    // are digitalInput1, digitalInput10, digitalInput2, with the bits 1, 2 and 4. The expected
    // values of the launch tests depend on this.
    QJsonArray channels{toolChannel("digitalOutput1", "digitalInput"), toolChannel("digitalOutput2", "digitalInput"),
                        toolChannel("digitalInput1", "digitalOutput"), toolChannel("digitalInput2", "digitalOutput"),
                        toolChannel("digitalInput10", "digitalOutput"), toolChannel("analogInput1", "analogOutput")};
    // Wires the inputs with bits 1 and 2 and leaves digitalInput2, bit 4, open. The mask of usable
    // inputs is thus 1 | 2 = 3, and a reported 7 counts as 7 & 3 = 3.
    QJsonArray wiring{wire("output01", "digitalOutput1"), wire("input01", "digitalInput1"),
                      wire("input10", "digitalInput10"), wire("analog01", "analogInput1")};
};

} // namespace

// Runs a real workspace against a station file written for each test. A test loads the station
// with launching switched off, sets relations and switches launching on, starts the listener,
// plays a tool report and reads the emitted sequence names. The configuration is shared between
// tests and reset in init(), while the workspace and its signal spy are made anew by
// loadStation(). Checks that something was not sent are made after busSettled(), because
// instructions reach the bus with a delay.
class TestWorkspaceGpio : public QObject
{
    Q_OBJECT

private:
    // Where the GPIO tool sits: linked to the on-board device, linked to a bench device behind a
    // driver, or left out while the on-board device stays.
    enum class Placement { OnBoardDevice, OtherDevice, NoTool };

    //! Loads a station whose GPIO tool has \a tool's channels and wiring; true once its tools are initialised.
    bool loadStation(const GpioTool &tool, Placement placement = Placement::OnBoardDevice)
    {
        // New ids for each load keep the records of earlier tests apart: init() clears the watch
        // but not the bench, so a lookup by tool id must not find an older tool.
        m_device = QUuid::createUuid();
        m_tool = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QUuid driver = QUuid::createUuid();

        QJsonObject elements;
        QJsonArray rootLinks{WorkspaceBench::link(m_device)};
        if (placement != Placement::NoTool) {
            // The GPIO tool's listener: recurrent, stopped by "stopListening", silent until the test reports.
            const QJsonObject listener{{"commands", QJsonArray{c_listenToAll}},
                                       {"recurrent", QJsonObject{{c_listenToAll, c_stopListening}}}};
            // The wiring is stored in the tool's link to the device, not in the device element, so
            // a station without the tool has no wiring either.
            QJsonObject toolElement = WorkspaceBench::element(m_tool, Workspace::c_gpioToolPluginId, "I/O", "I/O",
                                                              {WorkspaceBench::link(m_device, tool.wiring)}, listener);
            toolElement.insert("channels", tool.channels);
            elements.insert(m_tool.toString(), toolElement);
            rootLinks.prepend(WorkspaceBench::link(m_tool));
        }
        // The bench device reaches the end element through a driver, whereas the on-board device
        // links to it directly. Both chains finish at the same end element, added below.
        if (placement == Placement::OtherDevice) {
            elements.insert(m_device.toString(),
                            WorkspaceBench::element(m_device, WorkspaceBench::c_devicePluginId, "Bench device",
                                                    "BENCH", {WorkspaceBench::link(driver)}));
            elements.insert(driver.toString(), WorkspaceBench::element(driver, WorkspaceBench::c_driverPluginId,
                                                                       "Bench driver", {}, {WorkspaceBench::link(end)}));
        } else {
            elements.insert(m_device.toString(),
                            WorkspaceBench::element(m_device, Workspace::c_onBoardGpioPluginId, "On-board I/O",
                                                    "On-board I/O", {WorkspaceBench::link(end)}));
        }
        elements.insert(end.toString(), WorkspaceBench::element(end, Workspace::c_endPluginId, {}));
        // The root element takes its links by value, so it has to be built after the tool's link
        // has been put into rootLinks.
        elements.insert(Workspace::c_workspaceId.toString(),
                        WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, "Workplace", {},
                                                rootLinks));

        // Both spies are attached before initialize(), as a signal emitted earlier would be lost.
        // m_starts therefore also records any sequence start that happens during loading.
        m_workspace.reset(new Workspace(nullptr, m_bench.mainConfig()));
        QSignalSpy toolsDone(m_workspace.get(), &Workspace::sigInitToolsDone);
        m_starts.reset(new QSignalSpy(m_workspace.get(), &Workspace::sigStartSequence));
        if (!m_workspace->initialize(m_bench.writeElementsFile(elements)))
            return false;
        // The signal's first argument tells whether initialisation succeeded; a false one fails
        // the load just as a timeout does.
        if (!waitUntil([&] { return !toolsDone.isEmpty(); }) || !toolsDone.first().first().toBool())
            return false;
        // Waited for with the on-board placement only, since the other two have no GPIO tool on
        // the on-board device that could become connected.
        if (placement == Placement::OnBoardDevice
            && !waitUntil([this] { return m_workspace->isInternalGpioToolConnected(); }))
            return false;
        // Every "init" answered (the device's "connect" and "init", the
        // tool's "init"): no later readiness restarts the listener behind
        // the test's back.
        return waitUntil([&] {
            return m_watch.acknowledgedReplies(m_device) >= 2
                   && (placement == Placement::NoTool || m_watch.acknowledgedReplies(m_tool) >= 1);
        });
    }

    //! Starts the listener and waits until the tool runs it.
    bool startListening()
    {
        // The count is taken before the start and the wait asks for one more, so a second start in
        // the same test is not satisfied by the first one's instruction. Launching must be enabled
        // beforehand, otherwise nothing is sent and the wait fails.
        const int before = WorkspaceTests::instructionsTo(m_bench, m_tool, c_listenToAll).size();
        m_workspace->setGpioListener(true);
        return WorkspaceTests::waitForInstructions(m_bench, m_tool, c_listenToAll, before + 1);
    }

    //! The tool reports \a value on its listener; true once the workspace has taken the report.
    bool report(const QVariantMap &value)
    {
        // Waiting for a further acknowledgement lets the callers check the started sequences
        // straight away, including the cases where none is expected. Call it once the tool has
        // received "listenToAll".
        const int before = m_watch.acknowledgedReplies(m_tool);
        m_bench.reply(m_tool, c_listenToAll, value);
        return waitUntil([&] { return m_watch.acknowledgedReplies(m_tool) > before; });
    }

    //! Everything the workspace sent before this call has reached the bus once this returns true.
    bool busSettled()
    {
        // The marker is a fresh id, so exactly one "getInfo" can carry it. It is sent last and
        // works as a fence: once it is seen, an instruction sent earlier would have been counted
        // too, which gives a count of zero its meaning.
        const QUuid marker = QUuid::createUuid();
        m_workspace->sendGetInfoForIdentityCheck(marker);
        return waitUntil([&] { return m_watch.count(QStringLiteral("getInfo"), marker) == 1; });
    }

    void setRelations(const QVariantList &relations)
    {
        // Replaces the relations in the shared configuration and keeps the given order, which
        // matters because the first relation with a matching code wins.
        OLM_SequenceIoRelation *model = m_configuration->sequenceIoRelations();
        model->clear();
        for (const QVariant &relation : relations) {
            const QVariantList pair = relation.toList();
            // A null QVariant converts to an empty list, and that becomes a null pointer in the
            // model. A non-empty entry must hold both elements, as they are read by index.
            model->append(pair.isEmpty() ? QSharedPointer<SequenceIoRelation>()
                                         : QSharedPointer<SequenceIoRelation>::create(pair.at(0).toInt(),
                                                                                      pair.at(1).toString()));
        }
    }

    // Returns the first argument of each start signal, in order of emission. An empty name is a
    // real entry: the workspace emits one when listening is stopped while launching is enabled.
    QStringList startedSequences() const
    {
        QStringList names;
        for (const QList<QVariant> &arguments : *m_starts)
            names.append(arguments.first().toString());
        return names;
    }

    // Declared before the workspace and therefore destroyed after it, since members go in reverse
    // order.
    WorkspaceBench m_bench;
    WorkspaceInstructionWatch m_watch;
    // Not owned: obtained from the bench in initTestCase() and shared by the tests, so a setting
    // changed in one would carry over without init().
    DBeConfiguration *m_configuration = nullptr;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<QSignalSpy> m_starts;
    QUuid m_device;
    QUuid m_tool;
    // Optional so that it can be filled in initTestCase() and outlive that function, staying in
    // place for the later tests.
    std::optional<StationTimings::Override> m_noReconnection;

private Q_SLOTS:
    void initTestCase()
    {
        // A link these tests take down comes back when a test brings it.
        m_noReconnection.emplace(
            StationTimings::Override::Entries { { Workspace::ReconnectionIntervalTiming, 10 * 60 * 1000 } });
        QVERIFY(m_bench.loadPlugins());
        QVERIFY(m_watch.start());
        // Made before any workspace, which takes the station's configuration when it is made.
        m_configuration = m_bench.configuration();
        QVERIFY(m_configuration);
        // The workspace must read the same object that the tests modify. If the singleton were
        // another one, switching launching on here would have no effect on it.
        QCOMPARE(DBeConfiguration::getInstance(), m_configuration);
        QVERIFY(m_configuration->sequenceIoRelations());
    }

    void init()
    {
        // Off while loading, so that each test starts the listener itself.
        m_configuration->setSequenceIoLaunch(false);
        // Emptied so that a report cannot match a relation left by the previous test.
        m_configuration->sequenceIoRelations()->clear();
        // Starting from zero lets the tests compare absolute counts, such as exactly one
        // "listenToAll".
        m_watch.clear();
    }

    void cleanup()
    {
        // The spy goes before the workspace it observes. Both are gone before the next init()
        // changes the shared configuration, so no old workspace can react to that.
        m_starts.reset();
        m_workspace.reset();
    }

    void wiredChannelsOfKind_data()
    {
        // The kind is given from the device's point of view for digital channels: "digitalOutput"
        // finds tool channels of type "digitalInput", and the reverse. The expected lists start
        // with an empty entry even when nothing matches.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("device outputs") << "digitalOutput" << QStringList{"", "digitalOutput1"};
        QTest::newRow("device inputs, in channel order")
            << "digitalInput" << QStringList{"", "digitalInput1", "digitalInput10"};
        // Analogue kinds are not mirrored. The type decides, not the id: "analogOutput" finds the
        // channel called analogInput1, while "analogInput" in the next row finds nothing.
        QTest::newRow("another kind is searched as it is") << "analogOutput" << QStringList{"", "analogInput1"};
        QTest::newRow("no channel of that kind") << "analogInput" << QStringList{""};
    }

    void wiredChannelsOfKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        QVERIFY(loadStation(GpioTool()));
        QCOMPARE(m_workspace->getInternalGpio(kind), expected);
    }

    void launchInputsSortByChannelId()
    {
        QVERIFY(loadStation(GpioTool()));
        LogCapture log;
        // Name and value follow the position in the sorted list, not the number in the id:
        // position 2 gives "I03" and 1 << 2 = 4. An unwired input keeps its position and bit and
        // is only marked as not enabled, so the wiring does not shift the codes of the others.
        const QVariantList expected{
            QVariantMap{{"name", "I01"}, {"value", 1}, {"enabled", true}},  // digitalInput1
            QVariantMap{{"name", "I02"}, {"value", 2}, {"enabled", true}},  // digitalInput10
            QVariantMap{{"name", "I03"}, {"value", 4}, {"enabled", false}}, // digitalInput2
        };
        QCOMPARE(m_workspace->getInternalGpioLaunchInputs(), expected);
        QCOMPARE(log.count(c_beyondBit30), 0);
    }

    void withoutStationGpioTool_data()
    {
        QTest::addColumn<int>("placement");
        // Passed as int and cast back in the test, which spares registering the private enum as a
        // meta type.
        QTest::newRow("GPIO tool on another device") << int(Placement::OtherDevice);
        QTest::newRow("on-board device without tool") << int(Placement::NoTool);
    }

    void withoutStationGpioTool()
    {
        QFETCH(int, placement);
        QVERIFY(loadStation(GpioTool(), Placement(placement)));
        // The two queries differ when there is no station tool: the channel list still has its one
        // empty entry, while the launch inputs are an empty list.
        QCOMPARE(m_workspace->getInternalGpio("digitalOutput"), QStringList{QString()});
        QCOMPARE(m_workspace->getInternalGpioLaunchInputs(), QVariantList());

        LogCapture log;
        // Launching is enabled so that the silence checked below comes from the absent station
        // tool and not from the setting.
        m_configuration->setSequenceIoLaunch(true);
        m_workspace->setGpioListener(true);
        m_workspace->setGpioListener(false);
        QVERIFY(busSettled());
        // Counted without a target id, so an instruction sent to the wrong element would be
        // noticed as well.
        QCOMPARE(m_watch.count(c_listenToAll), 0);
        QCOMPARE(m_watch.count(c_stopListening), 0);
        // Unlike a stop with the tool present, this one emits no empty start, and the missing tool
        // is not logged as an error.
        QCOMPARE(startedSequences(), QStringList());
        QCOMPARE(log.count(c_notConnected), 0);
    }

    void inputsBeyondBit30NeverLaunch()
    {
        GpioTool tool;
        tool.channels = {};
        tool.wiring = {};
        for (int i = 0; i < 32; ++i) {
            // Two digits with a leading zero make text order equal to number order, in00 to in31.
            // Without the padding "in10" would sort before "in2" and the bits would no longer
            // follow i.
            const QString id = QStringLiteral("in%1").arg(i, 2, 10, QLatin1Char('0'));
            tool.channels.append(toolChannel(id, "digitalOutput"));
            tool.wiring.append(wire(QStringLiteral("input%1").arg(i), id));
        }
        QVERIFY(loadStation(tool));

        LogCapture log;
        const QVariantList inputs = m_workspace->getInternalGpioLaunchInputs();
        QCOMPARE(inputs.size(), 32);
        QCOMPARE(log.count(c_beyondBit30), 1);
        // Index 30 is the last usable one, with the value 1 << 30 = 1073741824. Index 31 is still
        // listed and enabled, but its value is 0 because its bit would be the sign bit of an int.
        QCOMPARE(inputs.at(30).toMap(), (QVariantMap{{"name", "I31"}, {"value", 1 << 30}, {"enabled", true}}));
        QCOMPARE(inputs.at(31).toMap(), (QVariantMap{{"name", "I32"}, {"value", 0}, {"enabled", true}}));

        // Bit 31 alone is the code INT_MIN: no relation may ever match it.
        setRelations({relation(INT_MIN, "HIGH"), relation(1, "LOW")});
        m_configuration->setSequenceIoLaunch(true);
        QVERIFY(startListening());
        // Drops the warning already counted for the query, so that the final count covers the two
        // reports alone.
        log.clear();
        QVERIFY(report({{"value", INT_MIN}}));
        QCOMPARE(startedSequences(), QStringList());
        // With bit 31 ignored, INT_MIN | 1 leaves 1 and starts "LOW". The ignored input must not
        // block the launch by the others.
        QVERIFY(report({{"value", INT_MIN | 1}}));
        QCOMPARE(startedSequences(), QStringList{"LOW"});
        QCOMPARE(log.count(c_beyondBit30), 2);
    }

    void launchFromReport_data()
    {
        QTest::addColumn<QVariantList>("relations");
        QTest::addColumn<bool>("mainMenuActive");
        QTest::addColumn<QVariantMap>("report");
        QTest::addColumn<QStringList>("expected");

        // In these rows the usable mask is 3. Here 7 & 3 = 3 picks "SEQ3"; the relation for 7 is
        // placed first so that an unmasked comparison would be caught.
        QTest::newRow("unwired input masked out")
            << QVariantList{relation(7, "SEQ7"), relation(3, "SEQ3")} << true << QVariantMap{{"value", 7}}
            << QStringList{"SEQ3"};
        QTest::newRow("first of two relations with the code")
            << QVariantList{relation(3, "FIRST"), relation(3, "SECOND")} << true << QVariantMap{{"value", 3}}
            << QStringList{"FIRST"};
        // 5 is bits 1 and 4; the unwired 4 is dropped and code 1 remains.
        QTest::newRow("one wired input") << QVariantList{relation(1, "ONE"), relation(3, "SEQ3")} << true
                                         << QVariantMap{{"value", 5}} << QStringList{"ONE"};
        QTest::newRow("null relation skipped") << QVariantList{QVariant(), relation(3, "SEQ3")} << true
                                               << QVariantMap{{"value", 3}} << QStringList{"SEQ3"};
        // The report would give code 3 and match, so the inactive main menu is the only thing that
        // prevents the start.
        QTest::newRow("main menu inactive") << QVariantList{relation(3, "SEQ3")} << false
                                            << QVariantMap{{"value", 7}} << QStringList();
        // 4 & 3 = 0: nothing usable is set, although a relation with the raw code 4 exists.
        QTest::newRow("only the unwired input") << QVariantList{relation(4, "SEQ4")} << true
                                                << QVariantMap{{"value", 4}} << QStringList();
        QTest::newRow("no relation with the code") << QVariantList{relation(1, "ONE")} << true
                                                   << QVariantMap{{"value", 2}} << QStringList();
        QTest::newRow("no value") << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"other", 3}}
                                  << QStringList();
        QTest::newRow("value not a number") << QVariantList{relation(3, "SEQ3")} << true
                                            << QVariantMap{{"value", "three"}} << QStringList();
        QTest::newRow("value as text") << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"value", "7"}}
                                       << QStringList{"SEQ3"};
        // 2147483651 is 2^31 + 3, beyond the range of a signed int. It must still be read as a bit
        // pattern, whose low bits give 3, instead of being rejected as an overflow.
        QTest::newRow("value as unsigned text, bit 31 set")
            << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"value", "2147483651"}}
            << QStringList{"SEQ3"};
        QTest::newRow("value as unsigned number, bit 31 set")
            << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"value", 2147483651u}}
            << QStringList{"SEQ3"};
        QTest::newRow("value as floating-point number")
            << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"value", 3.0}} << QStringList{"SEQ3"};
        // A fraction makes the text invalid as a code. Truncating it to 3 would wrongly start
        // "SEQ3".
        QTest::newRow("value as text with a fraction")
            << QVariantList{relation(3, "SEQ3")} << true << QVariantMap{{"value", "3.5"}} << QStringList();
        // A bool converts to 1 and would match "ONE", so it has to be refused by its type before
        // any conversion.
        QTest::newRow("value as a flag") << QVariantList{relation(1, "ONE")} << true
                                         << QVariantMap{{"value", true}} << QStringList();
    }

    void launchFromReport()
    {
        QFETCH(QVariantList, relations);
        QFETCH(bool, mainMenuActive);
        QFETCH(QVariantMap, report);
        QFETCH(QStringList, expected);

        QVERIFY(loadStation(GpioTool()));
        setRelations(relations);
        // Set for both cases, though tests without this call launch as well: a new workspace
        // behaves as if the main menu were active.
        m_workspace->updateMainMenuStatus(mainMenuActive);
        m_configuration->setSequenceIoLaunch(true);
        QVERIFY(startListening());

        LogCapture log;
        // The fetched variable "report" hides the member function of that name, hence the explicit
        // "this".
        QVERIFY(this->report(report));
        QCOMPARE(startedSequences(), expected);
        // A null relation is logged once and skipped, and the search goes on to the entries behind
        // it.
        QCOMPARE(log.count(c_relationIsNull), relations.contains(QVariant()) ? 1 : 0);
    }

    void stopWithNothingPending()
    {
        QVERIFY(loadStation(GpioTool()));
        m_configuration->setSequenceIoLaunch(true);
        m_workspace->setGpioListener(false);
        // Stopping emits a start with an empty name even though no listener was running. Only the
        // bus stays quiet, as there is nothing to stop at the tool.
        QCOMPARE(startedSequences(), QStringList{QString()});
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 0);
        QCOMPARE(m_watch.count(c_stopListening, m_tool), 0);
    }

    void repeatedStartKeepsTheListener()
    {
        QVERIFY(loadStation(GpioTool()));
        setRelations({relation(3, "SEQ3")});
        m_configuration->setSequenceIoLaunch(true);
        // Twice before the tool can have acknowledged the first, once after.
        // The count is taken before the first: the first one's instruction
        // may reach the bus before the second call is made.
        const int before = WorkspaceTests::instructionsTo(m_bench, m_tool, c_listenToAll).size();
        m_workspace->setGpioListener(true);
        m_workspace->setGpioListener(true);
        QVERIFY(WorkspaceTests::waitForInstructions(m_bench, m_tool, c_listenToAll, before + 1));
        m_workspace->setGpioListener(true);
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 1);
        QCOMPARE(m_watch.count(c_stopListening, m_tool), 0);
        // The bench's own record is checked besides the bus, to show that the tool was not stopped
        // and restarted between the calls.
        QCOMPARE(m_bench.records("stop", m_tool).size(), 0);

        // Shows that the one listener still delivers after the repeated starts: 7 & 3 = 3.
        QVERIFY(report({{"value", 7}}));
        QCOMPARE(startedSequences(), QStringList{"SEQ3"});
    }

    void stopThenStartAgain()
    {
        QVERIFY(loadStation(GpioTool()));
        m_configuration->setSequenceIoLaunch(true);
        QVERIFY(startListening());
        m_workspace->setGpioListener(false);
        QCOMPARE(startedSequences(), QStringList{QString()});
        // Waits for the tool to have carried out the stop, so the next start meets a tool that is
        // no longer listening. The bus count after it confirms the instruction behind it.
        QVERIFY(m_bench.waitForRecord([this](const QVariantMap &record) {
            return record.value("event") == "stop" && QUuid(record.value("objectId").toString()) == m_tool;
        }));
        QVERIFY(waitUntil([this] { return m_watch.count(c_stopListening, m_tool) == 1; }));

        QVERIFY(startListening());
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 2);
    }

    void sequencerAvailabilityDrivesTheListener()
    {
        QVERIFY(loadStation(GpioTool()));
        m_configuration->setSequenceIoLaunch(true);
        // The slot alone has to start and stop the listener here; setGpioListener() is
        // deliberately not called by the test.
        m_workspace->sltSequencerAvailableChanged(true);
        QVERIFY(WorkspaceTests::waitForInstructions(m_bench, m_tool, c_listenToAll));

        m_workspace->sltSequencerAvailableChanged(false);
        QCOMPARE(startedSequences(), QStringList{QString()});
        QVERIFY(m_bench.waitForRecord([this](const QVariantMap &record) {
            return record.value("event") == "stop" && QUuid(record.value("objectId").toString()) == m_tool;
        }));
    }

    void listenerEndedByErrorIsReplaced_data()
    {
        // Either way the tool must end up with one replacement listener. The rows differ in
        // whether a stop comes between the error and the new start.
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("start again") << false;
        QTest::newRow("stop, then start") << true;
    }

    void listenerEndedByErrorIsReplaced()
    {
        QFETCH(bool, stopFirst);
        QVERIFY(loadStation(GpioTool()));
        setRelations({relation(3, "SEQ3")});
        m_configuration->setSequenceIoLaunch(true);
        QVERIFY(startListening());

        LogCapture log;
        m_bench.endWithError(m_tool, c_listenToAll);
        // The log line shows that the workspace has handled the error. A start made before that
        // could still find the old listener registered and be taken as a repeated one.
        QVERIFY(waitUntil([&] { return log.contains(c_listenerFailed); }));
        if (stopFirst) {
            m_workspace->setGpioListener(false);
            QCOMPARE(startedSequences(), QStringList{QString()});
        }
        QVERIFY(startListening());
        QVERIFY(busSettled());
        // The listener that ended in an Error is stopped once, in case it
        // still ran at the tool, and then forgotten.
        QCOMPARE(m_watch.count(c_stopListening, m_tool), 1);
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 2);

        QVERIFY(report({{"value", 3}}));
        // Only the last name is compared, because with stopFirst the list is an empty name
        // followed by "SEQ3". On an empty list, value(-1) yields an empty string, so the check
        // fails without reading out of bounds.
        QCOMPARE(startedSequences().value(startedSequences().size() - 1), QStringLiteral("SEQ3"));
    }

    void launchDisabledSendsNothing()
    {
        QVERIFY(loadStation(GpioTool()));
        // init() left launching off, so neither call may send anything, and the stop does not emit
        // the empty start seen when launching is enabled.
        m_workspace->setGpioListener(true);
        m_workspace->setGpioListener(false);
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 0);
        QCOMPARE(startedSequences(), QStringList());
    }

    void toolNotConnected()
    {
        QVERIFY(loadStation(GpioTool()));
        // The longer reconnection interval set in initTestCase() keeps the link from returning
        // during the test. The wait below is needed because the workspace learns of the loss
        // later.
        m_bench.setConnected(m_device, false);
        QVERIFY(waitUntil([this] { return !m_workspace->isInternalGpioToolConnected(); }));

        LogCapture log;
        m_configuration->setSequenceIoLaunch(true);
        m_workspace->setGpioListener(true);
        // Checked without waiting: the error is logged within the call itself.
        QCOMPARE(log.count(c_notConnected), 1);
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 0);
    }

    void initialisedToolsStartTheListenerOnce()
    {
        // Enabled before loading, unlike in the other tests, so the workspace starts the listener
        // by itself once the tools are ready.
        m_configuration->setSequenceIoLaunch(true);
        QVERIFY(loadStation(GpioTool()));
        QVERIFY(waitUntil([this] { return m_watch.count(c_listenToAll, m_tool) == 1; }));
        // The wait above ends at the first instruction; settling the bus afterwards gives a
        // surplus second one the chance to show up in the count.
        QVERIFY(busSettled());
        QCOMPARE(m_watch.count(c_listenToAll, m_tool), 1);
        QCOMPARE(m_watch.count(c_stopListening, m_tool), 0);
    }
};

// Provides an event loop without a GUI, which the waits and signals need. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWorkspaceGpio)
#include "tst_workspace_gpio.moc"
