/*
 * Turns a flat JSON object into an entry, and compares entries field by field. The type is carried
 * beside the value and is not worked out from it, so the two travel as separate keys.
 */
#include <station/workplace/topology/json_entry.h>

#include <mutex>

JsonEntry::JsonEntry(const QString &key, const QVariant &value, QJsonValue::Type type)
    : m_key(key)
    , m_value(value)
    , m_type(type)
{
}

void JsonEntry::registerType()
{
    // The flag lets repeated or concurrent calls register the metatype a single time; a caller
    // arriving meanwhile waits until it is done.
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<JsonEntry>("JsonEntry"); });
}

JsonEntry JsonEntry::fromJson(const QJsonObject &object)
{
    // A missing key or a non-string value gives a null string, with no conversion: a number 5
    // under "id" does not become "5".
    const auto text = [&object](const char *name) { return object.value(QLatin1String(name)).toString(); };
    // The type is read as its enum number: 3 gives QJsonValue::String, while a missing one gives
    // 0, which is Null.
    JsonEntry entry(text("key"), object.value(QLatin1String("value")).toVariant(),
                    static_cast<QJsonValue::Type>(object.value(QLatin1String("type")).toInt()));
    entry.setId(text("id"));
    entry.setParentId(text("parentId"));
    entry.setName(text("name"));
    entry.setComment(text("comment"));
    entry.setVisibility(text("visibility"));
    entry.setGroup(text("group"));
    entry.setVarType(text("varType"));
    return entry;
}

void JsonEntry::setKey(const QString &key)
{
    if (key != m_key)
        m_key = key;
}

void JsonEntry::setValue(const QVariant &value)
{
    if (value != m_value)
        m_value = value;
}

void JsonEntry::setId(const QString &id)
{
    if (id != m_id)
        m_id = id;
}

void JsonEntry::setType(QJsonValue::Type type)
{
    if (type != m_type)
        m_type = type;
}

bool JsonEntry::operator==(const JsonEntry &other) const
{
    return m_key == other.m_key && m_value == other.m_value && m_id == other.m_id && m_comment == other.m_comment
        && m_name == other.m_name && m_varType == other.m_varType && m_group == other.m_group
        && m_parentId == other.m_parentId && m_visibility == other.m_visibility && m_type == other.m_type;
}
