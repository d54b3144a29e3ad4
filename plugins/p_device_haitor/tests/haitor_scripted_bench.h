#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <test_support/plugin_files.h>
#include <scripted_driver.h>
#include <test_support/wait_helpers.h>

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <QVariantMap>

namespace HaitorTest {

/*!
 * Haitor devices loaded from their built file by the real plug-in manager,
 * each above a scripted test driver of its own. The test plays the tool
 * through bench(), and the radio link by delivering bytes on the device's
 * open listenings, as the serial driver does in parallel listening, each
 * delivery under a number of its own unless the test gives one.
 */
class HaitorScriptedBench
{
public:
    static QUuid pluginId() { return QUuid(QStringLiteral("{b3b68306-268a-4bce-b400-9f7c133e4cef}")); }

    bool start() { return m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_haitor")) }); }
    StationTest::DeviceBench &bench() { return m_bench; }
    StationTest::ScriptedDriver &driver(const QUuid &device) { return m_bench.driver(device); }

    //! A new device with the element's \a parameters; its driver writes every frame with success.
    QUuid addDevice(const QVariantMap &parameters = QVariantMap())
    {
        const QUuid device = QUuid::createUuid();
        if (!m_bench.addDevice(pluginId(), device, parameters))
            return QUuid();
        const QVariantMap success { { QStringLiteral("cmd_success"), true } };
        for (const char *command : { "write", "setKeepAliveFonction", "closeConnection" })
            driver(device).setAnswer(QString::fromLatin1(command), StationTest::ScriptedDriver::replies({ success }));
        return device;
    }

    //! Hands \a bytes to every open listening below \a device, under \a number (a new one when negative).
    int deliver(const QUuid &device, const QByteArray &bytes, int number = -1)
    {
        m_number = number >= 0 ? number : m_number + 1;
        return driver(device).push(QStringLiteral("listenEventsData"),
            { { QStringLiteral("frame"), bytes }, { QStringLiteral("number"), QVariant::fromValue<quint32>(m_number) } });
    }
    int lastNumber() const { return m_number; }

    bool waitForListenings(const QUuid &device, int count)
    {
        return StationTest::waitUntil(
            [&] { return driver(device).openOrders(QStringLiteral("listenEventsData")) == count; });
    }

    //! The frames the device wrote, in order.
    QList<QByteArray> written(const QUuid &device)
    {
        QList<QByteArray> frames;
        for (const StationTest::ScriptedDriver::Record &record : driver(device).records(QStringLiteral("write")))
            frames << record.parameters.value(QStringLiteral("frame")).toByteArray();
        return frames;
    }
    //! Waits until \a device has written \a count frames.
    bool waitForWritten(const QUuid &device, int count)
    {
        return driver(device).waitForRecords(QStringLiteral("write"), count);
    }

    //! The property \a name of the instance \a device, read on the instance's own thread.
    QVariant property(const QUuid &device, const QString &name)
    {
        DAbstractPlugin *instance = m_bench.manager().instanceOf(device);
        QVariant value;
        if (instance)
            QMetaObject::invokeMethod(
                instance, [&] { value = instance->getProperty(name); }, Qt::BlockingQueuedConnection);
        return value;
    }
    //! Sets the property \a name of \a device on the instance's own thread.
    void setProperty(const QUuid &device, const QString &name, const QVariant &value)
    {
        DAbstractPlugin *instance = m_bench.manager().instanceOf(device);
        if (instance)
            QMetaObject::invokeMethod(
                instance, [&] { instance->setProperty(name, value, true); }, Qt::BlockingQueuedConnection);
    }

private:
    StationTest::DeviceBench m_bench;
    int m_number = 100;
};

} // namespace HaitorTest
