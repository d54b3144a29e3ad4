#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/scripted_tcp_peer.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::ScriptedTcpPeer;

namespace {

const QUuid c_tcpDriverId(QStringLiteral("{95bb7011-131e-4587-a327-2c4b12c37635}"));
const QUuid c_cameraDeviceId(QStringLiteral("{0f4d961a-94e5-4611-886d-7763bace2229}"));
const QString c_partSerial = QStringLiteral("PART0007");

/*
 * One camera as this run plays it: its tool plug-in, the program its
 * sensor reports, what the sensor answers to each frame, the poll answer
 * that is no judgement and the one that passes the inspection.
 */
struct Camera
{
    QUuid toolPluginId;
    QString toolTarget;
    QString toolName;
    int program = 0;
    QMap<QByteArray, QByteArray> answers;
    QByteArray pollFrame;
    QByteArray idleAnswer;
    QByteArray passAnswer;
    int passCount = 0;
};

Camera camera()
{
#ifdef STATION_CAMERA_BAUMER
    return { QUuid(QStringLiteral("{400dd08f-bea1-4e62-8f39-5e3add3e5b45}")), QStringLiteral("plgn_tool_baumer_camera"),
        QStringLiteral("VeriSens-1"), 10,
        { { "GS", "RS0085000A" }, { "SJ000A", "RS0085000A" }, { "SMMR", "OK" }, { "SMDP", "OK" } }, "GD",
        // A status answer holds no judgement.
        "RS0085000A", "RD0002P5", 5 };
#else
    return { QUuid(QStringLiteral("{082ce443-065d-4305-b43a-46083f5e8e20}")), QStringLiteral("plgn_tool_keyence_camera"),
        QStringLiteral("Keyence-1"), 10, { { "PR", "PR,10" }, { "PW,10", "PW" } }, "T2",
        // A result line whose number is unreadable counts as no new result.
        "RT,x,OK", "RT,5,OK,01,OK,0950,02,NG,0321", 5 };
#endif
}

//! An entry of an element's "parameters" as the element file lists them.
QVariantMap parameter(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "name", id }, { "value", value }, { "visibility", "public" } };
}

} // namespace

/*
 * A production run of a headless station whose "vision" step drives a
 * camera tool through the pass-through camera device and the real TCP
 * driver to a sensor played on 127.0.0.1: the step frees the camera on the
 * action's program, the sensor's passing judgement ends the inspection, and
 * the run's results database holds it as the tool reported it.
 */
class TestCameraRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aPassingInspectionMakesAnOkRun();

private:
    //! Whether the camera is released on \a program, read on the tool's thread.
    bool releasedOn(int program) const;

    const Camera m_camera = camera();
    ScriptedTcpPeer m_sensor;
    QByteArray m_pollAnswer = m_camera.idleAnswer;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestCameraRun::initTestCase()
{
    QVERIFY(m_sensor.isListening());
    m_sensor.setScript([this](const QByteArray &read) {
        QList<ScriptedTcpPeer::Chunk> chunks;
        for (const QByteArray &frame : read.split('\r')) {
            if (frame == m_camera.pollFrame)
                chunks.append({ m_pollAnswer + '\r', 0 });
            else if (m_camera.answers.contains(frame))
                chunks.append({ m_camera.answers.value(frame) + '\r', 0 });
        }
        return chunks;
    });

    m_station.reset(new HeadlessStation);
    const QStringList plugins { QStringLiteral("plgn_driver_tcp"), QStringLiteral("plgn_device_baumer_camera"),
        m_camera.toolTarget, QStringLiteral("plgn_step_tightening") };
    QVERIFY(m_station->loadPlugins(plugins));
    const StationTest::ToolChain chain {
        { c_tcpDriverId, QStringLiteral("TCP1"),
            { { "parameters",
                QVariantList { parameter("host", "127.0.0.1"), parameter("port", int(m_sensor.port())) } } } },
        { c_cameraDeviceId, QStringLiteral("CameraDevice1"), {} },
        { m_camera.toolPluginId, m_camera.toolName,
            { { "parameters", QVariantList { parameter("serialNumber", "CAM-0007") } } } },
        plugins };
    // Ready means the workspace's "init" of the camera was answered: it is locked.
    QVERIFY(m_station->addChain(chain));

    m_sequence = m_station->saveVisionSequence(QStringLiteral("VIS1"), QStringLiteral("one-inspection"),
        { HeadlessStation::Action { m_camera.program, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestCameraRun::cleanupTestCase()
{
    m_station.reset();
}

bool TestCameraRun::releasedOn(int program) const
{
    DAbstractPlugin *tool = m_station->bench().manager().instanceOf(m_station->toolId());
    if (!tool)
        return false;
    bool released = false;
    // The camera's lock lives on its own thread.
    QMetaObject::invokeMethod(tool,
        [&] {
            released = tool->getProperty(QStringLiteral("locking"), 1).toInt() == 0
                && tool->getProperty(QStringLiteral("presetNo")).toInt() == program;
        },
        Qt::BlockingQueuedConnection);
    return released;
}

void TestCameraRun::aPassingInspectionMakesAnOkRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("VIS1"), 1, QStringLiteral("one-inspection"), c_partSerial));

    // The step frees the camera on the action's program, and the sensor is polled.
    QVERIFY(StationTest::waitUntil([&] { return releasedOn(m_camera.program); }));
    const int polled = m_sensor.allBytes().count(m_camera.pollFrame + '\r');
    QVERIFY(StationTest::waitUntil([&] { return m_sensor.allBytes().count(m_camera.pollFrame + '\r') > polled; }));

    // The inspection passes: the next poll's answer is the sensor's judgement.
    m_pollAnswer = m_camera.passAnswer;
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    m_pollAnswer = m_camera.idleAnswer;
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // Locked again once the action was done.
    QVERIFY(StationTest::waitUntil([&] { return !releasedOn(m_camera.program); }));

    // The run's database holds the judgement as the camera reported it.
    QJsonObject contents;
    QVERIFY(StationTest::waitUntil([&] {
        const QString database = StationTest::findRunDatabase(
            { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_partSerial, m_sequence);
        contents = database.isEmpty() ? QJsonObject() : StationTest::inspectRunDatabase(database);
        return !contents.value(QStringLiteral("steps")).toArray().isEmpty();
    }));
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    const QJsonObject data = event.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("replyData")).toString(), QString::fromLatin1(m_camera.passAnswer));
    QCOMPARE(data.value(QStringLiteral("eventCountNo")).toInt(), m_camera.passCount);
    QCOMPARE(data.value(QStringLiteral("status")).toInt(), 1);
    QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), m_camera.program);
    QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("CAM-0007"));
    QCOMPARE(data.value(QStringLiteral("toolName")).toString(), m_camera.toolName);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestCameraRun)
#include "tst_camera_run.moc"
