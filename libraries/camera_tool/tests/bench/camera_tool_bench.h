#pragma once

#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/scripted_tcp_peer.h>
#include <test_support/wait_helpers.h>
#include <wrench_tool_bench.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

/*
 * The benches of the camera tools' tests.
 *
 * - Bench: a camera tool plug-in loaded from its built file above a
 *   scripted device on the real bus. The test plays the step and the
 *   device, and answers each frame the tool sends ("send") with the
 *   sensor's text as the TCP driver hands it on.
 * - Chain: the tool above the pass-through camera device on the real TCP
 *   driver, all loaded from their files by the real manager, the driver
 *   connected to a scripted sensor on 127.0.0.1.
 */
namespace CameraToolTest {

using Exchange = StationTest::Exchange;
using Sent = StationTest::SentInstruction;

//! The "lockingData" of a camera released for a tightening.
inline const QVariantMap c_unlocked { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") },
    { QStringLiteral("fasteningLocked"), false }, { QStringLiteral("looseningLocked"), true } };

//! The TCP driver's reply to a frame the sensor answered with \a text.
inline QVariantMap driverAnswer(const QString &text)
{
    return { { QStringLiteral("results"),
        QVariantMap { { QStringLiteral("doneOk"), true }, { QStringLiteral("replyData"), text } } } };
}

class Bench : public WrenchToolTest::Bench
{
public:
    using WrenchToolTest::Bench::Bench;

    //! Waits for the instruction at \a index; whether it is a "send" of \a frame.
    bool nextIsFrame(int index, const QString &frame)
    {
        if (!waitForSent(index + 1))
            return false;
        const Sent instruction = sent().at(index);
        return instruction.name == QLatin1String("send")
            && instruction.parameters == QVariantMap { { QStringLiteral("frame"), frame } };
    }

    //! Answers the instruction at \a index with the sensor's \a text.
    void answerFrame(int index, const QString &text) { answer(sent().at(index), driverAnswer(text)); }

    /*!
     * Runs \a command with \a parameters, whose one frame \a frame the sensor
     * answers with \a text; the caller's last reply, empty when the frame was
     * not the expected one or nothing came.
     */
    QVariantMap exchangeFrame(const QString &command, const QVariantMap &parameters, const QString &frame,
        const QString &text)
    {
        const int before = sent().size();
        const auto exchange = send(command, parameters);
        if (!nextIsFrame(before, frame))
            return {};
        answerFrame(before, text);
        return resultOf(exchange);
    }

    /*!
     * Starts "startListening": the tool's own "getProgram" sends \a programFrame,
     * answered \a programAnswer; then the device's "listenEventsData" is
     * accepted as a recurrent order. The exchange, with the listening's
     * instruction in \a listening.
     */
    QSharedPointer<Exchange> listenCamera(
        const QUuid &tool, const QString &programFrame, const QString &programAnswer, Sent *listening = nullptr)
    {
        m_camera = tool;
        const int before = sent().size();
        const auto exchange = send(QStringLiteral("startListening"), {}, true, 60000);
        if (!nextIsFrame(before, programFrame))
            return exchange;
        answerFrame(before, programAnswer);
        if (!waitForSent(before + 2))
            return exchange;
        const Sent polling = sent().at(before + 1);
        if (listening)
            *listening = polling;
        if (polling.name == QLatin1String("listenEventsData"))
            m_pollOrder = accept(polling, QStringLiteral("stopListening"));
        return exchange;
    }
    /*!
     * Runs "getProgram", whose frame \a frame the sensor answers with
     * \a answer; what differs from the answer "prog" \a prog and, for -1
     * only, one critical line \a failure followed by the answer. Empty
     * when nothing does.
     */
    QString differsFromProgram(const QString &frame, const QString &answer, int prog, const QString &failure)
    {
        StationTest::LogCapture log;
        const QVariantMap result = exchangeFrame(QStringLiteral("getProgram"), {}, frame, answer);
        if (result.value(QStringLiteral("prog")) != QVariant(prog))
            return QStringLiteral("prog: ") + result.value(QStringLiteral("prog")).toString();
        const QList<StationTest::LogCapture::Line> lines = log.linesContaining(failure);
        if (lines.size() != (prog < 0 ? 1 : 0))
            return QStringLiteral("%1 failure lines").arg(lines.size());
        if (prog < 0 && (lines.first().type != QtCriticalMsg || !lines.first().text.endsWith(failure + answer)))
            return lines.first().text;
        return QString();
    }

    //! The tool's properties "locking" and "presetNo", read on its thread; invalid ones when absent.
    QPair<QVariant, QVariant> lockOf(const QUuid &tool)
    {
        return { property(tool, QStringLiteral("locking")), property(tool, QStringLiteral("presetNo")) };
    }

    //! The sensor's answer \a text to a poll, as the driver reports it.
    void poll(const QString &text) { reply(m_camera, m_pollOrder, driverAnswer(text)); }
    qulonglong pollOrder() const { return m_pollOrder; }

    //! The events of \a exchange once \a count came; empty when they did not.
    QList<QVariantMap> eventsOnce(const Exchange &exchange, int count)
    {
        if (!StationTest::waitUntil([&] { return events(exchange).size() >= count; }))
            return {};
        return events(exchange);
    }

private:
    QUuid m_camera;
    qulonglong m_pollOrder = 0;
};

//! The pass-through camera device and the TCP driver the chain's tools sit on.
const QUuid c_cameraDevicePluginId(QStringLiteral("{0f4d961a-94e5-4611-886d-7763bace2229}"));
const QUuid c_tcpDriverPluginId(QStringLiteral("{95bb7011-131e-4587-a327-2c4b12c37635}"));

class Chain
{
public:
    using ChainExchange = StationTest::DeviceBench::Exchange;

    /*!
     * Loads the tool plug-in built as \a toolTarget with the device and the
     * driver, and puts the tool \a toolPluginId, configured with
     * \a configuration, on the device on the driver connected to the peer.
     */
    bool start(const QString &toolTarget, const QUuid &toolPluginId, const QVariantMap &configuration)
    {
        return m_peer.isListening()
            && m_bench.start({ StationTest::pluginFile(toolTarget),
                StationTest::pluginFile(QStringLiteral("plgn_device_baumer_camera")),
                StationTest::pluginFile(QStringLiteral("plgn_driver_tcp")) })
            && m_bench.addDeviceOnDriver(c_cameraDevicePluginId, m_device, c_tcpDriverPluginId,
                { { "host", "127.0.0.1" }, { "port", m_peer.port() } })
            && m_peer.waitForConnections(1)
            && m_bench.addUpper(toolPluginId, m_tool, { { "device", m_device } }, configuration);
    }

    StationTest::ScriptedTcpPeer &sensor() { return m_peer; }
    StationTest::DeviceBench &bench() { return m_bench; }
    QUuid tool() const { return m_tool; }
    QUuid device() const { return m_device; }

    //! Makes the sensor answer each frame it reads (carriage return cut off) as \a answers says; silence elsewhere.
    void script(const QMap<QByteArray, QByteArray> &answers)
    {
        m_peer.setScript([answers](const QByteArray &read) {
            QList<StationTest::ScriptedTcpPeer::Chunk> chunks;
            for (const QByteArray &frame : read.split('\r')) {
                if (answers.contains(frame))
                    chunks.append({ answers.value(frame) + '\r', 0 });
            }
            return chunks;
        });
    }

    //! The frames the sensor read so far, carriage returns cut off.
    QList<QByteArray> frames() const
    {
        QList<QByteArray> found = m_peer.allBytes().split('\r');
        found.removeAll(QByteArray());
        return found;
    }

    QSharedPointer<ChainExchange> send(const QString &command, const QVariantMap &parameters = {}, int timeoutMs = 5000)
    {
        return m_bench.send(m_tool, command, parameters, timeoutMs);
    }
    //! The first reply of the one-shot \a exchange once it came; empty when none came.
    static QVariantMap resultOf(const QSharedPointer<ChainExchange> &exchange, int timeoutMs = StationTest::c_eventuallyMs)
    {
        StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); }, timeoutMs);
        return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
    }
    //! Every "eventData" of \a exchange, in order.
    static QList<QVariantMap> events(const ChainExchange &exchange)
    {
        QList<QVariantMap> found;
        for (const QVariantMap &reply : exchange.replies) {
            if (reply.contains(QStringLiteral("eventData")))
                found.append(reply.value(QStringLiteral("eventData")).toMap());
        }
        return found;
    }

private:
    StationTest::ScriptedTcpPeer m_peer;
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();
    const QUuid m_tool = QUuid::createUuid();
};

} // namespace CameraToolTest
