/*
 * Queues the reads and clicks of a tool's status channels as treatments and hands their replies to
 * the channel or to the base class. An empty command marks a click and a non-empty one a read,
 * which is how applyTreatmentReply tells the two apart. A click that can't be queued is held in
 * m_heldClicks until treatmentReleased reports its index, then made again.
 */
#include <tool_panel/be_tool_channels_backend.h>

#include <utilities/logging/d_utilities_log.h>

#include <QMetaObject>

namespace ToolPanel {

const QMap<QString, int> BeToolChannelsBackend::c_commandsChannelsIndex;

BeToolChannelsBackend::BeToolChannelsBackend(const QString &moduleName, const QString &className,
                                             const char *permanentTextId, ReplyOrder replyOrder, QObject *parent)
    : BeToolMaintenanceBackend(moduleName, className, permanentTextId, parent)
    , m_replyOrder(replyOrder)
{
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeToolChannelsBackend::initBackend,
            Qt::DirectConnection);
}

BeToolChannelsBackend::~BeToolChannelsBackend() = default;

void BeToolChannelsBackend::initBackend()
{
    // The tools configure no status channel: nothing to set up.
}

void BeToolChannelsBackend::updateChannelsValue()
{
    // Skips the whole refresh while treatments are pending, so reads don't pile up behind a slow
    // tool.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < channelCount(); ++index) {
        const QSharedPointer<DToolPanelChannel> channel = channelAt(index);
        if (!channel) {
            D_LOG(critical) << qPrintable(className() + QStringLiteral("::updateChannelsValue: channel is null at index"))
                            << index;
            // A null channel costs only its own read; the loop goes on with the next index.
            continue;
        }
        queueTreatment(index, channel->readCommand(), { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeToolChannelsBackend::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DToolPanelChannel> channel = channelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << qPrintable(className() + QStringLiteral("::clickedOnChannel: channel is null at index"))
                        << channelIndex;
        return;
    }
    // A click asks for the opposite of the value held: false, or no value yet, sends true.
    const QVariantMap parameters { { QStringLiteral("channel"), channel->id() },
                                   { QStringLiteral("value"), !channel->value().toBool() } };
    if (queueTreatment(channelIndex, QString(), parameters))
        return;
    // One held click per channel: a further click on it is dropped without a second signal.
    if (m_heldClicks.contains(channelIndex))
        return;
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

void BeToolChannelsBackend::treatmentReleased(int index, const QString &command, bool result)
{
    BeToolMaintenanceBackend::treatmentReleased(index, command, result);
    // Taking the index out first means one replay per held click, whatever the result was. The
    // replay works out the value to send afresh.
    if (!m_heldClicks.remove(index))
        return;
    // After the release is over, so that the held click finds its index free.
    QMetaObject::invokeMethod(
        this, [this, index] { clickedOnChannel(index); }, Qt::QueuedConnection);
}

bool BeToolChannelsBackend::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    if (m_replyOrder == ReplyOrder::CommandFirst && !command.isEmpty())
        return BeToolMaintenanceBackend::applyTreatmentReply(index, command, reply);
    // A click's reply needs the channel in either order; with CommandFirst a read's reply has
    // already gone to the base class without this check.
    const QSharedPointer<DToolPanelChannel> channel = channelAt(index);
    if (!channel) {
        D_LOG(critical) << qPrintable(className() + QStringLiteral("::applyTreatmentReply: channel is null at index"))
                        << index;
        return false;
    }
    if (!command.isEmpty())
        return BeToolMaintenanceBackend::applyTreatmentReply(index, command, reply);
    return channel->setValue(reply.value(QStringLiteral("cmd_success")));
}

} // namespace ToolPanel
