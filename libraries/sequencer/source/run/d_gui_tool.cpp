/*
 * Stands for one plug-in element in the user interface: it sends commands to the element, tracks
 * whether it is connected and holds the fields that a step defines for display. create resolves
 * the name to the element's id; the constructor then opens a messenger under an id of its own and
 * builds the instruction runner that carries the commands. A connection reply is matched against
 * the id of the last instruction sent. Fields live in an ordered list beside an index from field
 * id to row, and the two must be filled and emptied together.
 */
#include <sequencer/run/d_gui_tool.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>

#include <QHash>
#include <QPair>
#include <QQmlEngine>

const QString DGuiTool::C_cmdConnect = QStringLiteral("connect");
const QString DGuiTool::C_cmdDisconnect = QStringLiteral("disconnect");

DGuiTool::DGuiTool(const QString &name, const QUuid &toolElementId, const QUuid &typeId, QObject *parent)
    : QObject(parent)
    , m_ownId(QUuid::createUuid())
    , m_name(name)
    , m_toolElementId(toolElementId)
    , m_typeId(typeId)
    , m_fields(new OLM_DGuiField(this))
{
    setObjectName(QStringLiteral("GuiTool_") + name);

    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_ownId, this);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }
    // No runner is built on this early return; send and disconnectTool test for that before they
    // use it.
    if (!m_messenger->connectToManager())
        return;

    m_instructionRunner = new DInstructionRunner(m_messenger, this);
    const DMessenger::CommandHandler handler(this, &DGuiTool::cmdMsgCmdCallback);
    m_messenger->declareCommand(C_cmdConnect, handler);
    m_messenger->declareCommand(C_cmdDisconnect, handler);
}

DGuiTool::~DGuiTool()
{
    // The runner works on the messenger, so it goes first. Left to its parent, it would be deleted
    // by the QObject destructor, after the messenger has been released.
    delete m_instructionRunner;
    m_instructionRunner = nullptr;
    m_messenger.reset();
    releaseFields();
}

void DGuiTool::releaseFields()
{
    // The shared pointers own the fields: a field still held elsewhere must
    // not be deleted with its parent tool.
    for (const QSharedPointer<DGuiField> &field : qAsConst(m_fields->m_items))
        field->setParent(nullptr);
    m_fields->clear();
    m_fieldIndex.clear();
}

QSharedPointer<DGuiTool> DGuiTool::create(const QString &name, QObject *parent)
{
    QUuid typeId;
    QUuid instanceId;
    if (const QSharedPointer<IPluginsManager> manager = getPluginsManager())
        instanceId = manager->getObjectIdFromName(name, &typeId);
    // A null id covers both a missing manager and a name for which the manager gives no id.
    if (instanceId.isNull()) {
        D_STATIC_LOG(critical) << "ERROR: No tool found with name" << name << " and typeId" << typeId;
        return QSharedPointer<DGuiTool>();
    }
    QSharedPointer<DGuiTool> tool(new DGuiTool(name, instanceId, typeId, parent));
    // Without this, QML could take ownership of a parentless object returned by an invokable
    // method, and its garbage collector could delete the tool while shared pointers still hold it.
    QQmlEngine::setObjectOwnership(tool.data(), QQmlEngine::CppOwnership);
    return tool;
}

QString DGuiTool::idText() const
{
    return m_toolElementId.toString(QUuid::WithBraces);
}

QString DGuiTool::typeText() const
{
    return m_typeId.toString(QUuid::WithBraces);
}

OLM_DGuiField *DGuiTool::fields() const
{
    return m_fields;
}

bool DGuiTool::send(const QString &command, const QVariantMap &parameters,
    bool (DGuiTool::*replyHandler)(qulonglong, const QVariantMap &))
{
    if (!m_instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        return false;
    }
    // The id is kept so that rplToolConnection can recognise its reply and disconnectTool can stop
    // the instruction. Each send replaces it, so only the latest instruction is remembered.
    m_lastInstructionId = m_instructionRunner->sendAnInstruction(
        m_toolElementId, command, parameters, DReplyCallback(this, replyHandler), -1, DErrorCallback());
    return true;
}

void DGuiTool::connectTool(const QVariantMap &parameters)
{
    send(C_cmdConnect, parameters, &DGuiTool::rplToolConnection);
}

void DGuiTool::sendCommand(const QString &command, const QVariantMap &parameters)
{
    send(command, parameters, &DGuiTool::rplCommand);
}

void DGuiTool::disconnectTool()
{
    if (!m_instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        return;
    }
    m_instructionRunner->stopTheInstruction(m_lastInstructionId);
}

// Notices about other elements are ignored, and an unchanged state emits nothing.
void DGuiTool::setConnected(const QUuid &elementId, bool connected)
{
    if (elementId != m_toolElementId || connected == m_connected)
        return;
    m_connected = connected;
    emit connectedChanged();
}

void DGuiTool::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

// Replaces the whole set of fields. A value that is not a list leaves the present fields alone and
// returns false; inside a list, an entry that is not a map is skipped and turns the result false,
// while the other entries still apply.
bool DGuiTool::defineFields(const QVariant &definitions, const QString &owner, bool keepShownValues)
{
    if (!definitions.canConvert<QVariantList>()) {
        D_LOG(critical) << "ERROR: Fields data is not a list";
        return false;
    }
    const QVariantList list = definitions.toList();

    // What the fields showed, for a step that defines its own fields again.
    QHash<QString, QPair<QString, QString>> shown;
    // Texts carry over only when the same non-empty owner defines the fields again, so a step does
    // not inherit what another one showed. They have to be collected before releaseFields empties
    // the list.
    if (keepShownValues && !owner.isEmpty() && owner == m_fieldsOwner) {
        for (const QSharedPointer<DGuiField> &field : qAsConst(m_fields->m_items)) {
            if (field)
                shown.insert(field->fieldId(), { field->target(), field->current() });
        }
    }
    releaseFields();
    m_fieldsOwner = owner;

    bool allMaps = true;
    for (int i = 0; i < list.size(); ++i) {
        const QVariant &element = list.at(i);
        if (!element.canConvert<QVariantMap>()) {
            D_LOG(critical) << "ERROR: Field data" << i << "is not a map";
            allMaps = false;
            continue;
        }
        const QVariantMap definition = element.toMap();
        const QSharedPointer<DGuiField> field = DGuiField::create(definition, i, this);
        // The first definition of an id wins; a later duplicate is dropped and does not affect the
        // result.
        if (m_fieldIndex.contains(field->fieldId()))
            continue;
        const auto before = shown.constFind(field->fieldId());
        if (before != shown.constEnd()) {
            // A value in the new definition takes precedence over the old text. If the field
            // showed current "12" and the new definition gives only target "15", it ends with
            // target "15" and current "12".
            if (!definition.value(QStringLiteral("target")).isValid())
                field->updateField(QStringLiteral("target"), before->first);
            if (!definition.value(QStringLiteral("current")).isValid())
                field->updateField(QStringLiteral("current"), before->second);
        }
        // Taken from the list length and not from i, because skipped entries leave no gap: if the
        // second of three definitions is a duplicate, the third has i = 2 but lands on row 1.
        const int row = m_fields->length();
        m_fields->append(field);
        m_fieldIndex.insert(field->fieldId(), row);
    }
    emit fieldsChanged();
    return allMaps;
}

bool DGuiTool::updateFields(const QString &fieldId, const QString &key, const QVariant &value)
{
    // With no fields defined an update counts as done, whereas an unknown id among defined fields
    // is an error.
    if (m_fields->length() == 0)
        return true;
    const auto it = m_fieldIndex.constFind(fieldId);
    if (it == m_fieldIndex.constEnd()) {
        D_LOG(critical) << "ERROR: FieldId" << fieldId << "not defined";
        return false;
    }
    const int row = it.value();
    if (row < 0 || row >= m_fields->length()) {
        D_LOG(critical) << "ERROR: Index out of range";
        return false;
    }
    const QSharedPointer<DGuiField> &field = m_fields->m_items.at(row);
    if (!field) {
        D_LOG(critical) << "ERROR: DGuiTool: field at index" << row << "is null";
        return false;
    }
    return field->updateField(key, value);
}

void DGuiTool::cmdMsgCmdCallback(const QUuid &src, const QString &code, const QVariantMap &data)
{
    // The endpoint answers these codes so that they are not reported as
    // unmanaged; the tool has nothing to do with them.
    Q_UNUSED(src)
    Q_UNUSED(code)
    Q_UNUSED(data)
}

bool DGuiTool::rplToolConnection(qulonglong instructionId, const QVariantMap &data)
{
    // A late reply to an instruction that has since been replaced is refused, so it cannot
    // overwrite the connection state.
    if (instructionId != m_lastInstructionId)
        return false;
    // A reply without a "connected" entry reads as disconnected.
    const bool connected = data.value(QStringLiteral("connected"), false).toBool();
    if (connected != m_connected) {
        m_connected = connected;
        emit connectedChanged();
    }
    return true;
}

bool DGuiTool::rplCommand(qulonglong instructionId, const QVariantMap &data)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(data)
    return true;
}
