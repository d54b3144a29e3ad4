/*
 * Checks what can be seen of the plug-in without any wrench traffic. One device is created in
 * initTestCase() and shared by the tests, which compare the metadata in the built file, the fresh
 * instance's identity, properties and command names, and the default waits. Nothing here sends an
 * instruction, so the instance stays in its initial state.
 */
#include "device_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>
#include <stahlwille_timings.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

namespace Timings = StahlwilleDevice::Timings;

namespace {

const QUuid c_pluginId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));

} // namespace

/*
 * The Stahlwille device plug-in as the real manager loads it from its
 * built file: its identity, the commands an instance declares, and the
 * waits its commands start with.
 */
class TestPDeviceStahlwille : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void theFileNamesThePlugin();
    void anInstanceDeclaresTheWrenchCommands();
    void theWaitsStartAtTheirDefaults();

private:
    StationTest::DeviceBench m_station;
    QUuid m_device = QUuid::createUuid();
};

void TestPDeviceStahlwille::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they can count on the device being
    // there.
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")) }));
    QVERIFY(m_station.addDevice(c_pluginId, m_device));
}

void TestPDeviceStahlwille::theFileNamesThePlugin()
{
    QPluginLoader loader(StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")));
    // The metadata is read from the file without loading the library or creating an instance; moc
    // wrote the class name into it.
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("fr.velmar.rd.box.PDeviceStahlwille"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("PDeviceStahlwille"));
}

void TestPDeviceStahlwille::anInstanceDeclaresTheWrenchCommands()
{
    DAbstractPlugin *instance = m_station.manager().instanceOf(m_device);
    QVERIFY(instance);
    // Qt cannot move an object with a parent to another thread, so an instance meant to live on a
    // thread of its own must have none.
    QVERIFY(!instance->parent());
    QCOMPARE(instance->pluginUuid(), c_pluginId);
    QCOMPARE(instance->pluginName(), QStringLiteral("Plugin Device Stahlwille"));
    QCOMPARE(instance->pluginType(), IPlugin::Device);
    QCOMPARE(QString::fromLatin1(instance->pluginSubTypeName()), QString());
    bool found = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &found);
    QVERIFY(found);
    QCOMPARE(typeName.toString(), QString());
    instance->getProperty(QStringLiteral("currentProgId"), &found);
    // No program has been confirmed yet. The flag was true after the call before, so this also
    // shows that getProperty() clears it for a missing property.
    QVERIFY(!found);
    // The comparison depends on order, and the names are expected alphabetically, not in the order
    // of declaration: a new command goes in at its alphabetical place.
    QCOMPARE(instance->commandNames(),
        (QStringList { "checkConnectionWithSerial", "connect", "getPresetData", "init", "listenEventsData",
            "listenMaintenance", "setInitConfig", "setKeepAliveFonction", "setLock", "setParallelListening", "setProgram",
            "setScreenLock" }));
}

void TestPDeviceStahlwille::theWaitsStartAtTheirDefaults()
{
    QCOMPARE(Timings::pollInterval.ms(), 1000);
    QCOMPARE(Timings::watchdog.ms(), 5000);
    QCOMPARE(Timings::confirmation.ms(), 3000);
    QCOMPARE(Timings::checkInterval.ms(), 3000);
    QCOMPARE(Timings::checkAttempts.count(), 5);
    {
        // The override lasts as long as this object: 20 ms inside the block, 5000 ms again after
        // its closing brace.
        const StationTimings::Override shortWatchdog { { Timings::watchdog, 20 } };
        QCOMPARE(Timings::watchdog.ms(), 20);
    }
    QCOMPARE(Timings::watchdog.ms(), 5000);
}

QTEST_GUILESS_MAIN(TestPDeviceStahlwille)
#include "tst_p_device_stahlwille.moc"
