/*
 * Fills a panel's channel rows from the element's configuration and then keeps them current
 * through queued treatments. Initialisation lists the public channels before the device
 * information is asked. After that, refreshes and clicks both go through queueTreatment() under
 * the row's index, and their replies come back in applyTreatmentReply(). treatmentReleased() then
 * chains what has to follow: the read-back of a written output, and the click held meanwhile in
 * m_heldClicks.
 */
#include <modbus_io_device/be_maintenance_modbus_io_device.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonValue>

namespace ModbusIoDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_getValue = QStringLiteral("getValue");

} // namespace

BeMaintenanceModbusIoDevice::BeMaintenanceModbusIoDevice(const QString &className, const QString &logPrefix,
                                                         const QString &writeCommand, QObject *parent)
    : DAbstractPluginBackend(className, parent)
    , m_logPrefix(logPrefix)
    , m_writeCommand(writeCommand)
{
    // The listing waits for this signal because initBackend() calls appendChannel(), which is pure
    // virtual here: the derived part does not exist yet while this constructor runs. The direct
    // connection runs the listing within the emit, so the rows are there when the emit returns.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this,
        &BeMaintenanceModbusIoDevice::initBackend, Qt::DirectConnection);
}

void BeMaintenanceModbusIoDevice::setConnectionPath(const QString &path)
{
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceModbusIoDevice::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

void BeMaintenanceModbusIoDevice::setSerialNumber(const QString &serialNumber)
{
    if (m_serialNumber == serialNumber)
        return;
    m_serialNumber = serialNumber;
    emit serialNumberChanged();
}

void BeMaintenanceModbusIoDevice::initBackend()
{
    if (!element)
        return;
    // The configuration read from its file holds JSON values.
    QVariant channels = element->instanceData().value(QStringLiteral("channels"));
    // Without this conversion a JSON array would fail the list test below, and the panel would
    // stay without rows.
    if (channels.userType() == qMetaTypeId<QJsonValue>())
        channels = channels.value<QJsonValue>().toVariant();
    if (channels.userType() == QMetaType::QVariantList) {
        for (const QVariant &entry : channels.toList()) {
            if (entry.userType() != QMetaType::QVariantMap)
                continue;
            // Entries left out take no row, so a row index is not a position in the configured
            // table: of public, hidden, public, the third entry becomes row 1.
            const QVariantMap map = entry.toMap();
            // Exactly "public": "Public", "readonly", "hidden" or no visibility stay off the page.
            if (map.value(QStringLiteral("visibility")).toString() == QLatin1String("public"))
                appendChannel(map);
        }
    }
    getDeviceInfo();
}

void BeMaintenanceModbusIoDevice::getDeviceInfo()
{
    sendAnInstruction(QStringLiteral("getInfo"), QVariantMap(),
        DReplyCallback(this, &BeMaintenanceModbusIoDevice::cbGetInfoReply));
}

bool BeMaintenanceModbusIoDevice::cbGetInfoReply(quint64 messageId, const QVariantMap &reply)
{
    Q_UNUSED(messageId)
    const auto information = reply.constFind(QStringLiteral("deviceInformation"));
    // A reply without this entry leaves the shown version and serial number as they were.
    if (information != reply.constEnd())
        applyDeviceInformation(information->toMap());
    return true;
}

void BeMaintenanceModbusIoDevice::applyDeviceInformation(const QVariantMap &information)
{
    // A key missing from the map reads as empty text, so it clears the property instead of keeping
    // the former device's value.
    setVersion(information.value(QStringLiteral("softwareVersion")).toString());
    setSerialNumber(information.value(QStringLiteral("serialNumber")).toString());
}

void BeMaintenanceModbusIoDevice::updateChannelsValue()
{
    // One waiting treatment on any row skips the whole refresh, so reads do not pile up behind a
    // slow device.
    if (hasPendingTreatments())
        return;
    for (int index = 0; index < channelCount(); ++index) {
        const QSharedPointer<DModbusIoChannel> channel = channelItem(index);
        if (!channel) {
            logNullChannel("updateChannelsValue", index);
            // A null row is logged and passed over; the rows after it are still read.
            continue;
        }
        queueTreatment(index, c_getValue, { { c_channel, channel->id() } });
    }
}

void BeMaintenanceModbusIoDevice::clickedOnChannel(int channelIndex)
{
    const QSharedPointer<DModbusIoChannel> channel = channelItem(channelIndex);
    if (!channel) {
        logNullChannel("clickedOnChannel", channelIndex);
        return;
    }
    // The value to send is worked out at each attempt: a stored true sends false, and a channel
    // not read yet holds an invalid value, which counts as false and sends true. A refusal by
    // queueTreatment() leads to the holding below.
    if (queueTreatment(channelIndex, m_writeCommand,
            { { c_channel, channel->id() }, { QStringLiteral("value"), !channel->value().toBool() } }))
        return;
    // Further clicks on a held channel are absorbed: three clicks during one wait give a single
    // toggle and a single signal.
    if (m_heldClicks.contains(channelIndex))
        return;
    m_heldClicks.insert(channelIndex);
    emit delayingClickedOnChannel(channelIndex);
}

bool BeMaintenanceModbusIoDevice::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    const QSharedPointer<DModbusIoChannel> channel = channelItem(index);
    if (!channel) {
        logNullChannel("applyTreatmentReply", index);
        return false;
    }
    // Only the answer to "getValue" carries the value to show; the reply to a write is left to the
    // base class and does not touch the row.
    if (command != c_getValue)
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    // A reply without "value" stores an invalid value and answers false, as does any value on a
    // channel of unknown kind.
    return channel->setValue(reply.value(QStringLiteral("value")));
}

void BeMaintenanceModbusIoDevice::treatmentReleased(int index, const QString &command, bool success)
{
    // The output's new state is read from the device at once, before a
    // held click toggles it again: that click then refers to the new state.
    if (success && command == m_writeCommand) {
        // The read-back has to be queued before the held click is tried again. Take an output that
        // is off and clicked twice: the first click writes true, the second is held. On release
        // the read-back takes the channel, the click is refused and held again, and it goes out
        // after the read-back has stored true, so it writes false. Tried first, it would still see
        // false and write true again.
        if (const QSharedPointer<DModbusIoChannel> channel = channelItem(index))
            queueTreatment(index, c_getValue, { { c_channel, channel->id() } });
    }
    // The base releases every treatment, failed ones included, within its
    // time-out: a held click goes out at most once per release.
    if (m_heldClicks.remove(index))
        clickedOnChannel(index);
}

void BeMaintenanceModbusIoDevice::logNullChannel(const char *where, int index) const
{
    D_LOG(critical) << qUtf8Printable(m_logPrefix + QLatin1String(where) + QStringLiteral(": channel is null at index"))
                    << index;
}

} // namespace ModbusIoDevice
