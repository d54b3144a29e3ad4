/*
 * Turns presses and status reads into treatments queued with the base class, each under an index.
 * A status row uses its position in m_statusModel as that index, a command its number from
 * c_commandsChannelsIndex. Replies come back through applyTreatmentReply(), which finds the row
 * again by the index, and treatmentReleased() then sends a click that was held while its index was
 * busy.
 */
#include <device_panel/be_maintenance_device_panel.h>

#include <utilities/logging/d_utilities_log.h>

namespace DevicePanel {

// These indexes stay clear of the row positions as long as a panel has at most 100 rows. A new
// command needs its entry here, because queueCommand() falls back to 0, the first row's index.
const QMap<QString, int> BeMaintenanceDevicePanel::c_commandsChannelsIndex {
    { QStringLiteral("setLock"), 100 },
    { QStringLiteral("setProgram"), 200 },
    { QStringLiteral("setDirection"), 300 },
};

// Takes over the given status model or makes an empty one for null, so m_statusModel can be used
// without a test.
BeMaintenanceDevicePanel::BeMaintenanceDevicePanel(const QString &className, const QString &logPrefix,
                                                   const Dialect &dialect, QObject *parent,
                                                   std::unique_ptr<OLM_DDevicePanelChannel> statusModel)
    : DAbstractPluginBackend(className, parent)
    , m_logPrefix(logPrefix)
    , m_dialect(dialect)
    , m_statusModel(statusModel ? std::move(statusModel) : std::make_unique<OLM_DDevicePanelChannel>())
{
    // A lambda, so that the derived class's initBackend() runs, never this class's.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, [this] { initBackend(); },
        Qt::DirectConnection);
}

void BeMaintenanceDevicePanel::setConnectionPath(const QString &path)
{
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceDevicePanel::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

QSharedPointer<DDevicePanelChannel> BeMaintenanceDevicePanel::getChannelAt(int index) const
{
    // value() gives a null pointer for an index outside the list, so callers test the channel
    // before using it.
    return m_statusModel->m_items.value(index);
}

void BeMaintenanceDevicePanel::appendChannel(const QSharedPointer<DDevicePanelChannel> &channel)
{
    m_statusModel->append(channel);
}

void BeMaintenanceDevicePanel::queueCommand(const QString &command, const QVariantMap &parameters)
{
    // A press while the same command still waits is dropped: the queue refuses it.
    queueTreatment(c_commandsChannelsIndex.value(command, 0), command, parameters);
}

void BeMaintenanceDevicePanel::setLock(const bool &lockStatus)
{
    queueCommand(QStringLiteral("setLock"), { { QStringLiteral("lock"), lockStatus ? 1 : 0 } });
}

void BeMaintenanceDevicePanel::setProgram(const QString &program)
{
    // "12" goes out as 12, while "", "abc", "1.5", "-1" and a number too large for an int are
    // dropped without a message.
    bool whole = false;
    const int number = program.toInt(&whole, 10);
    if (!whole || number < 0)
        return;
    queueCommand(QStringLiteral("setProgram"), { { m_dialect.programKey, number } });
}

void BeMaintenanceDevicePanel::setDirection(const bool &directionStatus)
{
    queueCommand(QStringLiteral("setDirection"), { { QStringLiteral("direction"), directionStatus ? 1 : 0 } });
}

void BeMaintenanceDevicePanel::updateChannelsValue()
{
    // A refresh is skipped whole while treatments are pending, so repeated calls do not pile up
    // reads.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_statusModel->length(); ++index) {
        const QSharedPointer<DDevicePanelChannel> channel = getChannelAt(index);
        if (!channel) {
            D_LOG(critical) << qUtf8Printable(m_logPrefix + QStringLiteral("updateChannelsValue: channel is null at index")) << index;
            continue;
        }
        // The reply is matched to its row by this index alone, so rows must keep their positions
        // while reads wait.
        queueTreatment(index, channel->readCommand(), { { QStringLiteral("channel"), channel->id() } });
    }
}

void BeMaintenanceDevicePanel::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DDevicePanelChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << qUtf8Printable(m_logPrefix + QStringLiteral("clickedOnChannel: channel is null at index")) << channelIndex;
        return;
    }
    // The click asks for the opposite of the row's last value; a row not read yet counts as false
    // and asks for true.
    if (queueTreatment(channelIndex, QString(),
            { { QStringLiteral("channel"), channel->id() }, { QStringLiteral("value"), !channel->value().toBool() } }))
        return;
    if (m_heldClicks.contains(channelIndex))
        return;
    // Only the index is held, one click per row: the value is worked out again when the click is
    // sent.
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceDevicePanel::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    if (command != QLatin1String("getRegister"))
        return reply.value(m_dialect.resultKey).toBool();
    // A reply without the value key gives an invalid QVariant, which
    // DDevicePanelChannel::setValue() refuses, so the row keeps its value.
    if (const QSharedPointer<DDevicePanelChannel> channel = getChannelAt(index))
        return channel->setValue(reply.value(m_dialect.readValueKey));
    D_LOG(critical) << qUtf8Printable(m_logPrefix + QStringLiteral("applyTreatmentReply: channel is null at index")) << index;
    return false;
}

// The index leaves the set before the click is repeated, so clickedOnChannel() can hold it anew if
// the queue refuses again.
void BeMaintenanceDevicePanel::treatmentReleased(int index, const QString &command, bool result)
{
    Q_UNUSED(command)
    Q_UNUSED(result)
    // The base releases every treatment, failed ones included, within its
    // time-out: a held click goes out at most once per release.
    if (m_heldClicks.remove(index))
        clickedOnChannel(index);
}

void BeMaintenanceDevicePanel::resetBackend()
{
    if (!element)
        return;
    element.reset();
    // Held clicks are row positions and must go with the rows, or an old 2 would click whichever
    // row comes third next.
    m_heldClicks.clear();
    m_statusModel->clear();
    emit channelsModelChanged();
}

} // namespace DevicePanel
