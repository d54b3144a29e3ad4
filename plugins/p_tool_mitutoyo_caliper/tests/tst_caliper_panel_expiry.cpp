/*
 * Checks a launch from end to end: a panel back-end created in QML writes a tool's validity, then
 * a sequencer is asked to launch a sequence that uses this tool, and its answer is examined. The
 * bench, tool, sequence and back-end are built once and shared, while each test gets its own
 * sequencer with the sequences loaded. A validity outlives the test that wrote it, so each test
 * sets its own before it launches.
 */
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/plugin_files.h>
#include <sequencer/controller/sequence_launch_validation.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <QDate>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;
using Validation = SequenceLaunchValidation;

/*
 * What the caliper's maintenance panel changes for production: the
 * sequencer's tool check before a launch reads the record the panel's
 * back-end edits, the real caliper tool loaded by the real plug-in manager.
 */
class TestCaliperPanelExpiry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aPassedDateFailsTheLaunch();
    void aNearDateIsListed();
    void aPermanentValidityLaunches();

private:
    //! Sends one launch request for the caliper's sequence; its validation, the invalid one when no answer came.
    Validation launch(bool *valid = nullptr);
    void setValidity(const QDate &date, bool isPermanent, int alertDays);

    // Members are destroyed in reverse order, so the back-end goes before the engine that created
    // it, and both go before the bench.
    QScopedPointer<SequencerBench> m_bench;
    QSharedPointer<Sequencer> m_sequencer;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_backend;
};

void TestCaliperPanelExpiry::initTestCase()
{
    // The signal spies store this type in a QVariant, so it is registered before the first one is
    // made.
    qRegisterMetaType<SequenceLaunchValidation>();
    m_bench.reset(new SequencerBench);
    QVERIFY(m_bench->isValid());
    QVERIFY(m_bench->loadPlugins(
        { SequencePluginRecords::stepPluginFile(), StationTest::pluginFile(QStringLiteral("plgn_tool_mitutoyo_caliper")) }));
    // The id passed in names the plug-in; the one returned is that of the new tool, which the
    // panel's back-end takes as its objectId below.
    const QUuid caliper = m_bench->addTool(QStringLiteral("Caliper-1"),
                                           QUuid(QStringLiteral("{21595f2f-8c77-4288-ae49-e4126df86f16}")));
    QVERIFY(!caliper.isNull());
    // The sequence has a single step, tied to the tool by the name "Caliper-1", which must match
    // the one given to addTool.
    QVERIFY(!m_bench->writeSequence(QStringLiteral("J1"), 1, QStringLiteral("gauge"),
                                    SequencerBench::linearSequence(QStringLiteral("J1"), QStringLiteral("gauge"),
                                                                   { QVariantMap() }, { QStringLiteral("Caliper-1") }))
                 .isEmpty());

    // The panel's back-end, as its page makes it.
    m_engine = std::make_unique<QQmlEngine>();
    // The import relies on types that the plug-in's constructor registers, so this has to come
    // after the plug-in has been loaded.
    QQmlComponent component(m_engine.get());
    component.setData(QStringLiteral("import PlgLibToolMitutoyoCaliper 1.0\n"
                                     "BeMaintenanceToolMitutoyoCaliper { objectId: \"%1\" }\n")
                          .arg(caliper.toString())
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/view-maintenance/backend")));
    // create() hands ownership to the caller and returns null on a QML error, which the next check
    // reports with the component's own text.
    m_backend.reset(component.create());
    QVERIFY2(m_backend, qPrintable(component.errorString()));
}

void TestCaliperPanelExpiry::init()
{
    m_sequencer = m_bench->createSequencer();
    QVERIFY(m_sequencer);
    // The spy is in place before loading starts, so the signal is caught even if it comes during
    // the call.
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(StationTest::waitUntil([&] { return !listed.isEmpty(); }));
}

void TestCaliperPanelExpiry::cleanup()
{
    m_bench->destroySequencer(m_sequencer);
}

void TestCaliperPanelExpiry::setValidity(const QDate &date, bool isPermanent, int alertDays)
{
    // The methods are looked up by name and argument types at run time, so a changed signature
    // shows up as a failed check here and not as a compile error.
    QVERIFY(QMetaObject::invokeMethod(m_backend.get(), "setValidityDate", Q_ARG(QDate, date), Q_ARG(bool, isPermanent)));
    QVERIFY(QMetaObject::invokeMethod(m_backend.get(), "setDaysBeforeExpiration", Q_ARG(int, alertDays)));
}

// Without exactly one answer the result is a default validation and the flag is left as it was.
// Callers therefore preset the flag to the opposite of what they expect.
Validation TestCaliperPanelExpiry::launch(bool *valid)
{
    QSignalSpy accepted(m_sequencer.data(), &Sequencer::sigSequenceLaunchValid);
    QSignalSpy refused(m_sequencer.data(), &Sequencer::sigSequenceLaunchInvalid);
    m_sequencer->sltRequestSequenceLaunch(QStringLiteral("J1"), QStringLiteral("1"), QStringLiteral("gauge"),
                                          QStringLiteral("SN1"), QString(), Validation::CeStart, QStringLiteral("prod"));
    // Counted straight after the request with no wait, so the answer has to arrive within the
    // call.
    if (accepted.count() + refused.count() != 1)
        return {};
    if (valid)
        *valid = !accepted.isEmpty();
    // Both signals carry the validation as their second argument, so one extraction serves either
    // outcome.
    const QList<QVariant> arguments = accepted.isEmpty() ? refused.takeFirst() : accepted.takeFirst();
    return arguments.at(1).value<SequenceLaunchValidation>();
}

void TestCaliperPanelExpiry::aPassedDateFailsTheLaunch()
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    setValidity(yesterday, false, 0);
    QSignalSpy unavailable(m_sequencer.data(), &Sequencer::sigSequenceToolsUnavailable);
    bool valid = true;
    QCOMPARE(launch(&valid).errorCode(), int(Validation::CeToolExpired));
    QVERIFY(!valid);
    QCOMPARE(unavailable.count(), 1);
    // First emission, first argument: a list with one map per tool. value(0) gives an empty map
    // for an empty list, so the comparisons below fail instead of reading out of range.
    const QVariantMap tool = unavailable.first().first().toList().value(0).toMap();
    QCOMPARE(tool.value(QStringLiteral("name")).toString(), QStringLiteral("Caliper-1"));
    QCOMPARE(tool.value(QStringLiteral("expired")).toBool(), true);
    QCOMPARE(tool.value(QStringLiteral("expiredOn")).toString(), yesterday.toString(Qt::ISODate));
}

void TestCaliperPanelExpiry::aNearDateIsListed()
{
    // Three days ahead is inside the five days of alert: the tool is still valid, so the launch
    // passes, but it is listed as close to expiry.
    setValidity(QDate::currentDate().addDays(3), false, 5);
    bool valid = false;
    launch(&valid);
    QVERIFY(valid);
    const QVariantList nearExpiry = m_sequencer->getDeviceSTBExpiredList();
    QCOMPARE(nearExpiry.size(), 1);
    QCOMPARE(nearExpiry.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Caliper-1"));
    QCOMPARE(nearExpiry.first().toMap().value(QStringLiteral("expiredOn")).toString(),
             QDate::currentDate().addDays(3).toString(Qt::ISODate));
}

void TestCaliperPanelExpiry::aPermanentValidityLaunches()
{
    // The date is ten days past and would fail on its own; the permanent flag overrides it, both
    // for the launch and for the near-expiry list.
    setValidity(QDate::currentDate().addDays(-10), true, 5);
    bool valid = false;
    launch(&valid);
    QVERIFY(valid);
    QVERIFY(m_sequencer->getDeviceSTBExpiredList().isEmpty());
}

QTEST_MAIN(TestCaliperPanelExpiry)

#include "tst_caliper_panel_expiry.moc"
