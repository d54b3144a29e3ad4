// The "SHUTTING_DOWN" status at the start of a shutdown: the station waits
// for the broker to have it before its clean-up takes the tools and services
// down, but a broker that never answers holds the shutdown one second only.
// The broker is a scripted one on 127.0.0.1 whose acknowledgements come
// late or never. Each case runs in a process of its own.
#include <station/shell/tests/application/application_station.h>

#include <test_support/log_capture.h>
#include <test_support/mqtt/scripted_mqtt_broker.h>
#include <station/shell/application/shutdown_sequence.h>
#include <station/common/system/system.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <memory>

using ApplicationTest::ApplicationStation;
using ApplicationTest::runUntilTheApplicationQuits;
using StationApplication::ShutdownSequence;
using StationTest::ScriptedMqttBroker;

namespace {

// The index of the first "SHUTTING_DOWN" status \a broker received; -1 when none.
int shutdownStatusIndex(const ScriptedMqttBroker &broker)
{
    const QList<ScriptedMqttBroker::Publication> publications = broker.publications();
    for (int index = 0; index < publications.size(); ++index) {
        if (publications.at(index).topic.endsWith(QLatin1String("/STATUS/SYSTEM"))
            && publications.at(index).payload.contains("SHUTTING_DOWN"))
            return index;
    }
    return -1;
}

} // namespace

class TestApplicationShutdownStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theBrokerHasTheStatusBeforeTheCleanUp();
    void aSilentBrokerHoldsTheShutdownOneSecond();

private:
    //! Quits to restart the application; the clean-up notes when it starts and what the broker had then.
    void quitAndRecordTheCleanUp();

    ScriptedMqttBroker m_broker;
    std::unique_ptr<ApplicationStation> m_station;
    std::unique_ptr<StationTest::LogCapture> m_log;
    Application *m_application = nullptr;
    QElapsedTimer m_sinceQuit;
    qint64 m_cleanUpAfterMs = -1;
    bool m_statusAcknowledgedAtCleanUp = false;
};

void TestApplicationShutdownStatus::init()
{
    QVERIFY(m_broker.start());
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_station->folder().writeFile(QStringLiteral("configuration/config_mqtt_client.json"),
        QJsonDocument(QJsonObject { { QStringLiteral("enabled"), true },
                          { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
                          { QStringLiteral("port"), m_broker.port() },
                          { QStringLiteral("clientId"), QStringLiteral("station-st-01") } })
            .toJson());
    m_application = m_station->makeApplication();
    m_log = std::make_unique<StationTest::LogCapture>(true);
    // On the broker: its first status is out.
    QVERIFY(StationTest::waitUntil([&] { return m_broker.hasClient() && !m_broker.publications().isEmpty(); }));
}

void TestApplicationShutdownStatus::cleanup()
{
    ShutdownSequence::setCleanupHook({});
    m_application = nullptr;
    m_log.reset();
    m_station.reset();
}

void TestApplicationShutdownStatus::quitAndRecordTheCleanUp()
{
    ShutdownSequence::setCleanupHook([this] {
        m_cleanUpAfterMs = m_sinceQuit.elapsed();
        const int index = shutdownStatusIndex(m_broker);
        m_statusAcknowledgedAtCleanUp = index >= 0 && m_broker.publications().at(index).acknowledged;
    });
    QTimer::singleShot(0, m_application, [this] {
        m_sinceQuit.start();
        m_application->quitApplication(System::CeCmSoftReboot);
    });
    QCOMPARE(runUntilTheApplicationQuits(), 0);
}

void TestApplicationShutdownStatus::theBrokerHasTheStatusBeforeTheCleanUp()
{
    m_broker.setAcknowledgementDelay(150);
    quitAndRecordTheCleanUp();
    QVERIFY(m_cleanUpAfterMs >= 0);
    QVERIFY(m_statusAcknowledgedAtCleanUp);
    const int index = shutdownStatusIndex(m_broker);
    QVERIFY(index >= 0);
    QCOMPARE(m_broker.publications().at(index).qos, 1);
    QVERIFY(m_broker.publications().at(index).retain);
    // The link ended in order, so the broker keeps the last will to itself.
    QVERIFY(StationTest::waitUntil([&] { return m_broker.sawDisconnect(); }));
    QCOMPARE(m_log->count(QStringLiteral("did not take the SHUTTING_DOWN status")), 0);
}

void TestApplicationShutdownStatus::aSilentBrokerHoldsTheShutdownOneSecond()
{
    m_broker.setAcknowledgementDelay(-1);
    quitAndRecordTheCleanUp();
    QVERIFY(shutdownStatusIndex(m_broker) >= 0);
    QVERIFY(!m_statusAcknowledgedAtCleanUp);
    // The wait is a precise timer: never shorter than its second.
    QVERIFY2(m_cleanUpAfterMs >= ShutdownSequence::c_statusPublishWaitMs, qPrintable(QString::number(m_cleanUpAfterMs)));
    QCOMPARE(m_log->count(QStringLiteral("did not take the SHUTTING_DOWN status")), 1);
}

QTEST_MAIN(TestApplicationShutdownStatus)
#include "tst_application_shutdown_status.moc"
