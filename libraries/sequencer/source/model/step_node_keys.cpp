/*
 * Converts the type-specific members of a step between the JSON object of the sequence file and
 * the node's data map. Tables of Member rows describe the plain conversions, and
 * writeStepMembers() and readStepMembers() pick the table or special rule for the step's type.
 * Arrays and objects are nested JSON in the file but JSON text in the node data, so they are
 * parsed on writing and serialized on reading. The two directions choose their tables separately,
 * so a change to a type's members has to be checked on both sides.
 */
#include <sequencer/model/step_node_keys.h>
#include <utilities/json/json_tools.h>

#include <sequencer/model/node_info.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVector>

namespace StepNodeKeys {
namespace {

// Selects the conversion in writeMember() and readMember(); both switches need a case for a new
// value.
enum class Kind { Text, Boolean, Integer, Array, Object };

// Only readMembers() looks at this; writeMembers() writes each row it is given, whatever its
// direction.
enum class Direction {
    Both,
    //! Written from the node data; read by a rule shared with other types.
    WriteOnly,
};

// One conversion rule. The two names are usually equal but may differ: "showCounter" in the file
// is "showCountersTile" in the node data. The pointers are not owned, so they must refer to string
// literals or other static text.
struct Member
{
    // Key in the JSON object of the file; renaming it makes existing files read as if the member
    // were absent.
    const char *member;
    // Key in the node data.
    const char *entry;
    Kind kind;
    Direction direction = Direction::Both;
};

using Members = QVector<Member>;

const char c_actions[] = "actions";

// Shared row for the many types that carry their actions as a plain array.
const Member c_actionsMember { c_actions, c_actions, Kind::Array };

// The members of the step types whose file form is plain member-for-entry
// conversion. "message", "labelPrint" and "digitalInput" add rules of their
// own below.
const QHash<QString, Members> &plainMembers()
{
    // Built once, on the first call, and then only read.
    static const QHash<QString, Members> table = [] {
        // Used for both "tightening" and "vision", so a row added here changes the two types
        // together.
        const Members tightening {
            { "sequenceType", "sequenceType", Kind::Text },
            { "repeatAction", "repeatAction", Kind::Boolean },
            { "continueOnNok", "continueOnNok", Kind::Boolean },
        };
        const Members measures { c_actionsMember };
        return QHash<QString, Members> {
            { QStringLiteral("tightening"), tightening },
            { QStringLiteral("vision"), tightening },
            { QStringLiteral("externalTightening"),
              {
                  c_actionsMember,
                  { "parametersList", "parametersList", Kind::Array },
                  { "sequenceType", "sequenceType", Kind::Text },
                  { "extractFrom", "extractFrom", Kind::Text },
                  { "continueOnNok", "continueOnNok", Kind::Boolean },
                  { "showCounter", "showCountersTile", Kind::Boolean },
                  { "showDetails", "showDetailsTile", Kind::Boolean },
              } },
            { QStringLiteral("externalResults"),
              {
                  { "saveIn", "saveIn", Kind::Text },
                  { "sequenceId", "sequenceId", Kind::Text },
                  { "serialNumber", "serialNumber", Kind::Text },
                  { "sequenceName", "sequenceName", Kind::Text },
                  { "resultLocation", "resultLocation", Kind::Text },
                  { "rawResultLocation", "rawResultLocation", Kind::Text },
                  { "targetIp", "targetIp", Kind::Text },
                  { "importAndMerge", "importAndMerge", Kind::Boolean },
                  { "resultLocationType", "resultLocationType", Kind::Text },
                  c_actionsMember,
              } },
            { QStringLiteral("toolBackup"),
              {
                  { "backupFileName", "backupFileName", Kind::Text },
                  { "firstPreset", "firstPreset", Kind::Integer },
                  { "lastPreset", "lastPreset", Kind::Integer },
                  { "externalMedia", "externalMedia", Kind::Boolean },
                  { "loadControllerParams", "loadControllerParams", Kind::Boolean },
                  c_actionsMember,
              } },
            { QStringLiteral("picking"),
              {
                  // Read back by the reader's rule for every node.
                  { "sequenceType", "sequenceType", Kind::Text, Direction::WriteOnly },
                  { "onDuration", "onDuration", Kind::Text },
                  { "channel", "channel", Kind::Text },
                  c_actionsMember,
              } },
            { QStringLiteral("digitalOutput"), { { "timeout", "timeout", Kind::Text, Direction::WriteOnly } } },
            { QStringLiteral("digitalInput"),
              {
                  { "combination", "combination", Kind::Text, Direction::WriteOnly },
                  { "saveIn", "saveIn", Kind::Text, Direction::WriteOnly },
                  { "non-blocking", "nonBlocking", Kind::Boolean, Direction::WriteOnly },
              } },
            { QStringLiteral("analogInput"), measures },
            { QStringLiteral("measurement"), measures },
            { QStringLiteral("photoInput"), measures },
            { QStringLiteral("switch"),
              {
                  { "defaultStep", "defaultStep", Kind::Text },
                  { "parameter", "parameter", Kind::Text },
                  c_actionsMember,
              } },
            { QStringLiteral("inputPolling"),
              {
                  { "combination", "combination", Kind::Text },
                  { "nokOnActivation", "nokOnActivation", Kind::Boolean },
                  c_actionsMember,
              } },
            { QStringLiteral("stopInputPolling"), { { "destination", "destination", Kind::Text } } },
            { QStringLiteral("externalData"),
              {
                  { "skippedLines", "skippedLines", Kind::Text },
                  { "preprocess", "preprocess", Kind::Text },
                  { "externalMedia", "externalMedia", Kind::Boolean },
                  { "folder", "folder", Kind::Text },
                  { "fileName", "fileName", Kind::Text },
                  { "saveIn", "saveIn", Kind::Text },
                  c_actionsMember,
              } },
            { QStringLiteral("userInput"),
              {
                  { "errorMessage", "errorMessage", Kind::Text },
                  { "operator", "operator", Kind::Text },
                  { "saveIn", "saveIn", Kind::Text },
                  c_actionsMember,
              } },
            { QStringLiteral("buttonInput"), { { "saveIn", "saveIn", Kind::Text }, c_actionsMember } },
            { QStringLiteral("variablesExtractor"),
              { { "extractFrom", "extractFrom", Kind::Text }, c_actionsMember } },
            { QStringLiteral("subOut"), { { "destination", "destination", Kind::Text } } },
        };
    }();
    // A type without a row here, such as "subIn", looks up as an empty list, and nothing is
    // written or read for it through this table.
    return table;
}

//! What a "digitalInput" writes only when it polls.
const Members &pollingMembers()
{
    // These rows serve writing only; on reading, the same two members come back through
    // sharedReadMembers(), since "digitalInput" has no reading rule of its own.
    static const Members members {
        { "errorMessage", "errorMessage", Kind::Text },
        { "acknowledgeMode", "acknowledgeMode", Kind::Text },
    };
    return members;
}

//! What a node of a type without members of its own is read into.
const Members &sharedReadMembers()
{
    // Also reads back the rows marked WriteOnly for "digitalInput" and "digitalOutput":
    // combination, saveIn, non-blocking and timeout. A member renamed there must be renamed here
    // too.
    static const Members members {
        { "acknowledgeMode", "acknowledgeMode", Kind::Text }, { "timeout", "timeout", Kind::Text },
        { "combination", "combination", Kind::Text },         { "errorMessage", "errorMessage", Kind::Text },
        { "defaultOutput", "defaultOutput", Kind::Text },     { "saveIn", "saveIn", Kind::Text },
        { "non-blocking", "nonBlocking", Kind::Boolean },     c_actionsMember,
    };
    return members;
}

const Members &labelPrintMembers()
{
    // Used for reading only; writeLabelPrint() does the writing, because it also has to collect
    // the pictures.
    static const Members members {
        { "labelParameters", "labelParameters", Kind::Object },
        c_actionsMember,
    };
    return members;
}

const QString c_messageType = QStringLiteral("message");
const QString c_labelPrintType = QStringLiteral("labelPrint");
const QString c_digitalInputType = QStringLiteral("digitalInput");
// Held in whole seconds in the node data and in milliseconds in the file, under the same key on
// both sides.
const char *const c_messageTimes[] = { "timeout", "delayMin" };

//! Types with a reading rule of their own; every other type is read with sharedReadMembers().
bool hasOwnReadingRule(const QString &type)
{
    // A type listed in plainMembers() but not here is written by its own rows and read by the
    // shared ones, as "digitalInput" and "digitalOutput" are. A new type with its own rows to read
    // back must be added in both places.
    static const QStringList types {
        QStringLiteral("labelPrint"),       QStringLiteral("externalData"), QStringLiteral("userInput"),
        QStringLiteral("variablesExtractor"), QStringLiteral("buttonInput"), QStringLiteral("analogInput"),
        QStringLiteral("measurement"),      QStringLiteral("photoInput"),   QStringLiteral("picking"),
        QStringLiteral("tightening"),       QStringLiteral("vision"),       QStringLiteral("externalTightening"),
        QStringLiteral("externalResults"),  QStringLiteral("toolBackup"),   QStringLiteral("message"),
        QStringLiteral("switch"),           QStringLiteral("subIn"),        QStringLiteral("subOut"),
        QStringLiteral("inputPolling"),     QStringLiteral("stopInputPolling"),
    };
    return types.contains(type);
}

// Text such as "12" gives 12; a missing entry or text that is no number gives 0.
int integerOf(const QVariant &value)
{
    bool ok = false;
    const int integer = value.toInt(&ok);
    return ok ? integer : 0;
}

//! The JSON text held under an entry, parsed; null when it does not parse (or is empty).
QJsonDocument parsedEntry(const QVariant &entry)
{
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(entry.toString().toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

// Text, boolean and integer members are written even when the entry is missing, as "", false or 0.
// An array or object member is left out when its text does not parse.
void writeMember(const Member &member, const QVariantMap &data, QJsonObject &object)
{
    const QString name = QLatin1String(member.member);
    const QVariant entry = data.value(QLatin1String(member.entry));
    switch (member.kind) {
    case Kind::Text:
        object.insert(name, entry.toString());
        break;
    case Kind::Boolean:
        object.insert(name, entry.toBool());
        break;
    case Kind::Integer:
        object.insert(name, integerOf(entry));
        break;
    case Kind::Array:
    case Kind::Object: {
        const QJsonDocument document = parsedEntry(entry);
        // Leaves the member out of the file rather than writing an empty container in place of
        // unreadable text.
        if (document.isNull())
            break;
        // The rule decides the shape, not the text: an entry holding "{}" under an Array rule is
        // written as [].
        if (member.kind == Kind::Object)
            object.insert(name, document.object());
        else
            object.insert(name, document.array());
        break;
    }
    }
}

void writeMembers(const Members &members, const QVariantMap &data, QJsonObject &object)
{
    for (const Member &member : members)
        writeMember(member, data, object);
}

void readMember(const Member &member, const QJsonObject &object, QJsonDocument::JsonFormat jsonFormat,
                NodeInfo &node)
{
    // An absent member gives an undefined value, which converts to "", false, 0 or an empty
    // container. The entry is therefore set in each case, and a value the node held before does
    // not survive the read.
    const QJsonValue value = object.value(QLatin1String(member.member));
    const QString entry = QLatin1String(member.entry);
    switch (member.kind) {
    case Kind::Text:
        node.setNodeData(entry, value.toString());
        break;
    case Kind::Boolean:
        node.setNodeData(entry, value.toBool());
        break;
    case Kind::Integer:
        // QJsonValue::toInt() gives 0 for anything but a whole number.
        node.setNodeData(entry, value.toInt());
        break;
    case Kind::Array:
        // Goes back to JSON text, the form that parsedEntry() expects at the next write.
        node.setNodeData(entry, QJsonDocument(value.toArray()).toJson(jsonFormat));
        break;
    case Kind::Object:
        node.setNodeData(entry, QJsonDocument(value.toObject()).toJson(jsonFormat));
        break;
    }
}

void readMembers(const Members &members, const QJsonObject &object, QJsonDocument::JsonFormat jsonFormat,
                 NodeInfo &node)
{
    for (const Member &member : members) {
        // Skipping matters because a row read here would set its entry a second time, next to the
        // rule that already covers it.
        if (member.direction == Direction::Both)
            readMember(member, object, jsonFormat, node);
    }
}

void writeLabelPrint(const QVariantMap &data, QJsonObject &object, QStringList &referencedFiles)
{
    const QJsonDocument labelParameters = parsedEntry(data.value(QStringLiteral("labelParameters")));
    // Without readable label parameters nothing is written for the step, its actions included.
    if (labelParameters.isNull())
        return;
    const QJsonObject parameters = labelParameters.object();
    object.insert(QStringLiteral("labelParameters"), parameters);

    const QJsonDocument actions = parsedEntry(data.value(QLatin1String(c_actions)));
    if (actions.isNull())
        return;
    // The label's pictures travel in the sequence file's media.
    const QJsonArray layers = parameters.value(QStringLiteral("layers")).toArray();
    // Only image layers add a file: with one "text" and one "image" layer, the value of the second
    // alone is appended. A layer that is no object converts to an empty one and matches nothing.
    for (const QJsonValue &layer : layers) {
        const QJsonObject layerObject = layer.toObject();
        if (layerObject.value(QStringLiteral("type")).toString() == QLatin1String("image"))
            referencedFiles.append(layerObject.value(QStringLiteral("value")).toString());
    }
    object.insert(QLatin1String(c_actions), actions.array());
}

// Writing can change the node itself: a message without actions gains an "OK" action that stays in
// the node afterwards, which is why the node is passed as non-const.
void writeMessage(NodeInfo &node, QJsonObject &object)
{
    // The running message step needs a button to end it.
    if (node.actionList().isEmpty())
        node.createAction({ { QStringLiteral("label"), QStringLiteral("OK") } });
    for (const char *time : c_messageTimes) {
        const int seconds = integerOf(node.getNodeData().value(QLatin1String(time)));
        // 5 seconds become 5000; zero and negative values are written unscaled.
        object.insert(QLatin1String(time), seconds > 0 ? seconds * 1000 : seconds);
    }
}

void readMessage(const QJsonObject &object, NodeInfo &node)
{
    for (const char *time : c_messageTimes) {
        const int milliseconds = object.value(QLatin1String(time)).toInt();
        // Whole-number division drops the rest, so 1500 gives 1 and anything below 1000 gives 0. A
        // missing, zero or negative time also gives 0.
        node.setNodeData(QLatin1String(time), milliseconds > 0 ? milliseconds / 1000 : 0);
    }
}

} // namespace

// Adds to an object the caller provides and does not write the "type" member that
// readStepMembers() relies on. referencedFiles grows only for "labelPrint" steps.
void writeStepMembers(NodeInfo &node, QJsonObject &object, QStringList &referencedFiles)
{
    const QVariantMap &data = node.getNodeData();
    if (node.type == c_messageType) {
        writeMessage(node, object);
        return;
    }
    if (node.type == c_labelPrintType) {
        writeLabelPrint(data, object, referencedFiles);
        return;
    }
    // An unknown type gets an empty list here, so it adds no members and raises no error.
    writeMembers(plainMembers().value(node.type), data, object);
    // The polling members come on top of the plain rows for "digitalInput", not instead of them.
    if (node.type == c_digitalInputType && data.value(QStringLiteral("inputType")).toString() == QLatin1String("polling"))
        writeMembers(pollingMembers(), data, object);
}

void readStepMembers(const QJsonObject &object, NodeInfo &node)
{
    // The type comes from the JSON object, not from node.type, so the result does not depend on
    // whether the node has its type yet.
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == c_messageType) {
        readMessage(object, node);
    } else if (type == c_labelPrintType) {
        // The only type whose nested JSON is stored as indented text; the others store it compact.
        readMembers(labelPrintMembers(), object, QJsonDocument::Indented, node);
    } else if (hasOwnReadingRule(type)) {
        readMembers(plainMembers().value(type), object, QJsonDocument::Compact, node);
    } else {
        // Types this code does not know also end up here, so they still get their common entries.
        readMembers(sharedReadMembers(), object, QJsonDocument::Compact, node);
        // "digitalInput" gives the inputType "digital". Types such as "userInput" or "photoInput"
        // contain the word too but took an earlier branch. The match is case-sensitive, and
        // remove() edits in place, hence the copy of the const type.
        if (type.contains(QLatin1String("Input")))
            node.setNodeData(QStringLiteral("inputType"), QString(type).remove(QLatin1String("Input")));
    }
}

} // namespace StepNodeKeys
