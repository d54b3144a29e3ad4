/*
 * Runs the tray panel by queueing treatments and applying their replies. Once the base class
 * signals that it is initialized, the single alarm channel enters the model; each poll then queues
 * a read under the channel's model index, and the reply comes back to applyTreatmentReply with
 * that index and command. Program selections share the queue under an index of their own, so polls
 * and selections hold each other back.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QtQml>

namespace BitSocketTrayTool {

namespace {

const QString c_alarmCommand = QStringLiteral("getAlarmStatus");

} // namespace

// Lies outside the model's positions: the alarm channel sits at 0, and getChannelAt(100) gives
// null with such a short list.
const QMap<QString, int> BeMaintenanceToolOlvan::c_commandsChannelsIndex {
    { QStringLiteral("setBit"), 100 },
};

BeMaintenanceToolOlvan::BeMaintenanceToolOlvan(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolOlvan"), parent)
{
    // Direct, so the channel is in the model before the emitting code goes on.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolOlvan::initBackend,
        Qt::DirectConnection);
    // Queued, so a click is handled only after control returns to the event loop.
    connect(this, &BeMaintenanceToolOlvan::delayingClickedOnChannel, this, &BeMaintenanceToolOlvan::clickedOnChannel,
        Qt::QueuedConnection);
}

void BeMaintenanceToolOlvan::initBackend()
{
    const QSharedPointer<DOlvanChannel> alarm
        = DOlvanChannel::create({ { QStringLiteral("id"), QStringLiteral("alarmOutput") },
            { QStringLiteral("name"), QStringLiteral("Lock status") } });
    if (!alarm)
        return;
    // Completed before the append, so that whoever the model notifies sees the read command and
    // type already set.
    alarm->setReadCommand(c_alarmCommand);
    alarm->setType(DOlvanChannel::CeCtBool);
    m_channelsModel.append(alarm);
    emit channelsModelChanged();
}

QSharedPointer<DOlvanChannel> BeMaintenanceToolOlvan::getChannelAt(int index) const
{
    if (index < 0 || index >= m_channelsModel.m_items.size())
        return {};
    return m_channelsModel.m_items.at(index);
}

void BeMaintenanceToolOlvan::updateChannelsValue()
{
    // Tested once ahead of the loop; inside it, the first channel's own read would count as
    // pending and the remaining channels would be skipped.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_channelsModel.length(); ++index) {
        const QSharedPointer<DOlvanChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << "BeMaintenanceToolOlvan::updateChannelsValue: channel is null at index" << index;
            continue;
        }
        queueTreatment(index, c_alarmCommand, { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeMaintenanceToolOlvan::setProgram(const QString &program)
{
    bool isNumber = false;
    // Base 10 is fixed: "12" gives 12, while "0x12" or an empty text leaves isNumber false.
    const int number = program.toInt(&isNumber, 10);
    if (!isNumber)
        return;
    // Refused by the queue while the previous selection waits for its reply.
    queueTreatment(c_commandsChannelsIndex.value(QStringLiteral("setBit")), QStringLiteral("setBit"),
        { { QStringLiteral("program"), number } });
}

void BeMaintenanceToolOlvan::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DOlvanChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolOlvan::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    // The tray has no command that switches a channel: whatever were queued would only be refused.
    D_LOG(critical) << "BeMaintenanceToolOlvan::clickedOnChannel: no switch command for channel" << channel->id();
}

bool BeMaintenanceToolOlvan::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    // Replies to "setBit" carry index 100 and belong to no channel, so they go to the base class
    // before the look-up below.
    if (command != c_alarmCommand)
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    const QSharedPointer<DOlvanChannel> channel = getChannelAt(index);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolOlvan::applyTreatmentReply: channel is null at index" << index;
        return false;
    }
    // A reply without "ready" counts as not ready: the lamp goes on.
    return channel->setValue(reply.value(QStringLiteral("ready")));
}

void registerPanelTypes()
{
    // The initializer of a function-local static runs once, even with concurrent callers; later
    // calls find it set and register nothing.
    static const bool registered = [] {
        const char module[] = "PlgLibToolOlvan";
        qmlRegisterType<BeMaintenanceToolOlvan>(module, 1, 0, "BeMaintenanceToolOlvan");
        qmlRegisterType<DOlvanChannel>(module, 1, 0, "DOlvanChannel");
        qmlRegisterUncreatableType<OLM_DOlvanChannel>(module, 1, 0, "OLM_DOlvanChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace BitSocketTrayTool
