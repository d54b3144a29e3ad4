#include <utilities/kernel/d_data_storage.h>

#include <utilities/logging/d_utilities_log.h>

#include <QMetaEnum>
#include <QSharedData>

#include <limits>

namespace {

// What an entry holds; a setter only accepts the kind its entry was declared with.
enum EntryKind {
    CeEkValue = 0,
    CeEkStoragePtr = 2,
    CeEkStorageShP = 3,
    CeEkStorageLst = 4,
    CeEkStorageMap = 5,
};

struct Entry
{
    int id = 0;
    QVariant defaultValue;
    QVariant value;
    bool readOnly = false;
    int kind = CeEkValue;
    DDataStorage::_enStorageType storageType = DDataStorage::CeStVariable;

    QVariant read() const { return value.isValid() ? value : defaultValue; }
};

void registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<DDataStoragePtr>("DDataStoragePtr");
        qRegisterMetaType<DDataStorageShP>("DDataStorageShP");
        qRegisterMetaType<DDataStorageLst>("DDataStorageLst");
        qRegisterMetaType<DDataStorageMap>("DDataStorageMap");
        qRegisterMetaType<QStringMap>("QStringMap");
        // The spelled-out names, for signatures that use them.
        qRegisterMetaType<DDataStoragePtr>("QPointer<DDataStorage>");
        qRegisterMetaType<DDataStorageShP>("QSharedPointer<DDataStorage>");
        qRegisterMetaType<DDataStorageLst>("QList<QPointer<DDataStorage>>");
        qRegisterMetaType<DDataStorageMap>("QMap<QString,QPointer<DDataStorage>>");
        return true;
    }();
    Q_UNUSED(registered)
}

template<typename Integer>
Integer rangeChecked(const QVariant &value, bool *ok)
{
    bool read = false;
    const qlonglong number = value.toLongLong(&read);
    const bool inRange = read && number >= qlonglong(std::numeric_limits<Integer>::min())
        && number <= qlonglong(std::numeric_limits<Integer>::max());
    if (ok)
        *ok = inRange;
    return inRange ? Integer(number) : Integer(0);
}

} // namespace

class DDataStorageData : public QSharedData
{
public:
    QMap<int, Entry> entries;
};

DDataStorage::DDataStorage(const QString &name, QObject *parent)
    : DObject(name, parent)
    , d(new DDataStorageData)
{
    registerMetaTypes();
    setMeta(staticMetaObject);
    declareData(CeDsvObjectUuid, CeStIdentity, false, QVariant::fromValue(QUuid()));
}

DDataStorage::DDataStorage(QObject *parent)
    : DDataStorage(QString(), parent)
{
}

DDataStorage::DDataStorage(const DDataStorage &other)
    : DObject(other.classPart(), other.suffixPart(), other.parent())
    , d(other.d)
{
}

DDataStorage::~DDataStorage() = default;

void DDataStorage::setMeta(const QMetaObject &meta)
{
    for (int i = 0; i < meta.enumeratorCount(); ++i) {
        const QMetaEnum enumeration = meta.enumerator(i);
        // The enumerators of base classes are listed too; only the class's own one binds.
        if (qstrcmp(enumeration.name(), "_enDataStorageVariable") != 0
            || qstrcmp(enumeration.scope(), meta.className()) != 0)
            continue;
        for (int key = 0; key < enumeration.keyCount(); ++key) {
            Entry entry;
            entry.id = enumeration.value(key);
            d->entries.insert(entry.id, entry);
        }
    }
}

bool DDataStorage::declareEntry(int id, _enStorageType type, bool readOnly, const QVariant &defaultValue, int kind)
{
    if (!isValidId(id)) {
        D_LOG(critical) << "ERROR: data id is not an enumeration of this object";
        return false;
    }
    Entry &entry = d->entries[id];
    entry.storageType = type;
    entry.readOnly = readOnly;
    entry.defaultValue = defaultValue;
    entry.kind = kind;
    return true;
}

bool DDataStorage::declareData(int id, _enStorageType type, bool readOnly, const QVariant &defaultValue)
{
    return declareEntry(id, type, readOnly, defaultValue, CeEkValue);
}

bool DDataStorage::declareData(int id, _enStorageType type, bool readOnly, DDataStoragePtr defaultValue)
{
    return declareEntry(id, type, readOnly, QVariant::fromValue(defaultValue), CeEkStoragePtr);
}

bool DDataStorage::declareData(int id, _enStorageType type, bool readOnly, DDataStorageShP defaultValue)
{
    return declareEntry(id, type, readOnly, QVariant::fromValue(defaultValue), CeEkStorageShP);
}

bool DDataStorage::declareData(int id, _enStorageType type, bool readOnly, DDataStorageLst defaultValue)
{
    return declareEntry(id, type, readOnly, QVariant::fromValue(defaultValue), CeEkStorageLst);
}

bool DDataStorage::declareData(int id, _enStorageType type, bool readOnly, DDataStorageMap defaultValue)
{
    return declareEntry(id, type, readOnly, QVariant::fromValue(defaultValue), CeEkStorageMap);
}

bool DDataStorage::isValidId(int id) const
{
    return d->entries.contains(id);
}

bool DDataStorage::setEntry(int id, const QVariant &value, int kind)
{
    // Checked on the shared record, so that a refused change does not detach a copy.
    const auto it = d.constData()->entries.constFind(id);
    if (it == d.constData()->entries.cend() || it->kind != kind || (it->readOnly && it->value.isValid()))
        return false;
    d->entries[id].value = value;
    return true;
}

bool DDataStorage::setData(int id, const QVariant &value)
{
    return setEntry(id, value, CeEkValue);
}

bool DDataStorage::setData(int id, DDataStoragePtr value)
{
    return setEntry(id, QVariant::fromValue(value), CeEkStoragePtr);
}

bool DDataStorage::setData(int id, DDataStorageShP value)
{
    return setEntry(id, QVariant::fromValue(value), CeEkStorageShP);
}

bool DDataStorage::setData(int id, DDataStorageLst value)
{
    return setEntry(id, QVariant::fromValue(value), CeEkStorageLst);
}

bool DDataStorage::setData(int id, DDataStorageMap value)
{
    return setEntry(id, QVariant::fromValue(value), CeEkStorageMap);
}

bool DDataStorage::addToDataStorageLst(int id, DDataStoragePtr store)
{
    DDataStorageLst stores = getDataStorageLst(id);
    stores.append(store);
    return setData(id, stores);
}

bool DDataStorage::delFromDataStorageLst(int id, DDataStoragePtr store)
{
    DDataStorageLst stores = getDataStorageLst(id);
    const int index = stores.indexOf(store);
    if (index >= 0)
        stores.removeAt(index);
    const bool stored = setData(id, stores);
    return index >= 0 && stored;
}

bool DDataStorage::addToDataStorageMap(int id, const QString &key, DDataStoragePtr store)
{
    DDataStorageMap stores = getDataStorageMap(id);
    stores.insert(key, store);
    return setData(id, stores);
}

bool DDataStorage::delFromDataStorageMap(int id, const QString &key)
{
    DDataStorageMap stores = getDataStorageMap(id);
    const bool removed = stores.remove(key) > 0;
    const bool stored = setData(id, stores);
    return removed && stored;
}

bool DDataStorage::setObjectUuid(const QUuid &uuid)
{
    return setData(CeDsvObjectUuid, QVariant::fromValue(uuid));
}

bool DDataStorage::setObjectUuid(const QString &uuid)
{
    return setObjectUuid(QUuid::fromString(uuid));
}

bool DDataStorage::createObjectUuid()
{
    return setObjectUuid(QUuid::createUuid());
}

bool DDataStorage::clearObjectUuid()
{
    return setObjectUuid(QUuid());
}

QVariant DDataStorage::getData(int id) const
{
    const auto it = d->entries.constFind(id);
    return it == d->entries.cend() ? QVariant() : it->read();
}

bool DDataStorage::getBoolData(int id) const
{
    return getData(id).toBool();
}

QByteArray DDataStorage::getByteArrayData(int id) const
{
    return getData(id).toByteArray();
}

QChar DDataStorage::getCharData(int id) const
{
    return getData(id).toChar();
}

QDateTime DDataStorage::getDateTimeData(int id) const
{
    return getData(id).toDateTime();
}

double DDataStorage::getDoubleData(int id, bool *ok) const
{
    return getData(id).toDouble(ok);
}

int DDataStorage::getIntData(int id, bool *ok) const
{
    return getData(id).toInt(ok);
}

quint64 DDataStorage::getUi64Data(int id, bool *ok) const
{
    return getData(id).toULongLong(ok);
}

qint64 DDataStorage::getSi64Data(int id, bool *ok) const
{
    return getData(id).toLongLong(ok);
}

quint8 DDataStorage::getUi08Data(int id, bool *ok) const
{
    return rangeChecked<quint8>(getData(id), ok);
}

quint16 DDataStorage::getUi16Data(int id, bool *ok) const
{
    return rangeChecked<quint16>(getData(id), ok);
}

quint32 DDataStorage::getUi32Data(int id, bool *ok) const
{
    return rangeChecked<quint32>(getData(id), ok);
}

qint8 DDataStorage::getSi08Data(int id, bool *ok) const
{
    return rangeChecked<qint8>(getData(id), ok);
}

qint16 DDataStorage::getSi16Data(int id, bool *ok) const
{
    return rangeChecked<qint16>(getData(id), ok);
}

qint32 DDataStorage::getSi32Data(int id, bool *ok) const
{
    return rangeChecked<qint32>(getData(id), ok);
}

QString DDataStorage::getStringData(int id) const
{
    return getData(id).toString();
}

QUuid DDataStorage::getUuidData(int id) const
{
    return getData(id).toUuid();
}

QVariantList DDataStorage::getListData(int id) const
{
    return getData(id).toList();
}

QVariantMap DDataStorage::getMapData(int id) const
{
    return getData(id).toMap();
}

QStringList DDataStorage::getStringList(int id) const
{
    return getData(id).toStringList();
}

QStringMap DDataStorage::getStringMap(int id) const
{
    return getData(id).value<QStringMap>();
}

DDataStoragePtr DDataStorage::getDataStoragePtr(int id) const
{
    return getData(id).value<DDataStoragePtr>();
}

DDataStorageLst DDataStorage::getDataStorageLst(int id) const
{
    return getData(id).value<DDataStorageLst>();
}

DDataStorageMap DDataStorage::getDataStorageMap(int id) const
{
    return getData(id).value<DDataStorageMap>();
}

QUuid DDataStorage::getObjectUuid() const
{
    return getUuidData(CeDsvObjectUuid);
}

QString DDataStorage::getObjectUuidString() const
{
    return getObjectUuid().toString();
}
