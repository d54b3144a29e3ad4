#pragma once

#include <utilities/kernel/d_object.h>
#include <plugins_management/pluginframework_global.h>

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QRecursiveMutex>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <QWeakPointer>

class DElement;

//! The shared handle of an element record.
using pDElement = QSharedPointer<DElement>;

/*!
 * The manager's record of one plug-in instance, that is of one configured
 * element of the station (a step, tool, device or driver).
 *
 * The plug-in manager makes one record per instance with create() and
 * hands out shared pointers to it. The record holds the element's identity
 * and type, the commands the instance declared, its connection and
 * initialisation state, its links in the element tree and a tool's
 * maintenance data (serial number, validity date, early-alert delay).
 *
 * Lifetime: a record lives as long as a strong pointer holds it. Its
 * pointer to itself and its links to the upper and lower elements are
 * weak, so a record goes when the manager and every other holder drop it,
 * even while it is linked; the links of the others then simply lose it.
 *
 * Threads: the manager writes a record on its own thread, where the
 * record's slots run; the workspace, the sequencer and the maintenance
 * back-ends read and write it from the main thread. Every member is
 * guarded by the record's own lock; signals are emitted after the lock is
 * released, so receivers may read the record. A state change and its
 * signal are made as one step, so receivers hear the transitions in the
 * order they were made. The last strong pointer may be dropped on any
 * thread: the record is then deleted on its own thread.
 */
class PLUGINFRAMEWORK_EXPORT DElement : public DObject
{
    Q_OBJECT

public:
    explicit DElement(QObject *parent = nullptr);
    //! A record filled from the instance description \a description (the factory's keys and "reference").
    explicit DElement(const QVariantMap &description, QObject *parent = nullptr);
    ~DElement() override;

    //! Makes a record without parent from \a description; the manager makes every record this way.
    static pDElement create(const QVariantMap &description);

    //! A strong pointer to this record, null when it was not made by create() or is going.
    pDElement sharedSelf() const;

    int pluginType() const;
    int toolType() const;
    bool isConnected() const;
    bool isInitDone() const;
    QUuid pluginId() const;
    QUuid objectId() const;
    QString objectName() const;
    QString pluginName() const;
    QString typeName() const;
    QString reference() const;
    QString validityDate() const;
    QString serialNumber() const;
    int stbExpiredDelay() const;
    //! The elements this element serves (for a device: its tools) that are still alive.
    QList<pDElement> upperElts() const;
    //! The elements this element uses (for a tool: its device) that are still alive.
    QList<pDElement> lowerElts() const;
    //! "features", "channels", "parameters", "presets", "channelModel" and "driverDefaultParameters".
    QVariantMap instanceData() const;
    QStringList pluginCommandList() const;

    //! The plug-in type is known and the object UUID is not null.
    bool isValid() const;
    //! No validity date, or today is on or before it. A date that does not parse is not valid.
    bool validityDateIsValid() const;
    //! The validity date is today or ahead by fewer days than the early-alert delay.
    bool validityDateSTBExpired() const;

    /*!
     * Sets the connection state and emits connectionChanged() when it
     * changes; a lost connection also clears initDone (without a signal of
     * its own). True when the state changed.
     */
    bool setConnected(bool connected);
    //! Sets initDone and emits initDoneChanged() when it was not set.
    void setInitDone();
    void setPluginCommandList(const QStringList &commands);
    void setSerialNumber(const QString &serialNumber);
    //! \a validityDate as "yyyy-MM-dd"; empty for no limit.
    void setValidityDate(const QString &validityDate);
    void setStbExpiredDelay(int days);

    /*!
     * Links \a element as a lower element of this record, and this record
     * as an upper element of \a element. False for a null element or one
     * already linked.
     */
    bool addLowerElt(const pDElement &element);
    //! addLowerElt() the other way round.
    bool addUpperElt(const pDElement &element);

public Q_SLOTS:
    void sltPluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void sltPluginConnectionError(const QUuid &objectId);

Q_SIGNALS:
    void connectionChanged(const QUuid &objectId, bool isConnected);
    void initDoneChanged(const QUuid &objectId);

private:
    enum class LinkSide { Lower, Upper };

    void fillFromDescription(const QVariantMap &description);
    bool addLink(LinkSide side, const pDElement &element);
    // The days from today to \a validityDate; false when it is no valid date.
    static bool daysToValidityDate(const QString &validityDate, qint64 &days);

    mutable QReadWriteLock m_lock;
    // Held from a state change until its signal is out; recursive so that a
    // receiver on the emitting thread may change the state again.
    QRecursiveMutex m_transitionMutex;
    QWeakPointer<DElement> m_sharedSelf;
    int m_pluginType = -1;
    int m_toolType = -1;
    bool m_connected = false;
    bool m_initDone = false;
    QUuid m_pluginId;
    QUuid m_objectId;
    QString m_objectName;
    QString m_pluginName;
    QString m_typeName;
    QString m_reference;
    QString m_validityDate;
    QString m_serialNumber;
    int m_stbExpiredDelay = 0;
    QList<QWeakPointer<DElement>> m_upperElts;
    QList<QWeakPointer<DElement>> m_lowerElts;
    QVariantMap m_instanceData;
    QStringList m_pluginCommandList;
};

//! "pDElement(objectId=…, objectName=…, pluginId=…, pluginName=…, nbUprElt=…, nbLwrElt=…, connected=…)".
PLUGINFRAMEWORK_EXPORT QDebug operator<<(QDebug debug, const pDElement &element);

Q_DECLARE_METATYPE(pDElement)
