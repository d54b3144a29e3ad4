/*
 * Keeps the state of one command and carries it from its parameters to its last reply.
 * linkWithItsOrder() ties it to a DOrder, commandExecute() opens a run, and addInstruction()
 * builds sub-instructions, registers them by id and sends them. Replies enter through
 * replyReceived(), which gathers declared results until sendResults() hands them to the order.
 * Ends enter through instructionFinished(), which decides whether the command goes on or finishes.
 * commandFinish() stops what is still listed and signals the order; results leave only between
 * start and stop. DStoppingInstructionKeeper holds instructions whose stop must outlast the
 * command.
 */
#include "d_command_data.h"

#include <plugins_management/bus/d_instruction.h>
#include <plugins_management/workers/d_local_destination.h>
#include <plugins_management/commands/d_local_instruction.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_order.h>
#include <utilities/d_utilities.h>

#include <QCoreApplication>
#include <QJsonValue>
#include <QThread>

#include <vector>

namespace {

const QString c_pluginParametersKey = QStringLiteral("pluginParameters");
const QString c_parametersKey = QStringLiteral("parameters");
const QString c_objectIdsKey = QStringLiteral("objectIds");
// Entry of the "objectIds" section that holds the element's own id; the section's other keys are
// role names, so role listings must leave this one out.
const QString c_ownIdKey = QStringLiteral("Me");

// Element ids travel as QUuid or as their text, depending on who filled the map.
QUuid toUuid(const QVariant &value)
{
    if (value.userType() == QMetaType::QUuid)
        return value.value<QUuid>();
    // Text that is no UUID gives a null QUuid rather than an error, and an absent value does the
    // same; addInstruction() relies on that to detect an unknown destination.
    return QUuid(value.toString());
}

// Gives nullptr for a variant that holds no object pointer; the qobject_cast in addInstruction()
// then also yields nullptr.
QObject *toObject(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<DLocalDestination *>())
        return value.value<DLocalDestination *>();
    if (value.canConvert<QObject *>())
        return value.value<QObject *>();
    return nullptr;
}

} // namespace

// The parameters are held as the command's own map, but the plug-in parameters inside them are
// only a pointer to a map that is not owned here. That map must therefore outlive this object.
DCommandData::DCommandData(const QString &commandName, const QString &stopCommandName,
                           const QVariantMap &parameters, DAbstractCommand *command)
    : DObject(QStringLiteral("DCmdData"), commandName, command)
    , m_command(command)
    , m_commandName(commandName)
    , m_stopCommandName(stopCommandName)
    , m_parameters(parameters)
{
    if (m_parameters.contains(c_pluginParametersKey)) {
        // A value of another type reads as a null pointer. extractChannels() then logs it and the
        // command goes on without plug-in parameters, so each later use tests the pointer first.
        m_pluginParameters = m_parameters.value(c_pluginParametersKey).value<QVariantMap *>();
        extractChannels();
    }
    // "doneOk" is declared as a return, not as a result: it appears in the description, but
    // updateResults() does not count it among the values to wait for unless the command also
    // declares it as a result.
    declareParameter(CeReturn, QStringLiteral("doneOk"), QStringLiteral("bool"),
                     QStringLiteral("Return TRUE if success, FALSE otherwise"), QVariant());
}

DCommandData::~DCommandData()
{
    m_parameters.clear();
    m_declaredParameters.clear();
    m_declaredResults.clear();
    m_declaredReturns.clear();
    // Outstanding sub-instructions are released, not stopped: their orders
    // end on their own, and their late replies are dropped by the messenger.
    // One stopped before its acknowledgement still has its stop to send.
    for (quint64 id : qAsConst(m_stoppedUnacknowledged)) {
        // This lookup needs m_instructions still filled, so the loop has to run before the map is
        // cleared below. The keeper takes a shared reference of its own, which lets the
        // instruction outlive this object until its stop has gone out.
        if (const QSharedPointer<IInstruction> instruction = m_instructions.value(id))
            DStoppingInstructionKeeper::keepUntilFinished(instruction);
    }
    m_instructions.clear();
    m_sentInstructions.clear();
    m_replyCallbacks.clear();
    m_instructionsToSend.clear();
}

// Serves the log messages; a value outside the enumeration gives "Undefined", so a message can
// still be written for it.
QString DCommandData::stateName(int state)
{
    switch (state) {
    case CeLoaded:
        return QStringLiteral("Loaded");
    case CeStarted:
        return QStringLiteral("Started");
    case CeSet:
        return QStringLiteral("Set");
    case CeStopped:
        return QStringLiteral("Stopped");
    default:
        return QStringLiteral("Undefined");
    }
}

// Declaration and description ------------------------------------------------

QMap<QString, DCommandParameter> *DCommandData::declarations(int place)
{
    // Single point that links a place to its map. The pointer refers to a member and lives as long
    // as this object; an unknown place gives nullptr, which callers must test.
    switch (place) {
    case CeParameter:
        return &m_declaredParameters;
    case CeResult:
        return &m_declaredResults;
    case CeReturn:
        return &m_declaredReturns;
    default:
        return nullptr;
    }
}

const QMap<QString, DCommandParameter> *DCommandData::declarations(int place) const
{
    // The non-const overload only picks an address and modifies nothing, and the result becomes
    // const again on return, so the cast changes no data.
    return const_cast<DCommandData *>(this)->declarations(place);
}

bool DCommandData::setDescription(const QString &text)
{
    // The first non-empty text stays: a later call returns false and changes nothing. Setting an
    // empty text leaves the description open for another call.
    if (!m_description.isEmpty())
        return false;
    m_description = text;
    return true;
}

// The first declaration of a name at a place wins; a second one returns false and leaves type,
// default and index as they were. The same name may still be declared at another place, since each
// place has its own map.
bool DCommandData::declareParameter(int place, const QString &name, const QString &type,
                                    const QString &description, const QVariant &defaultValue)
{
    QMap<QString, DCommandParameter> *map = declarations(place);
    if (!map) {
        D_LOG(critical) << "DCommandData::declareParameter: Parameters map is null for place" << place;
        return false;
    }
    if (map->contains(name))
        return false;
    DCommandParameter parameter;
    parameter.name = name;
    parameter.description = description;
    parameter.type = DTypeCode::codeOf(type);
    // An invalid variant means "no default". isValid() then demands the parameter,
    // getParameterValue() returns the invalid variant, and getParameters() leaves out the
    // "default" field.
    parameter.defaultValue = defaultValue;
    // Taken before the insertion, so the first declaration gets 0, the second 1 and so on.
    // Duplicates are refused above, which keeps the indexes unique and without gaps.
    parameter.index = map->size();
    map->insert(name, parameter);
    return true;
}

// Describes the declarations of one place as a JSON array in declaration order. An unknown place
// is logged and gives an empty array, the same value as a place without declarations.
QJsonArray DCommandData::getParameters(int place) const
{
    const QMap<QString, DCommandParameter> *map = declarations(place);
    if (!map) {
        D_LOG(critical) << "DCommandData::getParameters: Parameters map is null for place" << place;
        return {};
    }
    // The map is sorted by name; the index restores the declaration order.
    std::vector<const DCommandParameter *> ordered(map->size(), nullptr);
    // Declaring "speed" and then "axis" gives them indexes 0 and 1; the map yields "axis" first,
    // yet "speed" lands in slot 0. The stored pointers refer to the map's own values, so the map
    // must not change until the items are built.
    for (const DCommandParameter &parameter : *map) {
        if (parameter.index >= 0 && parameter.index < int(ordered.size()))
            ordered[parameter.index] = &parameter;
    }
    QJsonArray items;
    for (const DCommandParameter *parameter : ordered) {
        if (!parameter)
            continue;
        QJsonObject item;
        item.insert(QStringLiteral("name"), parameter->name);
        item.insert(QStringLiteral("description"), parameter->description);
        item.insert(QStringLiteral("type"), DTypeCode::tagOf(parameter->type));
        item.insert(QStringLiteral("typeName"), DTypeCode::nameOf(parameter->type));
        if (parameter->defaultValue.isValid())
            item.insert(QStringLiteral("default"), QJsonValue::fromVariant(parameter->defaultValue));
        items.append(item);
    }
    return items;
}

QJsonObject DCommandData::fullDescription() const
{
    QJsonObject description;
    description.insert(QStringLiteral("name"), m_commandName);
    description.insert(QStringLiteral("description"), m_description);
    description.insert(QStringLiteral("behavior"),
                       QJsonObject { { QStringLiteral("source"), QStringLiteral("cpp") },
                                     { QStringLiteral("addInputParametersToResults"), false } });
    description.insert(QStringLiteral("parameters"), getParameters(CeParameter));
    description.insert(QStringLiteral("results"), getParameters(CeResult));
    description.insert(QStringLiteral("returns"), getParameters(CeReturn));
    return description;
}

// Turns the JSON array back into a map from parameter name to its description. The result is
// sorted by name, so the declaration order is lost here; use getParameters() where it matters.
QVariantMap DCommandData::commandArguments() const
{
    QVariantMap arguments;
    const QJsonArray items = getParameters(CeParameter);
    for (const QJsonValue &item : items) {
        if (!item.isObject()) {
            D_LOG(critical) << "ERROR: Bad parameter format for function :" << m_commandName;
            continue;
        }
        const QVariantMap argument = item.toObject().toVariantMap();
        const QString name = argument.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) {
            D_LOG(critical) << "ERROR: No parameter's name defined for function :" << m_commandName;
            continue;
        }
        arguments.insert(name, argument);
    }
    return arguments;
}

// A command is valid once it has an order and its parameters without default are present. Only the
// top level of the command's own map counts here: a value that getParameterValue() would find in a
// "parameters" section or in the plug-in parameters does not satisfy this test.
bool DCommandData::isValid() const
{
    bool valid = !m_order.isNull();
    for (const DCommandParameter &parameter : m_declaredParameters) {
        if (!parameter.defaultValue.isValid() && !m_parameters.contains(parameter.name))
            valid = false;
    }
    return valid;
}

// Lookups ---------------------------------------------------------------------

QVariantMap DCommandData::pluginSection(const QString &key) const
{
    // Missing plug-in parameters, a missing key and a value that is no map all give an empty map,
    // so callers can look up keys without testing the pointer themselves.
    return m_pluginParameters ? m_pluginParameters->value(key).toMap() : QVariantMap();
}

namespace {

//! Finds \a name in \a map, then in its "parameters" section, with one search each: every command reads its
//! parameters for every instruction it runs.
bool findParameter(const QVariantMap &map, const QString &name, QVariant *value)
{
    // The top level hides an entry of the same name in the section. Presence decides, not content:
    // a name stored with an invalid variant still counts as found. When nothing is found, the
    // output value is left untouched.
    const auto found = map.constFind(name);
    if (found != map.constEnd()) {
        *value = found.value();
        return true;
    }
    const auto section = map.constFind(c_parametersKey);
    if (section == map.constEnd())
        return false;
    // Must stay a named local: the iterator below points into this map and is still read after the
    // search.
    const QVariantMap nested = section->toMap();
    const auto inSection = nested.constFind(name);
    if (inSection == nested.constEnd())
        return false;
    *value = inSection.value();
    return true;
}

} // namespace

// The command's own parameters come first, then the plug-in parameters, each with its "parameters"
// section, then the declared default and last the caller's. With "speed" at 5 in the command, 8 in
// the plug-in parameters and a declared default of 1, the result is 5; without the command's entry
// it is 8.
QVariant DCommandData::getParameterValue(const QString &name, const QVariant &defaultValue) const
{
    QVariant value;
    if (findParameter(m_parameters, name, &value))
        return value;
    if (m_pluginParameters && findParameter(*m_pluginParameters, name, &value))
        return value;
    // A declaration without default wins over the caller's default: the
    // command said that it has none.
    const auto declared = m_declaredParameters.constFind(name);
    if (declared != m_declaredParameters.constEnd())
        return declared->defaultValue;
    if (defaultValue.isValid())
        return defaultValue;
    // Reached only for a name that is stored nowhere, was not declared and has no valid default
    // from the caller. A name declared without default returns its invalid variant earlier, with
    // no message.
    D_LOG(critical) << "ERROR: Failure to get parameter" << name << "for the command" << m_commandName
                    << "orderId =" << orderId();
    return {};
}

// Reads only the "parameters" section of the plug-in parameters. The caller must tell three
// fallbacks apart: an empty or missing section gives a valid variant holding an empty map, a
// missing id gives the caller's default, and a value that cannot be converted is logged and gives
// an invalid variant.
QVariant DCommandData::getParameterById(const QString &id, QMetaType::Type type, const QVariant &defaultValue) const
{
    const QVariantMap section = pluginSection(c_parametersKey);
    if (section.isEmpty())
        return QVariant(QVariantMap());
    if (!section.contains(id))
        return defaultValue;
    const QVariant value = section.value(id);
    bool ok = false;
    const QVariant converted = convert(value, type, ok);
    if (ok)
        return converted;
    D_LOG(critical) << "ERROR: Field " << id << "is not valid :" << convToString(value) << ", type ="
                    << value.typeName() << "instead of" << QMetaType::typeName(type);
    return {};
}

// An invalid variant means either that there are no plug-in parameters, which is not logged, or
// that the section is missing, which is.
QVariant DCommandData::getParametersSection(const QString &section) const
{
    if (!m_pluginParameters)
        return {};
    if (!m_pluginParameters->contains(section)) {
        D_LOG(critical) << "ERROR: Plugin parameters does not contain the section: " << section;
        return {};
    }
    return m_pluginParameters->value(section);
}

// Writes through the shared pointer, so other holders of the same map see the change. True means
// that something changed; an equal value, or an invalid one for an absent name, gives false.
// Channels were copied into m_channels earlier and do not follow a write to "channels" until
// extractChannels() runs again.
bool DCommandData::setPluginParameterValue(const QString &name, const QVariant &value)
{
    if (!m_pluginParameters || m_pluginParameters->value(name) == value)
        return false;
    m_pluginParameters->insert(name, value);
    return true;
}

// With "Me", "axis" and "pump" in the "objectIds" section, the result is "axis" and "pump". These
// are the names that addInstruction() accepts as destinations.
QStringList DCommandData::getPluginLowersRoles() const
{
    QStringList roles = pluginSection(c_objectIdsKey).keys();
    roles.removeAll(c_ownIdKey);
    return roles;
}

QStringList DCommandData::resultNames() const
{
    return m_declaredResults.keys();
}

QStringList DCommandData::channelIds() const
{
    return m_channels.keys();
}

// Fills m_channels from a list or a map of channels. A bad entry is logged and skipped while the
// others are kept, so false means "not everything was taken", not "nothing was".
bool DCommandData::extractChannels()
{
    if (!m_pluginParameters) {
        D_LOG(critical) << "ERROR: Failure to get the plugin parameters";
        return false;
    }
    const QString channelsKey = QStringLiteral("channels");
    // Having no channels is a normal setup and counts as success; m_channels is then left as it
    // was.
    if (!m_pluginParameters->contains(channelsKey))
        return true;
    const QVariant channels = m_pluginParameters->value(channelsKey);
    const QString idKey = QStringLiteral("id");
    bool allTaken = true;
    // In the list form a channel is known only by its own "id" field, so an entry without one
    // cannot be stored. When two entries share an id, the later one replaces the earlier.
    if (channels.userType() == QMetaType::QVariantList) {
        m_channels.clear();
        for (const QVariant &element : channels.toList()) {
            if (element.userType() != QMetaType::QVariantMap) {
                D_LOG(critical) << "ERROR: A channel field defined in the plugin parameters is not a map :"
                                << element.typeName();
                allTaken = false;
                continue;
            }
            const QVariantMap channel = element.toMap();
            const QString id = channel.value(idKey).toString();
            if (id.isEmpty()) {
                D_LOG(critical) << "ERROR: The channel doesn't have an ID :" << convVariantMapToString(channel);
                allTaken = false;
                continue;
            }
            m_channels.insert(id, channel);
        }
        return allTaken;
    }
    if (channels.userType() == QMetaType::QVariantMap) {
        m_channels.clear();
        const QVariantMap map = channels.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.value().userType() != QMetaType::QVariantMap) {
                D_LOG(critical) << "ERROR: A channel field defined in the plugin parameters is not a map :"
                                << it.value().typeName();
                allTaken = false;
                continue;
            }
            QVariantMap channel = it.value().toMap();
            // In the map form the key names the channel. An entry "c1" without "id" field receives
            // "id" = "c1", so both forms give channels that carry an id. An "id" that is already
            // there is kept, but the lookup still goes by the key.
            if (!channel.contains(idKey))
                channel.insert(idKey, it.key());
            m_channels.insert(it.key(), channel);
        }
        return allTaken;
    }
    D_LOG(critical) << "ERROR: Channels field defined in the plugin parameters is not a managed type :"
                    << channels.typeName();
    return false;
}

// The caller's default serves only an unknown channel. For a known one, a field value that cannot
// be converted is logged and gives an invalid variant, not the default.
QVariant DCommandData::getInfoFromChannel(const QString &channel, const QString &field, QMetaType::Type type,
                                          const QVariant &defaultValue) const
{
    const auto found = m_channels.constFind(channel);
    if (found == m_channels.constEnd())
        return defaultValue;
    const QVariant value = found->value(field);
    bool ok = false;
    const QVariant converted = convert(value, type, ok);
    if (ok)
        return converted;
    D_LOG(critical) << "ERROR: Field" << field << "value of channel" << channel << "is not valid :"
                    << convToString(value) << ", type =" << value.typeName() << "instead of"
                    << QMetaType::typeName(type);
    return {};
}

// Searches the "links" section for a channel entry by its "value" and returns the entry's "id".
// With the entries {id "c1", value "v1"} and {id "c2", value "v2"}, asking for "v2" gives "c2".
// The first match in list order wins, and no match gives an empty string.
QString DCommandData::getLinkedChannel(const QString &value) const
{
    if (!m_pluginParameters)
        return {};
    const QString channelsKey = QStringLiteral("channels");
    for (const QVariant &link : m_pluginParameters->value(QStringLiteral("links")).toList()) {
        const QVariantMap linkMap = link.toMap();
        if (!linkMap.contains(channelsKey))
            continue;
        for (const QVariant &entry : linkMap.value(channelsKey).toList()) {
            const QVariantMap channel = entry.toMap();
            if (channel.value(QStringLiteral("value")).toString() == value)
                return channel.value(QStringLiteral("id")).toString();
        }
    }
    return {};
}

int DCommandData::getStepExecOrder() const
{
    const QString key = QStringLiteral("stepExecOrder");
    // -1 stands for "no order given", which keeps it apart from a real 0. Only the command's own
    // top-level parameters are read, without the fallbacks of getParameterValue().
    return m_parameters.contains(key) ? m_parameters.value(key).toInt() : -1;
}

// Execution -------------------------------------------------------------------

quint64 DCommandData::orderId() const
{
    // 0 stands for "no order". The log messages use it too, so it must work before the command is
    // linked.
    return m_order ? m_order->orderId() : 0;
}

// Guards the calls that need the order, which is not there before linkWithItsOrder(). The message
// is logged here, so callers only have to return their own failure value.
bool DCommandData::hasLiveOrder(const char *what, const QString &name) const
{
    if (m_order)
        return true;
    D_LOG(critical) << what << name;
    return false;
}

// Must run before instructions, results or diffusions can go out. The order is stored before the
// connections are made, so it stays set even when one of them fails and is logged.
void DCommandData::linkWithItsOrder(QObject *order)
{
    auto *linked = qobject_cast<DOrder *>(order);
    if (!linked) {
        D_LOG(critical) << "ERROR: Failed to cast parentOrder to DOrder in linkWithItsOrder";
        return;
    }
    m_order = linked;
    m_order->setKeepAliveCallBack(m_keepAliveCallback);

    // Queued, so the order handles the end of the command only after the command's own call has
    // returned to the event loop. Unique, so linking the same order again does not deliver a
    // signal twice; the repeated connect then fails and is reported as an error.
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    // One bit for each connection, so the message tells which one failed: 1 for the end signal, 2
    // for the special commands, 3 for both.
    int errorCode = 0;
    if (!connect(m_command, &DAbstractCommand::sigCommandFinished, linked, &DOrder::sltCommandFinished, type))
        errorCode |= 0x1;
    if (!connect(linked, &DOrder::sigRunSpecialCommand, m_command, &DAbstractCommand::sltRunSpecialCommand, type))
        errorCode |= 0x2;
    if (errorCode) {
        D_LOG(critical) << "ERROR: Failure to connect DOrder" << linked << "to DAbstractCommand" << m_command
                        << ", errorCode =" << Qt::hex << errorCode;
        return;
    }
    m_command->updateObjectNameSuffix(linked->orderId(), m_commandName);
}

// Opens a run with no results and no failure reasons, so nothing from an earlier one reaches the
// reply. CeStarted also means "nothing sent yet", which commandFinish() uses to decide whether a
// last reply is due.
bool DCommandData::commandExecute()
{
    m_resultValues.clear();
    m_lowerErrDetails.clear();
    m_ownErrDetails.clear();
    m_state = CeStarted;
    return true;
}

// Builds an instruction for a local or a remote destination and hands it on to be sent. Returns
// its id, or 0 when there is no order, the destination cannot be resolved or the creation fails;
// in those cases nothing is queued.
quint64 DCommandData::addInstruction(const QString &destination, const QString &name, const QVariantMap &parameters,
                                     int timeoutMs, const DReplyCallback &replyCallback)
{
    if (!hasLiveOrder("ERROR: Failure to get the order pointer of the command", name))
        return 0;
    const QSharedPointer<DMessenger> messenger = m_order->messenger();
    const quint64 parentOrderId = m_order->orderId();

    // A sub-instruction must end before its sender's own reply time-out does.
    const int own = getParameterValue(QStringLiteral("replyTimeout"), QVariant(timeoutMs)).toInt();
    // With an own time-out of 10000 ms the limit is 9000: a request for 30000 is cut to 9000, one
    // for 5000 stays at 5000. When "replyTimeout" is neither given nor declared, the requested
    // time itself is the base, so 5000 becomes 4500.
    const int limit = static_cast<int>(own * 0.9);
    const int timeout = qMin(limit, timeoutMs);
    QVariantMap sent = parameters;
    // Replaces a "replyTimeout" that the caller may have put in the parameters, so the receiver
    // reads the same limit as the one the instruction is created with.
    sent.insert(QStringLiteral("replyTimeout"), timeout);

    const QVariantMap lowers = pluginSection(c_objectIdsKey);
    const QUuid ownId = toUuid(lowers.value(c_ownIdKey));

    QSharedPointer<IInstruction> instruction;
    if (destination.isEmpty()) {
        auto *local = qobject_cast<DLocalDestination *>(toObject(getParameterValue(QStringLiteral("localDestination"), QVariant())));
        instruction = DLocalInstruction::create(parentOrderId, local, name, sent, timeout, messenger, m_command,
                                                m_order.data());
        // A local instruction needs the element's own id as well: without a usable "Me" entry it
        // is dropped here, before being registered, and the caller gets 0.
        if (ownId.isNull())
            return 0;
    } else {
        // The destination may be a UUID as text, "myself" or a role name. The text is first tried
        // as a UUID; only when that gives null is it looked up as a name, and a role missing from
        // "objectIds" gives null again.
        QUuid destinationId(destination);
        if (destinationId.isNull())
            destinationId = destination == QLatin1String("myself") ? ownId : toUuid(lowers.value(destination));
        if (destinationId.isNull())
            return 0;
        instruction = DInstruction::create(parentOrderId, destinationId, name, sent, timeout, messenger, m_command,
                                           m_order.data());
    }
    if (!instruction) {
        D_LOG(critical) << "ERROR: Failure to get the instruction pointer of the command" << name;
        return 0;
    }
    return commandAddinstructionToSend(instruction, replyCallback);
}

quint64 DCommandData::commandAddinstructionToSend(const QSharedPointer<IInstruction> &instruction,
                                                  const DReplyCallback &replyCallback)
{
    if (!instruction) {
        D_LOG(critical) << "DCommandData::commandAddinstructionToSend: Instruction is null";
        return 0;
    }
    const quint64 id = instruction->getInstructionId();
    // Both entries must exist before the instruction is sent, because sltSendInstruction() finds
    // the instruction by its id and replyReceived() finds the callback the same way.
    m_instructions.insert(id, instruction);
    m_replyCallbacks.insert(id, replyCallback);
    // Executes the instruction at once when the queue was empty.
    const bool wasEmpty = m_instructionsToSend.isEmpty();
    m_instructionsToSend.append(id);
    if (wasEmpty)
        sltSendInstruction();
    return id;
}

void DCommandData::sltSendInstruction()
{
    if (m_instructionsToSend.isEmpty())
        return;
    // Taken out of the queue before it is executed, so a nested call cannot send the same id
    // again. It also lets stopTheInstruction() read "not in the queue" as "already executed". One
    // call sends one instruction; instructionSent() calls again for the next.
    const quint64 id = m_instructionsToSend.takeFirst();
    const QSharedPointer<IInstruction> instruction = m_instructions.value(id);
    if (!instruction) {
        D_LOG(critical) << "ERROR: Failure to get the instruction pointer of the command" << m_commandName;
        return;
    }
    instruction->executeTheInstruction();
}

// The acknowledgement gives the instruction its order id. The map is keyed by order id, so
// stopTheInstruction() has to search it by value.
void DCommandData::instructionSent(quint64 instructionId, quint64 orderId)
{
    m_sentInstructions.insert(orderId, instructionId);
    if (!m_instructionsToSend.isEmpty())
        sltSendInstruction();
}

// A callback given with the instruction takes the place of the normal result handling. Whichever
// of the two runs, a false return passes the raw reply to the command's setReply().
void DCommandData::replyReceived(quint64 instructionId, const QVariantMap &replyData)
{
    // A lower element that says it failed says why; a side instruction's failure is not the command's.
    const auto doneOk = replyData.constFind(QStringLiteral("doneOk"));
    // Done before the results are handled, because sendResults() may run within this very call and
    // adds the reason noted so far. A reply without "doneOk" is not taken as a failure.
    if (doneOk != replyData.constEnd() && !doneOk->toBool() && m_command->endsWithInstruction(instructionId))
        noteLowerFailure(replyData.value(QStringLiteral("errDetails")).toString());
    const DReplyCallback callback = m_replyCallbacks.value(instructionId);
    const bool handled = callback.isEmpty() ? updateResults(instructionId, replyData) : callback(instructionId, replyData);
    if (!handled)
        m_command->setReply(instructionId, replyData);
}

// Sorts an end into four cases: a side instruction that failed or stopped by itself, an expected
// end of a standing order, a failure that ends the command, and a normal end. Only the last
// instruction of a one-shot command finishes it after a normal end.
void DCommandData::instructionFinished(quint64 instructionId, bool doneOk)
{
    // One that ended undone stays listed, but has nothing left to stop.
    m_stoppedUnacknowledged.remove(instructionId);
    m_endedInstructions.insert(instructionId);
    // remove() also tells whether a stop had been asked for, and forgets the request. An end that
    // was asked for is thus not taken for a standing order that ended by itself.
    const bool asked = m_stopsAsked.remove(instructionId);
    const QSharedPointer<IInstruction> instruction = m_instructions.value(instructionId);
    const bool running = m_state == CeStarted || m_state == CeSet;
    // A standing order below a recurrent command ends only when the command
    // stops it: one that ends by itself has left the command with nothing
    // behind it, and it must say so to its caller rather than run on.
    const bool lostFooting = doneOk && !asked && running && instruction && instruction->isRecurrent()
        && !m_stopCommandName.isEmpty();
    bool done = false;
    if ((!doneOk || lostFooting) && !m_command->endsWithInstruction(instructionId)) {
        if (doneOk)
            D_LOG(debug) << "Instruction" << (instruction ? instruction->commandName() : QString())
                        << "(instructionId =" << instructionId << ") of the command" << m_commandName
                        << "ended by itself: the command goes on without it";
        else
            D_LOG(warning) << "WARNING: Instruction" << (instruction ? instruction->commandName() : QString())
                           << "(instructionId =" << instructionId << ") of the command" << m_commandName
                           << "ended undone: the command goes on without it";
        // True only if this was the last instruction of a command without stop command. A
        // recurrent command goes on even with no instruction left.
        if (commandInstructionFinished(instructionId))
            m_command->finishTheCommand(done);
        return;
    }
    if (lostFooting && m_command->takeEndAsOutcome(instructionId)) {
        D_LOG(debug) << "Instruction" << instruction->commandName() << "(instructionId =" << instructionId
                     << ") of the command" << m_commandName << "ended by itself as an expected outcome";
        bool ended = true;
        m_command->finishTheCommand(ended);
        return;
    }
    if (!doneOk || lostFooting) {
        // Why it ended is why the command fails; a side instruction's end above is not.
        if (!doneOk && instruction)
            noteLowerFailure(instruction->errorDetails());
        // An end that arrives once the command has stopped is the echo of its own stop, so it is
        // neither logged as an error nor turned into a failure. The flag has to be set before
        // finishTheCommand(), since commandFinish() reads it.
        if (running) {
            D_LOG(critical) << "ERROR: Instruction" << (instruction ? instruction->commandName() : QString())
                            << "(instructionId =" << instructionId << ") of the command" << m_commandName
                            << (doneOk ? "ended by itself: the command ends with doneOk false"
                                       : "ended undone: the command ends with doneOk false");
            m_endedUndone = true;
        }
        m_command->finishTheCommand(done);
    } else if (commandInstructionFinished(instructionId))
        m_command->finishTheCommand(done);
}

// Forgets everything kept about one instruction and tells whether the command is over. With two
// instructions in a one-shot command, the first end returns false and the second true. A command
// with a stop command never gets true here: it waits for that stop.
bool DCommandData::commandInstructionFinished(quint64 instructionId)
{
    m_instructionsToSend.removeAll(instructionId);
    const QSharedPointer<IInstruction> instruction = m_instructions.take(instructionId);
    if (!instruction) {
        D_LOG(critical) << "DCommandData::commandInstructionFinished: Instruction is null for id" << instructionId;
        return false;
    }
    m_replyCallbacks.remove(instructionId);
    // This map is keyed by order id, so the instruction must still be alive to name it; the local
    // shared pointer taken above sees to that.
    m_sentInstructions.remove(instruction->getOrderId());
    m_stoppedUnacknowledged.remove(instructionId);
    m_endedInstructions.remove(instructionId);
    m_stopsAsked.remove(instructionId);
    return m_instructions.isEmpty() && m_stopCommandName.isEmpty();
}

// Returns false for an id that is not listed. True means that the stop was asked for or noted, not
// that the instruction has ended: its end comes later through instructionFinished().
bool DCommandData::stopTheInstruction(quint64 instructionId)
{
    if (!m_instructions.contains(instructionId))
        return false;
    // Its end is then the one asked for.
    if (!m_endedInstructions.contains(instructionId))
        m_stopsAsked.insert(instructionId);
    // 0 means that no acknowledgement has come in yet, so 0 must never be a real order id.
    const quint64 orderId = m_sentInstructions.key(instructionId, 0);
    if (orderId != 0) {
        const QSharedPointer<IInstruction> instruction = m_instructions.value(instructionId);
        if (!instruction) {
            D_LOG(critical) << "ERROR: instruction doesn't exist. instrcutionId =" << instructionId;
            return false;
        }
        instruction->stopTheInstruction();
        return true;
    }
    // Not acknowledged yet. Still queued, it is kept from being sent; sent
    // already, it stops its order once the acknowledgement names it, else a
    // recurrent order would run on at its element for good.
    // Taking an id out of the queue never fails: it is not queued afterwards, whether it was or not.
    const bool executed = m_instructionsToSend.removeAll(instructionId) == 0;
    if (executed && !m_endedInstructions.contains(instructionId)) {
        if (const QSharedPointer<IInstruction> instruction = m_instructions.value(instructionId)) {
            // Noted so that the destructor hands the instruction to a keeper if the command goes
            // away first. Without that, the last reference could vanish before the stop was sent.
            // The acknowledged case above needs no such note.
            m_stoppedUnacknowledged.insert(instructionId);
            instruction->stopTheInstruction();
        }
    }
    return true;
}

// Merges one reply into the results and sends them once they are complete. False means that the
// reply brought nothing usable or that sending failed; replyReceived() then offers it to the
// command's setReply().
bool DCommandData::updateResults(quint64 id, const QVariantMap &values)
{
    // With no declared result there is nothing to wait for, so a reply from below leads straight
    // to an answer with the empty result map.
    if (m_declaredResults.isEmpty())
        return m_resultValues.isEmpty() ? sendResults() : true;
    if (values.isEmpty())
        return false;

    bool changed = false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        const auto declared = m_declaredResults.constFind(key);
        if (declared == m_declaredResults.constEnd()) {
            // Lower elements report how they ended, and why they failed; that
            // is not a result of this command (the reason goes up on its own).
            if (key == QLatin1String("doneOk") || key == QLatin1String("cmd_success")
                || key == QLatin1String("errDetails"))
                continue;
            D_LOG(critical) << "WARNING: orderId =" << orderId() << ", instructionId =" << id << ", commandName ="
                            << m_commandName << ": Try to set unmanaged result key" << key << "to command"
                            << m_commandName << ", expected = (" << resultNames().join(QStringLiteral(", "))
                            << "), got =" << convVariantMapToString(values);
            continue;
        }
        if (value.userType() == QMetaType::QVariantMap) {
            const QVariantMap wrapped = value.toMap();
            // A value may come wrapped in a map under its own name: for a declared "position", the
            // reply {"position": {"position": 12}} yields the results {"position": 12}. The inner
            // map then takes the place of the whole result map. Other maps are treated as plain
            // values and must fit the declared type.
            if (wrapped.size() == 1 && wrapped.contains(declared->name)) {
                m_resultValues = wrapped;
                changed = true;
            } else if (DTypeCode::isCompatible(declared->type, value)) {
                m_resultValues.insert(key, value);
                changed = true;
            } else {
                D_LOG(critical) << "ERROR: Try to set uncompatible result value" << value.typeName() << "expected"
                                << DTypeCode::tagOf(declared->type);
            }
            continue;
        }
        if (DTypeCode::isCompatible(declared->type, value)) {
            m_resultValues.insert(key, value);
            changed = true;
        } else {
            D_LOG(critical) << "ERROR: Try to set uncompatible result value" << value.typeName() << "expected"
                            << DTypeCode::tagOf(declared->type) << "for parameter:" << key;
        }
    }
    if (!changed)
        return false;
    // Counts values against declarations. With "x" and "y" declared, a reply with only "x" is
    // stored and returns true without sending; the one that brings "y" makes it 2 of 2 and sends
    // both. Values stay until the next commandExecute(), so a later accepted reply sends the full
    // set again.
    if (m_declaredResults.size() == m_resultValues.size())
        return sendResults();
    return true;
}

void DCommandData::noteLowerFailure(const QString &details)
{
    // An element that fails without giving a reason does not erase one noted earlier; among
    // several reasons the latest is kept.
    if (!details.isEmpty())
        m_lowerErrDetails = details;
}

void DCommandData::noteFailureDetails(const QString &details)
{
    // Unlike a reason from below, an empty text is stored too, which lets the command withdraw its
    // own reason so that the lower one shows again.
    m_ownErrDetails = details;
}

// Sends the current results to the order while the command runs. Outside a run nothing is sent,
// yet the call returns true, so a late reply is not treated as a failure.
bool DCommandData::sendResults()
{
    if (m_state == CeStarted || m_state == CeSet) {
        if (!hasLiveOrder("ERROR: Failure to get the order pointer of the command", m_commandName))
            return false;
        // Marks that a reply has been given, so commandFinish() does not send another one.
        m_state = CeSet;
        // A reply that says the work failed tells why, in the words of the
        // element below that could not do it, unless the command said so
        // itself: each layer passes the reason up, so that the operator
        // reads the controller's or the driver's own account.
        // A device command tells a failure by "cmd_success" false, the others by "doneOk" false.
        const auto doneOk = m_resultValues.constFind(QStringLiteral("doneOk"));
        const auto success = m_resultValues.constFind(QStringLiteral("cmd_success"));
        // A missing key is no failure: {"doneOk": true} and an empty map both pass as not failed,
        // while {"cmd_success": false} fails.
        const bool failed = (doneOk != m_resultValues.constEnd() && !doneOk->toBool())
            || (success != m_resultValues.constEnd() && !success->toBool());
        const QString errDetailsKey = QStringLiteral("errDetails");
        const QString reason = m_ownErrDetails.isEmpty() ? m_lowerErrDetails : m_ownErrDetails;
        if (failed && !reason.isEmpty() && m_resultValues.value(errDetailsKey).toString().isEmpty()) {
            // Works on a copy: an added "errDetails" in m_resultValues would count as one more
            // value when updateResults() compares it with the number of declared results.
            QVariantMap results = m_resultValues;
            results.insert(errDetailsKey, reason);
            return m_order->setResults(results);
        }
        return m_order->setResults(m_resultValues);
    }
    if (m_order) {
        D_LOG(critical) << "WARNING: orderId =" << orderId() << ": No result for command" << m_commandName
                        << "can be sent in the status" << stateName(m_state) << ", result ="
                        << convVariantMapToString(m_resultValues);
    } else if (m_state != CeLoaded) {
        D_LOG(critical) << "WARNING: No order, No result for command" << m_commandName << "can be sent in the status"
                        << stateName(m_state) << ", result =" << convVariantMapToString(m_resultValues);
    }
    return true;
}

// Ends the run once: sends a last reply if none was given, stops the listed instructions and emits
// the end signal. A call before the start or after the stop returns true and leaves the caller's
// flag as it was.
bool DCommandData::commandFinish(bool &done)
{
    if (m_state != CeStarted && m_state != CeSet)
        return true;
    bool result = true;
    // CeStarted means that neither results nor diffused data have gone out, so the caller would
    // otherwise end without an answer. In CeSet it has already had one.
    if (m_state == CeStarted) {
        // The only reply the caller gets tells it that the work failed.
        if (m_endedUndone)
            m_resultValues.insert(QStringLiteral("doneOk"), false);
        result = sendResults();
    }
    done = true;
    // Set before the instructions are stopped, so their later ends find the command no longer
    // running and are not taken for failures.
    m_state = CeStopped;
    // The stopped instructions report their end later, through queued
    // signals, so none of this re-enters the command.
    const QList<quint64> ids = m_instructions.keys();
    for (quint64 id : ids) {
        if (!stopTheInstruction(id)) {
            D_LOG(critical) << "ERROR: Failure to stop the instruction with instructionId =" << id;
            result = false;
        }
    }
    // A recurrent order's last reply tells its caller that it ended undone.
    if (m_endedUndone && !m_stopCommandName.isEmpty() && m_order)
        m_order->markEndedUndone();
    // A one-shot order ends undone with it; a recurrent one still waits for
    // the stop that its end asks of the caller.
    emit m_command->sigCommandFinished(result && !(m_endedUndone && m_stopCommandName.isEmpty()));
    // Tells whether the last reply and the stops went through. It can be true for a one-shot
    // command whose work failed, while the signal above carries false for it.
    return result;
}

bool DCommandData::declareSpecialCommand(const QString &code, const DSpecialCommandHandler &handler)
{
    // Declaring the same code again replaces the earlier handler; the call returns true either
    // way.
    m_specialCommands.insert(code, handler);
    return true;
}

void DCommandData::runSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data)
{
    // An unknown code gives an empty handler, which must be caught before the call below; it is
    // logged with its data and has no other effect.
    const DSpecialCommandHandler handler = m_specialCommands.value(code);
    if (handler.isEmpty()) {
        D_LOG(critical) << "WARNING: unmanaged command code :" << code << "from" << src.toString() << "with data :"
                        << convVariantMapToString(data);
        return;
    }
    handler(src, code, data);
}

bool DCommandData::diffuse(int destination, const QString &code, const QVariantMap &data)
{
    if (!hasLiveOrder("ERROR: Failure to get the order pointer of the command", m_commandName))
        return false;
    // Diffused data counts as an answer: after it, commandFinish() no longer sends a last reply of
    // its own. A command that already sent results stays in its state.
    if (m_state == CeStarted)
        m_state = CeSet;
    return m_order->diffuseData(static_cast<DOrder::diffusionDestination>(destination), code, data);
}

// Needs both an order and its messenger; when either is missing, the failure is logged and 0 is
// returned in place of what the messenger would give.
quint64 DCommandData::sendAnError(quint64 messageId, IMessenger::EnErrorCode errorCode,
                                  const QVariantMap &errorData) const
{
    if (!hasLiveOrder("ERROR: Failure to get the order pointer of the command", m_commandName))
        return 0;
    const QSharedPointer<DMessenger> messenger = m_order->messenger();
    if (!messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the command" << m_commandName;
        return 0;
    }
    return messenger->sendAnError(messageId, errorCode, errorData);
}

void DCommandData::logToGui(const QList<QVariant> &items)
{
    if (!hasLiveOrder("ERROR: Failure to get the order pointer of the command", m_commandName))
        return;
    const QSharedPointer<DMessenger> messenger = m_order->messenger();
    if (!messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the command" << m_commandName;
        return;
    }
    messenger->logToGui(items);
}

// Keeps an instruction alive after its command has gone, until it signals its end or its thread
// finishes. If neither could happen, it is not kept at all, and the caller's reference remains the
// only one from here.
void DStoppingInstructionKeeper::keepUntilFinished(const QSharedPointer<IInstruction> &instruction)
{
    // The interface pointer has to be cast across to QObject, since the end is learnt through a
    // signal. An instruction that is no QObject could never report it and is not kept.
    auto *object = dynamic_cast<QObject *>(instruction.data());
    if (!object)
        return;
    // Nothing runs any more on a thread that has ended or is winding down
    // (its event loop returned, its plug-in instance deleted last): the
    // instruction could never finish there, so it is not kept for ever.
    QThread *thread = object->thread();
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application object the thread is treated as the main one, which skips both the
    // loop level test and the later connection to finished().
    const bool mainThread = !application || thread == application->thread();
    if (thread->isFinished() || (!mainThread && thread == QThread::currentThread() && thread->loopLevel() == 0))
        return;
    // Has no parent, which moveToThread() requires, and is deleted only through its own release().
    // Living in the instruction's thread, it gets the queued release and its deferred deletion
    // from that thread's event loop.
    auto *keeper = new DStoppingInstructionKeeper(instruction);
    keeper->moveToThread(thread);
    // Queued: the instruction is released after it has finished emitting.
    if (!connect(object, SIGNAL(sigInstructionFinished(qulonglong, bool)), keeper, SLOT(release()),
                 Qt::QueuedConnection)) {
        // Without the connection no signal would ever free the keeper, so it lets go of the
        // instruction at once. The connection is made by signature text, so a changed signal
        // signature shows up here at run time, not when compiling.
        keeper->release();
        return;
    }
    // A thread that ends before the instruction has finished releases it:
    // finished() comes from the ending thread, whose deferred deletions
    // still run.
    if (!mainThread)
        connect(thread, &QThread::finished, keeper, &DStoppingInstructionKeeper::release, Qt::DirectConnection);
}

DStoppingInstructionKeeper::DStoppingInstructionKeeper(const QSharedPointer<IInstruction> &instruction)
    : m_instruction(instruction)
{
}

void DStoppingInstructionKeeper::release()
{
    // The reference is dropped at once, while the keeper itself waits for the event loop. Both the
    // instruction's end and the thread's end can lead here: a second call finds a null pointer,
    // and repeated deleteLater() calls still delete the object once.
    m_instruction.reset();
    deleteLater();
}
