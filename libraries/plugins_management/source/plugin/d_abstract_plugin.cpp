/*
 * Gives a plug-in instance its identity, its properties, its layered configuration and its place
 * on the message bus. Construction declares the identity and, given a valid object id, creates the
 * messenger; setMainConfig() then builds the configuration tree, and runInit() adds the parameters
 * and the lower elements. An incoming instruction is matched to a declared command, cloned and
 * wrapped in an order, which stays in the maps until sltOrderFinished() removes it. In bypass mode
 * the instance runs nothing itself but relays messages between an upper element and its single
 * lower one. The main configuration is shared with other threads, so access to its contents goes
 * through one lock.
 */
#include <plugins_management/plugin/d_abstract_plugin.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/workers/d_abstract_worker.h>
#include <plugins_management/commands/d_cmd_connect.h>
#include <plugins_management/commands/d_cmd_init_gen.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/workers/d_local_destination.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_order.h>
#include <plugins_management/plugin/d_plugin_config.h>
#include "d_plugin_tables.h"
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <utilities/json/json_tools.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QReadLocker>
#include <QResource>
#include <QWriteLocker>

namespace {

// These keys name entries of the parameter map that commands receive. "Me" sits one level down,
// inside "objectIds", beside the roles of the lower elements.
const QString c_meKey = QStringLiteral("Me");
const QString c_objectIdsKey = QStringLiteral("objectIds");
const QString c_localDestinationKey = QStringLiteral("localDestination");
const QString c_pluginParametersKey = QStringLiteral("pluginParameters");

QString bracedText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithBraces);
}

QString versionText(quint64 version)
{
    return versionToString(version, CeVlPatch, QLatin1Char('.'));
}

/*
 * Names and references come from files the operator edits; pasted raw into
 * the panel's QML they could end its string literal. The panels place the
 * placeholders inside string literals, so the usual escapes keep ordinary
 * names unchanged and everything else inert.
 */
QByteArray escapedForQmlString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the characters keeps the backslashes added here from being escaped again,
    // which successive replacements could do. The text a"b comes out as a\"b, and a single
    // backslash comes out as two.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '"': escaped += QLatin1String("\\\""); break;
        case '\'': escaped += QLatin1String("\\'"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case 0x2028: escaped += QLatin1String("\\u2028"); break;
        case 0x2029: escaped += QLatin1String("\\u2029"); break;
        default: escaped += c;
        }
    }
    return escaped.toUtf8();
}

// A property found in the configuration tree is held as a QJsonValue.
QString variantText(const QVariant &value)
{
    // The JSON value is first turned into a plain variant, so that a number or a boolean also
    // gives its text. An object gives an empty string.
    if (value.userType() == qMetaTypeId<QJsonValue>())
        return value.value<QJsonValue>().toVariant().toString();
    return value.toString();
}

} // namespace

// A step counts as connected from the start, while other types wait for their worker or their
// lower elements. Both flags are set ahead of init(), because the messenger connections made in
// there already depend on m_bypass.
DAbstractPlugin::DAbstractPlugin(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type,
                                 quint64 version, const QUuid &objectUuid, QObject *parent, bool bypass)
    : DDataStorage(QStringLiteral("DAbsPlg"), parent)
    , m_bypass(bypass)
    , m_connected(type == IPlugin::Step)
{
    init(pluginUuid, pluginName, type, version, objectUuid);
}

// An instance made this way has a null object id, so initObjectId() stops early and it gets no
// messenger: it takes no part in the bus traffic.
DAbstractPlugin::DAbstractPlugin(QObject *parent)
    : DAbstractPlugin(QUuid(), QString(), IPlugin::Unknown, versionFromString(QStringLiteral("0"), nullptr, '.'),
                      QUuid(), parent, false)
{
}

void DAbstractPlugin::init(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type,
                           quint64 version, const QUuid &objectUuid)
{
    setMeta(DAbstractPlugin::staticMetaObject);
    declareData(CeDsvPluginUuid, CeStIdentity, true, QVariant(pluginUuid));
    declareData(CeDsvPluginName, CeStIdentity, true, QVariant(pluginName));
    declareData(CeDsvPluginType, CeStIdentity, true, QVariant(int(type)));
    declareData(CeDsvPluginVersion, CeStIdentity, true, QVariant(version));
    declareData(CeDsvCompatiblePlugins, CeStVariable, true, QVariant(QStringList()));
    declareData(CeDsvCommands, CeStVariable, true, QVariant(QStringList()));
    // This comes last because it connects to the manager and hands over runInit(), which reads the
    // plug-in name and the object id from the data declared above.
    initObjectId(pluginName, objectUuid);
}

DAbstractPlugin::~DAbstractPlugin()
{
    // The signal goes out while the identity can still be read. A listener that is called directly
    // must not take the object for a complete plug-in, since the derived parts are already
    // destroyed.
    emit sigInstanceDeleting(getData(CeDsvObjectUuid).toUuid());
    // The map's shared pointers own the command prototypes, which are usually children of this
    // object as well. Clearing the map deletes them now, and a deleted child leaves its parent's
    // list, so the base destructor does not delete them a second time.
    m_commands.clear();
    m_orders.clear();
    // The command clones are children of the instance too, and each order
    // holds its clone: orders go first, those still waiting for their
    // deferred deletion included, so that every clone is deleted once.
    qDeleteAll(findChildren<DOrder *>(QString(), Qt::FindDirectChildrenOnly));
    // The messenger goes after the orders, which were created with a reference to it.
    m_messenger.reset();
    releaseOwnConfigSection();
}

void DAbstractPlugin::releaseOwnConfigSection()
{
    // A step's instance is made for one run under a new id and writes its
    // parameters into the shared configuration: left there, each run would
    // add a section for good. Sections that an element file gave are the
    // workspace's and stay.
    if (!m_ownsConfigSection || !m_mainConfig)
        return;
    const QString elementsKey = QStringLiteral("elements");
    QWriteLocker locker(&mainConfigurationLock());
    // The section is taken out of a copy of "elements", and the copy is then put back, because
    // QJsonObject hands out nested objects by value. The write lock spans both steps, so that a
    // change made by another thread in between is not lost.
    const QJsonValue elements = m_mainConfig->value(elementsKey);
    if (!elements.isObject())
        return;
    QJsonObject remaining = elements.toObject();
    if (remaining.contains(bracedText(objectUuid()))) {
        remaining.remove(bracedText(objectUuid()));
        m_mainConfig->insert(elementsKey, remaining);
    }
    m_ownsConfigSection = false;
}

DAbstractPlugin *DAbstractPlugin::fromIPlugin(IPlugin *plugin)
{
    // The result is null for a null pointer and for a plug-in that is not derived from this class,
    // so callers have to check it.
    return dynamic_cast<DAbstractPlugin *>(plugin);
}

DAbstractPlugin *DAbstractPlugin::fromIPlugin(const QSharedPointer<IPlugin> &plugin)
{
    return fromIPlugin(plugin.data());
}

// ---------------------------------------------------------------- identity

QUuid DAbstractPlugin::objectUuid() const
{
    return getUuidData(CeDsvObjectUuid);
}

QString DAbstractPlugin::getName() const
{
    // The name is taken from the "name" property or the configuration first, then from the plug-in
    // name, and finally from the braced object id. The result is therefore not empty, and only the
    // last case is logged.
    QString name = variantText(getProperty(QStringLiteral("name")));
    if (name.isEmpty())
        name = pluginName();
    if (name.isEmpty()) {
        name = bracedText(objectUuid());
        D_LOG(critical) << "WARNING: Name of plugin" << name << "not found!";
    }
    return name;
}

QUuid DAbstractPlugin::pluginUuid() const
{
    return getUuidData(CeDsvPluginUuid);
}

QString DAbstractPlugin::pluginName() const
{
    return getStringData(CeDsvPluginName);
}

quint64 DAbstractPlugin::pluginVersion() const
{
    return getUi64Data(CeDsvPluginVersion);
}

IPlugin::Type DAbstractPlugin::pluginType() const
{
    return IPlugin::Type(getIntData(CeDsvPluginType));
}

QStringList DAbstractPlugin::compatiblePlugins() const
{
    return getStringList(CeDsvCompatiblePlugins);
}

QString DAbstractPlugin::compatibilityString() const
{
    // The two parts are joined as "{plug-in id},version", with the dots of the version kept.
    return bracedText(pluginUuid()) + QLatin1Char(',') + versionText(pluginVersion());
}

QString DAbstractPlugin::getDebugIdentification() const
{
    QString result;
    if (!objectName().isEmpty())
        result = QStringLiteral("Object = ") + objectName();
    else if (!pluginName().isEmpty())
        result = QStringLiteral("Plugin = ") + pluginName();

    // The object id is preferred and the plug-in id is used only if the object id is null. An
    // object named Pump gives "Object = Pump (obj:{id})"; without any name the text is "Object =
    // {id}".
    if (!objectUuid().isNull()) {
        const QString text = bracedText(objectUuid());
        result = result.isEmpty() ? QString(QStringLiteral("Object = ") + text)
                                  : QString(result + QStringLiteral(" (obj:") + text + ')');
    } else if (!pluginUuid().isNull()) {
        const QString text = bracedText(pluginUuid());
        result = result.isEmpty() ? QString(QStringLiteral("Plugin = ") + text)
                                  : QString(result + QStringLiteral(" (plg:") + text + ')');
    }
    // With neither a name nor an id, the address in hexadecimal still tells two instances apart in
    // a log. It is padded to at least 8 digits.
    if (result.isEmpty())
        result = QStringLiteral("Object = 0x%1").arg(quintptr(this), 8, 16, QLatin1Char('0'));
    return result;
}

// -------------------------------------------------------------- properties

QVariant DAbstractPlugin::getProperty(const QString &name, bool *found) const
{
    // The caller may pass no flag, so it is written here, in one place, for the three ways out.
    auto answer = [found](bool ok, const QVariant &value) {
        if (found)
            *found = ok;
        return value;
    };
    // A property set on the instance hides a configuration entry of the same name, even if the
    // property holds an invalid variant. The tree is asked only when the map has no such key.
    const auto it = m_properties.constFind(name);
    if (it != m_properties.constEnd())
        return answer(true, it.value());
    if (m_pluginConfig) {
        bool inTree = false;
        const QJsonValue value = m_pluginConfig->getValue(DPluginConfig::keyPath(name), inTree);
        if (inTree)
            return answer(true, QVariant::fromValue(value));
    }
    return answer(false, QVariant());
}

QVariant DAbstractPlugin::getProperty(const QString &name, const QVariant &defaultValue) const
{
    // The flag decides and not the value: a property that exists but holds an invalid variant is
    // returned as it is, without the default.
    bool found = false;
    const QVariant value = getProperty(name, &found);
    return found ? value : defaultValue;
}

bool DAbstractPlugin::setProperty(const QString &name, const QVariant &value, bool force)
{
    // Without force this creates and does not overwrite. Only the instance's own map is checked,
    // so a property known from the configuration alone can be set here and is hidden from then on.
    // No signal is emitted, unlike in updateProperty().
    if (m_properties.contains(name) && !force)
        return false;
    m_properties.insert(name, value);
    return true;
}

bool DAbstractPlugin::updateProperty(const QString &name, const QVariant &value, bool force)
{
    // The opposite condition to setProperty(): without force the name has to be in the instance's
    // map already. A name that only the configuration knows is refused, although
    // containsProperty() answers true for it.
    if (!m_properties.contains(name) && !force)
        return false;
    m_properties.insert(name, value);
    emit sigPropertyUpdated(name);
    return true;
}

bool DAbstractPlugin::containsProperty(const QString &name) const
{
    if (m_properties.contains(name))
        return true;
    if (!m_pluginConfig)
        return false;
    bool found = false;
    m_pluginConfig->getValue(DPluginConfig::keyPath(name), found);
    return found;
}

// ---------------------------------------------------------------- commands

void DAbstractPlugin::declareInstructionCommand(DAbstractCommand *command)
{
    if (!command) {
        D_LOG(critical) << "DAbstractPlugin::declareInstructionCommand: command is null";
        return;
    }
    // Clones take the prototype's parent: without one they would not live
    // on the instance's thread.
    if (!command->parent())
        command->setParent(this);
    // The instance takes ownership here. The caller must not delete the command or hold it in
    // another owning pointer, or it would be deleted twice.
    const QSharedPointer<DAbstractCommand> declared(command);
    const QString name = command->commandName();
    const QString stopName = command->stopCommandName();

    // Declaring a name again replaces the command. Its old entries leave both lists first, so that
    // the name is not listed twice; the stop name is read from the old command, because the new
    // one may have a different one.
    if (const QSharedPointer<DAbstractCommand> old = m_commands.take(name)) {
        m_functionNames.removeAll(old->commandName());
        m_functions.removeAll(old->commandName() + QLatin1Char(';') + old->stopCommandName());
    }
    m_commands.insert(name, declared);
    m_functionNames.append(name);
    m_functions.append(name + QLatin1Char(';') + stopName);
}

void DAbstractPlugin::initAbstractCommands()
{
    // These two commands are available to any plug-in that calls this method. A derived class that
    // declares a command of the same name afterwards replaces the one given here.
    declareInstructionCommand(new DCmdConnect(this));
    declareInstructionCommand(new DCmdInitGen(this));
}

QStringList DAbstractPlugin::commandNames() const
{
    return m_commands.keys();
}

QStringList DAbstractPlugin::getFunctions(bool withStopNames) const
{
    // With stop names an entry has the form "name;stopName", and the part after the semicolon is
    // empty for a command without a stop. Both lists keep the order of declaration.
    return withStopNames ? m_functions : m_functionNames;
}

QSharedPointer<DAbstractCommand> DAbstractPlugin::declaredCommand(const QString &commandName,
                                                                  const char *nullCommandLog) const
{
    // An unknown name and a null entry both give a null pointer but are logged differently: the
    // second uses the text passed by the caller, so that the log names the public method that was
    // asked.
    if (!getFunctions(false).contains(commandName)) {
        D_LOG(critical) << "ERROR: No available command with this name" << commandName << "in the plugin"
                        << pluginName();
        return {};
    }
    const QSharedPointer<DAbstractCommand> command = m_commands.value(commandName);
    if (!command)
        D_LOG(critical) << nullCommandLog << commandName;
    return command;
}

QString DAbstractPlugin::getFunctionDescription(const QString &commandName) const
{
    const QSharedPointer<DAbstractCommand> command =
        declaredCommand(commandName, "DAbstractPlugin::getFunctionDescription: Command pointer is null for");
    return command ? JsonTools::objectToString(command->description()) : QString();
}

QVariantMap DAbstractPlugin::getCommandParameters(const QString &commandName) const
{
    const QSharedPointer<DAbstractCommand> command =
        declaredCommand(commandName, "DAbstractPlugin::getCommandParameters: Command pointer is null for");
    return command ? command->commandArguments() : QVariantMap();
}

void DAbstractPlugin::sltInitPluginsCommands(const QUuid &objectId)
{
    // The id says which instance is meant; calls for another one are ignored. The same test opens
    // the other slots that take an object id as their target.
    if (objectId == objectUuid())
        initPluginCommands();
}

void DAbstractPlugin::sltKillInstance(const QUuid &objectId)
{
    if (objectId == objectUuid())
        deleteLater();
}

// ------------------------------------------------------ configuration layers

bool DAbstractPlugin::setMainConfig(QSharedPointer<QJsonObject> mainConfig)
{
    m_mainConfig = mainConfig;
    // Without an object id there is no folder or section to look for: the configuration is only
    // stored, and the result tells whether it was given.
    bool result = !mainConfig.isNull();
    if (objectUuid().isNull() || !result)
        return result;

    const QString directory = getInMainConfig(QStringLiteral("_hidden_.configurationDirectoryPath"), QJsonValue()).toString();
    const QString pluginsFolder = getInMainConfig(QStringLiteral("paths.plugins"), QStringLiteral("plugins")).toString();
    const QString fileName =
        getInMainConfig(QStringLiteral("configuration.pluginConfigFilename"), QStringLiteral("config_plugin.json"))
            .toString();
    const QString relativePath =
        getInMainConfig(QStringLiteral("configuration.pluginsConfigRelativePath"), QStringLiteral(".")).toString();

    // On a first call the tree does not exist yet, so both ids come back empty and are replaced by
    // the instance's own in braces. On a later call the ids already in the tree are kept, because
    // they are read before it is rebuilt.
    QString objId = getInPluginConfig(QStringLiteral("objId"), QJsonValue()).toString();
    QString plgId = getInPluginConfig(QStringLiteral("plgId"), QJsonValue()).toString();
    if (objId.isEmpty())
        objId = bracedText(objectUuid());
    if (plgId.isEmpty())
        plgId = bracedText(pluginUuid());

    // With the directory /data and the default settings, the plug-in file is
    // /data/plugins/{plug-in id}/config_plugin.json. The instance file has the same name in the
    // folder of the object id.
    const QString baseFolder = QDir(directory + '/' + relativePath + '/' + pluginsFolder).canonicalPath();
    const QString pluginFile = baseFolder + '/' + plgId + '/' + fileName;
    const QString instanceFile = baseFolder + '/' + objId + '/' + fileName;

    if (!m_pluginConfig)
        m_pluginConfig = new DPluginConfig(this);

    // The identity has to be loaded first, because updateWithJson() refuses a layer whose "plgId"
    // differs from the one held. Loading it also empties the tree, so a repeated call builds the
    // layers afresh.
    const QJsonObject identity {
        { QStringLiteral("objId"), objId },
        { QStringLiteral("name"), pluginName() },
        { QStringLiteral("type"), int(pluginType()) },
        { QStringLiteral("plgId"), plgId },
        { QStringLiteral("version"), versionText(pluginVersion()) },
    };
    result = m_pluginConfig->initWithJson(identity);

    // A canonical path is empty when the folder is missing: then no file is there.
    for (const QString &layerFile : { pluginFile, instanceFile }) {
        // The plug-in file is applied before the instance file, and the section of the main
        // configuration follows below, so for a key found in several layers the later one is
        // applied over the earlier. A missing file is passed over.
        if (baseFolder.isEmpty() || !QFileInfo::exists(layerFile))
            continue;
        QJsonObject layer;
        result = JsonTools::readFile(layerFile, layer);
        if (result)
            result = m_pluginConfig->updateWithJson(layer);
    }

    bool hasSection = false;
    // The key without a suffix addresses the instance's whole section, "elements.{object id}". A
    // section that is an object still has to name the same "plgId" to be accepted.
    const QJsonValue section = getInMainConfig(getPluginConfigKey(), QJsonValue(), &hasSection);
    // The return value is settled by this last layer: it is false without a section, and otherwise
    // tells whether an object section was accepted.
    result = hasSection;
    if (hasSection && section.isObject())
        result = m_pluginConfig->updateWithJson(section.toObject());
    return result;
}

QSharedPointer<QJsonObject> DAbstractPlugin::getMainConfig() const
{
    return m_mainConfig;
}

QJsonValue DAbstractPlugin::getInMainConfig(const QString &key, const QJsonValue &defaultValue, bool *found) const
{
    bool exists = false;
    QJsonValue value;
    if (!m_mainConfig) {
        D_LOG(critical) << "WARNING: main config object not defined yet";
    } else {
        // The value is copied out under the read lock, and the lock is released before any
        // logging. A thread that already holds the write lock must not call this method, as it
        // would wait for itself.
        QReadLocker locker(&mainConfigurationLock());
        value = JsonTools::getValue(m_mainConfig, key, &exists);
    }
    if (found)
        *found = exists;
    if (exists)
        return value;
    // A default-constructed QJsonValue is null and not undefined, so callers that pass one get it
    // back without a warning. Only an explicitly undefined default is logged.
    if (defaultValue.isUndefined())
        D_LOG(critical) << "WARNING: The key" << key
                        << "is not found in the main configuration, so use default value:" << defaultValue.toVariant();
    return defaultValue;
}

bool DAbstractPlugin::setInMainConfig(const QString &key, const QJsonValue &value)
{
    // The pointer is tested before the lock is taken. The change reaches the shared configuration
    // only; the instance's own tree is left alone, unlike in setInPluginConfig().
    if (!m_mainConfig)
        return false;
    QWriteLocker locker(&mainConfigurationLock());
    return JsonTools::setObjectValue(m_mainConfig, key, value);
}

QJsonValue DAbstractPlugin::getInPluginConfig(const QString &key, const QJsonValue &defaultValue, bool *found) const
{
    bool exists = false;
    QJsonValue value = defaultValue;
    if (m_pluginConfig) {
        // This reads the instance's tree, which has the layers already merged, and so needs no
        // lock on the main configuration. Before setMainConfig() has built the tree, the default
        // is returned.
        const QJsonValue inTree = m_pluginConfig->getValue(DPluginConfig::keyPath(key), exists);
        if (exists)
            value = inTree;
    }
    if (found)
        *found = exists;
    return value;
}

QJsonValue DAbstractPlugin::getRecordInPluginConfig(const QString &key) const
{
    bool found = false;
    const QJsonValue value = getInPluginConfig(key, QJsonValue(), &found);
    // A plug-in that answers the key itself is taken at its word; the record
    // form is that of the configuration tree.
    if (!found || !m_pluginConfig || value != m_pluginConfig->getValue(key, QJsonValue()))
        return value;
    return m_pluginConfig->recordOf(key);
}

bool DAbstractPlugin::setInPluginConfig(const QString &key, const QJsonValue &value)
{
    if (!m_mainConfig)
        return false;
    {
        QWriteLocker locker(&mainConfigurationLock());
        // Whether the section is the instance's own can be told only before its first write, since
        // the write creates it. The answer is kept: if no section existed,
        // releaseOwnConfigSection() removes it at the end, and an existing one stays.
        if (!m_configSectionChecked) {
            bool exists = false;
            // JsonTools is called directly here, because getInMainConfig() would ask for the read
            // lock while this thread holds the write lock.
            JsonTools::getValue(m_mainConfig, getPluginConfigKey(), &exists);
            m_ownsConfigSection = !exists;
            m_configSectionChecked = true;
        }
        if (!JsonTools::addValue(m_mainConfig, getPluginConfigKey(key), value))
            return false;
    }
    // The value goes to the shared configuration first and then to the instance's tree, which
    // later reads use. The tree comes from setMainConfig(), so that has to run before this method,
    // with an object id already set.
    if (!m_pluginConfig) {
        D_LOG(critical) << "ERROR: DAbstractPlugin::setInPluginConfig: m_pluginConfig is null";
        return false;
    }
    return m_pluginConfig->setValue(key, value);
}

QString DAbstractPlugin::getPluginConfigKey(const QString &key) const
{
    // For the key "speed" this gives "elements.{object id}.speed", and without a key the section
    // itself. The braced id contains no dots, so it stays one part of the path.
    QString configKey = QStringLiteral("elements.") + bracedText(objectUuid());
    if (!key.isEmpty())
        configKey += QLatin1Char('.') + key;
    return configKey;
}

// -------------------------------------------- initialisation and parameters

bool DAbstractPlugin::initObjectId(const QString &name, const QUuid &objectUuid)
{
    // A null or refused id leaves the instance without a messenger, though it still gets an object
    // name. Methods that send on the bus have to allow for that, as hasMessenger() does.
    if (objectUuid.isNull() || !setObjectUuid(objectUuid)) {
        updateObjectNameSuffix(name);
        return false;
    }
    // The object name is set before the messenger is created, because the messenger receives that
    // name.
    updateObjectNameSuffix(objectUuid, name);
    // A repeated call only renames the instance; the existing messenger and its connections are
    // kept.
    if (m_messenger)
        return true;

    m_messenger = DMessenger::createAndInitMessenger(objectName(), objectUuid, this);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return false;
    }
    // The slots are connected before the messenger joins the manager, so that a message arriving
    // right after that already finds its receiver.
    const int errorCode = connectMessenger();
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << m_messenger.data() << "with old style to"
                        << this << ", errorCode =" << QString::number(errorCode, 16);
        return false;
    }
    m_messenger->connectToManager(DMessenger::InitCallback(this, &DAbstractPlugin::runInit));
    return true;
}

int DAbstractPlugin::connectMessenger()
{
    DMessenger *messenger = m_messenger.data();
    DConnectionGroup links;
    // The mode decides which messages are heard: a bypass relays instructions, replies and the
    // acknowledgements of both, while an ordinary instance takes instructions and errors. A
    // connection has its own bit within its branch, and the caller takes any code other than 0 as
    // a failure.
    if (m_bypass) {
        links.add(connect(messenger, &DMessenger::sigReceiveAReplyAcknowledge, this,
                          &DAbstractPlugin::sltBypassReceiveAReplyAcknowledge, QueuedUniqueConnection),
                  0x01);
        links.add(connect(messenger, &DMessenger::sigReceiveAnInstruction, this,
                          &DAbstractPlugin::sltBypassReceiveAnInstruction, QueuedUniqueConnection),
                  0x02);
        links.add(connect(messenger, &DMessenger::sigReceiveAnInstructionAcknowledge, this,
                          &DAbstractPlugin::sltBypassReceiveAnInstructionAcknowledge, QueuedUniqueConnection),
                  0x10);
        links.add(connect(messenger, &DMessenger::sigReceiveAnOrderReply, this,
                          &DAbstractPlugin::sltBypassReceiveAnOrderReply, QueuedUniqueConnection),
                  0x20);
    } else {
        links.add(connect(messenger, &DMessenger::sigReceiveAnError, this, &DAbstractPlugin::sltReceiveAnError,
                          QueuedUniqueConnection),
                  0x01);
        links.add(connect(messenger, &DMessenger::sigReceiveAnInstruction, this,
                          &DAbstractPlugin::sltReceiveAnInstruction, QueuedUniqueConnection),
                  0x02);
    }
    return links.errorCode();
}

bool DAbstractPlugin::runInit(const QVariantMap &lowerIds, const QVariantMap &parameters)
{
    // Both the messenger's callback and sltInitPluginInstance() lead here. Whichever succeeds
    // first does the work, and a later call just confirms it without applying its arguments.
    if (m_initDone)
        return true;

    // The configured name replaces the one given at construction, but only if it is a string;
    // otherwise the plug-in name is used again.
    const QJsonValue configuredName = getInPluginConfig(QStringLiteral("name"), QJsonValue());
    updateObjectNameSuffix(objectUuid(), configuredName.isString() ? configuredName.toString() : pluginName());

    // The call stands first in the && below, so the remaining parameters are still written after
    // one was refused. A refusal leaves the instance uninitialised, and a later call may try
    // again.
    bool accepted = true;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        accepted = setInPluginConfig(it.key(), QJsonValue::fromVariant(it.value())) && accepted;
    if (!accepted) {
        m_initDone = false;
        return false;
    }

    m_lowers.clear();
    for (auto it = lowerIds.constBegin(); it != lowerIds.constEnd(); ++it)
        m_lowers.insert(it.key(), it.value().toUuid());

    // Entries already in the target win in a merge, so "Me" stays this instance's id even if a
    // role of that name is passed in.
    const QVariantMap objectIds = mergeVariantMaps({ { c_meKey, objectUuid() } }, lowerIds);
    if (m_pluginConfig)
        m_parameters = mergeVariantMaps(m_parameters, m_pluginConfig->getPlgnPrms());
    // The order sets the priority: what is already in m_parameters stays, then the configuration
    // tree, and last the parameters passed in. Those were written to the tree above, so this merge
    // mainly adds keys the tree does not list in the same form.
    m_parameters = mergeVariantMaps(m_parameters, parameters);
    m_parameters = mergeVariantMaps(m_parameters, { { c_objectIdsKey, objectIds } });
    // The flag is set before the connection state is worked out, because that may emit a signal
    // and a listener should find the instance initialised.
    m_initDone = true;
    // Lowers that are up already report no change: an instance made above
    // a connected driver would otherwise never count itself connected. Only
    // to bring it up: what is up from the start (a step) stays so.
    if (!m_lowers.isEmpty() && !m_connected)
        followLowersConnection();
    return true;
}

void DAbstractPlugin::sltInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds,
                                            const QVariantMap &parameters)
{
    // An instance that is already initialised stays silent: the done signal is emitted only by the
    // call that really ran the initialisation, with its success or failure.
    if (m_initDone || objectId != objectUuid())
        return;
    const bool doneOk = runInit(lowerIds, parameters);
    emit sigInstanceInitDone(objectUuid(), doneOk);
}

QStringList DAbstractPlugin::getRoles() const
{
    return m_lowers.keys();
}

QVariant DAbstractPlugin::getFromParameters(const QString &key) const
{
    return m_parameters.value(key);
}

void DAbstractPlugin::addToParameters(const QString &key, const QVariant &value)
{
    // An existing key keeps its value, so this adds but does not overwrite. If both values are
    // maps, the missing inner keys are added.
    m_parameters = mergeVariantMaps(m_parameters, { { key, value } });
}

QVariantMap DAbstractPlugin::mergeVariantMaps(QVariantMap target, const QVariantMap &source)
{
    // Target values win and nested maps are merged key by key. With a target of a=1, m={x=1} and a
    // source of a=2, b=3, m={x=9, y=2}, the result is a=1, b=3, m={x=1, y=2}. The target is passed
    // by value, so the caller's map stays unchanged until the result is assigned.
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        auto existing = target.find(it.key());
        if (existing == target.end())
            target.insert(it.key(), it.value());
        else if (existing->userType() == QMetaType::QVariantMap && it.value().userType() == QMetaType::QVariantMap)
            *existing = mergeVariantMaps(existing->toMap(), it.value().toMap());
    }
    return target;
}

void DAbstractPlugin::initLocalDestination(ILocalWorker *worker)
{
    // The interface pointer has to lead to a DAbstractWorker; anything else is logged, and the
    // instance stays without a local destination.
    if (!worker || !dynamic_cast<DAbstractWorker *>(worker)) {
        D_LOG(critical) << "ERROR: initLocalDestination: worker is not a DAbstractWorker in" << objectName();
        return;
    }
    DLocalDestination *destination = DLocalDestination::create(worker, this);
    if (!destination)
        return;
    connect(destination, &DLocalDestination::sigConnectionChanged, this, &DAbstractPlugin::sltPluginConnexionChanged);
    connect(destination, &DLocalDestination::sigConnectionError, this, &DAbstractPlugin::sltPluginConnexionError);
    // This insert replaces an earlier destination, where a merge would keep it. Commands find it
    // through the parameters, and followLowersConnection() reads it back to learn the state of the
    // worker's link.
    m_parameters.insert(c_localDestinationKey, QVariant::fromValue(destination));
}

// -------------------------------------------------------- connection state

void DAbstractPlugin::sltPluginConnexionChanged(bool connected)
{
    // Reports of an unchanged state end here, so listeners get one signal for a change. The state
    // is stored before the signal, so a listener that asks back gets the new one.
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit sigPluginConnectionChanged(objectUuid(), connected);
}

void DAbstractPlugin::sltPluginConnexionError()
{
    // An error also means disconnected. The change is reported only if the instance was up,
    // whereas the error itself is reported each time.
    if (m_connected)
        emit sigPluginConnectionChanged(objectUuid(), false);
    m_connected = false;
    emit sigPluginConnectionError(objectUuid());
}

void DAbstractPlugin::sltLowersEltConnexionChanged(const QUuid &objectId, bool connected)
{
    Q_UNUSED(connected)
    // The reported state is one lower's: the instance is up only when all are.
    if (m_lowers.isEmpty() || !lowerIds().contains(objectId))
        return;
    followLowersConnection();
}

QList<QUuid> DAbstractPlugin::lowerIds() const
{
    // The roles name one lower each; an instance linked below two elements
    // of one role (a tool on two devices) has the other one in its record.
    QList<QUuid> ids = m_lowers.values();
    // Without a manager, or without a record for this instance, the ids from the roles are all
    // there is. The contains() test keeps an element that appears in both places from being listed
    // twice.
    if (const QSharedPointer<IPluginsManager> manager = getPluginsManager()) {
        if (const pDElement own = manager->getElement(objectUuid())) {
            for (const pDElement &lower : own->lowerElts()) {
                if (lower && !ids.contains(lower->objectId()))
                    ids.append(lower->objectId());
            }
        }
    }
    return ids;
}

void DAbstractPlugin::followLowersConnection()
{
    // The records are the manager's, whatever endpoint relays the bus; the
    // reference keeps the manager alive while this thread reads them.
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    // A missing manager makes this false from the start, and the && in the loop then keeps the
    // null pointer from being used. For two lowers of which one is down, the result is false
    // whatever their order.
    bool allConnected = manager != nullptr;
    for (const QUuid &lower : lowerIds())
        allConnected = allConnected && manager->isObjectConnected(lower);
    // An instance with a worker of its own talks to its peer through it:
    // up lowers do not make it up while that worker's link is down.
    const auto *destination = m_parameters.value(c_localDestinationKey).value<DLocalDestination *>();
    // The pointer is null for an instance without a worker, because a missing entry converts to a
    // null pointer; the lowers alone then decide.
    if (destination && !destination->isConnected())
        allConnected = false;
    sltPluginConnexionChanged(allConnected);
}

// ------------------------------------------------- instructions and orders

void DAbstractPlugin::sltReceiveAnInstruction(qulonglong messageId, const QUuid &senderId,
                                              const QString &commandName, const QVariantMap &commandParameters,
                                              int replyTimeout)
{
    // Built only for an Error: every instruction an instance runs passes here.
    const auto errorData = [&] {
        return QVariantMap {
            { QStringLiteral("senderId"), senderId },
            { QStringLiteral("commandName"), commandName },
            { QStringLiteral("instructionParameters"), commandParameters },
        };
    };
    const auto errorDataWith = [&](const QString &key, const QVariant &value) {
        QVariantMap data = errorData();
        data.insert(key, value);
        return data;
    };

    // Stop names are looked up before the connection is tested, so an order can still be stopped
    // after the link went down. A name is listed only while an order waits for its stop; otherwise
    // the instruction is treated as an ordinary command below.
    if (m_stopCommands.contains(commandName)) {
        const QList<quint64> orderIds = m_stopCommands.values(commandName);
        // The presence of "removeAll" is what counts, its value is not read. The loop runs over a
        // copy of the ids, because removeInstruction() takes entries out of m_stopCommands as it
        // goes.
        if (commandParameters.contains(QStringLiteral("removeAll"))) {
            for (quint64 orderId : orderIds)
                removeInstruction(messageId, orderId, senderId, commandName, commandParameters);
            return;
        }
        if (!commandParameters.contains(QStringLiteral("orderId"))) {
            sendAnError(messageId, IMessenger::CeMissingParameter,
                        errorDataWith(QStringLiteral("parameter"), QStringLiteral("orderId")));
            refuseInstruction(messageId, senderId);
            return;
        }
        // Text that is not a number converts to 0. Like any id not listed under this stop name, it
        // is answered with an unknown order error and a refusal.
        const quint64 orderId = commandParameters.value(QStringLiteral("orderId")).toULongLong();
        if (orderIds.contains(orderId)) {
            removeInstruction(messageId, orderId, senderId, commandName, commandParameters);
            return;
        }
        sendAnError(messageId, IMessenger::CeUnknownOrder, errorData());
        refuseInstruction(messageId, senderId);
        return;
    }

    // While the instance is down only "connect" passes, since it is the command that can bring the
    // link up. The sender gets the refusal without an error message.
    if (!m_connected && commandName != QLatin1String("connect")) {
        refuseInstruction(messageId, senderId);
        return;
    }

    const auto declared = m_commands.constFind(commandName);
    if (declared == m_commands.constEnd()) {
        sendAnError(messageId, IMessenger::CeUnknownCommand, errorData());
        refuseInstruction(messageId, senderId);
        return;
    }
    if (!declared.value()) {
        sendAnError(messageId, IMessenger::CeGeneralError,
                    errorDataWith(QStringLiteral("errDetails"), QStringLiteral("problem to get the command from the map")));
        refuseInstruction(messageId, senderId);
        return;
    }

    QVariantMap parameters = commandParameters;
    // Commands receive a pointer to the live map and so see later additions, but they must not use
    // it after the instance is gone. The insert replaces any entry of this name that the sender
    // put into its parameters.
    parameters.insert(c_pluginParametersKey, QVariant::fromValue(&m_parameters));
    // The declared command is only a prototype. Working on a clone lets several orders of the same
    // command exist at once, each with its own parameters.
    const QSharedPointer<ICommand> clone = declared.value()->cloneAndInitTheCommand(parameters);
    if (!clone) {
        sendAnError(messageId, IMessenger::CeGeneralError,
                    errorDataWith(QStringLiteral("errDetails"), QStringLiteral("Command allocation error")));
        refuseInstruction(messageId, senderId);
        return;
    }
    const QSharedPointer<DOrder> order =
        DOrder::createAndInitOrder(messageId, senderId, clone, replyTimeout, this, m_messenger);
    if (!order) {
        refuseInstruction(messageId, senderId);
        return;
    }
    // The order is registered before it is executed, because it may finish quickly and
    // sltOrderFinished() has to find it. The stop name can stand for several orders, so it is
    // stored with the order id.
    m_orders.insert(order->orderId(), order);
    if (!order->stopCommandName().isEmpty())
        m_stopCommands.insert(order->stopCommandName(), order->orderId());
    // The local shared pointer keeps the order alive during this call, even if it ends at once and
    // is taken out of the map.
    order->executeTheOrder(messageId, commandName);
}

void DAbstractPlugin::refuseInstruction(quint64 messageId, const QUuid &senderId)
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: DAbstractPlugin::sltReceiveAnInstruction: m_messenger is null";
        return;
    }
    // An acknowledgement with the order id 0 and an empty stop name is the refusal: no order was
    // created and there is nothing to stop.
    m_messenger->sendAnInstructionAcknowledge(messageId, senderId, 0, QString());
}

void DAbstractPlugin::removeInstruction(quint64 messageId, quint64 orderId, const QUuid &senderId,
                                        const QString &stopCommandName, const QVariantMap &parameters)
{
    const QSharedPointer<DOrder> order = m_orders.value(orderId);
    // The stop index can name an order that is no longer in the map; the sender is then told that
    // the order is unknown.
    if (!order) {
        sendAnError(messageId, IMessenger::CeUnknownOrder,
                    { { QStringLiteral("senderId"), senderId },
                      { QStringLiteral("commandName"), stopCommandName },
                      { QStringLiteral("instructionParameters"), parameters } });
        return;
    }
    // The stop entry goes before the stop is carried out, so a second stop for the same order is
    // no longer matched to it. The order itself stays in m_orders until sltOrderFinished() takes
    // it out.
    m_stopCommands.remove(stopCommandName, orderId);
    order->executeTheOrder(messageId, stopCommandName);
}

void DAbstractPlugin::sltOrderFinished(qulonglong orderId, bool doneOk)
{
    Q_UNUSED(doneOk)
    const QSharedPointer<DOrder> order = m_orders.take(orderId);
    if (!order) {
        D_LOG(critical) << "ERROR: Failure to get the orderId =" << orderId << "in the orders map of the plugin"
                        << objectName();
        return;
    }
    // This clears the stop entry of an order that ended by itself. After a stop the entry is
    // already gone and the removal finds nothing.
    if (!order->stopCommandName().isEmpty())
        m_stopCommands.remove(order->stopCommandName(), orderId);
}

qulonglong DAbstractPlugin::sendAnError(quint64 messageId, IMessenger::EnErrorCode code, const QVariantMap &errorData)
{
    // The returned id is 0 when there is no messenger and nothing was sent.
    if (!hasMessenger())
        return 0;
    return m_messenger->sendAnError(messageId, code, errorData);
}

void DAbstractPlugin::sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                                        const QVariantMap &errorData)
{
    // Errors about this instance's own sends are handled by the instructions that sent them.
    Q_UNUSED(messageId)
    Q_UNUSED(src)
    Q_UNUSED(errorCode)
    Q_UNUSED(errorData)
}

// ------------------------------------------------------------- bypass mode

bool DAbstractPlugin::hasMessenger() const
{
    if (m_messenger)
        return true;
    D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the plugin" << objectName();
    return false;
}

QUuid DAbstractPlugin::bypassLower() const
{
    // The bypass needs exactly one lower element. With none or with several the target would be
    // unclear, so a null id is returned and the callers do not forward.
    return m_lowers.size() == 1 ? m_lowers.first() : QUuid();
}

bool DAbstractPlugin::isBypassLower(const QUuid &src) const
{
    const QUuid lower = bypassLower();
    if (!lower.isNull() && src == lower)
        return true;
    D_LOG(warning) << "WARNING: Bypass message from" << src << "dropped: it is not the lower element of"
                   << objectName();
    return false;
}

void DAbstractPlugin::sltBypassReceiveAnInstruction(qulonglong messageId, const QUuid &src,
                                                    const QString &commandName,
                                                    const QVariantMap &instructionParameters, int replyTimeout)
{
    if (!hasMessenger())
        return;
    // The sender is remembered as the upper element, to which acknowledgements and replies from
    // below are passed on.
    m_bypassUpper = src;
    const QUuid lower = bypassLower();
    // Without a clear lower element the upper is refused at once and does not have to wait for its
    // timeout.
    if (lower.isNull()) {
        m_messenger->sendAnInstructionAcknowledge(messageId, src, 0, QString());
        return;
    }
    const quint64 sent = m_messenger->sendAnInstruction(messageId, lower, commandName, instructionParameters, replyTimeout);
    // The forwarded message has an id of its own, so the pair is kept for the way back. If message
    // 7 from above goes down as 12, the map holds 12 to 7, and the acknowledgement for 12 is sent
    // up as one for 7.
    m_bypassMessageIds.insert(sent, messageId);
}

void DAbstractPlugin::sltBypassReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src,
                                                               qulonglong orderId, const QString &stopCommandName)
{
    if (!hasMessenger())
        return;
    // An acknowledgement that belongs to no forwarded instruction is dropped without a log entry.
    if (m_bypassUpper.isNull() || !m_bypassMessageIds.contains(messageId))
        return;
    // The order id it names is what the upper will stop: only the element
    // the instruction went to may name it.
    if (!isBypassLower(src))
        return;
    // The pair is taken out only after the sender was checked, so a message from another element
    // cannot use up the entry that the real acknowledgement needs.
    const quint64 upperMessageId = m_bypassMessageIds.take(messageId);
    m_messenger->sendAnInstructionAcknowledge(upperMessageId, m_bypassUpper, orderId, stopCommandName);
}

void DAbstractPlugin::sltBypassReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                                   const QVariantMap &replyData)
{
    if (!hasMessenger())
        return;
    if (m_bypassUpper.isNull())
        return;
    // Only the element below may answer through the bypass; anyone else
    // could otherwise speak to the upper in its name.
    if (!isBypassLower(src))
        return;
    const quint64 sent = m_messenger->sendAnOrderReply(m_bypassUpper, orderId, replyData);
    // This is the same bookkeeping in the other direction: the id of the reply sent up leads back
    // to the lower's message id, so that the upper's acknowledgement can be passed down under the
    // id the lower knows.
    m_bypassReplyIds.insert(sent, messageId);
}

void DAbstractPlugin::sltBypassReceiveAReplyAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId)
{
    if (!hasMessenger())
        return;
    // Only the acknowledgement of a reply this instance passed on names the
    // upper: any other sender would take the lower's next replies for itself.
    if (!m_bypassReplyIds.contains(messageId)) {
        D_LOG(warning) << "WARNING: Bypass reply acknowledgement" << messageId << "from" << src
                       << "dropped: no reply of" << objectName() << "has this id";
        return;
    }
    m_bypassUpper = src;
    const QUuid lower = bypassLower();
    // Without a single lower element the pair stays in the map, because it is taken out only when
    // the acknowledgement is really sent.
    if (lower.isNull())
        return;
    m_messenger->sendAReplyAcknowledge(m_bypassReplyIds.take(messageId), lower, orderId);
}

// --------------------------------------------------------------- resources

QByteArray DAbstractPlugin::fittedResource(const QByteArray &content, const QUuid &objectId) const
{
    QByteArray fitted = content;
    // The longer path is shortened to a relative one:
    // "../../../applications/stationapp/gui/Button.qml" becomes "../Button.qml". Text without this
    // prefix is not changed.
    fitted.replace("../../../applications/stationapp/gui/", "../");
    fitted.replace("{OBJECT_NAME}", escapedForQmlString(getName()));
    // The id needs no escaping, because its text consists of hexadecimal digits, hyphens and
    // braces. The name and the reference are free text and are escaped.
    fitted.replace("{OBJECT_ID}", bracedText(objectId).toUtf8());
    // A missing reference gives an invalid variant and so an empty text; the placeholder
    // disappears instead of staying in the panel.
    fitted.replace("{OBJECT_REFERENCE}", escapedForQmlString(variantText(getProperty(QStringLiteral("reference")))));
    return fitted;
}

void DAbstractPlugin::sltGetResource(const QUuid &objectId, const QString &resourceName)
{
    if (objectId != objectUuid())
        return;
    // Resources lie in a folder named after the plug-in id and not the object id, so instances of
    // one plug-in share the file, and fittedResource() adds what differs between them.
    const QString path = QStringLiteral(":/") + bracedText(pluginUuid()) + '/' + resourceName;
    QByteArray content;
    const QResource resource(path);
    if (resource.isValid()) {
        QFile file(resource.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            content = fittedResource(file.readAll(), objectId);
            file.close();
        } else {
            D_LOG(critical) << "ERROR: Failure to open resource" << path << ".";
        }
    }
    // The signal is emitted even if the resource is missing or cannot be opened. The content is
    // then empty, so whoever asked still gets an answer and has to check for that.
    emit sigGetResource(objectId, resourceName, content);
}
