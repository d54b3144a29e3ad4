#include "p_device_moxa_iologic.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_getInfo.h"
#include "d_cmd_getValue.h"
#include "d_cmd_getValues.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setValue.h"
#include "d_cmd_setValues.h"
#include "d_cmd_setValuesWithPulse.h"
#include "d_moxa_channel.h"
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QJsonValue>
#include <QtQml>

namespace MoxaIoLogicDevice {

namespace {

const QString c_channels = QStringLiteral("channels");

// Every instance's constructor asks for the registration; QML needs it once.
void registerQmlTypes()
{
    static const bool registered = [] {
        qmlRegisterType<DMoxaChannel>("PlgLibDeviceMoxaIoLogic", 1, 0, "DMoxaChannel");
        qmlRegisterType<BeMaintenanceDeviceMoxaIoLogic>("PlgLibDeviceMoxaIoLogic", 1, 0, "BeMaintenanceDeviceMoxaIoLogic");
        qmlRegisterUncreatableType<OLM_DMoxaChannel>(
            "PlgLibDeviceMoxaIoLogic", 1, 0, "OLM_DMoxaChannel", QStringLiteral("The channel list belongs to its back-end"));
        return true;
    }();
    Q_UNUSED(registered)
}

//! A property read from the configuration tree comes as a JSON value.
QString propertyText(const QVariant &value)
{
    if (value.userType() == QMetaType::QJsonValue)
        return value.value<QJsonValue>().toVariant().toString();
    return value.toString();
}

//! \a earlier with every entry of \a later put in, maps merged the same way.
QVariantMap mergedInto(QVariantMap earlier, const QVariantMap &later)
{
    for (auto it = later.constBegin(); it != later.constEnd(); ++it) {
        const auto existing = earlier.find(it.key());
        if (existing != earlier.end() && existing->userType() == QMetaType::QVariantMap
            && it.value().userType() == QMetaType::QVariantMap)
            *existing = mergedInto(existing->toMap(), it.value().toMap());
        else
            earlier.insert(it.key(), it.value());
    }
    return earlier;
}

} // namespace

PDeviceMoxaIoLogic::PDeviceMoxaIoLogic(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    registerQmlTypes();
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
    if (!objectId.isNull())
        connect(this, &DAbstractPlugin::sigInstanceInitDone, this, &PDeviceMoxaIoLogic::sltInstanceInitDone,
            Qt::DirectConnection);
}

const char *PDeviceMoxaIoLogic::pluginSubTypeName() const
{
    return "";
}

void PDeviceMoxaIoLogic::initPluginCommands()
{
    // Initialised first: the parameters are in, the table can be chosen now.
    if (isInitDone())
        selectChannelTable();
    initAbstractCommands();
    declareInstructionCommand(new DCmdGetInfo(this));
    declareInstructionCommand(new DCmdGetValue(this));
    declareInstructionCommand(new DCmdGetValues(this));
    declareInstructionCommand(new DCmdSetValue(this));
    declareInstructionCommand(new DCmdSetValues(this));
    declareInstructionCommand(new DCmdSetValuesWithPulse(this));
    declareInstructionCommand(new DCmdListenEvents(this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

void PDeviceMoxaIoLogic::sltInstanceInitDone(const QUuid &objectId, bool doneOk)
{
    // Commands not declared yet: initPluginCommands() chooses the table.
    if (objectId != objectUuid() || !doneOk || commandNames().isEmpty())
        return;
    selectChannelTable();
}

void PDeviceMoxaIoLogic::selectChannelTable()
{
    const QString reference = propertyText(getProperty(QStringLiteral("reference")));
    if (reference.isEmpty())
        return;
    const QVariantMap tables = getFromParameters(QStringLiteral("parameters")).toMap();
    // A reference ending in a blank has an empty last word: the key is "_channels".
    const QString key = reference.split(QLatin1Char(' ')).constLast() + QStringLiteral("_channels");
    const QVariant table = tables.value(key);
    if (!table.isValid()) {
        D_LOG(critical) << "PDeviceMoxaIoLogic: no channel table for reference" << reference;
        return;
    }
    QVariantMap &parameters = instanceParameters();
    const QVariant earlier = parameters.value(c_channels);
    if (earlier.userType() == QMetaType::QVariantMap && table.userType() == QMetaType::QVariantMap)
        parameters.insert(c_channels, mergedInto(earlier.toMap(), table.toMap()));
    else
        parameters.insert(c_channels, table);
}

} // namespace MoxaIoLogicDevice
