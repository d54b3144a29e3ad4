#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class DDataStorage;
class DDataStorageData;

//! A guarded pointer to a store, as it travels in a QVariant ("DDataStoragePtr").
using DDataStoragePtr = QPointer<DDataStorage>;
//! A shared pointer to a store ("DDataStorageShP").
using DDataStorageShP = QSharedPointer<DDataStorage>;
//! A list of stores ("DDataStorageLst").
using DDataStorageLst = QList<DDataStoragePtr>;
//! Stores by name ("DDataStorageMap").
using DDataStorageMap = QMap<QString, DDataStoragePtr>;
//! Texts by name ("QStringMap").
using QStringMap = QMap<QString, QString>;

/*!
 * A DObject that holds values addressed by small integer data ids.
 *
 * A derived class lists its data ids in its own meta-object as an
 * enumeration named \c _enDataStorageVariable, whose keys begin with
 * "CeDsv", continue from its base's \c _CeDsvNbr and end with its own
 * \c _CeDsvNbr:
 *
 * \code
 * class DMyStore : public DDataStorage
 * {
 *     Q_OBJECT
 * public:
 *     enum _enDataStorageVariable { CeDsvLimit = DDataStorage::_CeDsvNbr, _CeDsvNbr };
 *     Q_ENUM(_enDataStorageVariable)
 *
 *     DMyStore() : DDataStorage(QStringLiteral("DMyStore"), nullptr)
 *     {
 *         setMeta(staticMetaObject);
 *         declareData(CeDsvLimit, CeStVariable, true, 10);
 *     }
 * };
 * \endcode
 *
 * Each used id is then declared with a default, a storage type and a
 * read-only flag; a read-only value can be set once. Values are read back
 * through typed getters, the integer ones with range checks. Id 0 holds the
 * object's UUID.
 *
 * Copies share their values until one of them changes (copy on write), so
 * a copy can be handed to another thread and changed there.
 */
class UTILSLIB_EXPORT DDataStorage : public DObject
{
    Q_OBJECT

public:
    //! The data ids of the store itself.
    enum _enDataStorageVariable {
        CeDsvObjectUuid = 0, //!< the object's UUID
        _CeDsvNbr //!< where a derived class's ids begin
    };
    Q_ENUM(_enDataStorageVariable)

    //! How a value is kept; recorded for the declaring class, not interpreted by the store.
    enum _enStorageType {
        CeStVariable = 0, //!< data that the object fills and changes as it runs
        CeStIdentity = 1, //!< data that identifies the object
    };
    Q_ENUM(_enStorageType)

    //! A store whose object name has \a name as its class part.
    explicit DDataStorage(const QString &name, QObject *parent = nullptr);
    explicit DDataStorage(QObject *parent = nullptr);
    //! A store of the same name parts and parent that shares \a other's values until either changes.
    DDataStorage(const DDataStorage &other);
    ~DDataStorage() override;

    /*!
     * Binds the data ids of \a meta: each key of the enumeration
     * \c _enDataStorageVariable declared by that very class gets a fresh,
     * undeclared entry. Entries of other ids stay.
     */
    void setMeta(const QMetaObject &meta);

    /*!
     * Declares the bound id \a id with its storage \a type, \a readOnly
     * flag and \a defaultValue. A value set before stays. False, with a
     * critical log line, when \a id is not bound.
     */
    bool declareData(int id, _enStorageType type, bool readOnly, const QVariant &defaultValue);
    bool declareData(int id, _enStorageType type, bool readOnly, DDataStoragePtr defaultValue);
    bool declareData(int id, _enStorageType type, bool readOnly, DDataStorageShP defaultValue);
    bool declareData(int id, _enStorageType type, bool readOnly, DDataStorageLst defaultValue);
    bool declareData(int id, _enStorageType type, bool readOnly, DDataStorageMap defaultValue);

    //! Whether \a id is bound.
    bool isValidId(int id) const;

    /*!
     * Stores \a value for \a id. False when the id is not bound, was
     * declared for another kind of value, or is read-only and already set.
     * An invalid QVariant clears the value, so the default is read again.
     */
    bool setData(int id, const QVariant &value);
    bool setData(int id, DDataStoragePtr value);
    bool setData(int id, DDataStorageShP value);
    bool setData(int id, DDataStorageLst value);
    bool setData(int id, DDataStorageMap value);

    //! Appends \a store to the list of \a id.
    bool addToDataStorageLst(int id, DDataStoragePtr store);
    //! Removes the first element of the list of \a id that points to \a store; false when there was none.
    bool delFromDataStorageLst(int id, DDataStoragePtr store);
    //! Inserts or replaces \a key in the map of \a id.
    bool addToDataStorageMap(int id, const QString &key, DDataStoragePtr store);
    //! Removes \a key from the map of \a id; false when it was not there.
    bool delFromDataStorageMap(int id, const QString &key);

    //! Sets the object UUID (id 0).
    bool setObjectUuid(const QUuid &uuid);
    //! Sets the object UUID read from \a uuid, braces optional; a text that is no UUID gives the null UUID.
    bool setObjectUuid(const QString &uuid);
    //! Sets a new random object UUID.
    bool createObjectUuid();
    //! Sets the null object UUID.
    bool clearObjectUuid();

    //! The value of \a id, or its default while none is set; invalid for an unbound id.
    QVariant getData(int id) const;

    // The reads below convert getData() as QVariant does, so an unbound id
    // reads as the empty value of the type.
    bool getBoolData(int id) const;
    QByteArray getByteArrayData(int id) const;
    QChar getCharData(int id) const;
    QDateTime getDateTimeData(int id) const;
    double getDoubleData(int id, bool *ok = nullptr) const;
    int getIntData(int id, bool *ok = nullptr) const;
    quint64 getUi64Data(int id, bool *ok = nullptr) const;
    qint64 getSi64Data(int id, bool *ok = nullptr) const;

    //! The value of \a id when it reads as an integer in the range of the result type; else 0 with \a ok false.
    quint8 getUi08Data(int id, bool *ok = nullptr) const;
    quint16 getUi16Data(int id, bool *ok = nullptr) const;
    quint32 getUi32Data(int id, bool *ok = nullptr) const;
    qint8 getSi08Data(int id, bool *ok = nullptr) const;
    qint16 getSi16Data(int id, bool *ok = nullptr) const;
    qint32 getSi32Data(int id, bool *ok = nullptr) const;

    QString getStringData(int id) const;
    QUuid getUuidData(int id) const;
    QVariantList getListData(int id) const;
    QVariantMap getMapData(int id) const;
    QStringList getStringList(int id) const;

    //! The value of \a id as that type, converted by Qt when it holds another; empty when it cannot be.
    QStringMap getStringMap(int id) const;
    DDataStoragePtr getDataStoragePtr(int id) const;
    DDataStorageLst getDataStorageLst(int id) const;
    DDataStorageMap getDataStorageMap(int id) const;

    QUuid getObjectUuid() const;
    //! The object UUID as braced lower-case text.
    QString getObjectUuidString() const;

private:
    bool declareEntry(int id, _enStorageType type, bool readOnly, const QVariant &defaultValue, int kind);
    bool setEntry(int id, const QVariant &value, int kind);

    QSharedDataPointer<DDataStorageData> d;
};

// Store pointers carry these names in variants and queued signals. The text
// map stays an alias of the Qt container: other modules name that type too,
// and a second own name would split its meta-type.
Q_DECLARE_METATYPE(DDataStoragePtr)
Q_DECLARE_METATYPE(DDataStorageShP)
Q_DECLARE_METATYPE(DDataStorageLst)
Q_DECLARE_METATYPE(DDataStorageMap)
