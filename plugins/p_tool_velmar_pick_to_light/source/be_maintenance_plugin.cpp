/*
 * Builds the panel's rows from the element's configuration, then turns polls and clicks into
 * treatments queued on the base class. The index given to queueTreatment() is what ties a reply or
 * a release to its row, so the code here only appends rows and never moves them. Replies come back
 * through applyTreatmentReply(), which updates the row. Releases come back through
 * treatmentReleased(), which sends a click that had to wait.
 */
#include "be_maintenance_plugin.h"

#include "d_ptl_channels.h"
#include <utilities/logging/d_utilities_log.h>

#include <QJsonValue>

namespace PickToLightTool {

namespace {

const QString c_getValue = QStringLiteral("getValue");
const QString c_setValue = QStringLiteral("setValue");
const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");

} // namespace

BeMaintenanceToolPtl::BeMaintenanceToolPtl(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolPtl"), parent)
{
    // With a direct connection initBackend() runs inside the emit, so the rows exist before the
    // code that emitted the signal goes on.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolPtl::initBackend,
        Qt::DirectConnection);
}

BeMaintenanceToolPtl::~BeMaintenanceToolPtl() = default;

void BeMaintenanceToolPtl::setConnectionPath(const QString &path)
{
    // An unchanged value emits nothing, so bindings on the property are not evaluated again for no
    // reason.
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceToolPtl::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

// Gathers the entries by position: the light and the detector of one position are two entries that
// end up in one row. They may come in either order, as the first one met creates the row and the
// next one finds it by its id and adds its own channel.
void BeMaintenanceToolPtl::initBackend()
{
    if (!element)
        return;
    // The configuration read from its file holds JSON values.
    QVariant channels = element->instanceData().value(QStringLiteral("channels"));
    if (channels.userType() == qMetaTypeId<QJsonValue>())
        channels = channels.value<QJsonValue>().toVariant();
    // Only the list form gives rows; with any other type the panel gets none from here.
    if (channels.userType() != QMetaType::QVariantList)
        return;
    // Positions already reported as left out, so that one with two entries is logged once.
    QSet<QString> leftOut;
    for (const QVariant &entry : channels.toList()) {
        if (entry.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap node = entry.toMap();
        if (node.value(QStringLiteral("visibility")).toString() != QLatin1String("public"))
            continue;
        const QString fullId = node.value(QStringLiteral("id")).toString();
        QString position;
        QString suffix;
        if (!DPtlChannels::splitId(fullId, &position, &suffix) || position.isEmpty() || suffix.isEmpty())
            continue;
        QSharedPointer<DPtlChannel> channel;
        for (int index = 0; index < m_channelsModel.length(); ++index) {
            const QSharedPointer<DPtlChannel> row = getChannelAt(index);
            if (!row) {
                D_LOG(critical) << "BeMaintenanceToolPtl::initBackend: channelPtr is null at index" << index;
                continue;
            }
            if (row->id() == position) {
                channel = row;
                break;
            }
        }
        const bool isNew = !channel;
        if (isNew) {
            // With 100 rows the detector reads use 0 to 99 and the light reads 100 to 199. A row
            // 100 would read its detector under 100, which is the light of row 0. Only new
            // positions are stopped: a later entry of a position that has its row is still taken.
            if (m_channelsModel.length() >= c_maxRows) {
                if (!leftOut.contains(position)) {
                    leftOut.insert(position);
                    D_LOG(critical) << "BeMaintenanceToolPtl::initBackend: position left out, the panel shows at most"
                                    << c_maxRows << "positions:" << position;
                }
                continue;
            }
            channel = DPtlChannel::create(node);
        }
        if (suffix == c_enableSuffix)
            channel->setEnChannel(fullId);
        else if (suffix == c_stateSuffix)
            channel->setStChannel(fullId);
        // Appended only after its channel has been set, so whoever is told of the new row finds it
        // filled.
        if (isNew)
            m_channelsModel.append(channel);
    }
}

QSharedPointer<DPtlChannel> BeMaintenanceToolPtl::getChannelAt(int index) const
{
    return m_channelsModel.m_items.value(index);
}

// A whole round is skipped while anything is pending, so slow replies do not make polls pile up.
// Row 2 queues its detector read under 2 and its light read under 102.
void BeMaintenanceToolPtl::updateChannelsValue()
{
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < m_channelsModel.length(); ++index) {
        const QSharedPointer<DPtlChannel> channel = getChannelAt(index);
        if (!channel)
            continue;
        queueTreatment(index, c_getValue, { { c_channel, channel->getStChannel() } });
        queueTreatment(index + c_enableIndexOffset, c_getValue, { { c_channel, channel->getEnChannel() } });
    }
}

// Uses the status last read and does not change it: the row shows the new state when a later light
// read comes back. The write is queued under the plain row index, which the detector read of that
// row uses too.
void BeMaintenanceToolPtl::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DPtlChannel> channel = getChannelAt(channelIndex);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolPtl::clickedOnChannel: channel is null at index" << channelIndex;
        return;
    }
    const bool lit = channel->getEnableStatus();
    const QVariantMap parameters { { c_channel, channel->getEnChannel() }, { c_value, !lit },
        { QStringLiteral("state"), lit ? QStringLiteral("OFF") : QStringLiteral("ON") } };
    if (queueTreatment(channelIndex, c_setValue, parameters))
        return;
    // A second click while one waits adds nothing: both would send the status known at release.
    if (m_heldClicks.contains(channelIndex))
        return;
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceToolPtl::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    // Undoes the offset given when the read was queued: 102 is the light of row 2, and 2 is its
    // detector.
    const bool isEnableRead = index >= c_enableIndexOffset;
    const QSharedPointer<DPtlChannel> channel = getChannelAt(isEnableRead ? index - c_enableIndexOffset : index);
    if (!channel) {
        D_LOG(critical) << "BeMaintenanceToolPtl::applyTreatmentReply: channel is null at index" << index;
        return false;
    }
    // Replies to "setValue" are left to the base class, so a write does not alter the row.
    if (command != c_getValue)
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    if (isEnableRead) {
        channel->setEnableStatus(reply.value(c_value).toBool());
        return true;
    }
    return channel->setValue(reply.value(c_value));
}

// remove() clears the mark before the click is tried again, so one release sends it at most once,
// and a new refusal can hold it again. Clicks are held under the plain row index, so the release
// of a light read, such as 102, finds none.
void BeMaintenanceToolPtl::treatmentReleased(int index, const QString &command, bool result)
{
    Q_UNUSED(command)
    Q_UNUSED(result)
    // The base releases every treatment within its time-out, failed ones
    // included: a held click goes out once, after the treatment it waited for.
    if (m_heldClicks.remove(index))
        clickedOnChannel(index);
}

} // namespace PickToLightTool
