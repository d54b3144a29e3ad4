#include "be_maintenance_op_device.h"

#include "d_utilities_log.h"

namespace OpDevice {

const QMap<QString, DOpDeviceChannel::EnChannelType> DOpDeviceChannel::c_channelTypesMap {
    { QStringLiteral("direction"), CeCtString },
    { QStringLiteral("motorRun"), CeCtBool },
    { QStringLiteral("currentPreset"), CeCtString },
};

const QStringList DOpDeviceChannel::c_directionCodeToString { QStringLiteral("Fastening"), QStringLiteral("Loosening"),
    QString(), QString() };

const QMap<QString, int> BeMaintenanceOpDevice::c_commandsChannelsIndex {
    { QStringLiteral("setLock"), 100 },
    { QStringLiteral("setProgram"), 200 },
    { QStringLiteral("setDirection"), 300 },
};

DOpDeviceChannel::DOpDeviceChannel(const QString &className, QObject *parent)
    : DObject(className, parent)
{
}

void DOpDeviceChannel::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void DOpDeviceChannel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DOpDeviceChannel::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void DOpDeviceChannel::setType(EnChannelType type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

bool DOpDeviceChannel::setValue(const QVariant &value)
{
    QVariant newValue;
    if (value.canConvert<QVariantList>() && value.userType() != QMetaType::QString) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            newValue = list.first();
            if (m_id == QLatin1String("direction"))
                newValue = c_directionCodeToString.value(list.first().toInt());
        }
    } else if (value.canConvert<bool>() && value.userType() != QMetaType::QVariantMap) {
        newValue = c_directionCodeToString.value(value == QVariant(1) ? 1 : 0);
    } else {
        return false;
    }
    if (newValue != m_value) {
        m_value = newValue;
        emit valueChanged();
    }
    return true;
}

void DOpDeviceChannel::fill(const QVariantMap &definition)
{
    setId(definition.value(QStringLiteral("id")).toString());
    setName(definition.value(QStringLiteral("name")).toString());
    const QVariant entries = definition.value(QStringLiteral("value"));
    if (entries.userType() != QMetaType::QVariantList)
        return;
    for (const QVariant &entry : entries.toList()) {
        if (entry.userType() == QMetaType::QVariantMap
            && entry.toMap().value(QStringLiteral("id")).toString() == QLatin1String("type"))
            setType(c_channelTypesMap.value(m_id, CeCtUnknown));
    }
}

BeMaintenanceOpDevice::BeMaintenanceOpDevice(const QString &className, const QString &logPrefix, QObject *parent)
    : DAbstractPluginBackend(className, parent)
    , m_logPrefix(logPrefix)
{
}

void BeMaintenanceOpDevice::setConnectionPath(const QString &path)
{
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceOpDevice::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

QSharedPointer<DOpDeviceChannel> BeMaintenanceOpDevice::getChannelAt(int index) const
{
    return m_statusModel.m_items.value(index);
}

void BeMaintenanceOpDevice::setLock(const bool &lockStatus)
{
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("setLock")), QStringLiteral("setLock"),
        { { QStringLiteral("lock"), lockStatus ? 1 : 0 } });
}

void BeMaintenanceOpDevice::setProgram(const QString &program)
{
    bool ok = false;
    const int number = program.toInt(&ok, 10);
    if (!ok || number < 0)
        return;
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("setProgram")), QStringLiteral("setProgram"),
        { { QStringLiteral("program"), number } });
}

void BeMaintenanceOpDevice::setDirection(const bool &directionStatus)
{
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("setDirection")), QStringLiteral("setDirection"),
        { { QStringLiteral("direction"), directionStatus ? 1 : 0 } });
}

bool BeMaintenanceOpDevice::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    if (command != QLatin1String("getRegister"))
        return reply.value(QStringLiteral("cmd_success")).toBool();
    if (const QSharedPointer<DOpDeviceChannel> channel = getChannelAt(index))
        return channel->setValue(reply.value(QStringLiteral("cmd_success")));
    D_LOG(critical) << m_logPrefix + QStringLiteral("applyTreatmentReply: channel is null at index") << index;
    return false;
}

} // namespace OpDevice
