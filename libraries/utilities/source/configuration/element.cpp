/*
 * Keeps one configured element in memory: its ids, names, links to other elements and a map of
 * JSON sections such as parameters and channels. parseConfig() fills it from a JSON entry, the
 * update and merge methods change the sections, and save() writes it back, reduced by
 * compareArrays() to what differs from the given defaults. Links live in two containers that must
 * agree: linkedElements holds the linked ids with their pointers, linkChannels the channel
 * mappings under the text form of the same ids. insertLinks() enters links with null pointers, so
 * code that follows a pointer has to check it first.
 */
#include <utilities/configuration/element.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/json/json_tools.h>

#include <QHash>

namespace {

const QLatin1String c_objIdKey("objId");
const QLatin1String c_plgIdKey("plgId");
const QLatin1String c_nameKey("name");
const QLatin1String c_referenceKey("reference");
const QLatin1String c_opTypeKey("opType");
const QLatin1String c_opRevKey("opRev");
const QLatin1String c_linksKey("links");
const QLatin1String c_parametersKey("parameters");
const QLatin1String c_channelsKey("channels");
const QLatin1String c_presetsKey("presets");
const QLatin1String c_channelModelKey("channelModel");
const QLatin1String c_idKey("id");
const QLatin1String c_valueKey("value");
const QLatin1String c_visibilityKey("visibility");
// Edits carry the new name under "key", whereas stored entries keep it under "name";
// setValueFromId() translates between the two.
const QLatin1String c_editedNameKey("key");

// Entries that identify the physical device are stored whatever their
// visibility, so that a replaced device is found again.
bool isDeviceIdentity(const QString &id)
{
    return id == QLatin1String("usbPath") || id == QLatin1String("serialId");
}

bool isStoredVisibility(const QString &visibility)
{
    return visibility == QLatin1String("public") || visibility == QLatin1String("protected");
}

QString idText(const QJsonObject &entry)
{
    return entry.value(c_idKey).toString();
}

// Links are saved under the braces text of their uuid; keying the channel
// mappings the same way keeps the mappings of a hand-written id such as
// "{ABC…}" or one without braces, which save() would otherwise drop.
QString linkKey(const QString &objId)
{
    const QUuid uuid = toUuid(objId);
    return uuid.isNull() ? objId : uuid.toString();
}

} // namespace

Element::Element(const QString &objId, const QString &plgId, QObject *parent)
    : QObject(parent)
    , objId(toUuid(objId))
    , plgId(toUuid(plgId))
{
}

Element::Element(QObject *parent)
    : QObject(parent)
    , objId(newUuid())
{
}

Element::Element(const QString &objId, const QJsonObject &entry, QObject *parent)
    : Element(parent)
{
    // The delegated constructor has already given a fresh id, which stays when parseConfig()
    // refuses the entry for a mismatched objId; the result is not passed on.
    parseConfig(objId, entry);
}

// A QObject cannot be copied, so the copy starts as a new object without parent or object name and
// takes just the element data.
Element::Element(const Element &other)
    : QObject(nullptr)
{
    update(other);
}

Element &Element::operator=(const Element &other)
{
    update(other);
    return *this;
}

void Element::update(const Element &other)
{
    if (&other == this)
        return;
    objId = other.objId;
    plgId = other.plgId;
    name = other.name;
    pluginName = other.pluginName;
    // Merged, not assigned: sections this element has and the other lacks stay, while the links
    // below are replaced whole.
    mergeParameters(other.configuration);
    linkChannels = other.linkChannels;
    // Copies the shared pointers, so both elements refer to the same linked objects afterwards.
    linkedElements = other.linkedElements;
    reference = other.reference;
    m_opType = other.m_opType;
    m_opRev = other.m_opRev;
}

void Element::update(QSharedPointer<Element> other)
{
    if (!other) {
        D_LOG(critical) << "Element::update: other pointer is null";
        return;
    }
    update(*other);
}

// An element has a parent only while it has exactly one link; with none or several the null uuid
// is returned. A link just read by insertLinks() still has a null pointer, which is logged and
// gives the null uuid too.
QUuid Element::getParentUuid() const
{
    if (linkedElements.size() != 1)
        return QUuid();
    const QSharedPointer<Element> device = linkedElements.first();
    if (!device) {
        D_LOG(critical) << "Element::getParentUuid: devEl is null";
        return QUuid();
    }
    return device->objId;
}

QJsonArray Element::getChannels() const
{
    return configuration.value(c_channelsKey).toArray();
}

QJsonArray Element::getParameters() const
{
    return configuration.value(c_parametersKey).toArray();
}

bool Element::hasChannels() const
{
    return !getChannels().isEmpty();
}

QVariantMap Element::variantParameters() const
{
    QVariantMap parameters;
    for (auto section = configuration.constBegin(); section != configuration.constEnd(); ++section)
        parameters.insert(section.key(), section.value().toVariant());
    parameters.insert(c_referenceKey, reference);
    return parameters;
}

void Element::setConfiguration(const QString &key, const QJsonValue &value)
{
    configuration.insert(key, value);
}

// Appends without looking for an entry of the same id, and ignores a missing section;
// updateInConfiguration() handles both cases.
void Element::insertInConfiguration(const QString &key, const QJsonValue &value)
{
    const auto section = configuration.find(key);
    if (section == configuration.end() || !section->isArray())
        return;
    QJsonArray entries = section->toArray();
    entries.append(value);
    *section = entries;
}

void Element::updateInConfiguration(const QString &key, const QJsonValue &value)
{
    const auto section = configuration.find(key);
    if (section == configuration.end()) {
        configuration.insert(key, QJsonArray { value });
        return;
    }
    if (!section->isArray())
        return;

    QJsonArray entries = section->toArray();
    const QJsonObject replacement = value.toObject();
    int position = -1;
    // The first entry with an equal id is replaced; a value without an id is appended. Ids compare
    // as JSON values, so the number 1 does not match the text "1".
    if (replacement.contains(c_idKey)) {
        for (int index = 0; index < entries.size(); ++index) {
            const QJsonObject entry = entries.at(index).toObject();
            if (entry.contains(c_idKey) && entry.value(c_idKey) == replacement.value(c_idKey)) {
                position = index;
                break;
            }
        }
    }
    if (position >= 0)
        entries.replace(position, value);
    else
        entries.append(value);
    *section = entries;
}

void Element::keepNParameter(const QString &key, int n)
{
    const auto section = configuration.find(key);
    if (section == configuration.end() || !section->isArray())
        return;
    QJsonArray entries = section->toArray();
    // With five entries, n = 2 drops the last three and n = 0 empties the section; a negative n or
    // one of 5 or more changes nothing.
    if (n < 0 || n >= entries.size())
        return;
    while (entries.size() > n)
        entries.removeLast();
    *section = entries;
}

// Works in two modes. With a parentId, the value of the entry of that id is edited: in an array
// value the sub-entry with the edited id is replaced whole, another kind of value is overwritten
// by the edited one. Without a parentId, the entry with the edited id itself is renamed.
void Element::setValueFromId(const QString &key, const QString &parentId, const QJsonObject &edited)
{
    const auto section = configuration.find(key);
    if (section == configuration.end())
        return;

    QJsonArray entries = section->toArray();
    const QString editedId = idText(edited);
    for (int index = 0; index < entries.size(); ++index) {
        QJsonObject entry = entries.at(index).toObject();
        if (!parentId.isEmpty()) {
            if (idText(entry) != parentId)
                continue;
            if (entry.contains(c_valueKey)) {
                const QJsonValue value = entry.value(c_valueKey);
                if (value.isArray()) {
                    QJsonArray subEntries = value.toArray();
                    for (int sub = 0; sub < subEntries.size(); ++sub) {
                        if (idText(subEntries.at(sub).toObject()) == editedId) {
                            subEntries.replace(sub, edited);
                            break;
                        }
                    }
                    entry.insert(c_valueKey, subEntries);
                } else {
                    entry.insert(c_valueKey, edited.value(c_valueKey));
                }
            }
            entries.replace(index, entry);
        } else if (editedId == idText(entry)) {
            // A missing "key" yields undefined, and inserting undefined into a QJsonObject removes
            // the member, here the name.
            entry.insert(c_nameKey, edited.value(c_editedNameKey));
            entries.replace(index, entry);
            break;
        }
    }
    *section = entries;
}

void Element::mergeParameters(const QMap<QString, QJsonValue> &values)
{
    for (auto given = values.constBegin(); given != values.constEnd(); ++given) {
        const auto section = configuration.find(given.key());
        if (section == configuration.end())
            configuration.insert(given.key(), given.value());
        else
            JsonTools::updateValue(&*section, given.value());
    }
}

// Fills in whole sections only: entries missing inside a present section are not added, and a
// section set to undefined counts as present.
void Element::mergeDefParameters(const QJsonObject &defaults)
{
    for (auto section = defaults.constBegin(); section != defaults.constEnd(); ++section) {
        if (!configuration.contains(section.key()))
            configuration.insert(section.key(), section.value());
    }
}

void Element::setLinkChannels(const QString &objId, const QJsonValue &channels)
{
    linkChannels.insert(linkKey(objId), channels);
}

bool Element::channelHasLink(const QString &channelId) const
{
    // The first mapping met whose value is the channel decides, even if a later one differs: {
    // "id": "a", "value": "ch1" } gives true for ch1, the same with an empty id gives false.
    for (const QJsonValue &mappings : linkChannels) {
        for (const QJsonValue &mapping : mappings.toArray()) {
            if (!mapping.isObject())
                continue;
            const QJsonObject object = mapping.toObject();
            if (object.value(c_valueKey).toString() == channelId)
                return !idText(object).isEmpty();
        }
    }
    return false;
}

void Element::insertLinks(const QJsonValue &links)
{
    if (!links.isArray())
        return;
    for (const QJsonValue &link : links.toArray()) {
        if (!link.isObject())
            continue;
        const QJsonObject object = link.toObject();
        const QString linkedId = object.value(c_objIdKey).toString();
        // The null pointer is a placeholder for the linked element; it also replaces a pointer
        // already held under this id.
        if (!linkedId.isEmpty())
            linkedElements.insert(toUuid(linkedId), QSharedPointer<Element>());
        if (object.contains(c_channelsKey))
            linkChannels.insert(linkKey(linkedId), object.value(c_channelsKey));
    }
}

// Stops at the first error and keeps what it has set so far: a mismatched objId changes nothing, a
// bad object id leaves objId null, a bad plugin id leaves both ids overwritten but name, sections
// and links untouched. Links are added to those already held.
bool Element::parseConfig(const QString &objIdText, const QJsonObject &entry)
{
    const QString entryObjId = entry.value(c_objIdKey).toString();
    if (entryObjId != objIdText) {
        D_LOG(critical) << "ERROR:  Element" << objIdText << "is not valid in the element configuration";
        return false;
    }
    objId = toUuid(entryObjId);
    if (objId.isNull()) {
        D_LOG(critical) << "ERROR: no valid object ID:" << entryObjId << "set in the object ID:" << getObjectId();
        return false;
    }
    const QString plgIdText = entry.value(c_plgIdKey).toString();
    plgId = toUuid(plgIdText);
    if (plgId.isNull()) {
        D_LOG(critical) << "ERROR: no valid plugin ID:" << plgIdText << "set in the object ID:" << getObjectId();
        return false;
    }

    name = entry.value(c_nameKey).toString();
    reference = entry.value(c_referenceKey).toString();
    m_opType = entry.value(c_opTypeKey).toString();
    m_opRev = entry.value(c_opRevKey).toString();
    setObjectName(QStringLiteral("Elt_") + name);

    // Missing sections are set too (to undefined), so that every element
    // lists the same section keys.
    for (const QLatin1String &key : { c_parametersKey, c_channelsKey, c_presetsKey, c_channelModelKey })
        configuration.insert(key, entry.value(key));

    insertLinks(entry.value(c_linksKey));
    return true;
}

void Element::save(QJsonObject &entry, const QJsonObject &defaults) const
{
    entry.insert(c_objIdKey, getObjectId());
    entry.insert(c_nameKey, name);
    entry.insert(c_plgIdKey, plgId.toString());
    entry.insert(c_referenceKey, reference);
    entry.insert(c_opTypeKey, m_opType);
    entry.insert(c_opRevKey, m_opRev);

    for (const QLatin1String &key : { c_channelsKey, c_parametersKey, c_presetsKey })
        entry.insert(key, compareArrays(configuration.value(key).toArray(), defaults.value(key).toArray()));

    QJsonArray links;
    for (auto link = linkedElements.constBegin(); link != linkedElements.constEnd(); ++link) {
        const QString linkedId = link.key().toString();
        QJsonObject object { { c_objIdKey, linkedId } };
        // The braces text made here equals the key from linkKey(); mappings whose id is not in
        // linkedElements are not written.
        const auto channels = linkChannels.constFind(linkedId);
        if (channels != linkChannels.constEnd())
            object.insert(c_channelsKey, *channels);
        links.append(object);
    }
    entry.insert(c_linksKey, links);
}

// Reduces current to what must be stored. With a default { "id": "speed", "value": 10 } that is
// public, a public current value of 12 is stored as { "id": "speed", "value": 12 } and an
// unchanged 10 is left out. An entry unknown to the defaults is stored whole; one found only in
// the defaults is not recorded.
QJsonArray Element::compareArrays(const QJsonArray &current, const QJsonArray &defaults) const
{
    QHash<QString, QJsonObject> defaultEntries;
    for (const QJsonValue &value : defaults) {
        const QJsonObject entry = value.toObject();
        const QString id = idText(entry);
        // Entries without an id cannot be matched; of two with the same id the later one counts.
        if (value.isObject() && !id.isEmpty())
            defaultEntries.insert(id, entry);
    }

    QJsonArray stored;
    for (const QJsonValue &value : current) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const QString id = idText(entry);
        if (entry.value(c_visibilityKey).toString() != QLatin1String("public") && !isDeviceIdentity(id))
            continue;
        if (id.isEmpty())
            continue;

        const auto found = defaultEntries.constFind(id);
        if (found == defaultEntries.constEnd()) {
            stored.append(entry);
            continue;
        }
        const QJsonObject &fallback = *found;
        // The default has its say too: an entry whose default is neither public nor protected is
        // not stored, even if its own visibility is public.
        if (!isStoredVisibility(fallback.value(c_visibilityKey).toString()))
            continue;

        const bool valueChanged = entry.value(c_valueKey) != fallback.value(c_valueKey);
        const bool nameChanged = entry.value(c_nameKey) != fallback.value(c_nameKey);
        if (!valueChanged && !nameChanged)
            continue;
        QJsonObject difference { { c_idKey, id } };
        if (valueChanged)
            difference.insert(c_valueKey, entry.value(c_valueKey));
        if (nameChanged)
            difference.insert(c_nameKey, entry.value(c_nameKey));
        stored.append(difference);
    }
    return stored;
}
