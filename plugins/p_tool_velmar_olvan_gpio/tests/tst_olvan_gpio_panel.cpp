/*
 * Drives the maintenance page of one tool plug-in from end to end and compares what three places
 * say: the properties of the page and its back-end, the value files of a fake GPIO tree, and the
 * instructions a relay saw on the bus. One GPIO element with ten pins is set up once and shared by
 * the trays, so a level written for one tray is there for the next, and the relay's record is
 * compared against counts taken beforehand. Tests either load the whole page or create the
 * back-end alone, wait for the monitor's first readings, then act and check. Before each test the
 * inputs go low, and after it the page is closed and the main tray's identity restored; the output
 * levels carry over.
 */
#include "olvan_gpio_bench.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <gpio_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/quick_item_search.h>
#include <test_support/maintenance_page/recording_application.h>
#include <test_support/wait_helpers.h>

#include <QColor>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace OlvanGpioTest;
using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::MaintenancePage;
using StationTest::RecordingApplication;
using StationTest::waitUntil;

namespace {

// The QML import name and the type name of the back-end. They serve both the back-ends made
// without a page and the QML text written by hand further down, so they have to match what the
// plug-in registers.
const char c_module[] = "PlgLibToolOlvanGpio";
const char c_backendType[] = "BeMaintenanceToolOlvanGpio";

// The channel lists as the panel shows them, in their fixed order.
const QList<QPair<QString, QString>> c_inputNames {
    { "toolAvailable", "Tool available (Olvan -> Halvo)" },
    { "toolUnavailable", "Tool alarm (Olvan -> Halvo)" },
    { "progSelectIn1", "Program feedback bit 1 (LSB)" },
    { "progSelectIn2", "Program feedback bit 2" },
    { "progSelectIn3", "Program feedback bit 3" },
    { "progSelectIn4", "Program feedback bit 4 (MSB)" },
};
// The position in this list is also the bit number: entry 0 is the least significant bit, entry 3
// the most significant. The checks of the active socket index the list by bit, so reordering it
// breaks them.
const QList<QPair<QString, QString>> c_outputNames {
    { "progSelectOut1", "Program selection bit 1 (LSB, Halvo -> Olvan)" },
    { "progSelectOut2", "Program selection bit 2 (Halvo -> Olvan)" },
    { "progSelectOut3", "Program selection bit 3 (Halvo -> Olvan)" },
    { "progSelectOut4", "Program selection bit 4 (MSB, Halvo -> Olvan)" },
};

// The GPIO element's channels: "out1" … "out4" on the output pins, "in1" …
// "in6" on the input pins, in the order of outputs() and inputs().
QString deviceChannelOf(const QString &pin)
{
    // A name is looked up among the outputs first, then taken for an input. With progSelectIn4
    // sixth in inputs() it gives "in6". A name found in neither list gives "in0", which matches no
    // channel, so pass only names from the two lists.
    const int output = outputs().indexOf(pin);
    return output >= 0 ? QStringLiteral("out%1").arg(output + 1) : QStringLiteral("in%1").arg(inputs().indexOf(pin) + 1);
}

QVariantList linksOf(const QStringList &pins)
{
    // Each pair goes from the channel of the GPIO element to the tray's pin. A pin left out of the
    // list stays unlinked, which is how the tests get trays with missing wires.
    QList<QPair<QString, QString>> pairs;
    for (const QString &pin : pins)
        pairs.append({ deviceChannelOf(pin), pin });
    return links(pairs);
}

//! The "parameters" entries of the two modes, each left out when empty.
QVariantList modes(const QString &masterSlaveMode, const QString &codingMode)
{
    // With both modes empty the result is an empty list, not an invalid value. A caller that wants
    // a tray without any "parameters" section has to turn it into an invalid QVariant itself.
    QVariantList parameters;
    if (!masterSlaveMode.isEmpty())
        parameters.append(field("masterSlaveMode", masterSlaveMode));
    if (!codingMode.isEmpty())
        parameters.append(field("codingMode", codingMode));
    return parameters;
}

//! Every pin but \a pin.
QStringList allPinsBut(const QString &pin)
{
    // Outputs before inputs, the same order as the default list of linked pins.
    QStringList pins = outputs() + inputs();
    pins.removeAll(pin);
    return pins;
}

} // namespace

/*
 * The tray's maintenance page as a technician uses it: served by the tray
 * instance through the real plug-in manager, shown offscreen over the
 * station's own frame and widgets, driven with mouse and key events, its
 * back-end reaching the real tray above the real GPIO driver on a fake
 * GPIO tree: the pins it shows are the tree's files as the tray's own pin
 * monitor reads them, and its program lands in the output files through
 * the tray's "setBit". The instructions the bus carried to the tray are
 * read from a relay, and a recording `application` takes the hand-over
 * when the page closes.
 */
class TestOlvanGpioPanel : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs these two around every row of a data-driven test as well, not only around each
    // function. A row therefore starts with low inputs and a restored identity.
    void init();
    void cleanup();
    void cleanupTestCase();

    void thePageShowsTheTrayAndStartsItsMonitor();
    void beforeTheFirstUpdateNothingIsKnown();
    void theStatusPinsFollowTheWires();
    void applyAndResetDriveTheOutputs();
    void codingTables_data();
    void codingTables();
    void toolReady_data();
    void toolReady();
    void defaultsAndTheBlocksOfTheModes_data();
    void defaultsAndTheBlocksOfTheModes();
    void identityEditsAreHandedOverOnClosing();
    void aPanelClosedWithoutEditsHandsOverAnEmptyMap();
    void anInvalidDateIsRefused();
    void withoutARecordNothingChanges();
    void productionListeningGoesOnWhileThePanelIsOpen();

private:
    //! A tray above the GPIO element, with \a parameters as its "parameters" section (none when invalid).
    QUuid addTray(const QString &name, const QVariant &parameters, const QStringList &linked);
    //! The tray made once under \a key.
    QUuid trayFor(const QString &key, const QVariant &parameters, const QStringList &linked = outputs() + inputs());
    // Helpers that return a value report failure through it, since QVERIFY leaves the function
    // with a plain return and so fits only void ones. The caller wraps the call in QVERIFY.
    bool showPage(const QUuid &tray);
    // The caller owns the back-end, which is destroyed at the end of the test at the latest, while
    // m_engine still exists. No page is loaded, so the recording application has no part in these
    // tests.
    std::unique_ptr<DAbstractPluginBackend> bareBackend(const QUuid &tray)
    {
        return StationTest::makeBackendWithoutPage(m_engine, c_module, c_backendType, tray);
    }
    // \a model is the name of the back-end's property that holds the list, \a index the position
    // in it. Null when the property holds no object or the list gives none for that position.
    static QObject *channel(QObject *backend, const char *model, int index);
    //! Whether every pin of \a backend is known: the first update of the monitor has come.
    static bool monitored(QObject *backend, const QStringList &linked = outputs() + inputs());
    //! The instructions of \a command the bus carried to \a element, their parameters in order.
    QList<QVariantMap> sentTo(const QUuid &element, const QString &command) const;
    // Tests read and write the identity directly on this record: edits made through the page
    // appear in it, and cleanup() uses it to put the starting values back.
    pDElement record(const QUuid &objectId) { return m_bench.manager().manager()->getElement(objectId); }
    QByteArray outputLevels() const;
    // The pin's file is found from the position of \a id in inputs(), so \a id must be one of that
    // list.
    bool setInput(const QString &id, const QByteArray &value)
    {
        return m_tree.write(c_firstInputPin + inputs().indexOf(id), QStringLiteral("value"), value);
    }
    //! The four feedback inputs set to \a bits.
    bool setFeedback(int bits);
    QString text(const QString &objectName) const { return m_page.item(objectName)->property("text").toString(); }

    // Members are built in this order and destroyed in reverse. The relay exists before the bench
    // and outlives it, and the engine and the page go before the application, the bench and the
    // tree they may use.
    StationTest::ScopedBusRelay m_relay;
    GpioTree m_tree;
    GpioBench m_bench;
    // Slave, binary, every pin wired, with an identity.
    QUuid m_tray;
    // Trays by the key given to trayFor(). They stay for the whole run, so rows and tests with the
    // same key share one.
    QMap<QString, QUuid> m_trays;
    RecordingApplication m_application;
    MaintenancePage m_page;
    QQmlEngine m_engine;
};

// The pins are added to the tree first, then the plug-in is loaded, the GPIO element connected
// over the pins, and last the tray placed above that element. Each step needs the one before it.
void TestOlvanGpioPanel::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVariantList channels;
    for (int k = 0; k < outputs().size(); ++k) {
        // Channel k and its pin are named and numbered from the same index. linksOf() derives the
        // channel names with the same function, so links and channels cannot drift apart.
        QVERIFY(m_tree.addPin(c_firstOutputPin + k));
        channels.append(GpioTest::output(deviceChannelOf(outputs().at(k)), c_firstOutputPin + k));
    }
    for (int k = 0; k < inputs().size(); ++k) {
        QVERIFY(m_tree.addPin(c_firstInputPin + k));
        channels.append(GpioTest::input(deviceChannelOf(inputs().at(k)), c_firstInputPin + k));
    }
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_olvan_gpio") }));
    QVERIFY(GpioBench::connectedOf(m_bench.connectElement(*this, channels)));
    // These identity values are the ones cleanup() writes back after each test. An empty validity
    // date means permanent.
    QVariantList parameters = modes("slave", "binary");
    parameters << field("serialNumber", "SN-0") << field("validityDate", "") << field("alertBeforeExpiration", 0);
    m_tray = addTray("Tray-slave", parameters, outputs() + inputs());
    QVERIFY(!m_tray.isNull());
    // The later ask() and send() calls name no target: they go to the tray joined here.
    // cleanupTestCase() leaves the bus again before the element is removed.
    QVERIFY(joinBus(m_tray));
}

// Low rather than empty: a pin whose value file is empty would hold back the monitor's first
// update. The outputs are not touched, so a test that needs given output levels has to set them.
void TestOlvanGpioPanel::init()
{
    for (const QString &id : inputs())
        QVERIFY(setInput(id, "0"));
}

void TestOlvanGpioPanel::cleanup()
{
    // Closing makes the page call the application, so the page is closed before the recorded calls
    // are cleared. In the other order the next test would start with the calls of this closing.
    m_page.close();
    m_application.calls.clear();
    const pDElement tray = record(m_tray);
    // The record is set directly, not through a back-end, because the edits of a test stay in it
    // and the next test expects the starting identity.
    tray->setSerialNumber(QStringLiteral("SN-0"));
    tray->setValidityDate(QString());
    tray->setStbExpiredDelay(0);
}

void TestOlvanGpioPanel::cleanupTestCase()
{
    m_page.close();
    leaveBus();
    m_bench.removeElement();
}

QUuid TestOlvanGpioPanel::addTray(const QString &name, const QVariant &parameters, const QStringList &linked)
{
    // The tray always has all its channels; only the links follow \a linked. An unlinked pin is
    // therefore still listed by the panel.
    QVariantMap configuration { { "name", name }, { "channels", trayChannels() }, { "links", linksOf(linked) } };
    // An invalid \a parameters leaves the section out altogether, while an empty or malformed one
    // is passed on as it is. The tests of the defaults rely on this difference.
    if (parameters.isValid())
        configuration.insert("parameters", parameters);
    const QUuid tray = m_bench.addDescribedUpper(c_pluginId, { { "device", m_bench.elementId() } }, configuration);
    // Adding the tray is not enough, since it connects some time later. A tray that does not
    // connect in time is reported as a null id, like one that could not be added.
    if (tray.isNull() || !waitUntil([&] { return m_bench.isConnected(tray); }))
        return {};
    return tray;
}

QUuid TestOlvanGpioPanel::trayFor(const QString &key, const QVariant &parameters, const QStringList &linked)
{
    // For a known key the other arguments are ignored, so one key must stand for one
    // configuration. A null id from a failed attempt is kept too: later calls with that key get it
    // back without a new try.
    if (!m_trays.contains(key))
        m_trays.insert(key, addTray(key, parameters, linked));
    return m_trays.value(key);
}

bool TestOlvanGpioPanel::showPage(const QUuid &tray)
{
    // A page may still be open from an earlier call in the same test; this loads the new one in
    // its place. A page without a back-end counts as not shown.
    if (!m_page.load(MaintenancePage::fetch(m_bench.manager(), tray), &m_application) || !m_page.backend())
        return false;
    // Any warning raised while loading fails the test, and is printed because the caller only sees
    // false.
    if (!m_page.warnings().isEmpty()) {
        qWarning() << m_page.warnings();
        return false;
    }
    // The page is ready once its back-end reports the connection. The pins may still be unknown
    // then; monitored() waits for those.
    return waitUntil([&] { return m_page.backend()->property("isConnected").toBool(); });
}

QObject *TestOlvanGpioPanel::channel(QObject *backend, const char *model, int index)
{
    QObject *list = backend->property(model).value<QObject *>();
    if (!list)
        return nullptr;
    QVariant item;
    // The list is a plain QObject here, so its item() is called by name. If the call fails or
    // gives nothing, the variant stays invalid and turns into a null pointer.
    QMetaObject::invokeMethod(list, "item", Q_RETURN_ARG(QVariant, item), Q_ARG(int, index));
    return item.value<QObject *>();
}

bool TestOlvanGpioPanel::monitored(QObject *backend, const QStringList &linked)
{
    return waitUntil([&] {
        for (int k = 0; k < inputs().size(); ++k) {
            QObject *pin = channel(backend, "inputChannelsModel", k);
            // Both conditions are needed. An unlinked pin is unwired from the start, so only a
            // valid value shows that the update has come. A tray with missing wires must be
            // checked with its own list, otherwise the wait runs out.
            if (!pin || pin->property("wired").toBool() != linked.contains(inputs().at(k)) || !pin->property("value").isValid())
                return false;
        }
        for (int k = 0; k < outputs().size(); ++k) {
            QObject *pin = channel(backend, "outputChannelsModel", k);
            if (!pin || pin->property("wired").toBool() != linked.contains(outputs().at(k)) || !pin->property("value").isValid())
                return false;
        }
        return true;
    });
}

QList<QVariantMap> TestOlvanGpioPanel::sentTo(const QUuid &element, const QString &command) const
{
    QList<QVariantMap> sent;
    // The relay keeps what it has seen since the start of the run, so callers take the size before
    // an action and compare it with the size after.
    for (const StationTest::SentTreatment &instruction : StationTest::treatmentsSent(*m_relay.relay(), element)) {
        if (instruction.first == command)
            sent.append(instruction.second);
    }
    return sent;
}

QByteArray TestOlvanGpioPanel::outputLevels() const
{
    QByteArray levels;
    // One character per output, progSelectOut1 first, so the least significant bit is on the left:
    // program 7 reads "1110", not "0111". Trimming drops the line end of the file.
    for (int k = 0; k < outputs().size(); ++k)
        levels += m_tree.read(c_firstOutputPin + k, QStringLiteral("value")).trimmed();
    return levels;
}

bool TestOlvanGpioPanel::setFeedback(int bits)
{
    for (int bit = 0; bit < 4; ++bit) {
        // Bit 0 goes to progSelectIn1. For 3 the inputs 1 and 2 are high and 3 and 4 low; for 14
        // only input 1 is low.
        if (!setInput(QStringLiteral("progSelectIn%1").arg(bit + 1), (bits >> bit) & 1 ? "1" : "0"))
            return false;
    }
    return true;
}

void TestOlvanGpioPanel::thePageShowsTheTrayAndStartsItsMonitor()
{
    const int monitorsBefore = sentTo(m_tray, "maintenanceStatus").size();
    QVERIFY(showPage(m_tray));
    QObject *be = m_page.backend();
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tool_olvan_gpio"));
    QCOMPARE(be->property("objectId").toString(), m_tray.toString());
    QCOMPARE(m_page.panel()->property("name").toString(), be->property("name").toString());
    QVERIFY(m_page.panel()->property("connected").toBool());

    // Ten pins in their fixed order; one monitor, asked with an empty map.
    QCOMPARE(be->property("inputChannelsModel").value<QObject *>()->property("length").toInt(), 6);
    QCOMPARE(be->property("outputChannelsModel").value<QObject *>()->property("length").toInt(), 4);
    for (int k = 0; k < c_inputNames.size(); ++k) {
        QObject *pin = channel(be, "inputChannelsModel", k);
        QCOMPARE(pin->property("id").toString(), c_inputNames.at(k).first);
        QCOMPARE(pin->property("name").toString(), c_inputNames.at(k).second);
        // The kind tells the direction: 1 for the inputs here, 2 for the outputs below.
        QCOMPARE(pin->property("kind").toInt(), 1);
    }
    for (int k = 0; k < c_outputNames.size(); ++k) {
        QObject *pin = channel(be, "outputChannelsModel", k);
        QCOMPARE(pin->property("id").toString(), c_outputNames.at(k).first);
        QCOMPARE(pin->property("name").toString(), c_outputNames.at(k).second);
        QCOMPARE(pin->property("kind").toInt(), 2);
    }
    // The instruction crosses the bus after the page is shown, hence the retry. The count must
    // rise by exactly one.
    QTRY_COMPARE(sentTo(m_tray, "maintenanceStatus").size(), monitorsBefore + 1);
    QCOMPARE(sentTo(m_tray, "maintenanceStatus").last(), QVariantMap());

    QCOMPARE(text("maintenance_panel_master_slave_mode"), QStringLiteral("slave"));
    QCOMPARE(text("maintenance_panel_coding_mode"), QStringLiteral("binary"));
    QCOMPARE(m_page.item("maintenance_panel_serial_number")->property("text").toString(), QStringLiteral("SN-0"));
    for (const char *block : { "maintenance_panel_program_selection", "maintenance_panel_requested_socket",
             "maintenance_panel_active_socket" })
        QVERIFY2(m_page.item(block)->isVisible(), block);
    // Permanent: no alert days.
    QVERIFY(!m_page.item("maintenance_panel_alert_days")->isVisible());

    // In slave mode the active socket shows the outputs, most significant on the left.
    QVERIFY(monitored(be));
    // Bit 0 of the socket is tied to progSelectOut1. The channel object itself is checked, so the
    // result does not depend on the levels the outputs happen to have.
    for (int bit = 0; bit < 4; ++bit) {
        QObject *shown = m_page.item(QStringLiteral("maintenance_panel_active_bit_%1").arg(bit))
                             ->property("channel").value<QObject *>();
        QVERIFY(shown);
        QCOMPARE(shown->property("id").toString(), c_outputNames.at(bit).first);
    }
}

void TestOlvanGpioPanel::beforeTheFirstUpdateNothingIsKnown()
{
    // An empty value file is never reported: the pin holds back the monitor's first update.
    QVERIFY(setInput("progSelectIn4", ""));
    // Counts how often the GPIO element was asked to listen to in6, the channel of progSelectIn4.
    // One more than before means that the monitor has reached the held pin, so the silence checked
    // next is not just a slow start.
    const auto listensToHeldPin = [this] {
        int count = 0;
        for (const QVariantMap &parameters : sentTo(m_bench.elementId(), "listenEvents"))
            count += parameters.value("channel") == QLatin1String("in6") ? 1 : 0;
        return count;
    };
    const int listensBefore = listensToHeldPin();
    QVERIFY(showPage(m_tray));
    QObject *be = m_page.backend();
    QSignalSpy channelsChanged(be, SIGNAL(channelsChanged()));
    QTRY_COMPARE(listensToHeldPin(), listensBefore + 1);

    // Passing means that nothing came, so this always takes the full 500 ms.
    QVERIFY(!waitUntil([&] { return !channelsChanged.isEmpty(); }, 500));
    for (int k = 0; k < 4; ++k) {
        QObject *pin = channel(be, "outputChannelsModel", k);
        // Every pin of this tray is linked, yet none counts as wired before the first update.
        QVERIFY(!pin->property("wired").toBool());
        QVERIFY(!pin->property("value").isValid());
    }
    // -1 stands for an unknown program and is shown as "-". An unknown program matches nothing, so
    // programsMatch is false although no program has been requested.
    QCOMPARE(be->property("activeProgram").toInt(), -1);
    QCOMPARE(be->property("programsMatch").toBool(), false);
    QCOMPARE(text("maintenance_panel_active_program"), QStringLiteral("-"));
    QCOMPARE(text("maintenance_panel_requested_program"), QStringLiteral("-"));
    QQuickItem *led = m_page.item("maintenance_panel_active_bit_0");
    QCOMPARE(led->property("known").toBool(), false);
    QCOMPARE(m_page.item("maintenance_panel_active_bit_0_led")->opacity(), 0.35);
    QCOMPARE(led->property("tipText").toString(),
        QStringLiteral("maintenance_panel_olvan_led_tt_not_wired Program selection bit 1 (LSB, Halvo -> Olvan)"));

    // The pin's first reading lets every pin through.
    QVERIFY(setInput("progSelectIn4", "0"));
    QVERIFY(monitored(be));
    // Only known or unknown is checked, because the outputs keep whatever level the previous test
    // left.
    QVERIFY(be->property("activeProgram").toInt() >= 0);
    // Nothing has been requested on this page; once the active program is known, that counts as a
    // match.
    QCOMPARE(be->property("programsMatch").toBool(), true);
    QCOMPARE(text("maintenance_panel_active_program"), be->property("activeProgram").toString());
    QCOMPARE(m_page.item("maintenance_panel_active_bit_0_led")->opacity(), 1.0);
}

void TestOlvanGpioPanel::theStatusPinsFollowTheWires()
{
    // Set before the page opens, so the monitor already finds the level in its first readings.
    QVERIFY(setInput("toolAvailable", "1"));
    QVERIFY(showPage(m_tray));
    QObject *be = m_page.backend();
    QVERIFY(monitored(be));
    QQuickItem *available = m_page.item("maintenance_panel_tool_available");
    QQuickItem *alarm = m_page.item("maintenance_panel_tool_alarm");
    QQuickItem *ready = m_page.item("maintenance_panel_tool_ready");
    QTRY_VERIFY(available->property("high").toBool());
    // Without a translation loaded: the text's id, then the pin's name.
    QCOMPARE(available->property("tipText").toString(),
        QStringLiteral("maintenance_panel_olvan_led_tt_on Tool available (Olvan -> Halvo)"));
    QCOMPARE(alarm->property("tipText").toString(),
        QStringLiteral("maintenance_panel_olvan_led_tt_off Tool alarm (Olvan -> Halvo)"));
    QVERIFY(be->property("toolReady").toBool());
    // Kept as the reference for the checks below, so that no colour value has to be written here.
    const QColor readyColour = ready->property("statusColor").value<QColor>();
    QCOMPARE(m_page.item("maintenance_panel_tool_available_led")->property("statusColor").value<QColor>(), readyColour);

    // The tool is still available here: an alarm alone is enough to make it not ready.
    QVERIFY(setInput("toolUnavailable", "1"));
    QTRY_VERIFY(alarm->property("high").toBool());
    QTRY_VERIFY(!be->property("toolReady").toBool());
    QVERIFY(ready->property("statusColor").value<QColor>() != readyColour);
    QVERIFY(setInput("toolUnavailable", "0"));
    QTRY_VERIFY(be->property("toolReady").toBool());
    QCOMPARE(ready->property("statusColor").value<QColor>(), readyColour);

    // Hovering a pin tells its state.
    QObject *tip = m_page.panel()->findChild<QObject *>(QStringLiteral("maintenance_panel_tool_available_tip"));
    QVERIFY(tip);
    QVERIFY(!tip->property("opened").toBool());
    // The item's centre is mapped to the scene, whose coordinates are those of the window. The tip
    // opens some time after the pointer arrives, hence the retry.
    QTest::mouseMove(m_page.window(), available->mapToScene(QPointF(available->width() / 2, available->height() / 2)).toPoint());
    QTRY_VERIFY(tip->property("opened").toBool());
    QCOMPARE(tip->property("text").toString(), available->property("tipText").toString());

    // In master mode the active socket shows the tray's feedback.
    QVERIFY(showPage(trayFor("master, binary", modes("master", "binary"))));
    for (int bit = 0; bit < 4; ++bit) {
        QObject *shown = m_page.item(QStringLiteral("maintenance_panel_active_bit_%1").arg(bit))
                             ->property("channel").value<QObject *>();
        QVERIFY(shown);
        QCOMPARE(shown->property("id").toString(), QStringLiteral("progSelectIn%1").arg(bit + 1));
    }

    // A pin that is not linked is greyed and says so.
    QVERIFY(showPage(trayFor("no available wire", modes("slave", "binary"), allPinsBut("toolAvailable"))));
    QTRY_COMPARE(m_page.item("maintenance_panel_tool_available")->property("tipText").toString(),
        QStringLiteral("maintenance_panel_olvan_led_tt_not_wired Tool available (Olvan -> Halvo)"));
    QVERIFY(monitored(m_page.backend(), allPinsBut("toolAvailable")));
    QCOMPARE(m_page.item("maintenance_panel_tool_available_led")->opacity(), 0.35);
    // A missing wire does not count against the tool. With toolAvailable unlinked, the low alarm
    // alone makes it ready.
    QVERIFY(m_page.backend()->property("toolReady").toBool());
}

void TestOlvanGpioPanel::applyAndResetDriveTheOutputs()
{
    // The program is set over the bus before the page exists, so the page finds it on the wires
    // without having requested it.
    QCOMPARE(ask("setBit", { { "program", 6 } }).value("doneOk"), QVariant(true));
    // 6 is 0*1 + 1*2 + 1*4 + 0*8, least significant first: "0110".
    QCOMPARE(outputLevels(), QByteArray("0110"));
    QVERIFY(showPage(m_tray));
    QObject *be = m_page.backend();
    QQuickItem *spin = m_page.item("maintenance_panel_program_spin");
    // Seeded from the wires once they are known, the request still unset.
    QTRY_COMPARE(spin->property("value").toInt(), 6);
    QCOMPARE(be->property("requestedProgram").toInt(), -1);
    QCOMPARE(text("maintenance_panel_requested_program"), QStringLiteral("-"));
    QCOMPARE(text("maintenance_panel_active_program"), QStringLiteral("6"));
    QVERIFY(be->property("programsMatch").toBool());
    // Taken after the first "setBit" above, so that only those sent by the page are counted.
    const int setBitsBefore = sentTo(m_tray, "setBit").size();

    QVERIFY(m_page.click(StationTest::findVisualItem(spin, QStringLiteral("spinBoxIncrease"))));
    QTRY_COMPARE(spin->property("value").toInt(), 7);
    QVERIFY(m_page.click("maintenance_panel_program_apply"));
    QTRY_COMPARE(sentTo(m_tray, "setBit").size(), setBitsBefore + 1);
    // The instruction carries the program number; the tray turns it into levels itself.
    QCOMPARE(sentTo(m_tray, "setBit").last(), (QVariantMap { { "program", 7 } }));
    QCOMPARE(be->property("requestedProgram").toInt(), 7);
    QCOMPARE(text("maintenance_panel_requested_program"), QStringLiteral("7"));
    for (int bit = 0; bit < 4; ++bit)
        QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_requested_bit_%1").arg(bit))->property("lit").toBool(), bit < 3);
    QTRY_COMPARE(outputLevels(), QByteArray("1110"));
    QTRY_COMPARE(be->property("activeProgram").toInt(), 7);
    QTRY_COMPARE(text("maintenance_panel_active_program"), QStringLiteral("7"));
    QVERIFY(be->property("programsMatch").toBool());
    // The reading that comes back from the wires must not move the spin box away from what the
    // user chose.
    QCOMPARE(spin->property("value").toInt(), 7);

    // One click both sets the spin box to 0 and sends the program; Apply is not needed.
    QVERIFY(m_page.click("maintenance_panel_program_reset"));
    QCOMPARE(spin->property("value").toInt(), 0);
    QTRY_COMPARE(sentTo(m_tray, "setBit").size(), setBitsBefore + 2);
    QCOMPARE(sentTo(m_tray, "setBit").last(), (QVariantMap { { "program", 0 } }));
    QCOMPARE(be->property("requestedProgram").toInt(), 0);
    for (int bit = 0; bit < 4; ++bit)
        QVERIFY(!m_page.item(QStringLiteral("maintenance_panel_requested_bit_%1").arg(bit))->property("lit").toBool());
    QTRY_COMPARE(outputLevels(), QByteArray("0000"));
    QTRY_COMPARE(be->property("activeProgram").toInt(), 0);
    QVERIFY(be->property("programsMatch").toBool());
}

void TestOlvanGpioPanel::codingTables_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("coding");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("requested");
    // The levels "setBit" leaves on progSelectOut1 … 4.
    QTest::addColumn<QByteArray>("outputs");
    // The tray's feedback bits; -1 where the active socket reads the outputs.
    QTest::addColumn<int>("feedback");
    QTest::addColumn<int>("active");

    // Plain binary: 5 is 1 + 4, so outputs 1 and 3 are high, and the same outputs read back as 5.
    QTest::newRow("slave, binary") << "slave" << "binary" << 5 << 5 << QByteArray("1010") << -1 << 5;
    // The wires carry one less than the program: 5 is driven as 4, which is "0010", and 4 on the
    // wires reads as 4 + 1 = 5.
    QTest::newRow("slave, binaryPlusOne") << "slave" << "binaryPlusOne" << 5 << 5 << QByteArray("0010") << -1 << 5;
    QTest::newRow("slave, binaryPlusOne: all outputs low read as 1")
        << "slave" << "binaryPlusOne" << 1 << 1 << QByteArray("0000") << -1 << 1;
    // Requests are limited to 0 to 15 before anything is sent: 20 becomes 15, and -3 in the next
    // row becomes 0.
    QTest::newRow("20 requests 15") << "slave" << "binary" << 20 << 15 << QByteArray("1111") << -1 << 15;
    QTest::newRow("-3 requests 0") << "slave" << "binary" << -3 << 0 << QByteArray("0000") << -1 << 0;
    // For a master, "binary" is the coding with the offset, the reverse of a slave: 5 is driven as
    // 4, "0010", and feedback 3 reads 3 + 1 = 4. As 4 is not the requested 5, the programs do not
    // match.
    QTest::newRow("master, binary: feedback 3 reads 4") << "master" << "binary" << 5 << 5 << QByteArray("0010") << 3 << 4;
    // For a master, "binaryPlusOne" carries the number unchanged: 5 is driven as "1010" and
    // feedback 3 reads 3.
    QTest::newRow("master, binaryPlusOne") << "master" << "binaryPlusOne" << 5 << 5 << QByteArray("1010") << 3 << 3;
    // There is nothing one below 0, so 0 is driven as 0, just like program 1. Feedback 0 reads 1,
    // so a request of 0 does not match here.
    QTest::newRow("master, binary: program 0 drives no bit") << "master" << "binary" << 0 << 0 << QByteArray("0000") << 0 << 1;
    // The top of the range: 15 is driven as 14, "0111", and feedback 14 reads 15, so the programs
    // match.
    QTest::newRow("master, binary: program 15") << "master" << "binary" << 15 << 15 << QByteArray("0111") << 14 << 15;
    // Without any parameters the tray gives the same figures as the row "master, binary: feedback
    // 3 reads 4".
    QTest::newRow("no modes: master, binary") << "" << "" << 5 << 5 << QByteArray("0010") << 3 << 4;
    // The words are compared with their case. A mode that is present but not recognised behaves as
    // slave, whereas a missing one gives master; an unknown coding behaves as "binary".
    QTest::newRow("other words: slave, binary") << "Master" << "binaryplusone" << 5 << 5 << QByteArray("1010") << -1 << 5;
}

void TestOlvanGpioPanel::codingTables()
{
    QFETCH(QString, mode);
    QFETCH(QString, coding);
    QFETCH(int, program);
    QFETCH(int, requested);
    // This local hides the function outputs() for the rest of the body, so the function cannot be
    // called here by its plain name.
    QFETCH(QByteArray, outputs);
    QFETCH(int, feedback);
    QFETCH(int, active);

    const QVariantList parameters = modes(mode, coding);
    // The key holds both modes, so rows with the same modes share a tray. An empty list is turned
    // into an invalid value, which leaves the whole section out.
    const QUuid tray = trayFor(mode + "/" + coding, parameters.isEmpty() ? QVariant() : QVariant(parameters));
    QVERIFY(!tray.isNull());
    // -1 marks rows that do not read the feedback; their inputs are set to 0.
    QVERIFY(setFeedback(qMax(feedback, 0)));
    // Levels that differ from the expected ones, so that only "setBit" can bring these.
    for (int k = 0; k < 4; ++k)
        QVERIFY(m_tree.write(c_firstOutputPin + k, QStringLiteral("value"), outputs == "1111" ? "0" : "1"));

    const auto be = bareBackend(tray);
    QVERIFY(be);
    QVERIFY(monitored(be.get()));
    const int setBitsBefore = sentTo(tray, "setBit").size();
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setProgram", Q_ARG(int, program)));
    QCOMPARE(be->property("requestedProgram").toInt(), requested);
    for (int bit = 0; bit < 4; ++bit) {
        bool level = false;
        // This is the coding done by the panel. The tray's own coding is checked below against the
        // same column, so a change made on one side only fails the row.
        QVERIFY(QMetaObject::invokeMethod(be.get(), "requestedBit", Q_RETURN_ARG(bool, level), Q_ARG(int, bit)));
        QCOMPARE(level, outputs.at(bit) == '1');
    }
    // The tray codes the request as the panel shows it.
    QTRY_COMPARE(sentTo(tray, "setBit").size(), setBitsBefore + 1);
    QCOMPARE(sentTo(tray, "setBit").last(), (QVariantMap { { "program", requested } }));
    QTRY_COMPARE(outputLevels(), outputs);
    // The new levels return through the monitor, hence the retry. For a master the feedback was
    // set beforehand and does not follow the request.
    QTRY_COMPARE(be->property("activeProgram").toInt(), active);
    QCOMPARE(be->property("programsMatch").toBool(), active == requested);
}

void TestOlvanGpioPanel::toolReady_data()
{
    QTest::addColumn<QStringList>("linked");
    QTest::addColumn<QByteArray>("available");
    QTest::addColumn<QByteArray>("alarm");
    QTest::addColumn<bool>("ready");

    const QStringList both { "toolAvailable", "toolUnavailable" };
    // The tool is ready when toolAvailable is high or not linked, and the alarm is low or not
    // linked. Here both levels speak against it, yet neither pin is linked, so it is ready.
    QTest::newRow("neither linked") << QStringList() << QByteArray("0") << QByteArray("1") << true;
    QTest::newRow("available, alarm") << both << QByteArray("1") << QByteArray("1") << false;
    QTest::newRow("available, no alarm") << both << QByteArray("1") << QByteArray("0") << true;
    QTest::newRow("not available, no alarm") << both << QByteArray("0") << QByteArray("0") << false;
    QTest::newRow("only the alarm linked, off") << QStringList { "toolUnavailable" } << QByteArray("0") << QByteArray("0") << true;
    QTest::newRow("only the alarm linked, on") << QStringList { "toolUnavailable" } << QByteArray("0") << QByteArray("1") << false;
    // The alarm's file is high, but without a link it must not count.
    QTest::newRow("only available linked, high") << QStringList { "toolAvailable" } << QByteArray("1") << QByteArray("1") << true;
    QTest::newRow("only available linked, low") << QStringList { "toolAvailable" } << QByteArray("0") << QByteArray("0") << false;
}

void TestOlvanGpioPanel::toolReady()
{
    QFETCH(QStringList, linked);
    QFETCH(QByteArray, available);
    QFETCH(QByteArray, alarm);
    QFETCH(bool, ready);

    // The program pins stay linked, the two status pins as the row says.
    QStringList pins = outputs() + inputs().mid(2);
    // mid(2) relies on the two status pins coming first in inputs().
    pins += linked;
    // The key depends on the links only, so rows that differ just in levels share one tray.
    const QUuid tray = trayFor("status " + linked.join('+'), QVariant(modes("slave", "binary")), pins);
    QVERIFY(!tray.isNull());
    QVERIFY(setInput("toolAvailable", available));
    QVERIFY(setInput("toolUnavailable", alarm));
    // The levels are written before the back-end is made, so its first readings already carry them
    // and the final comparison needs no retry.
    const auto be = bareBackend(tray);
    QVERIFY(be);
    QVERIFY(monitored(be.get(), pins));
    QCOMPARE(be->property("toolReady").toBool(), ready);
}

void TestOlvanGpioPanel::defaultsAndTheBlocksOfTheModes_data()
{
    QTest::addColumn<QVariant>("parameters");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("coding");

    QTest::newRow("no parameters") << QVariant() << "master" << "binary";
    // A text where a list is expected must not stop the tray from connecting; it is treated like a
    // missing section.
    QTest::newRow("parameters that are no list") << QVariant("junk") << "master" << "binary";
    // The list has an entry that is not a field and none for the modes; the defaults apply to
    // both.
    QTest::newRow("no mode entry") << QVariant(QVariantList { field("serialNumber", "SN-9"), "junk" }) << "master"
                                   << "binary";
    // The entries are there but empty, which modes() cannot produce. Empty counts as missing, not
    // as an unknown word, so the mode is master.
    QTest::newRow("empty modes") << QVariant(QVariantList { field("masterSlaveMode", ""), field("codingMode", "") })
                                 << "master" << "binary";
    QTest::newRow("master, binaryPlusOne") << QVariant(modes("master", "binaryPlusOne")) << "master" << "binaryPlusOne";
    QTest::newRow("slave, binaryPlusOne") << QVariant(modes("slave", "binaryPlusOne")) << "slave" << "binaryPlusOne";
}

void TestOlvanGpioPanel::defaultsAndTheBlocksOfTheModes()
{
    QFETCH(QVariant, parameters);
    QFETCH(QString, mode);
    QFETCH(QString, coding);

    // The row's name makes the key unique. Were the key shared, trayFor() would return the first
    // row's tray and ignore these parameters.
    const QUuid tray = trayFor(QStringLiteral("modes ") + QTest::currentDataTag(), parameters);
    QVERIFY(!tray.isNull());
    QVERIFY(showPage(tray));
    QCOMPARE(m_page.backend()->property("masterSlaveMode").toString(), mode);
    QCOMPARE(m_page.backend()->property("codingMode").toString(), coding);
    QCOMPARE(text("maintenance_panel_master_slave_mode"), mode);
    QCOMPARE(text("maintenance_panel_coding_mode"), coding);
    // The station selects the socket only as the slave.
    const bool slave = mode == QLatin1String("slave");
    QCOMPARE(m_page.item("maintenance_panel_program_selection")->isVisible(), slave);
    QCOMPARE(m_page.item("maintenance_panel_requested_socket")->isVisible(), slave);
    QVERIFY(m_page.item("maintenance_panel_active_socket")->isVisible());
    QVERIFY(m_page.item("maintenance_panel_tool_ready")->isVisible());
}

void TestOlvanGpioPanel::identityEditsAreHandedOverOnClosing()
{
    QVERIFY(showPage(m_tray));
    const pDElement tray = record(m_tray);
    QObject *be = m_page.backend();
    // The back-end is known only as a QObject here, so the signal is named by its text.
    QSignalSpy identityChanged(be, SIGNAL(identityChanged()));

    // The serial number is taken when the field commits.
    QQuickItem *serial = m_page.item("maintenance_panel_serial_number");
    QCOMPARE(serial->property("title").toString(), QStringLiteral("maintenance_panel_Serial_number"));
    QVERIFY(m_page.click(serial));
    QTRY_VERIFY(serial->hasActiveFocus());
    // Selects the present "SN-0", so that the typed text replaces it instead of being added to it.
    QTest::keyClick(m_page.window(), Qt::Key_A, Qt::ControlModifier);
    for (const char key : QByteArray("SN-7"))
        QTest::keyClick(m_page.window(), key);
    QTest::keyClick(m_page.window(), Qt::Key_Return);
    QTRY_COMPARE(tray->serialNumber(), QStringLiteral("SN-7"));
    QCOMPARE(be->property("serialNumber").toString(), QStringLiteral("SN-7"));
    // One commit, or more should the machine pause in the typing: each marks the configuration.
    QVERIFY(!m_application.names().isEmpty());
    QCOMPARE(m_application.names().count("setConfigChanged"), m_application.names().size());
    // Each mark of the configuration goes with exactly one identityChanged.
    QCOMPARE(identityChanged.count(), m_application.names().size());
    // Since the number of commits can vary, later checks count on from here rather than from a
    // fixed number.
    int marks = m_application.names().size();

    // A day picked in the calendar; the alert days appear.
    QQuickItem *selector = m_page.item("maintenance_panel_validity_date");
    QQuickItem *days = m_page.item("maintenance_panel_alert_days");
    QVERIFY(!days->isVisible());
    QVERIFY(m_page.click(selector));
    QTRY_VERIFY(selector->property("popupOpen").toBool());
    // The tray starts as permanent, so this click unticks the box, which makes the calendar
    // usable.
    QVERIFY(m_page.click("permanentCheckBox"));
    QQuickItem *calendar = nullptr;
    // The calendar is looked up again on each retry, as it may not exist yet right after the
    // click.
    QTRY_VERIFY((calendar = m_page.item("validityCalendar")) && calendar->isEnabled());
    const QDate validity = QDate::currentDate().addYears(2);
    // The calendar's signal is raised directly instead of clicking a day cell, so the date need
    // not be in the month on view. At noon a shift of a few hours would not change the day.
    QVERIFY(QMetaObject::invokeMethod(calendar, "clicked", Q_ARG(QDateTime, QDateTime(validity, QTime(12, 0)))));
    QTRY_COMPARE(tray->validityDate(), validity.toString(Qt::ISODate));
    QCOMPARE(be->property("validity").toString(), validity.toString(Qt::ISODate));
    QCOMPARE(be->property("isPermanent").toBool(), false);
    QTRY_VERIFY(days->isVisible());
    // One mark only for both steps: unticking the box does not change the configuration until a
    // day is picked.
    QCOMPARE(m_application.names().count("setConfigChanged"), ++marks);

    // Steps of 1 up to 6, of 7 beyond.
    QQuickItem *plus = StationTest::findVisualItem(days, QStringLiteral("spinBoxIncrease"));
    for (const int expected : { 1, 2, 3, 4, 5, 6, 7, 14 }) {
        QVERIFY(m_page.click(plus));
        // Waits for the record before the next click, so every step is seen. The value is given as
        // the message, since the line alone would not tell which step failed.
        QVERIFY2(waitUntil([&] { return tray->stbExpiredDelay() == expected; }), qPrintable(QString::number(expected)));
    }
    QCOMPARE(be->property("daysBeforeExpiration").toInt(), 14);
    // Eight clicks, from 1 to 14, each with a mark of its own.
    QCOMPARE(m_application.names().count("setConfigChanged"), marks + 8);

    // Permanent again: an empty date, and the alert days go. The popup of
    // the first choice is gone first.
    QTRY_VERIFY(!m_page.item("validityCalendar"));
    QVERIFY(m_page.click(selector));
    QTRY_VERIFY(selector->property("popupOpen").toBool());
    QVERIFY(m_page.click("permanentCheckBox"));
    QTRY_COMPARE(tray->validityDate(), QString());
    QVERIFY(be->property("isPermanent").toBool());
    QTRY_VERIFY(!days->isVisible());

    // Closing stops the monitor, hands the edits over, then asks for the save.
    const int stopsBefore = sentTo(m_tray, "maintenanceStatusStop").size();
    // Drops the marks of the edits, so that the names below are those of the closing alone.
    m_application.calls.clear();
    m_page.close();
    // The order matters: the edits have to be handed over before the save is asked for.
    QCOMPARE(m_application.names(), (QStringList { "updatePluginParameters", "saveMaintenanceToFile" }));
    const QVariantList handedOver = m_application.calls.first().second;
    QCOMPARE(handedOver.at(0).toString(), m_tray.toString());
    // Each edited field appears once with its last value. The date was set and then cleared, so it
    // is handed over as empty, and the alert days stay 14 although the page hides them for a
    // permanent tray.
    QCOMPARE(handedOver.at(1).toMap(),
        (QVariantMap { { "serialNumber", "SN-7" }, { "validityDate", "" }, { "alertBeforeExpiration", 14 } }));
    // Variants of different number types compare as equal when their values are, so a double 14.0
    // would pass the comparison above. The type is therefore checked on its own.
    QCOMPARE(handedOver.at(1).toMap().value("alertBeforeExpiration").userType(), int(QMetaType::Int));
    QTRY_COMPARE(sentTo(m_tray, "maintenanceStatusStop").size(), stopsBefore + 1);
}

void TestOlvanGpioPanel::aPanelClosedWithoutEditsHandsOverAnEmptyMap()
{
    QVERIFY(showPage(m_tray));
    m_page.close();
    // Both calls are made even when nothing was edited; the empty map says that there is nothing
    // to change.
    QCOMPARE(m_application.names(), (QStringList { "updatePluginParameters", "saveMaintenanceToFile" }));
    QCOMPARE(m_application.calls.first().second.at(0).toString(), m_tray.toString());
    QCOMPARE(m_application.calls.first().second.at(1).toMap(), QVariantMap());
}

void TestOlvanGpioPanel::anInvalidDateIsRefused()
{
    const pDElement tray = record(m_tray);
    // The record needs a date to lose: with the usual empty one, a refusal and a change to
    // permanent would look the same.
    tray->setValidityDate(QStringLiteral("2031-01-31"));
    const auto be = bareBackend(m_tray);
    QVERIFY(be);
    QSignalSpy identityChanged(be.get(), SIGNAL(identityChanged()));
    StationTest::LogCapture log;
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate()), Q_ARG(bool, false)));
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolOlvanGpio::setValidityDate: invalid date refused")), 1);
    // Not made permanent: the launch check still sees the date.
    QCOMPARE(tray->validityDate(), QStringLiteral("2031-01-31"));
    QCOMPARE(identityChanged.count(), 0);
    QVariantMap modified;
    QVERIFY(QMetaObject::invokeMethod(be.get(), "getModifiedParameters", Q_RETURN_ARG(QVariantMap, modified)));
    // A refused edit must leave no trace for the hand-over either, or closing the page would still
    // pass it on.
    QVERIFY(modified.isEmpty());

    // Permanent wins over any date.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate(2032, 5, 1)), Q_ARG(bool, true)));
    QCOMPARE(tray->validityDate(), QString());
    QVERIFY(QMetaObject::invokeMethod(be.get(), "getModifiedParameters", Q_RETURN_ARG(QVariantMap, modified)));
    // Only the date was touched, so it is the only entry; the serial number and the alert days are
    // left out.
    QCOMPARE(modified, (QVariantMap { { "validityDate", "" } }));
    // Still a single signal in total: the refused call gave none.
    QCOMPARE(identityChanged.count(), 1);
}

void TestOlvanGpioPanel::withoutARecordNothingChanges()
{
    // A fresh random id, which no element of the bench has.
    const QUuid nobody = QUuid::createUuid();
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQuick 2.15\nimport %1 1.0\n%2 { objectId: \"%3\" }\n")
                          .arg(c_module, c_backendType, nobody.toString())
                          .toUtf8(),
        QUrl(QStringLiteral("qrc:/view-maintenance/backend")));
    // Capturing starts before the back-end is created, so messages from its creation would be
    // counted too.
    StationTest::LogCapture log;
    std::unique_ptr<QObject> be(component.create());
    QVERIFY2(be, qPrintable(component.errorString()));
    QSignalSpy identityChanged(be.get(), SIGNAL(identityChanged()));

    QVERIFY(QMetaObject::invokeMethod(be.get(), "setSerialNumber", Q_ARG(QString, QStringLiteral("SN-1"))));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setValidityDate", Q_ARG(QDate, QDate(2031, 1, 31)), Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(be.get(), "setDaysBeforeExpiration", Q_ARG(int, 3)));
    for (const char *operation : { "setSerialNumber", "setValidityDate", "setDaysBeforeExpiration" })
        QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolOlvanGpio::%1: null element").arg(operation)), 1);
    QCOMPARE(identityChanged.count(), 0);
    QCOMPARE(be->property("serialNumber").toString(), QString());
    QCOMPARE(be->property("validity").toString(), QString());
    // No record means no date, and no date reads as permanent.
    QCOMPARE(be->property("isPermanent").toBool(), true);
    QCOMPARE(be->property("daysBeforeExpiration").toInt(), 0);

    // Told it is initialised all the same, it builds nothing and sends nothing.
    QVERIFY(QMetaObject::invokeMethod(be.get(), "abstractBackendInitialized"));
    // Exactly one message since before the creation: creating the back-end did not initialise it,
    // only the call above did.
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolOlvanGpio::initBackend: null element")), 1);
    QVERIFY(QMetaObject::invokeMethod(be.get(), "startMonitoring"));
    QCOMPARE(be->property("inputChannelsModel").value<QObject *>()->property("length").toInt(), 0);
    QCOMPARE(be->property("activeProgram").toInt(), -1);
    QVERIFY(!be->property("programsMatch").toBool());
    // With no pins at all neither status pin is linked, so nothing speaks against the tool.
    QVERIFY(be->property("toolReady").toBool());
    // Waits the full 200 ms, since an instruction sent by mistake would take a moment to reach the
    // relay.
    QVERIFY(!waitUntil([&] { return !sentTo(nobody, "maintenanceStatus").isEmpty(); }, 200));
}

void TestOlvanGpioPanel::productionListeningGoesOnWhileThePanelIsOpen()
{
    QVERIFY(setInput("toolAvailable", "1"));
    // This instruction stays open: it gathers replies and errors until stop() is called at the
    // end, and plays the part of production.
    const auto listening = send("startListening", {}, true);
    const auto readyIs = [&](bool ready) {
        // Looks at the newest reply only, so several replies for one change do no harm. The list
        // is checked first, as last() needs an entry.
        return waitUntil([&] { return !listening->replies.isEmpty() && listening->replies.last().value("ready") == ready; });
    };
    // Makes sure that the listening works before the page comes into play.
    QVERIFY(readyIs(true));

    QVERIFY(showPage(m_tray));
    QVERIFY(monitored(m_page.backend()));
    // One change on the wire has to reach both listeners: the reply to production and the panel's
    // own state.
    QVERIFY(setInput("toolUnavailable", "1"));
    QVERIFY(readyIs(false));
    QTRY_VERIFY(!m_page.backend()->property("toolReady").toBool());
    QVERIFY(setInput("toolUnavailable", "0"));
    QVERIFY(readyIs(true));
    QTRY_VERIFY(m_page.backend()->property("toolReady").toBool());

    // Closed, the panel ends its own listening only.
    const int stopsBefore = sentTo(m_bench.elementId(), "stopListening").size();
    m_page.close();
    // At least one stop for each of the ten pins. Waiting for them makes sure that the panel has
    // really let go before production is checked again.
    QTRY_VERIFY(sentTo(m_bench.elementId(), "stopListening").size() >= stopsBefore + outputs().size() + inputs().size());
    QVERIFY(listening->errors.isEmpty());
    // A full change and back after the closing: had the panel's stops ended the production
    // listening too, no new reply would come.
    QVERIFY(setInput("toolUnavailable", "1"));
    QVERIFY(readyIs(false));
    QVERIFY(setInput("toolUnavailable", "0"));
    QVERIFY(readyIs(true));
    stop(*listening);
    // The end of the instruction is awaited so that it is not still running when the next steps
    // close the page and leave the bus.
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*listening); }));
}

// Supplies main() and runs the private slots in the order of their declaration. The moc output is
// included below because the Q_OBJECT class is defined in this source file, and it has to come
// after that class.
QTEST_MAIN(TestOlvanGpioPanel)
#include "tst_olvan_gpio_panel.moc"
