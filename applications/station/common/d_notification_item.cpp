#include <station/common/d_notification_item.h>

#include <QTimer>

namespace {

int s_loadingTimeout = 2000;
int s_settleTimeout = 1000;

} // namespace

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

int DNotificationItem::loadingTimeout()
{
    return s_loadingTimeout;
}

void DNotificationItem::setLoadingTimeout(int milliseconds)
{
    s_loadingTimeout = milliseconds;
}

int DNotificationItem::settleTimeout()
{
    return s_settleTimeout;
}

void DNotificationItem::setSettleTimeout(int milliseconds)
{
    s_settleTimeout = milliseconds;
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
    scheduleLoadingTimeout(s_settleTimeout);
    m_hasError = hasError;
    emit hasErrorChanged();
}

void DNotificationItem::setIsConnected(bool isConnected)
{
    if (isConnected == m_isConnected)
        return;
    scheduleLoadingTimeout(s_settleTimeout);
    m_isConnected = isConnected;
    emit isConnectedChanged();
}

void DNotificationItem::setIsLoading(bool isLoading)
{
    if (!isLoading) {
        scheduleLoadingTimeout(s_settleTimeout);
        return;
    }
    m_isLoading = true;
    emit loadingChanged();
    scheduleLoadingTimeout(s_loadingTimeout);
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
    setHasError(true);
}

void DNotificationItem::sltLoadingTimeout()
{
    m_isLoading = false;
    emit loadingChanged();
}

void DNotificationItem::scheduleLoadingTimeout(int milliseconds)
{
    // One timer per scheduling, bound to the item: the earliest switches
    // the indicator off, and none outlives the item.
    QTimer::singleShot(milliseconds, this, &DNotificationItem::sltLoadingTimeout);
}
