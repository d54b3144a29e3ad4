/*
 * Stands in for both neighbours of a device under test: the tool above it and the serial driver
 * below it. start() has to succeed before addWrench(), whose returned id is the key for the other
 * device calls. Bytes go in with deliver(), frames come out with writtenFrames(), and the static
 * helpers reduce a tool's replies to what a test compares.
 */
#include "scripted_wrench_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

namespace StahlwilleTest {

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

const QUuid ScriptedWrenchBench::c_pluginId { QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}") };

bool ScriptedWrenchBench::start()
{
    return m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")) });
}

QUuid ScriptedWrenchBench::addWrench(const QVariantMap &parameters)
{
    const QUuid device = QUuid::createUuid();
    // A refused device gives a null id, which the caller has to check before using it as a key.
    if (!m_bench.addDevice(c_pluginId, device, parameters))
        return {};
    driver(device).setAnswer(
        QStringLiteral("write"), ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), true } } }));
    driver(device).setAnswer(QStringLiteral("setParallelListening"),
        ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), true } } }));
    return device;
}

int ScriptedWrenchBench::deliver(const QUuid &device, const QByteArray &bytes)
{
    // The number is raised before use: the first delivery carries 101, the next 102, whichever
    // device it goes to.
    return driver(device).push(QStringLiteral("listenEventsData"),
        { { QStringLiteral("frame"), bytes }, { QStringLiteral("number"), QVariant::fromValue<quint32>(++m_number) } });
}

bool ScriptedWrenchBench::waitForListenings(const QUuid &device, int count)
{
    // Waits for exactly this count, so 0 serves to see a listening given up.
    return StationTest::waitUntil([&] { return driver(device).openOrders(QStringLiteral("listenEventsData")) == count; });
}

QList<QByteArray> ScriptedWrenchBench::writtenFrames(const QUuid &device)
{
    QList<QByteArray> frames;
    for (const ScriptedDriver::Record &record : driver(device).records(QStringLiteral("write")))
        frames << record.parameters.value(QStringLiteral("frame")).toByteArray();
    return frames;
}

QVariant ScriptedWrenchBench::deviceProperty(const QUuid &device, const QString &name)
{
    DAbstractPlugin *instance = m_bench.manager().instanceOf(device);
    if (!instance)
        return {};
    QVariant value;
    // The blocking call returns only after the lambda ran on the instance's thread, so the
    // captured locals outlive it; made from that same thread, it would deadlock.
    QMetaObject::invokeMethod(
        instance, [&] { value = instance->getProperty(name); }, Qt::BlockingQueuedConnection);
    return value;
}

QList<QVariantMap> ScriptedWrenchBench::distinctReplies(const DeviceBench::Exchange &exchange)
{
    QList<QVariantMap> replies;
    // Only neighbours are compared: A, A, B, A becomes A, B, A.
    for (const QVariantMap &reply : exchange.replies)
        if (replies.isEmpty() || replies.last() != reply)
            replies << reply;
    return replies;
}

QVariantList ScriptedWrenchBench::flags(const QVariantMap &reply, const QString &success)
{
    // The success key varies with the command ("doneOk" for the check, "cmd_success" for the
    // program), the failure key does not.
    return { reply.value(success), reply.value(QStringLiteral("failed")) };
}

} // namespace StahlwilleTest
