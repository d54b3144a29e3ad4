/*
 * Turns a folder's status maps into properties that QML can bind to, plus one translated line of
 * text. updateFromStatusData() picks a branch by the state text and drives the setters, which
 * compare before they store, so repeating an identical report emits nothing. Most setters touch
 * one value, but setIsConnected(true) and setIsPermanentError(true) also reset related flags
 * before emitting their own signal. The order of calls within a branch is therefore visible to
 * directly connected slots, which run in the middle of it.
 */
#include <station/common/d_folder_notification_item.h>

#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_keyState = QStringLiteral("state");
const QString c_keyServerIp = QStringLiteral("serverIp");
const QString c_keyNextRetryMs = QStringLiteral("nextRetryMs");
const QString c_keyAttempt = QStringLiteral("attempt");
const QString c_keyMaxAttempts = QStringLiteral("maxAttempts");
const QString c_keyErrorMessage = QStringLiteral("errorMessage");
const QString c_keyIsPermanent = QStringLiteral("isPermanent");

// Assigns and tells, only on a change.
template<typename Value, typename Signal>
void assign(DFolderNotificationItem *item, Value &member, const Value &value, Signal signal)
{
    if (member == value)
        return;
    // Stored before the signal, so a slot or binding that reads the property back during the
    // emission gets the new value.
    member = value;
    emit(item->*signal)();
}

} // namespace

DFolderNotificationItem::DFolderNotificationItem(
    const QString &aliasName, const QString &folderType, const QString &displayPath, QObject *parent)
    : QObject(parent)
    , m_aliasName(aliasName)
    , m_folderType(folderType)
    , m_displayPath(displayPath)
{
    setObjectName(QStringLiteral("FolderNotif_") + aliasName);
}

DFolderNotificationItem::~DFolderNotificationItem() = default;

void DFolderNotificationItem::registerClass()
{
    // The initialiser of a local static runs on the first call only, which makes repeated calls
    // harmless; the variable exists just to carry it.
    static const bool registered = [] {
        qmlRegisterUncreatableType<OLM_DFolderNotificationItem>(__qobjectsqmllist::QML_MODULE_URI, 1, 0,
            "ListModel_DFolderNotificationItem", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

void DFolderNotificationItem::setStatusMessage(const QString &statusMessage)
{
    assign(this, m_statusMessage, statusMessage, &DFolderNotificationItem::statusMessageChanged);
}

void DFolderNotificationItem::setIsDetecting(bool isDetecting)
{
    assign(this, m_isDetecting, isDetecting, &DFolderNotificationItem::isDetectingChanged);
}

void DFolderNotificationItem::setIsRetrying(bool isRetrying)
{
    assign(this, m_isRetrying, isRetrying, &DFolderNotificationItem::isRetryingChanged);
}

void DFolderNotificationItem::setHasError(bool hasError)
{
    assign(this, m_hasError, hasError, &DFolderNotificationItem::hasErrorChanged);
}

void DFolderNotificationItem::setRetryAttempt(int retryAttempt)
{
    assign(this, m_retryAttempt, retryAttempt, &DFolderNotificationItem::retryAttemptChanged);
}

void DFolderNotificationItem::setMaxRetryAttempts(int maxRetryAttempts)
{
    assign(this, m_maxRetryAttempts, maxRetryAttempts, &DFolderNotificationItem::maxRetryAttemptsChanged);
}

void DFolderNotificationItem::setNextRetryDelay(int nextRetryDelay)
{
    assign(this, m_nextRetryDelay, nextRetryDelay, &DFolderNotificationItem::nextRetryDelayChanged);
}

void DFolderNotificationItem::setIsConnected(bool isConnected)
{
    // When the item is already connected, this return also skips the resets below, so a caller
    // that needs them must clear the flags itself.
    if (isConnected == m_isConnected)
        return;
    // Set ahead of the resets: a slot woken by hasErrorChanged() already reads isConnected as
    // true. Disconnecting resets nothing, so an error flag raised earlier survives it.
    m_isConnected = isConnected;
    if (isConnected) {
        setHasError(false);
        assign(this, m_isPermanentError, false, &DFolderNotificationItem::isPermanentErrorChanged);
        setIsDetecting(false);
        setIsRetrying(false);
        setRetryAttempt(0);
        setNextRetryDelay(0);
    }
    emit isConnectedChanged();
}

void DFolderNotificationItem::setIsPermanentError(bool isPermanentError)
{
    if (isPermanentError == m_isPermanentError)
        return;
    m_isPermanentError = isPermanentError;
    // Only raising the flag has side effects. Lowering it leaves hasError alone, which lets a
    // failure that may be retried still show as an error.
    if (isPermanentError) {
        setHasError(true);
        setIsDetecting(false);
        setIsRetrying(false);
    }
    emit isPermanentErrorChanged();
}

// Leaves the attempt counters and the probe delay as they were; a branch that has new values sets
// them afterwards.
void DFolderNotificationItem::applyCycleState(bool isDetecting, bool isRetrying)
{
    setIsDetecting(isDetecting);
    setIsRetrying(isRetrying);
    setHasError(false);
    assign(this, m_isPermanentError, false, &DFolderNotificationItem::isPermanentErrorChanged);
    setIsConnected(false);
}

void DFolderNotificationItem::updateFromStatusData(const QVariantMap &statusData)
{
    const QString state = statusData.value(c_keyState).toString();
    const QString serverIp = statusData.value(c_keyServerIp).toString();

    if (state == QLatin1String("detecting")) {
        applyCycleState(true, false);
        // The presence of the key decides, not its value: a delay of 0 still gives the "not
        // answering" text.
        if (statusData.contains(c_keyNextRetryMs)) {
            // The property keeps the milliseconds while the text shows whole seconds, rounded
            // down: 2500 is displayed as 2, and 999 as 0.
            const int nextRetryMs = statusData.value(c_keyNextRetryMs).toInt();
            setNextRetryDelay(nextRetryMs);
            //% "Server %1 is not answering, next try in %2 s"
            setStatusMessage(qtTrId("Folder_Server__1_not_responding__retry_in__2s")
                                 .arg(serverIp, QString::number(nextRetryMs / 1000)));
        } else {
            //% "Connecting to server %1..."
            setStatusMessage(qtTrId("Folder_Connecting_to_server__1").arg(serverIp));
        }
    } else if (state == QLatin1String("retrying")) {
        applyCycleState(false, true);
        //% "Server %1 answered, mounting..."
        setStatusMessage(qtTrId("Folder_Server__1_responded__mounting").arg(serverIp));
    } else if (state == QLatin1String("mounting")) {
        applyCycleState(false, true);
        // Both keys are needed. With either missing, the flags still change but the counters and
        // the previous status text stay.
        if (statusData.contains(c_keyAttempt) && statusData.contains(c_keyMaxAttempts)) {
            const int attempt = statusData.value(c_keyAttempt).toInt();
            const int maxAttempts = statusData.value(c_keyMaxAttempts).toInt();
            // The text below fills its three placeholders in a single arg() call, so an alias that
            // itself contains "%2" is not substituted again.
            setRetryAttempt(attempt);
            setMaxRetryAttempts(maxAttempts);
            //% "Mounting %1 (attempt %2/%3)..."
            setStatusMessage(qtTrId("Folder_Mounting__1__attempt__2___3")
                                 .arg(m_aliasName, QString::number(attempt), QString::number(maxAttempts)));
        }
    } else if (state == QLatin1String("mounted")) {
        setIsConnected(true);
        // These repeat what connecting does because setIsConnected(true) returns at once on a
        // connected item. If setHasError(true) was called while connected, a new "mounted" report
        // clears the error here and not in that setter.
        setIsDetecting(false);
        setIsRetrying(false);
        setHasError(false);
        assign(this, m_isPermanentError, false, &DFolderNotificationItem::isPermanentErrorChanged);
        setRetryAttempt(0);
        setNextRetryDelay(0);
        //% "Connected"
        setStatusMessage(qtTrId("Folder_Connected"));
    } else if (state == QLatin1String("failed")) {
        const QString errorMessage = statusData.value(c_keyErrorMessage).toString();
        const bool isPermanent = statusData.value(c_keyIsPermanent).toBool();
        // Set before the error flag, so a slot on hasErrorChanged() already finds the reason. The
        // text is shown as received, and a missing one empties the status line.
        setStatusMessage(errorMessage);
        setHasError(true);
        // With false, this withdraws an earlier permanent error while hasError, raised just above,
        // stays on.
        setIsPermanentError(isPermanent);
        setIsDetecting(false);
        setIsRetrying(false);
        setIsConnected(false);
        if (isPermanent)
            D_LOG(debug) << "[DFolderNotificationItem]" << m_aliasName << "- Permanent failure:" << errorMessage;
        else
            D_LOG(debug) << "[DFolderNotificationItem]" << m_aliasName << "- Failure (retry possible):" << errorMessage;
    } else {
        // State names are compared case-sensitively, so "Mounted" ends up here too.
        D_LOG(critical) << "[DFolderNotificationItem]" << m_aliasName << "- Unknown state received:" << state;
    }
}
