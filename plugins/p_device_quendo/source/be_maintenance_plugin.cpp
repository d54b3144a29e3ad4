/*
 * Fills the maintenance panel with status channels from the device's configuration and with device
 * information asked from the device. initBackend() reads the "channels" list from the element,
 * appends a channel for each "information" mark and queues getDeviceInfo(). The reply reaches
 * cbGetInfoReply(), which stores it through setDeviceInfo() and so notifies the page. Each channel
 * names "getRegister" as its read command, and setValue() unpacks the one-element lists it is
 * given.
 */
#include "be_maintenance_plugin.h"

#include <QJsonValue>

namespace QuendoDevice {

DQuendoChannel::DQuendoChannel(QObject *parent)
    : DDevicePanelChannel(QStringLiteral("DQuendoChannel"), parent)
{
}

QSharedPointer<DQuendoChannel> DQuendoChannel::create(const QVariantMap &definition)
{
    // The result may be null, which is passed on, so callers have to test it as initBackend()
    // does.
    QSharedPointer<DQuendoChannel> channel = createChannel<DQuendoChannel>(definition);
    if (channel)
        channel->setReadCommand(QStringLiteral("getRegister"));
    return channel;
}

// Stores a value only from a list with exactly one element: [12] stores 12, while a bare 12, an
// empty list and [1, 2] leave the old value in place. It returns true in all these cases, so the
// result does not tell whether something was stored.
bool DQuendoChannel::setValue(const QVariant &value)
{
    const int valueType = value.userType();
    if (valueType != QMetaType::QVariantList && valueType != QMetaType::QStringList)
        return true;
    const QVariantList list = value.toList();
    if (list.size() != 1)
        return true;
    // Only the channel with the id "direction" is shown as text. Its element is read as an
    // integer, so one that is not numeric is translated as 0.
    storeValue(id() == QLatin1String("direction") ? QVariant(directionText(list.first().toInt())) : list.first());
    return true;
}

namespace {

BeMaintenanceDeviceQuendo::Dialect quendoDialect()
{
    BeMaintenanceDeviceQuendo::Dialect dialect;
    dialect.readValueKey = QStringLiteral("values");
    dialect.resultKey = QStringLiteral("doneOk");
    return dialect;
}

//! How many of the definition's sub-entries have the value "information".
int informationEntries(const QVariantMap &definition)
{
    // Three sub-entries with the values "information", "other" and "information" give 2. Entries
    // that are no map are passed over, and a missing or empty "value" list gives 0, which keeps
    // the channel off the panel.
    int count = 0;
    for (const QVariant &entry : definition.value(QStringLiteral("value")).toList()) {
        if (entry.userType() == QMetaType::QVariantMap
            && entry.toMap().value(QStringLiteral("value")).toString() == QLatin1String("information"))
            ++count;
    }
    return count;
}

} // namespace

BeMaintenanceDeviceQuendo::BeMaintenanceDeviceQuendo(QObject *parent)
    : BeMaintenanceDevicePanel(QStringLiteral("PlgLibDeviceQuendo"), QStringLiteral("BeMaintenanceDeviceQuendo::"),
        quendoDialect(), parent)
{
}

void BeMaintenanceDeviceQuendo::setDeviceInfo(const QVariantList &deviceInfo)
{
    // Stored before the signal, so a page that reads the list in response gets the new one. The
    // information shares its signal with the channel list.
    m_deviceInfo = deviceInfo;
    emit channelsModelChanged();
}

void BeMaintenanceDeviceQuendo::initBackend()
{
    // Without an element there is no configuration to read, and the identification is not asked
    // for either.
    if (!element)
        return;
    // The configuration read from its file holds JSON values.
    QVariant channels = element->instanceData().value(QStringLiteral("channels"));
    // A list still wrapped in a QJsonValue would fail the type test below and leave the panel
    // without channels.
    if (channels.userType() == qMetaTypeId<QJsonValue>())
        channels = channels.value<QJsonValue>().toVariant();
    if (channels.userType() == QMetaType::QVariantList) {
        for (const QVariant &entry : channels.toList()) {
            const QVariantMap definition = entry.toMap();
            if (entry.userType() != QMetaType::QVariantMap || !definition.contains(QStringLiteral("value")))
                continue;
            // A definition marked twice is listed twice, as configured.
            for (int shown = informationEntries(definition); shown > 0; --shown) {
                // Each pass makes a channel object of its own, so entries listed twice do not
                // share a value.
                if (const QSharedPointer<DQuendoChannel> channel = DQuendoChannel::create(definition))
                    appendChannel(channel);
            }
        }
    }
    // The engine sets the page's values in an order of its own: the
    // reference may come after the id that started this initialisation.
    // Asked from the event loop, the identification has it either way.
    QMetaObject::invokeMethod(this, &BeMaintenanceDeviceQuendo::getDeviceInfo, Qt::QueuedConnection);
}

void BeMaintenanceDeviceQuendo::getDeviceInfo()
{
    // reference() is read when this call runs, which is why initBackend() queues the call instead
    // of making it directly.
    sendAnInstruction(QStringLiteral("getInfo"), { { QStringLiteral("reference"), reference() } },
        DReplyCallback(this, &BeMaintenanceDeviceQuendo::cbGetInfoReply), -1);
}

// Replaces the device information only if the reply carries it; a reply without the key leaves the
// earlier list and sends no signal.
bool BeMaintenanceDeviceQuendo::cbGetInfoReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.contains(QStringLiteral("deviceInformation")))
        setDeviceInfo(reply.value(QStringLiteral("deviceInformation")).toList());
    return true;
}

} // namespace QuendoDevice
