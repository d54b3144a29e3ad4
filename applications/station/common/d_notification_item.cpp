/*
 * Keeps the flags of one notification entry and runs its loading indicator on single-shot timers.
 * Turning loading on shows the indicator at once, with loadingTimeout() as its limit. A changed
 * error or connection flag, or turning loading off, does not hide it directly but schedules that
 * after settleTimeout(). The two connection slots act only on reports that carry this item's own
 * id.
 */
#include <station/common/d_notification_item.h>

#include <QTimer>

DNotificationItem::DNotificationItem(
    const QUuid &objectId, const QString &itemName, const QString &itemGlyph, QObject *parent)
    : QObject(parent)
    , m_objectId(objectId)
    , m_itemName(itemName)
    , m_itemGlyph(itemGlyph)
{
    setObjectName(QStringLiteral("NotifOf") + itemName);
}

DNotificationItem::~DNotificationItem() = default;

void DNotificationItem::registerClass()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<OLM_DNotificationItem>(__qobjectsqmllist::QML_MODULE_URI, 1, 0,
            "ListModel_DNotificationItem", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

void DNotificationItem::setItemInfo(const QString &itemInfo)
{
    if (itemInfo == m_itemInfo)
        return;
    m_itemInfo = itemInfo;
    emit itemInfoChanged();
}

void DNotificationItem::setIsActive(bool isActive)
{
    if (isActive == m_isActive)
        return;
    m_isActive = isActive;
    emit isActiveChanged();
}

void DNotificationItem::setIsNeeded(bool isNeeded)
{
    if (isNeeded == m_isNeeded)
        return;
    m_isNeeded = isNeeded;
    emit isNeededChanged();
}

void DNotificationItem::setHasError(bool hasError)
{
    if (hasError == m_hasError)
        return;
    // Runs for a cleared error as well as a raised one. The timer needs the event loop, so it
    // cannot fire before the signal below has been emitted.
    scheduleLoadingTimeout(settleTimeout());
    m_hasError = hasError;
    emit hasErrorChanged();
}

void DNotificationItem::setIsConnected(bool isConnected)
{
    if (isConnected == m_isConnected)
        return;
    scheduleLoadingTimeout(settleTimeout());
    m_isConnected = isConnected;
    emit isConnectedChanged();
}

void DNotificationItem::setIsLoading(bool isLoading)
{
    // The indicator stays on until a timer fires, either this one or one scheduled earlier.
    if (!isLoading) {
        scheduleLoadingTimeout(settleTimeout());
        return;
    }
    // There is no comparison here: asking again while loading emits again and adds a timer, but
    // does not postpone those already running.
    m_isLoading = true;
    emit loadingChanged();
    scheduleLoadingTimeout(loadingTimeout());
}

void DNotificationItem::sltConnectionChanged(const QUuid &objectId, bool isConnected)
{
    if (objectId != m_objectId)
        return;
    setIsConnected(isConnected);
}

void DNotificationItem::sltConnectionError(const QUuid &objectId)
{
    if (objectId != m_objectId)
        return;
    // Reports only raise the flag; a repeated one stops in the setter and schedules nothing.
    setHasError(true);
}

void DNotificationItem::sltLoadingTimeout()
{
    // Runs once per timer, so loadingChanged() may be emitted when the indicator is already off.
    m_isLoading = false;
    emit loadingChanged();
}

void DNotificationItem::scheduleLoadingTimeout(int milliseconds)
{
    // One timer per scheduling, bound to the item: the earliest switches
    // the indicator off, and none outlives the item.
    QTimer::singleShot(milliseconds, this, &DNotificationItem::sltLoadingTimeout);
}
