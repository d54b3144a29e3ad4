#include "be_maintenance_plugin.h"

namespace QuendoDevice {

const QMap<QString, DQuendoChannel::EnChannelType> DQuendoChannel::c_channelTypesMap {
    { QStringLiteral("direction"), DQuendoChannel::CeCtString },
    { QStringLiteral("motorRun"), DQuendoChannel::CeCtBool },
    { QStringLiteral("currentPreset"), DQuendoChannel::CeCtString },
};

const QStringList DQuendoChannel::c_directionCodeToString { QStringLiteral("Fastening"), QStringLiteral("Loosening"),
    QString(), QString() };

const QMap<QString, int> BeMaintenanceDeviceQuendo::c_commandsChannelsIndex {
    { QStringLiteral("setLock"), 100 },
    { QStringLiteral("setProgram"), 200 },
    { QStringLiteral("setDirection"), 300 },
};

DQuendoChannel::DQuendoChannel(QObject *parent)
    : DObject(QStringLiteral("DQuendoChannel"), parent)
{
}

QSharedPointer<DQuendoChannel> DQuendoChannel::create(const QString &id, const QString &name)
{
    auto channel = QSharedPointer<DQuendoChannel>::create();
    channel->m_id = id;
    channel->m_name = name;
    channel->m_type = c_channelTypesMap.value(id, CeCtUnknown);
    return channel;
}

void DQuendoChannel::setValue(const QVariant &value)
{
    QVariant shown = value;
    bool numeric = false;
    const int code = value.toInt(&numeric);
    if (m_id == QLatin1String("direction") && numeric && code >= 0 && code < c_directionCodeToString.size())
        shown = c_directionCodeToString.at(code);
    if (shown == m_value)
        return;
    m_value = shown;
    emit valueChanged();
}

BeMaintenanceDeviceQuendo::BeMaintenanceDeviceQuendo(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibDeviceQuendo"), parent)
{
}

void BeMaintenanceDeviceQuendo::setConnectionPath(const QString &path)
{
    if (path == m_connectionPath)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceDeviceQuendo::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    emit versionChanged();
}

void BeMaintenanceDeviceQuendo::setDeviceInfo(const QVariantList &deviceInfo)
{
    m_deviceInfo = deviceInfo;
    emit channelsModelChanged();
}

void BeMaintenanceDeviceQuendo::setLock(const bool &lockStatus)
{
    queueCommand(QStringLiteral("setLock"), { { QStringLiteral("lock"), lockStatus ? 1 : 0 } });
}

void BeMaintenanceDeviceQuendo::setProgram(const QString &program)
{
    queueCommand(QStringLiteral("setProgram"), { { QStringLiteral("program"), program } });
}

void BeMaintenanceDeviceQuendo::setDirection(const bool &directionStatus)
{
    queueCommand(QStringLiteral("setDirection"), { { QStringLiteral("direction"), directionStatus ? 1 : 0 } });
}

void BeMaintenanceDeviceQuendo::queueCommand(const QString &command, const QVariantMap &parameters)
{
    queueTreatment(c_commandsChannelsIndex.value(command), command, parameters);
}

} // namespace QuendoDevice
