/*
 * Checks the identity of each plug-in library in two passes, first from the file alone and then
 * from the loaded code. One constant table feeds both tests through a shared helper, which turns
 * every entry into a data row, and each test fetches the columns it needs. The first test reads
 * the metadata embedded in the library and requires that this does not load it. The second loads
 * the library, questions its root object, lets the root create an instance and holds both to the
 * same values. The order matters, because a library loaded by the second test stays loaded for the
 * rest of the process.
 */
#include <plugins_management/plugin/i_plugin.h>
#include <test_support/plugin_files.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QScopedPointer>
#include <QtTest>

/*
 * Every plug-in the station ships, as its peers and stored files know it:
 * the interface id of its library, its class, its UUID, name and kind.
 * A plug-in's identity is written once in its class; this table holds what
 * each library answers, so that no value drifts when a class is changed.
 */
namespace {

// Plain aggregate of string literals and an enum value, so the table below is constant data and
// needs no Qt objects before main() runs. The strings are converted as Latin-1 when the rows are
// built.
struct ShippedPlugin
{
    // Serves twice: StationTest::pluginFile() gets it to find the library, and it is the tag of
    // the data row. It has to be unique in the table, so that a failure points to one plug-in.
    const char *target;
    // Compared with the "IID" entry of the library's metadata. The cast to IPlugin in the second
    // test does not use it.
    const char *interfaceId;
    // Class name without its namespace, the form in which the metadata holds it. The second test
    // allows for the namespace when it compares the name with the meta-object.
    const char *className;
    // Text form with braces, parsed by QUuid::fromString() when the row is built.
    const char *uuid;
    const char *name;
    // Kind the plug-in must report from pluginType(), on the root and on a created instance alike.
    IPlugin::Type type;
};

// The tests run over these entries and nothing else, so a new library is covered once it has an
// entry here, which gives one row in each test. Take each column from the plug-in itself and do
// not derive it from a neighbour: plgn_driver_gpio, for instance, is of kind Device although its
// target says driver, and in some rows the last part of the interface id differs from the class
// name.
const ShippedPlugin c_shippedPlugins[] = {
    { "plgn_device_art", "fr.velmar.rd.box.PDeviceArt", "PDeviceArt",
        "{8a762018-5221-4cda-9989-4f3bf14074a5}", "Plugin Device Art", IPlugin::Device },
    { "plgn_device_baumer_camera", "fr.velmar.rd.box.PDeviceBaumer", "PDeviceBaumerCamera",
        "{0f4d961a-94e5-4611-886d-7763bace2229}", "Plugin Device Baumer Camera", IPlugin::Device },
    { "plgn_device_eztester", "fr.velmar.rd.box.PDeviceEzTester", "PDeviceEzTester",
        "{022e20c5-5578-49c1-b6f6-8af66c395ed1}", "Plugin Device EzTester", IPlugin::Device },
    { "plgn_device_haitor", "fr.velmar.rd.box.PDeviceHaitor", "PDeviceHaitor",
        "{b3b68306-268a-4bce-b400-9f7c133e4cef}", "Plugin Device Haitor", IPlugin::Device },
    { "plgn_device_hytorc", "fr.velmar.rd.box.PDeviceHytorc", "PDeviceHytorc",
        "{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}", "Plugin Device Hytorc", IPlugin::Device },
    { "plgn_device_mitutoyo_caliper", "fr.velmar.rd.box.PDeviceMitoyoCaliper", "PDeviceMitutoyoCaliper",
        "{18f7969d-4184-4f6c-9cc1-1c5a510ac52f}", "Plugin Device Mitutoyo Caliper", IPlugin::Device },
    { "plgn_device_moxa_iologik", "fr.velmar.rd.box.PDeviceMoxaIoLogic", "PDeviceMoxaIoLogic",
        "{43ae4651-f855-42c1-81e2-c73130e79008}", "Device Moxa IoLogic E1212", IPlugin::Device },
    { "plgn_device_open_protocol", "fr.velmar.rd.box.PDeviceOpenProtocol", "PDeviceOpenProtocol",
        "{e3fdc89c-463e-4cf8-a94e-032112d0daa1}", "Plugin Device OPEN PROTOCOL", IPlugin::Device },
    { "plgn_device_quendo", "fr.velmar.rd.box.PDeviceQuendo", "PDeviceQuendo",
        "{226740a2-912d-4821-b9df-49355d388aa3}", "Plugin Device QUENDO", IPlugin::Device },
    { "plgn_device_stahlwille", "fr.velmar.rd.box.PDeviceStahlwille", "PDeviceStahlwille",
        "{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}", "Plugin Device Stahlwille", IPlugin::Device },
    { "plgn_device_stanley", "fr.velmar.rd.box.PDeviceStanley", "PDeviceStanley",
        "{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}", "Plugin Device STANLEY", IPlugin::Device },
    { "plgn_device_tessaro", "fr.velmar.rd.box.PDeviceTessaro", "PDeviceTessaro",
        "{7dd8a35c-c316-4c89-b667-aec309f5284a}", "Plugin Device Tessaro", IPlugin::Device },
    { "plgn_device_tohnichi_mfd", "fr.velmar.rd.box.PDeviceTohnichiMfd", "PDeviceTohnichiMfd",
        "{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}", "Plugin Device TOHNICHI (R-CM MFD)", IPlugin::Device },
    { "plgn_device_tohnichi_mfh", "fr.velmar.rd.box.PDeviceTohnichiMfh", "PDeviceTohnichiMfh",
        "{d922a011-b2ce-452f-9f8f-c53ddc181615}", "Plugin Device TOHNICHI (R-CM MFH)", IPlugin::Device },
    { "plgn_device_zelto", "fr.velmar.rd.box.PDeviceZELTO", "PDeviceZELTO",
        "{4c7376f9-f300-45ae-944d-1cb059074ba5}", "Plugin Device ZELTO", IPlugin::Device },
    { "plgn_driver_gpio", "fr.velmar.rd.box.PDriverGpio", "PDriverGpio",
        "{d387a4f6-109d-4dda-831b-10bd179398b4}", "Plugin internal GPIO Driver", IPlugin::Device },
    { "plgn_driver_modbus", "fr.velmar.rd.box.PDriverModbus", "PDriverModbus",
        "{f1e5000d-744a-49c0-91f8-2854bc6507eb}", "Plugin MODBUS Driver", IPlugin::Driver },
    { "plgn_driver_open_protocol", "fr.velmar.rd.box.PDriverOpenProtocol", "PDriverOpenProtocol",
        "{cc46e68a-c11e-49e5-b378-66a1cae719fe}", "Plugin OPEN PROTOCOL Driver", IPlugin::Driver },
    { "plgn_driver_serial", "fr.velmar.rd.box.PDriverSerial", "PDriverSerial",
        "{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}", "Plugin SERIAL Driver", IPlugin::Driver },
    { "plgn_driver_tcp", "fr.velmar.rd.box.PDriverTcp", "PDriverTcp",
        "{95bb7011-131e-4587-a327-2c4b12c37635}", "Plugin TCP Driver", IPlugin::Driver },
    { "plgn_step_analog_input", "fr.velmar.rd.box.PStepAnalogInput", "PStepAnalogInput",
        "{d0f54553-52cf-45c5-8a55-e2623a1feb81}", "Plugin PStepAnalogInput", IPlugin::Step },
    { "plgn_step_button_input", "fr.velmar.rd.box.PStepButtonInput", "PStepButtonInput",
        "{45f454a1-decd-4f23-920d-027fe620f8b2}", "Plugin PStepButtonInput", IPlugin::Step },
    { "plgn_step_external_data", "fr.velmar.rd.box.PStepExternalData", "PStepExternalData",
        "{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}", "Plugin PStepExternalData", IPlugin::Step },
    { "plgn_step_external_results", "fr.velmar.rd.box.PStepExternalResults", "PStepExternalResults",
        "{4f8c312c-c58e-4a42-9a9b-41061af482a0}", "Plugin PStepExternalResults", IPlugin::Step },
    { "plgn_step_gpio", "fr.velmar.rd.box.PStepGpio", "PStepGpio",
        "{67bee246-30d4-440f-a74d-eb9a84b1f757}", "Plugin PStepGpio", IPlugin::Step },
    { "plgn_step_input_polling", "fr.velmar.rd.box.PStepInputPolling", "PStepInputPolling",
        "{4d1e861b-8835-40bc-ac34-413e36300a1a}", "Plugin PStepInputPolling", IPlugin::Step },
    { "plgn_step_label_print", "fr.velmar.rd.box.PStepLabelPrint", "PStepLabelPrint",
        "{8c764d35-74d2-4dde-b3c6-2db4c82b3664}", "Plugin PStepLabelPrint", IPlugin::Step },
    { "plgn_step_measurement", "fr.velmar.rd.box.PStepMeasurement", "PStepMeasurement",
        "{e84c3136-bb81-4c06-af64-1c9adc4439b5}", "Plugin PStepMeasurement", IPlugin::Step },
    { "plgn_step_message", "fr.velmar.rd.box.PStepMessage", "PStepMessage",
        "{84419b0c-1814-445a-9168-9936b986d0c5}", "Plugin PStepMessage", IPlugin::Step },
    { "plgn_step_photo_input", "fr.velmar.rd.box.PStepPhotoInput", "PStepPhotoInput",
        "{b8f265e5-7ed4-478e-ae22-0c64b7009389}", "Plugin PStepPhotoInput", IPlugin::Step },
    { "plgn_step_picking", "fr.velmar.rd.box.PStepPicking", "PStepPicking",
        "{b74cb999-75ed-4c42-9d3d-2b580f1bc8d3}", "Plugin PStepPicking", IPlugin::Step },
    { "plgn_step_switch", "fr.velmar.rd.box.PStepSwitch", "PStepSwitch",
        "{e24da115-50e2-4ab6-9c73-36af9dc62f42}", "Plugin PStepSwitch", IPlugin::Step },
    { "plgn_step_tightening", "fr.velmar.rd.box.PStepTightening", "PStepTightening",
        "{5643e712-6ad6-4976-ac38-7077b29f601b}", "Plugin PStepTightening", IPlugin::Step },
    { "plgn_step_tool_backup", "fr.velmar.rd.box.PStepToolBackup", "PStepToolBackup",
        "{ca2461d4-4557-4318-a154-e851c68c4fa3}", "Plugin PStepToolBackup", IPlugin::Step },
    { "plgn_step_user_input", "fr.velmar.rd.box.PStepUserInput", "PStepUserInput",
        "{570147bc-fa5a-4922-a89e-023abf08b49f}", "Plugin PStepUserInput", IPlugin::Step },
    { "plgn_step_variables_extractor", "fr.velmar.rd.box.PStepVariablesExtractor", "PStepVariablesExtractor",
        "{d2a27e2c-bad6-44be-8255-b08871033492}", "Plugin PStepVariablesExtractor", IPlugin::Step },
    { "plgn_tool_art_positioning", "fr.velmar.rd.box.PToolArtPositioning", "PToolArtPositioning",
        "{24564093-4d6f-4b90-8ad2-ec7597dca31d}", "Plugin Tool ART positioning", IPlugin::Tool },
    { "plgn_tool_baumer_camera", "fr.velmar.rd.box.PToolBaumerCamera", "PToolBaumerCamera",
        "{400dd08f-bea1-4e62-8f39-5e3add3e5b45}", "Plugin Tool Baumer Camera", IPlugin::Tool },
    { "plgn_tool_eztester", "fr.velmar.rd.box.PToolEzTester", "PToolEzTester",
        "{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}", "Plugin Tool EzTester", IPlugin::Tool },
    { "plgn_tool_gpio", "fr.velmar.rd.box.PToolGpio", "PToolGpio",
        "{78c1adc4-57e9-4b97-bb64-a19f85c099a2}", "Tool Gpio", IPlugin::Tool },
    { "plgn_tool_gpio_moxa", "fr.velmar.rd.box.PToolGpioMoxa", "PToolGpioMoxa",
        "{63bb2fd4-a6a4-44bd-95c7-37cfd9f52379}", "Tool Gpio Moxa hardware blink", IPlugin::Tool },
    { "plgn_tool_hytorc", "fr.velmar.rd.box.PToolHytorc", "PToolHytorc",
        "{258717e9-6fbb-4524-9657-5b7b2319d989}", "Plugin Tool Hytorc", IPlugin::Tool },
    { "plgn_tool_keyence_camera", "fr.velmar.rd.box.PToolKeyenceCamera", "PToolKeyenceCamera",
        "{082ce443-065d-4305-b43a-46083f5e8e20}", "Plugin Tool Keyence Camera", IPlugin::Tool },
    { "plgn_tool_mitutoyo_caliper", "fr.velmar.rd.box.PToolMitutoyoCaliper", "PToolMitutoyoCaliper",
        "{21595f2f-8c77-4288-ae49-e4126df86f16}", "Plugin Tool MitutoyoCaliper", IPlugin::Tool },
    { "plgn_tool_multispindle", "fr.velmar.rd.box.PToolMultispindle", "PToolMultispindle",
        "{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}", "Plugin Tool Multispindle", IPlugin::Tool },
    { "plgn_tool_norbar", "fr.velmar.rd.box.PToolNorbar", "PToolNorbar",
        "{0b4346b0-40e8-4b15-bf9a-52189d73900e}", "Plugin Tool Norbar", IPlugin::Tool },
    { "plgn_tool_stahlwille", "fr.velmar.rd.box.PToolStahlwille", "PToolStahlwille",
        "{f6b55182-10b3-49d0-9ac8-c82e08611dd2}", "Plugin Tool Stahlwille", IPlugin::Tool },
    { "plgn_tool_stanley", "fr.velmar.rd.box.PToolStanley", "PToolStanley",
        "{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}", "Plugin Tool Stanley", IPlugin::Tool },
    { "plgn_tool_stanley_riveter", "fr.velmar.rd.box.PToolStanleyRiveter", "PToolStanleyRiveter",
        "{9309ef4e-d324-4409-b77d-a7ef2d8537fd}", "Plugin Tool Stanley Riveter", IPlugin::Tool },
    { "plgn_tool_tohnichi_fd", "fr.velmar.rd.box.PToolTohnichiFd", "PToolTohnichiFd",
        "{096728da-2b76-4df7-8f77-e0a4585135cb}", "Plugin Tool Tohnichi fd/fdw", IPlugin::Tool },
    { "plgn_tool_tohnichi_fh", "fr.velmar.rd.box.PToolTohnichiFh", "PToolTohnichiFh",
        "{7036c10a-3f58-4087-b765-cb8f0fb8af60}", "Plugin Tool Tohnichi (fh/fhw)", IPlugin::Tool },
    { "plgn_tool_velmar_bitsockettray", "fr.velmar.rd.box.PToolVelmarBitSocketTray", "PToolVelmarBitSocketTray",
        "{4d6c6161-fa2c-42fa-9000-b7ddf321977f}", "Tool Velmar BitSocketTray", IPlugin::Tool },
    { "plgn_tool_velmar_io_screwdriver", "fr.velmar.rd.box.PToolVelmarIoScrewdriver", "PToolVelmarIoScrewdriver",
        "{d18ed0bd-b773-4a84-bb72-c8ad0ead3532}", "Plugin Tool Io screwdriver", IPlugin::Tool },
    { "plgn_tool_velmar_olvan_gpio", "fr.velmar.rd.box.PToolVelmarOlvanGpio", "PToolVelmarBitSocketTrayGpio",
        "{6d022d4d-fff5-406d-a4d2-cd342cc24516}", "Tool Velmar BitSocketTray Gpio", IPlugin::Tool },
    { "plgn_tool_velmar_pick_to_light", "fr.velmar.rd.box.PToolVelmarPickToLight", "PToolVelmarPickToLight",
        "{5b536053-f7b8-4d88-9b7b-bd510116613c}", "Tool Velmar PickToLight", IPlugin::Tool },
    { "plgn_tool_velmar_positioning", "fr.velmar.rd.box.PToolVelmarPositioning", "PToolVelmarPositioning",
        "{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}", "Plugin Tool positioning", IPlugin::Tool },
    { "plgn_tool_velmar_quendo", "fr.velmar.rd.box.PToolVelmarQuendo", "PToolVelmarQuendo",
        "{fe68f24c-ac43-4833-abc7-7d9f33744448}", "Plugin Tool Quendo", IPlugin::Tool },
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls the slot with the
// suffix _data before the test of the same name. A test and its _data slot therefore have to be
// renamed together.
class TestPluginIdentities : public QObject
{
    Q_OBJECT

private slots:
    void metaDataNamesTheInterfaceWithoutLoading_data();
    // Has to stay ahead of the loading test. QPluginLoader objects for the same file share the
    // state of the library, so after the other test isLoaded() would be true here as well.
    void metaDataNamesTheInterfaceWithoutLoading();
    void rootAndInstancesAnswerTheIdentity_data();
    void rootAndInstancesAnswerTheIdentity();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    static void shippedPluginsTable();
};

// Called from both _data slots, because Qt Test keeps a separate data table for each test
// function. Both tests thus see the same columns, even those they do not fetch.
void TestPluginIdentities::shippedPluginsTable()
{
    // The names and types given here are the contract with the QFETCH lines: each of those must
    // repeat a column name and its exact type, or the test run is aborted.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("interfaceId");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<QString>("name");
    // The kind travels as int, so the enum needs no metatype registration for the column, and a
    // mismatch is printed as two numbers.
    QTest::addColumn<int>("type");
    for (const ShippedPlugin &plugin : c_shippedPlugins) {
        // The values must be streamed in the order of the addColumn() calls. The tag allows a
        // single plug-in to be run: rootAndInstancesAnswerTheIdentity:plgn_step_gpio as an
        // argument runs just that row. A UUID text that does not parse becomes a null QUuid, so a
        // typing error in the table shows up later as a mismatch with pluginUuid().
        QTest::newRow(plugin.target) << StationTest::pluginFile(QString::fromLatin1(plugin.target))
                                     << QString::fromLatin1(plugin.interfaceId)
                                     << QString::fromLatin1(plugin.className)
                                     << QUuid::fromString(QLatin1String(plugin.uuid))
                                     << QString::fromLatin1(plugin.name) << int(plugin.type);
    }
}

void TestPluginIdentities::metaDataNamesTheInterfaceWithoutLoading_data()
{
    shippedPluginsTable();
}

void TestPluginIdentities::metaDataNamesTheInterfaceWithoutLoading()
{
    QFETCH(QString, file);
    QFETCH(QString, interfaceId);
    QFETCH(QString, className);

    QPluginLoader loader(file);
    // Reads the JSON that Q_PLUGIN_METADATA put into the library, without running any of its code.
    // The object is empty if the file is missing or is no Qt plug-in, and errorString() then gives
    // the reason in the test output.
    const QJsonObject metaData = loader.metaData();
    QVERIFY2(!metaData.isEmpty(), qPrintable(loader.errorString()));
    // Comes after metaData(), so that it proves that reading the identity alone leaves the library
    // unloaded.
    QVERIFY(!loader.isLoaded());
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), interfaceId);
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), className);
}

void TestPluginIdentities::rootAndInstancesAnswerTheIdentity_data()
{
    shippedPluginsTable();
}

// Each check returns from the function when it fails, so the pointer checks protect the calls
// after them, and the run goes on with the next row.
void TestPluginIdentities::rootAndInstancesAnswerTheIdentity()
{
    QFETCH(QString, file);
    QFETCH(QString, className);
    QFETCH(QUuid, uuid);
    QFETCH(QString, name);
    QFETCH(int, type);
    // One expected version for all rows, not a column of the table. A plug-in that moves to
    // another version fails here until the version is made a value of its row.
    const quint64 version = versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));

    // The root stays loaded, as it does in the station: the library is never unloaded.
    QPluginLoader loader(file);
    // Loads the library if needed and returns its one root object. The root belongs to the
    // library, so it must not be deleted here.
    QObject *rootObject = loader.instance();
    QVERIFY2(rootObject, qPrintable(loader.errorString()));
    // Gives null if the class does not announce IPlugin to the meta-object system, even if the
    // library loaded without error.
    auto *root = qobject_cast<IPlugin *>(rootObject);
    QVERIFY(root);
    // The root stands for the plug-in as such and carries no object id. Only what createInstance()
    // returns is bound to one.
    QVERIFY(root->objectUuid().isNull());
    QCOMPARE(root->pluginUuid(), uuid);
    QCOMPARE(root->pluginName(), name);
    QCOMPARE(int(root->pluginType()), type);
    QCOMPARE(root->pluginVersion(), version);

    // A fresh random id for each row, so the comparison further down can succeed only if
    // createInstance() passed on this very id.
    const QUuid objectId = QUuid::createUuid();
    // The caller owns the new instance, and the scoped pointer deletes it even when a later check
    // returns early. The library is still loaded at that point, so the code of the destructor is
    // available. Deletion goes through an IPlugin pointer and so relies on a virtual destructor.
    QScopedPointer<IPlugin> made(root->createInstance(objectId));
    QVERIFY(made);
    const DAbstractPlugin *instance = DAbstractPlugin::fromIPlugin(made.data());
    QVERIFY(instance);
    // A plug-in that handed out its own root would still pass the comparisons of UUID, name, kind
    // and version below, since the root has already met them.
    QVERIFY(instance != rootObject);
    // The meta-object gives the name with its namespace, the table without it. For "PStepGpio" a
    // name such as "Any::PStepGpio" passes, while "PStepGpio" without a namespace and
    // "Any::OtherPStepGpio" fail, because the "::" must stand directly before the class name.
    QVERIFY(QByteArray(instance->metaObject()->className()).endsWith("::" + className.toLatin1()));
    // Compares addresses: a class has one static meta-object, so equality means that root and
    // instance are of the same class, and the name check above holds for the root too.
    QCOMPARE(instance->metaObject(), rootObject->metaObject());
    // A parent would delete the instance as its child, in conflict with the ownership taken by the
    // scoped pointer.
    QVERIFY(!instance->parent());
    QCOMPARE(instance->objectUuid(), objectId);
    QCOMPARE(instance->pluginUuid(), uuid);
    QCOMPARE(instance->pluginName(), name);
    QCOMPARE(int(instance->pluginType()), type);
    QCOMPARE(instance->pluginVersion(), version);
}

// Supplies main() with an application object whose class depends on the Qt modules linked in.
// Since the Q_OBJECT class is defined in a .cpp, the moc output has to be included after it, or
// its meta-object code would be missing at link time.
QTEST_MAIN(TestPluginIdentities)
#include "tst_plugin_identities.moc"
