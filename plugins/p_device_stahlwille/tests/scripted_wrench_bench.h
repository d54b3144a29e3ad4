#pragma once

#include <device_bench.h>
#include <scripted_driver.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QVariantMap>

namespace StahlwilleTest {

/*!
 * Stahlwille devices loaded from their built file by the real plug-in
 * manager, each above a scripted test driver of its own: the test plays
 * the tool through the bench, and the wrench by delivering its bytes on
 * the device's open listenings, as the serial driver does in parallel
 * listening, each delivery under a number of its own.
 */
class ScriptedWrenchBench
{
public:
    static const QUuid c_pluginId;

    bool start();
    StationTest::DeviceBench &bench() { return m_bench; }

    //! A new device with the element's \a parameters; its driver writes every frame with success.
    QUuid addWrench(const QVariantMap &parameters = QVariantMap());
    StationTest::ScriptedDriver &driver(const QUuid &device) { return m_bench.driver(device); }

    //! Hands \a bytes to every open listening of the driver below \a device.
    int deliver(const QUuid &device, const QByteArray &bytes);
    //! Waits until the driver below \a device holds \a count open listenings.
    bool waitForListenings(const QUuid &device, int count);
    //! The frames the device wrote, in order.
    QList<QByteArray> writtenFrames(const QUuid &device);

    //! The property \a name of the instance \a device, read on the instance's own thread.
    QVariant deviceProperty(const QUuid &device, const QString &name);

    //! The replies of \a exchange, a repeat of the one before (a keep-alive) left out.
    static QList<QVariantMap> distinctReplies(const StationTest::DeviceBench::Exchange &exchange);
    //! The two flags of \a reply, in the order given, as a list (for QCOMPARE).
    static QVariantList flags(const QVariantMap &reply, const QString &success);

private:
    StationTest::DeviceBench m_bench;
    quint32 m_number = 100;
};

} // namespace StahlwilleTest
