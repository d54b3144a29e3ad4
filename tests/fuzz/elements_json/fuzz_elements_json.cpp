// An elements.json as a configuration update, a profile or an editor brings
// it: the bytes are the file, which the workspace loads as the station does
// at start (the element records, their links, parameters and channels), over
// a plug-in manager of this target that builds every requested instance at
// once and answers every initialisation, so that the whole loading chain
// runs. The workspace then writes the file back and unloads everything.

#include "fuzz_files.h"
#include "fuzz_target.h"

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/plugin/i_plugin.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/workplace/workspace/workspace.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

namespace {

/*
 * The plug-in manager as the workspace sees it: every requested instance is
 * built at once, as a driver, a device or a tool chosen by its plug-in id,
 * with a description of its own channels and parameters, and every
 * initialisation succeeds. Bus messages are taken and dropped.
 */
class InstantManager : public QObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    //! Counts what the manager did, so that the caller knows when the chain stands still.
    int activity = 0;

public Q_SLOTS:
    void sltReceiveMessage(qulonglong, const QUuid &, const QUuid &, IMessenger::EnMessageType,
                           const QVariantMap &) override
    {
        ++activity;
    }

    void sltCreatePluginInstance(const QUuid &pluginId, const QUuid &objectId)
    {
        ++activity;
        static const int types[] = {IPlugin::Driver, IPlugin::Device, IPlugin::Tool};
        const int type = types[pluginId.data1 % 3];
        const QVariantList channels{QVariantMap{{QStringLiteral("id"), QStringLiteral("1")},
                                                {QStringLiteral("name"), QStringLiteral("IN1")}}};
        const QVariantList parameters{QVariantMap{{QStringLiteral("id"), QStringLiteral("address")},
                                                  {QStringLiteral("value"), QStringLiteral("127.0.0.1")},
                                                  {QStringLiteral("visibility"), QStringLiteral("public")}}};
        const pDElement instance = DElement::create({
            {QStringLiteral("pluginType"), type},
            {QStringLiteral("toolType"), int(pluginId.data2 % 8) - 1},
            {QStringLiteral("pluginId"), pluginId},
            {QStringLiteral("objectId"), objectId},
            {QStringLiteral("pluginName"), QStringLiteral("fuzz")},
            {QStringLiteral("reference"), QStringLiteral("FZ 1")},
            {QStringLiteral("channels"), channels},
            {QStringLiteral("parameters"), parameters},
            {QStringLiteral("driverDefaultParameters"), parameters},
        });
        emit sigPluginInstanceCreated(objectId, instance, true);
    }

    void sltDeletePluginInstance(const QUuid &objectId)
    {
        ++activity;
        emit sigPluginInstanceDeleted(objectId);
    }

    void sltInitPluginInstance(const QUuid &objectId, const QVariantMap &, const QVariantMap &)
    {
        ++activity;
        emit sigInstanceInitDone(objectId, true);
    }

Q_SIGNALS:
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                        const QVariantMap &message) override;
    void sigPluginInstanceCreated(const QUuid &objectId, const pDElement &element, bool doneOk);
    void sigPluginInstanceDeleted(const QUuid &objectId);
    void sigInstanceInitDone(const QUuid &objectId, bool doneOk);
};

InstantManager *s_manager = nullptr;

// Runs the queued exchanges between the workspace and the manager until
// they stand still; a chain is never longer than the file's elements.
void settle()
{
    for (int round = 0; round < 100000; ++round) {
        const int before = s_manager->activity;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (s_manager->activity == before && round > 0)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    PreConfiguration::overrideDataStorageRootPath(StationFuzz::keptFolder() + QStringLiteral("/storage"));
    PreConfiguration::init(QCoreApplication::instance());
    // Nothing here may reach the machine's own GPIO.
    PreConfiguration::updateData(
        QStringLiteral("internalGpioBasePath"), QString(StationFuzz::keptFolder() + QStringLiteral("/gpio")));
    qRegisterMetaType<pDElement>();
    s_manager = new InstantManager;
    setPluginsManagerToConnect(s_manager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QString scratch = StationFuzz::scratchFolder();
    const QString elementsFile = scratch + QStringLiteral("/config/elements.json");
    StationFuzz::writeInput(elementsFile, StationFuzz::bytes(data, size));

    {
        Workspace workspace(nullptr, QSharedPointer<QJsonObject>::create());
        workspace.initialize(elementsFile);
        settle();
        workspace.saveSettings();
        workspace.unloadAll();
        settle();
    }
    settle();
    StationFuzz::requireConfined(scratch, {scratch + QStringLiteral("/config")});
    return 0;
}

#include "fuzz_elements_json.moc"
