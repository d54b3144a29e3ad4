/*
 * Turns the panel's calls into treatments queued with the base class, and takes the replies back
 * through applyTreatmentReply. Each treatment goes in under an integer index: channel reads and
 * clicks use the channel's position in m_statusChannelsModel, while the manual commands use fixed
 * numbers from a table. Both share that one number space, so the two ranges must stay apart.
 * Property setters and resetBackend announce a change only when there is one.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

namespace HaitorDevice {

// Starts at 100 so that channel positions, which count from 0, stay clear of the commands as long
// as the list holds at most 100 channels.
const QMap<QString, int> BeMaintenanceDeviceHaitor::c_commandsChannelsIndex {
    { QStringLiteral("setLock"), 100 },
    { QStringLiteral("setProgram"), 200 },
    { QStringLiteral("setDirection"), 300 },
};

BeMaintenanceDeviceHaitor::BeMaintenanceDeviceHaitor(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibDeviceHaitor"), parent)
{
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceDeviceHaitor::initBackend,
        Qt::DirectConnection);
    // Queued, because clickedOnChannel emits this signal itself when it is refused: a direct
    // connection would call it again at once and recurse for as long as the refusal lasts.
    connect(this, &BeMaintenanceDeviceHaitor::delayingClickedOnChannel, this,
        &BeMaintenanceDeviceHaitor::clickedOnChannel, Qt::QueuedConnection);
}

void BeMaintenanceDeviceHaitor::initBackend()
{
}

void BeMaintenanceDeviceHaitor::setConnectionPath(const QString &path)
{
    if (path == m_connectionPath)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceDeviceHaitor::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    emit versionChanged();
}

QSharedPointer<DHaitorChannel> BeMaintenanceDeviceHaitor::getChannelAt(int index) const
{
    if (index < 0 || index >= m_statusChannelsModel.m_items.size())
        return QSharedPointer<DHaitorChannel>();
    return m_statusChannelsModel.m_items.at(index);
}

void BeMaintenanceDeviceHaitor::queueCommand(const QString &command, const QVariantMap &parameters)
{
    // A name without a table entry falls back to 0, which is also the first channel's index, so a
    // new command needs its own entry.
    queueTreatment(c_commandsChannelsIndex.value(command, 0), command, parameters);
}

void BeMaintenanceDeviceHaitor::setLock(bool lockStatus)
{
    queueCommand(QStringLiteral("setLock"), { { QStringLiteral("lock"), lockStatus } });
}

void BeMaintenanceDeviceHaitor::setProgram(const QString &program)
{
    // "12" passes as 12; "", "abc", "1.5" and "-3" queue nothing.
    bool whole = false;
    const int progId = program.toInt(&whole, 10);
    if (!whole || progId < 0)
        return;
    queueCommand(QStringLiteral("setProgram"), { { QStringLiteral("progId"), progId } });
}

void BeMaintenanceDeviceHaitor::setDirection(bool directionStatus)
{
    queueCommand(QStringLiteral("setDirection"), { { QStringLiteral("direction"), directionStatus } });
}

void BeMaintenanceDeviceHaitor::updateChannelsValue()
{
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_statusChannelsModel.length(); ++index) {
        const QSharedPointer<DHaitorChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceDeviceHaitor::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        queueTreatment(index, channel->readCommand(), { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeMaintenanceDeviceHaitor::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DHaitorChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceDeviceHaitor::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // The new value is the inverse of the one held now, so a stored true sends false. A retried
    // click comes through here again and inverts whatever the channel holds by then.
    if (!queueTreatment(channelIndex, QString(),
            { { QStringLiteral("channel"), channel->id() }, { QStringLiteral("value"), !channel->value().toBool() } }))
        emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceDeviceHaitor::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    // Only a register read carries a channel value, in "cmd_success"; for other commands the same
    // key is a plain success flag, false when absent.
    if (command == QLatin1String("getRegister")) {
        const QSharedPointer<DHaitorChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceDeviceHaitor::applyTreatmentReply: channel is null at index" << index;
            return false;
        }
        return channel->setValue(reply.value(QStringLiteral("cmd_success")));
    }
    return reply.value(QStringLiteral("cmd_success"), false).toBool();
}

void BeMaintenanceDeviceHaitor::resetBackend()
{
    // The element also marks that there is something to clear: a second reset in a row returns
    // here and emits nothing.
    if (!element)
        return;
    element.reset();
    m_statusChannelsModel.clear();
    emit channelsModelChanged();
    m_channelsByName.clear();
}

} // namespace HaitorDevice
