#pragma once

#include <utilities/models/q_object_list_model.h>

#include <utilities/kernel/station_timings.h>

#include <QObject>
#include <QString>
#include <QUuid>

/*!
 * The notification bar's entry of one configured device: whether its
 * plug-in instance is connected, connecting (a blinking indicator) or in
 * error.
 *
 * The flags follow the plug-in manager's connection reports, which reach
 * sltConnectionChanged() and sltConnectionError() queued from the manager's
 * thread; a report of another instance is ignored. A connection attempt
 * blinks for at most loadingTimeout() (2 s): setIsLoading(true) switches
 * the indicator on, and the first time-out to come after it switches it
 * off, whatever scheduled it, earlier or later. Each scheduling is a timer
 * of its own, never restarted or cancelled: a second setIsLoading(true)
 * does not extend the first. A change of connection or error, or
 * setIsLoading(false), schedules a time-out of settleTimeout() (1 s).
 *
 * QML only reads the item. Items live on the main thread, without a Qt
 * parent, shared by their list (OLM_DNotificationItem) and its owner.
 */
class DNotificationItem : public QObject
{
    Q_OBJECT
    //! The id of the device's plug-in instance, in braces.
    Q_PROPERTY(QString objectId READ objectIdText CONSTANT)
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    //! The icon's glyph name ("icon-wrench-hammer" for a device).
    Q_PROPERTY(QString itemGlyph READ itemGlyph CONSTANT)
    Q_PROPERTY(QString itemInfo READ itemInfo NOTIFY itemInfoChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isNeeded READ isNeeded NOTIFY isNeededChanged)

public:
    DNotificationItem(const QUuid &objectId, const QString &itemName, const QString &itemGlyph,
        QObject *parent = nullptr);
    ~DNotificationItem() override;

    //! Registers the list type ListModel_DNotificationItem in the QML module App 1.0, once per process.
    static void registerClass();

    //! How long a connection attempt blinks at most, in milliseconds: 2000, a station timing tests change.
    static constexpr StationTiming LoadingTimeoutTiming { "notificationItem.loading", 2000 };
    static int loadingTimeout() { return LoadingTimeoutTiming.ms(); }
    //! How long the indicator stays after a change of state, in milliseconds: 1000, a station timing tests change.
    static constexpr StationTiming SettleTimeoutTiming { "notificationItem.settle", 1000 };
    static int settleTimeout() { return SettleTimeoutTiming.ms(); }

    QUuid objectId() const { return m_objectId; }
    QString objectIdText() const { return m_objectId.toString(); }
    QString itemName() const { return m_itemName; }
    QString itemGlyph() const { return m_itemGlyph; }
    QString itemInfo() const { return m_itemInfo; }
    bool hasError() const { return m_hasError; }
    bool isLoading() const { return m_isLoading; }
    bool isActive() const { return m_isActive; }
    bool isConnected() const { return m_isConnected; }
    bool isNeeded() const { return m_isNeeded; }

    void setItemInfo(const QString &itemInfo);
    void setIsActive(bool isActive);
    void setIsNeeded(bool isNeeded);
    void setHasError(bool hasError);
    void setIsConnected(bool isConnected);
    /*!
     * True switches the indicator on (signalled even when it was on) for at
     * most loadingTimeout(); false leaves it as it is and lets it go off
     * after settleTimeout().
     */
    void setIsLoading(bool isLoading);

Q_SIGNALS:
    void itemInfoChanged();
    void hasErrorChanged();
    void isActiveChanged();
    void isConnectedChanged();
    void isNeededChanged();
    void loadingChanged();

public Q_SLOTS:
    //! A connection report of the instance \a objectId; only a change of this item's instance counts.
    void sltConnectionChanged(const QUuid &objectId, bool isConnected);
    //! An error report of the instance \a objectId; the error stays until setHasError(false).
    void sltConnectionError(const QUuid &objectId);
    //! Switches the indicator off.
    void sltLoadingTimeout();

private:
    void scheduleLoadingTimeout(int milliseconds);

    QUuid m_objectId;
    QString m_itemName;
    QString m_itemGlyph;
    QString m_itemInfo;
    bool m_hasError = false;
    bool m_isActive = false;
    bool m_isLoading = false;
    bool m_isConnected = false;
    bool m_isNeeded = false;
};

//! The devices' notification items, as QML lists them.
class OLM_DNotificationItem : public __qobjectsqmllist::QObjectListModelBase<DNotificationItem>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
