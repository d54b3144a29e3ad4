#include <plugins_management/plugin/d_element.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDate>
#include <QMetaObject>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <algorithm>

namespace {

// The record's slots run on the thread it lives on (the manager's); the last
// strong pointer may go on another one, so deletion is handed to that thread
// while it runs, and done at once when it is the current thread or has ended.
void deleteOnOwnThread(DElement *element)
{
    QThread *owner = element->thread();
    if (!owner || owner == QThread::currentThread() || !owner->isRunning())
        delete element;
    else
        element->deleteLater();
}

QList<pDElement> strongLinks(const QList<QWeakPointer<DElement>> &links)
{
    QList<pDElement> result;
    result.reserve(links.size());
    for (const QWeakPointer<DElement> &link : links) {
        if (pDElement element = link.toStrongRef())
            result.append(element);
    }
    return result;
}

const struct DElementMetaTypes
{
    DElementMetaTypes() { qRegisterMetaType<pDElement>("pDElement"); }
} registerDElementMetaTypes;

} // namespace

DElement::DElement(QObject *parent)
    : DObject(QStringLiteral("DElement"), parent)
{
}

DElement::DElement(const QVariantMap &description, QObject *parent)
    : DObject(QStringLiteral("DElement"), parent)
{
    fillFromDescription(description);
}

DElement::~DElement()
{
    QWriteLocker locker(&m_lock);
    m_sharedSelf.clear();
    m_upperElts.clear();
    m_lowerElts.clear();
}

pDElement DElement::create(const QVariantMap &description)
{
    pDElement element(new DElement(description), deleteOnOwnThread);
    QWriteLocker locker(&element->m_lock);
    element->m_sharedSelf = element;
    return element;
}

pDElement DElement::sharedSelf() const
{
    QReadLocker locker(&m_lock);
    return m_sharedSelf.toStrongRef();
}

void DElement::fillFromDescription(const QVariantMap &description)
{
    if (description.isEmpty())
        return;

    static const int toolCode = 0x546F6F6C; // "Tool"
    static const int stepCode = 0x53746570; // "Step"

    m_pluginType = description.value(QStringLiteral("pluginType")).toInt();
    if (m_pluginType == toolCode) {
        bool ok = false;
        const int toolType = description.value(QStringLiteral("toolType")).toInt(&ok);
        // From the unknown type to the caliper's (8): a vision sensor or a caliper is no unknown tool.
        if (ok && toolType >= -1 && toolType <= 8)
            m_toolType = toolType;
    }
    if (m_pluginType == stepCode || m_pluginType == toolCode)
        m_typeName = description.value(QStringLiteral("typeName")).toString();

    QVariantMap parameterValues;
    const QVariantList parameters = description.value(QStringLiteral("parameters")).toList();
    for (const QVariant &entry : parameters) {
        const QVariantMap parameter = entry.toMap();
        const QString id = parameter.value(QStringLiteral("id")).toString();
        const QVariant value = parameter.value(QStringLiteral("value"));
        if (!id.isEmpty())
            parameterValues.insert(id, value);
        if (id == QLatin1String("validityDate") && value.canConvert<QString>()) {
            m_validityDate = value.toString();
        } else if (id == QLatin1String("serialNumber") && value.canConvert<QString>()) {
            m_serialNumber = value.toString();
        } else if (id == QLatin1String("alertBeforeExpiration")) {
            bool ok = false;
            const int days = value.toInt(&ok);
            if (ok)
                m_stbExpiredDelay = days;
        }
    }

    QVariant channels = description.value(QStringLiteral("channels"));
    m_reference = description.value(QStringLiteral("reference")).toString();
    if (!m_reference.isEmpty()) {
        // A reference ending in a blank has an empty last word, which looks
        // up "_channels" itself.
        const QString lastWord = m_reference.split(QLatin1Char(' ')).constLast();
        const QVariant referenceChannels = parameterValues.value(lastWord + QStringLiteral("_channels"));
        if (referenceChannels.isValid() && !referenceChannels.toList().isEmpty())
            channels = referenceChannels;
    }

    m_pluginId = description.value(QStringLiteral("pluginUuid")).toUuid();
    m_objectId = description.value(QStringLiteral("objectUuid")).toUuid();
    m_objectName = description.value(QStringLiteral("objectName")).toString();
    m_pluginName = description.value(QStringLiteral("pluginName")).toString();

    m_instanceData.insert(QStringLiteral("features"), description.value(QStringLiteral("features")));
    m_instanceData.insert(QStringLiteral("channels"), channels);
    for (const char *key : { "parameters", "presets", "channelModel", "driverDefaultParameters" })
        m_instanceData.insert(QLatin1String(key), description.value(QLatin1String(key)));

    updateObjectNameSuffix(m_objectName);
}

int DElement::pluginType() const
{
    QReadLocker locker(&m_lock);
    return m_pluginType;
}

int DElement::toolType() const
{
    QReadLocker locker(&m_lock);
    return m_toolType;
}

bool DElement::isConnected() const
{
    QReadLocker locker(&m_lock);
    return m_connected;
}

bool DElement::isInitDone() const
{
    QReadLocker locker(&m_lock);
    return m_initDone;
}

QUuid DElement::pluginId() const
{
    QReadLocker locker(&m_lock);
    return m_pluginId;
}

QUuid DElement::objectId() const
{
    QReadLocker locker(&m_lock);
    return m_objectId;
}

QString DElement::objectName() const
{
    QReadLocker locker(&m_lock);
    return m_objectName;
}

QString DElement::pluginName() const
{
    QReadLocker locker(&m_lock);
    return m_pluginName;
}

QString DElement::typeName() const
{
    QReadLocker locker(&m_lock);
    return m_typeName;
}

QString DElement::reference() const
{
    QReadLocker locker(&m_lock);
    return m_reference;
}

QString DElement::validityDate() const
{
    QReadLocker locker(&m_lock);
    return m_validityDate;
}

QString DElement::serialNumber() const
{
    QReadLocker locker(&m_lock);
    return m_serialNumber;
}

int DElement::stbExpiredDelay() const
{
    QReadLocker locker(&m_lock);
    return m_stbExpiredDelay;
}

QList<pDElement> DElement::upperElts() const
{
    QReadLocker locker(&m_lock);
    return strongLinks(m_upperElts);
}

QList<pDElement> DElement::lowerElts() const
{
    QReadLocker locker(&m_lock);
    return strongLinks(m_lowerElts);
}

QVariantMap DElement::instanceData() const
{
    QReadLocker locker(&m_lock);
    return m_instanceData;
}

QStringList DElement::pluginCommandList() const
{
    QReadLocker locker(&m_lock);
    return m_pluginCommandList;
}

bool DElement::isValid() const
{
    QReadLocker locker(&m_lock);
    return m_pluginType != -1 && !m_objectId.isNull();
}

bool DElement::daysToValidityDate(const QString &validityDate, qint64 &days)
{
    const QDate date = QDate::fromString(validityDate, Qt::ISODate);
    if (!date.isValid())
        return false;
    days = QDate::currentDate().daysTo(date);
    return true;
}

bool DElement::validityDateIsValid() const
{
    const QString date = validityDate();
    if (date.isEmpty())
        return true;
    qint64 days = 0;
    return daysToValidityDate(date, days) && days >= 0;
}

bool DElement::validityDateSTBExpired() const
{
    QString date;
    int delay = 0;
    {
        // Date and delay are edited together by the back-ends: test one pair.
        QReadLocker locker(&m_lock);
        date = m_validityDate;
        delay = m_stbExpiredDelay;
    }
    qint64 days = 0;
    return !date.isEmpty() && daysToValidityDate(date, days) && days >= 0 && days < delay;
}

bool DElement::setConnected(bool connected)
{
    // A receiver that drops the last holder must not delete the record
    // while its transition is still held.
    const pDElement keepAlive = sharedSelf();
    QMutexLocker transition(&m_transitionMutex);
    QUuid id;
    {
        QWriteLocker locker(&m_lock);
        if (m_connected == connected)
            return false;
        m_connected = connected;
        if (!connected)
            m_initDone = false;
        id = m_objectId;
    }
    Q_EMIT connectionChanged(id, connected);
    return true;
}

void DElement::setInitDone()
{
    const pDElement keepAlive = sharedSelf();
    QMutexLocker transition(&m_transitionMutex);
    QUuid id;
    {
        QWriteLocker locker(&m_lock);
        if (m_initDone)
            return;
        m_initDone = true;
        id = m_objectId;
    }
    Q_EMIT initDoneChanged(id);
}

void DElement::setPluginCommandList(const QStringList &commands)
{
    QWriteLocker locker(&m_lock);
    m_pluginCommandList = commands;
}

void DElement::setSerialNumber(const QString &serialNumber)
{
    QWriteLocker locker(&m_lock);
    m_serialNumber = serialNumber;
}

void DElement::setValidityDate(const QString &validityDate)
{
    QWriteLocker locker(&m_lock);
    m_validityDate = validityDate;
}

void DElement::setStbExpiredDelay(int days)
{
    QWriteLocker locker(&m_lock);
    m_stbExpiredDelay = days;
}

bool DElement::addLowerElt(const pDElement &element)
{
    if (!element) {
        D_LOG(critical) << "DElement::addLowerElt: element is null";
        return false;
    }
    return addLink(LinkSide::Lower, element);
}

bool DElement::addUpperElt(const pDElement &element)
{
    if (!element) {
        D_LOG(critical) << "DElement::addUpperElt: element is null";
        return false;
    }
    return addLink(LinkSide::Upper, element);
}

bool DElement::addLink(LinkSide side, const pDElement &element)
{
    pDElement self;
    {
        QWriteLocker locker(&m_lock);
        QList<QWeakPointer<DElement>> &links = side == LinkSide::Lower ? m_lowerElts : m_upperElts;
        // Links to records that have gone are dropped here, so the list
        // never grows with dead entries.
        links.erase(std::remove_if(
                        links.begin(), links.end(), [](const QWeakPointer<DElement> &link) { return link.isNull(); }),
            links.end());
        for (const QWeakPointer<DElement> &link : qAsConst(links)) {
            if (link == element)
                return false;
        }
        links.append(element);
        self = m_sharedSelf.toStrongRef();
    }
    // The other side is linked without holding this record's lock, so two
    // records linked from two threads cannot wait on each other.
    if (self) {
        if (side == LinkSide::Lower)
            element->addUpperElt(self);
        else
            element->addLowerElt(self);
    }
    return true;
}

void DElement::sltPluginConnectionChanged(const QUuid &objectId, bool isConnected)
{
    if (objectId != this->objectId())
        return;
    setConnected(isConnected);
}

void DElement::sltPluginConnectionError(const QUuid &objectId)
{
    if (objectId != this->objectId())
        return;
    setConnected(false);
}

QDebug operator<<(QDebug debug, const pDElement &element)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (!element)
        return debug << "pDElement(null)";
    const QList<pDElement> upper = element->upperElts();
    const QList<pDElement> lower = element->lowerElts();
    debug.noquote() << "pDElement(objectId=";
    debug.quote() << element->objectId().toString();
    debug.noquote() << ", objectName=";
    debug.quote() << element->objectName();
    debug.noquote() << ", pluginId=";
    debug.quote() << element->pluginId().toString();
    debug.noquote() << ", pluginName=";
    debug.quote() << element->pluginName();
    debug.noquote() << ", nbUprElt=" << upper.size() << ", nbLwrElt=" << lower.size()
                    << ", connected=" << (element->isConnected() ? "true" : "false") << ")";
    return debug;
}
