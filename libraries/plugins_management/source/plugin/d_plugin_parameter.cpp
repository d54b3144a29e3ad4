/*
 * Each object here is one node of a parameter tree read from JSON. setFromJson() picks a kind from
 * the JSON type, and that kind decides which storage counts: m_value for scalars and maps, m_list
 * for arrays, m_child for objects with "id" and "value". The readers (getValue(), toJson(),
 * toVariant()) and writers (setValue(), updateFromJson()) branch on the kind, and no writer
 * changes it. Updates merge into an existing list or node, so whoever holds its model or child has
 * to expect content to change in place.
 */
#include <plugins_management/plugin/d_plugin_parameter.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QQmlEngine>

namespace {

// The constructor of this constant runs during static initialisation, so both types are registered
// before parameters are put into a QVariant.
const struct DPluginParameterMetaTypes
{
    DPluginParameterMetaTypes()
    {
        // Qt gives a shared pointer to a QObject its conversion to QObject*
        // as it registers the type: a second registration would only warn.
        qRegisterMetaType<pDPluginParameter>("pDPluginParameter");
        qRegisterMetaType<OLM_DPluginParameter *>();
    }
} registerDPluginParameterMetaTypes;

// The text of a key: a missing key or a value that is not a string gives "".
QString textOf(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString();
}

// The parameter of an array element: named by its index unless its JSON gives an id.
pDPluginParameter elementParameter(const QJsonValue &element, int index)
{
    // In [5, {"id":"a","value":1}] the elements get the ids "0" and "a". A flat object such as
    // {"id":"x","register":3} is read as a map, whose own id stays empty, so it is named by its
    // index too.
    pDPluginParameter parameter = DPluginParameter::fromJson(element);
    if (parameter->getId().isEmpty())
        parameter->setId(index);
    return parameter;
}

// Only the presence of both keys counts, not their types: {"id":"a","value":null} is a node as
// well.
bool isIdValueObject(const QJsonObject &object)
{
    return object.contains(QLatin1String("id")) && object.contains(QLatin1String("value"));
}

// The null result is how callers tell a plain map entry from a stored parameter.
pDPluginParameter childParameterOf(const QVariant &entry)
{
    return entry.userType() == qMetaTypeId<pDPluginParameter>() ? entry.value<pDPluginParameter>()
                                                                : pDPluginParameter();
}

// The QML engine must never take a model or a child for its own: the
// parameters own them through shared pointers.
QVariant objectForQml(QObject *object)
{
    if (!object)
        return QVariant();
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return QVariant::fromValue(object);
}

} // namespace

// Read in both directions: readNode() looks up the number of a word, nodeToJson() the word of a
// number. Each number therefore needs exactly one word.
const QMap<QString, int> DPluginParameter::c_visibilityStrings = {
    { QStringLiteral("hidden"), DPluginParameter::CeVisHidden },
    { QStringLiteral("readonly"), DPluginParameter::CeVisReadonly },
    { QStringLiteral("public"), DPluginParameter::CeVisPublic },
};

DPluginParameter::DPluginParameter(QObject *parent)
    : QObject(parent)
{
}

DPluginParameter::DPluginParameter(const QJsonValue &json)
{
    setFromJson(json);
}

// The JSON is read before the id is set, and setId() fills only an empty id. An id in the JSON
// thus wins: "a" with {"id":"b","value":1} gives a parameter named "b".
DPluginParameter::DPluginParameter(const QString &id, const QJsonValue &json)
    : DPluginParameter(json)
{
    setId(id);
}

DPluginParameter::DPluginParameter(qint64 id, const QJsonValue &json)
    : DPluginParameter(json)
{
    setId(id);
}

DPluginParameter::~DPluginParameter() = default;

// Null JSON still yields an object, which is why elementParameter() uses the result without a null
// check.
pDPluginParameter DPluginParameter::fromJson(const QJsonValue &json)
{
    return pDPluginParameter::create(json);
}

pDPluginParameter DPluginParameter::fromJson(const QString &id, const QJsonValue &json)
{
    return pDPluginParameter::create(id, json);
}

pDPluginParameter DPluginParameter::fromJson(qint64 id, const QJsonValue &json)
{
    return pDPluginParameter::create(id, json);
}

// Meant for a fresh object, as the constructor calls it: it sends no signal and does not clear the
// storage of an earlier kind. Null and undefined JSON leave kind and value as they are.
void DPluginParameter::setFromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return;
    case QJsonValue::Bool:
        m_value = json.toBool();
        m_kind = CePkBool;
        return;
    case QJsonValue::Double:
        // JSON has one number type, so an integer such as 7 is held as a double too.
        m_value = json.toDouble();
        m_kind = CePkNumber;
        return;
    case QJsonValue::String:
        m_value = json.toString();
        m_kind = CePkString;
        return;
    case QJsonValue::Array: {
        m_list.reset(new OLM_DPluginParameter);
        m_kind = CePkList;
        const QJsonArray array = json.toArray();
        for (int i = 0; i < array.size(); ++i)
            m_list->append(elementParameter(array.at(i), i));
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // {"id":"p","value":5} becomes a node "p" whose child is the number 5, while {"x":1}
        // becomes a map holding plain values.
        if (isIdValueObject(object)) {
            m_kind = CePkNode;
            readNode(object);
        } else {
            m_value = object.toVariantMap();
            m_kind = CePkMap;
        }
        return;
    }
    }
}

// Also used by updateFromJson() on a node already in use. Id, texts and child are all replaced,
// and a missing text key empties its field; the visibility alone survives when its key is missing.
void DPluginParameter::readNode(const QJsonObject &object)
{
    m_id = textOf(object, QLatin1String("id"));
    m_name = textOf(object, QLatin1String("name"));
    m_comment = textOf(object, QLatin1String("comment"));
    m_varType = textOf(object, QLatin1String("varType"));
    // A new child object is made at each reading; a holder of the previous child keeps the old
    // one, which is no longer part of this node.
    m_child = fromJson(object.value(QLatin1String("value")));
    const auto visibility = object.constFind(QLatin1String("visibility"));
    if (visibility != object.constEnd()) {
        // An unknown word counts as hidden: "expert" gives CeVisHidden, while m_givenVisibility
        // keeps "expert" for the record form.
        m_visibility = c_visibilityStrings.value(visibility->toString(), CeVisHidden);
        m_givenVisibility = visibility->toString();
    }
}

QString DPluginParameter::getDisplayName() const
{
    return m_name.isEmpty() ? m_id : m_name;
}

// A list hands out a bare pointer to its model, which stays owned by this parameter and must not
// outlive it; a node hands out a shared pointer to its child.
QVariant DPluginParameter::getValue() const
{
    switch (m_kind) {
    case CePkList:
        return QVariant::fromValue(m_list.data());
    case CePkNode:
        return QVariant::fromValue(m_child);
    default:
        return m_value;
    }
}

// Differs from getValue() in that model and child both come as a plain QObject pointer, marked as
// owned by C++.
QVariant DPluginParameter::getQmlValue() const
{
    switch (m_kind) {
    case CePkList:
        return objectForQml(m_list.data());
    case CePkNode:
        return objectForQml(m_child.data());
    default:
        return m_value;
    }
}

// An id can be given once: after setId("a"), a call with "b" changes nothing and sends no signal.
// The constructors and elementParameter() depend on this to keep ids from the JSON.
void DPluginParameter::setId(const QString &id)
{
    if (!m_id.isEmpty() || m_id == id)
        return;
    m_id = id;
    Q_EMIT sigParameterChanged();
}

void DPluginParameter::setId(qint64 n)
{
    setId(QString::number(n));
}

void DPluginParameter::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT sigParameterChanged();
}

void DPluginParameter::setValue(const QVariant &value)
{
    if (m_kind == CePkList || m_kind == CePkNode) {
        // A list keeps its model and a node its child: what is written is
        // merged into them instead of replacing them.
        if (updateFromJson(QJsonValue::fromVariant(value)))
            Q_EMIT sigParameterChanged();
        return;
    }
    // The kind is kept whatever type is written. Text "2.5" written to a number is stored as text,
    // and toJson() converts it to 2.5 on the way out.
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT sigParameterChanged();
}

void DPluginParameter::setVarType(const QString &varType)
{
    m_varType = varType;
}

bool DPluginParameter::operator==(const DPluginParameter &other) const
{
    // Comment and variable type take no part in the comparison.
    return m_kind == other.m_kind && m_id == other.m_id && m_name == other.m_name && holdsSameValue(other)
        && m_visibility == other.m_visibility;
}

// Lists and nodes hold the same value only when they share the model or the child.
bool DPluginParameter::holdsSameValue(const DPluginParameter &other) const
{
    // Scalars and maps have neither model nor child, so for them the two pointer comparisons hold
    // and m_value decides.
    return m_list == other.m_list && m_child == other.m_child && m_value == other.m_value;
}

// The match mergeArray() uses to find the counterpart of a new element. The kind must agree as
// well as the id, and parameters without an id match nothing, not even themselves.
bool DPluginParameter::isLike(const DPluginParameter &other) const
{
    return m_kind == other.m_kind && m_id == other.m_id && !m_id.isEmpty();
}

bool DPluginParameter::isLike(const pDPluginParameter &other) const
{
    if (!other) {
        D_LOG(critical) << "DPluginParameter::isLike: Parameter 'other' is null";
        return false;
    }
    return isLike(*other);
}

// Takes over the value of a parameter with the same kind and id. Name, variable type and comment
// only fill gaps, so texts already present here win over those of the other.
void DPluginParameter::updateFromOther(const pDPluginParameter &other)
{
    if (!other) {
        D_LOG(critical) << "DPluginParameter::updateFromOther: Parameter 'other' is null";
        return;
    }
    if (!isLike(other))
        return;

    if (!holdsSameValue(*other)) {
        m_value = other->m_value;
        // The pointers are copied, not the contents: afterwards both parameters share one model or
        // one child.
        m_list = other->m_list;
        m_child = other->m_child;
        Q_EMIT sigParameterChanged();
    }
    if (m_name.isEmpty())
        m_name = other->m_name;
    if (m_varType.isEmpty())
        m_varType = other->m_varType;
    if (m_comment.isEmpty())
        m_comment = other->m_comment;
}

// Returns whether the JSON was accepted, not whether anything changed: null is accepted and does
// nothing. This object's own signal is not sent from here; setValue(const QVariant &) sends it
// after a true result.
bool DPluginParameter::updateFromJson(const QJsonValue &json)
{
    if (json.isNull())
        return true;
    if (json.isUndefined())
        return false;

    // Nodes are handled before the switch on the JSON type because each type may suit the child,
    // whatever the node itself is.
    if (m_kind == CePkNode) {
        const bool idValueObject = json.isObject() && isIdValueObject(json.toObject());
        if (idValueObject) {
            readNode(json.toObject());
            return true;
        }
        // A node never gives up its child: plain content is the child's to
        // take or refuse.
        if (json.isObject() || !m_child)
            return false;
        // For {"id":"p","value":5}, the update 7 reaches the child and makes it 7, while true is
        // refused because the child is a number.
        return m_child->updateFromJson(json);
    }

    switch (json.type()) {
    case QJsonValue::Bool:
        if (m_kind != CePkBool)
            return false;
        m_value = json.toBool();
        return true;
    case QJsonValue::Double:
        if (m_kind != CePkNumber)
            return false;
        m_value = json.toDouble();
        return true;
    case QJsonValue::String:
        // A number also accepts text and stores it as text; a string parameter does not accept a
        // number.
        if (m_kind != CePkString && m_kind != CePkNumber)
            return false;
        m_value = json.toString();
        return true;
    case QJsonValue::Array:
        return m_kind == CePkList && mergeArray(json.toArray());
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // An object with "id" and "value" describes a node. Taken further, it would be merged into
        // a list as if "id" and "value" were the ids of two children.
        if (isIdValueObject(object))
            return false;
        if (m_kind == CePkMap) {
            // A map is replaced as a whole: keys missing from the new object are gone.
            m_value = object.toVariantMap();
            return true;
        }
        return m_kind == CePkList && mergeObjectById(object);
    }
    default:
        return false;
    }
}

// Updates elements by id and appends those without a counterpart; nothing is removed. Merging [9]
// into [1, 2, 3] gives [9, 2, 3], since 9 gets the id "0" and matches the first child.
bool DPluginParameter::mergeArray(const QJsonArray &array)
{
    if (!m_list)
        m_list.reset(new OLM_DPluginParameter);
    for (int i = 0; i < array.size(); ++i) {
        const pDPluginParameter candidate = elementParameter(array.at(i), i);
        pDPluginParameter counterpart;
        for (const pDPluginParameter &child : qAsConst(m_list->m_items)) {
            if (child && child->isLike(*candidate)) {
                counterpart = child;
                break;
            }
        }
        if (counterpart)
            counterpart->updateFromOther(candidate);
        else
            m_list->append(candidate);
    }
    return true;
}

// Reads the object as child ids with their new values. With {"0":9,"n":4} on the list [1, 2],
// child "0" becomes 9 and a new child "n" holding 4 is appended. A refused value does not stop the
// others; the result is true if at least one child accepted or was added.
bool DPluginParameter::mergeObjectById(const QJsonObject &object)
{
    if (!m_list) {
        D_LOG(critical) << "DPluginParameter::updateFromJson: Parameter list is null";
        return false;
    }
    bool result = false;
    QJsonObject remaining = object;
    // The loop walks a copy of the list, so it is not disturbed if the model changes while a child
    // is updated.
    const QList<pDPluginParameter> children = m_list->m_items;
    for (int i = 0; i < children.size(); ++i) {
        const pDPluginParameter &child = children.at(i);
        if (!child) {
            D_LOG(critical) << "DPluginParameter::updateFromJson: Parameter is null at index" << i;
            continue;
        }
        const auto entry = remaining.find(child->getId());
        if (entry == remaining.end())
            continue;
        // Read before the erase, which invalidates the iterator.
        const QJsonValue value = entry.value();
        remaining.erase(entry);
        // The call stands left of the "or" so that it runs even when an earlier child has already
        // made the result true.
        result = child->updateFromJson(value) || result;
    }
    for (auto it = remaining.constBegin(); it != remaining.constEnd(); ++it) {
        pDPluginParameter child = fromJson(it.key(), it.value());
        m_list->append(child);
        result = true;
    }
    return result;
}

// "parentId" selects the child, and the whole object is then passed on to it.
// {"parentId":"1","id":"x","value":3} sent to a node "1" makes it read itself anew as node "x"
// holding 3. Only the first child with that id is asked.
bool DPluginParameter::setValueId(const QJsonValue &json)
{
    const QString parentId = json.toObject().value(QLatin1String("parentId")).toString();
    if (!m_list) {
        D_LOG(critical) << "DPluginParameter::setValueId: Parameter list is null";
        return false;
    }
    const QList<pDPluginParameter> children = m_list->m_items;
    for (int i = 0; i < children.size(); ++i) {
        const pDPluginParameter &child = children.at(i);
        if (!child) {
            D_LOG(critical) << "DPluginParameter::setValueId: Parameter is null at index" << i;
            continue;
        }
        if (child->getId() == parentId)
            return child->updateFromJson(json);
    }
    return false;
}

QJsonValue DPluginParameter::toJson(JsonForm form) const
{
    switch (m_kind) {
    case CePkNone:
        return QJsonValue();
    case CePkList: {
        if (!m_list) {
            D_LOG(critical) << "DPluginParameter::toJson: Parameter list is null";
            return QJsonValue();
        }
        QJsonArray array;
        for (const pDPluginParameter &child : qAsConst(m_list->m_items)) {
            if (child)
                array.append(child->toJson(form));
        }
        return array;
    }
    case CePkNode:
        return nodeToJson(form);
    case CePkString:
        return m_value.toString();
    case CePkNumber:
        return m_value.toDouble();
    case CePkBool:
        return m_value.toBool();
    case CePkMap:
        return mapToJson(form);
    }
    return QJsonValue();
}

QJsonValue DPluginParameter::nodeToJson(JsonForm form) const
{
    if (!m_child) {
        D_LOG(critical) << "DPluginParameter::toJson: Parameter is null";
        return QJsonValue();
    }
    QJsonObject object;
    object.insert(QLatin1String("id"), m_id);
    object.insert(QLatin1String("value"), m_child->toJson(form));
    // Full writes the three texts even when empty, the other forms leave empty ones out. So
    // {"id":"p","value":5} leaves in the compact form just as it came in.
    const auto insertText = [&](QLatin1String key, const QString &text) {
        if (form == JsonForm::Full || !text.isEmpty())
            object.insert(key, text);
    };
    insertText(QLatin1String("name"), m_name);
    insertText(QLatin1String("comment"), m_comment);
    insertText(QLatin1String("varType"), m_varType);
    // A node without visibility reads as hidden, yet the compact forms leave it
    // unmarked, as it came; the record keeps the visibility a hidden node was
    // given, in its own words ("hidden", or one this tree does not know).
    if (form == JsonForm::Record && m_visibility == CeVisHidden && !m_givenVisibility.isEmpty())
        object.insert(QLatin1String("visibility"), m_givenVisibility);
    else if (form == JsonForm::Full || m_visibility != CeVisHidden)
        object.insert(QLatin1String("visibility"), c_visibilityStrings.key(m_visibility));
    return object;
}

// A map entry that a path write created holds a parameter, which the JSON
// library cannot write: it is written in its own JSON form.
QJsonValue DPluginParameter::mapToJson(JsonForm form) const
{
    const QVariantMap map = m_value.toMap();
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const pDPluginParameter child = childParameterOf(it.value());
        object.insert(it.key(), child ? child->toJson(form) : QJsonValue::fromVariant(it.value()));
    }
    return object;
}

// Gives bare values for commands, without names, comments or visibility: the node
// {"id":"p","value":5} becomes the map {"p":5}.
QVariant DPluginParameter::toVariant() const
{
    switch (m_kind) {
    case CePkNone:
        return QVariant();
    case CePkList:
        return listToVariant();
    case CePkNode: {
        QVariantMap map;
        if (m_child)
            map.insert(m_id, m_child->toVariant());
        return map;
    }
    case CePkMap: {
        // Commands read plain values: a parameter a path write stored in
        // the map is given as its own plain value.
        QVariantMap map = m_value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (const pDPluginParameter child = childParameterOf(it.value()))
                it.value() = child->toVariant();
        }
        return map;
    }
    default:
        return m_value;
    }
}

// [1, 2] stays a list, while nodes "a" = 1 and "b" = 2 give {"a":1,"b":2}. When an id occurs
// twice, the later entry replaces the earlier.
QVariant DPluginParameter::listToVariant() const
{
    if (!m_list) {
        D_LOG(critical) << "DPluginParameter::toVariant: Parameter list is null";
        return QVariant();
    }
    // A list of id/value nodes reads as a map by id. An element file may mix
    // nodes with flat entries ({"id": …, "register": …}) in one list, as
    // commissioning tools write them: a flat entry with an id then joins the
    // map under that id, in list order, instead of being lost with the
    // plain values.
    QVariantList plainValues;
    QVariantMap byId;
    bool nodesGiven = false;
    for (const pDPluginParameter &child : qAsConst(m_list->m_items)) {
        if (!child)
            continue;
        const QVariant value = child->toVariant();
        if (child->m_kind == CePkNode) {
            const QVariantMap entries = value.toMap();
            nodesGiven = nodesGiven || !entries.isEmpty();
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                byId.insert(it.key(), it.value());
            continue;
        }
        plainValues.append(value);
        // Only a map can carry an id among its own values; the index id that elementParameter()
        // gave it is not used here.
        const QString id = child->m_kind == CePkMap ? value.toMap().value(QStringLiteral("id")).toString() : QString();
        if (!id.isEmpty())
            byId.insert(id, value);
    }
    // Without a node the list keeps its shape, even if flat entries with ids were collected in
    // byId.
    if (!nodesGiven)
        return plainValues;
    for (const QVariant &value : qAsConst(plainValues)) {
        if (value.toMap().value(QStringLiteral("id")).toString().isEmpty())
            D_LOG(warning) << "DPluginParameter::toVariant: entry without id left out of a list of nodes:" << value;
    }
    return byId;
}

// A path of one part must be this parameter's own id; a longer one takes its first part as a map
// key and hands the rest to the parameter stored there. The path ["k","k"] thus finds entry "k"
// and then checks that its id is "k".
QJsonValue DPluginParameter::getValue(const QStringList &path, bool &found) const
{
    if (path.isEmpty()) {
        found = true;
        return storedValueToJson();
    }
    if (path.size() == 1) {
        found = path.constFirst() == m_id;
        return found ? storedValueToJson() : QJsonValue();
    }
    // Dead ends return without writing to found, so the caller has to set it to false beforehand.
    if (m_kind != CePkMap)
        return QJsonValue();
    const pDPluginParameter child = childParameterOf(m_value.toMap().value(path.constFirst()));
    return child ? child->getValue(path.mid(1), found) : QJsonValue();
}

// Gives the value as stored, without the conversion toJson() does: text held by a number stays
// text. Lists and nodes have no plain value and give null.
QJsonValue DPluginParameter::storedValueToJson() const
{
    switch (m_kind) {
    case CePkList:
    case CePkNode:
        return QJsonValue();
    case CePkMap:
        return mapToJson(JsonForm::Compact);
    default:
        return QJsonValue::fromVariant(m_value);
    }
}

// Follows paths like getValue(path, found). Writing 5 to ["k","k"] on an empty map stores a
// parameter "k" under the key "k"; writing 6 to the same path then finds it and sets it to 6.
bool DPluginParameter::setValue(const QStringList &path, const QJsonValue &json)
{
    if (path.isEmpty())
        return false;
    if (path.size() == 1) {
        if (path.constFirst() != m_id)
            return false;
        if (m_kind == CePkList || m_kind == CePkNode)
            return updateFromJson(json);
        setValue(json.toVariant());
        return true;
    }
    if (m_kind != CePkMap)
        return false;

    const QString key = path.constFirst();
    QVariantMap map = m_value.toMap();
    const auto entry = map.constFind(key);
    if (entry != map.constEnd()) {
        const pDPluginParameter child = childParameterOf(entry.value());
        // Only an entry that holds a parameter can be written through; a plain value that came
        // with the map's JSON is refused.
        return child && child->setValue(path.mid(1), json);
    }
    map.insert(key, QVariant::fromValue(fromJson(key, json)));
    // toMap() gave a copy, so the extended map has to be stored back.
    m_value = map;
    Q_EMIT sigParameterChanged();
    return true;
}
