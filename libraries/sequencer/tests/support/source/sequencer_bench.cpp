/*
 * Builds a station in a temporary folder so that tests can run a sequencer against real files,
 * plug-ins and bus traffic. The constructor fills a shared JSON configuration, connects messengers
 * and recorders to the bus, then loads two users and logs the operator in; tools, sequence
 * archives and result files are added later on request. Edits to the configuration happen under
 * the main configuration write lock, and elements.json is rewritten from the bench's own tool
 * maps. Commands sent to the observed ids collect in one log per id, which tests wait on and empty
 * between cases. Folder, bus and login failures are gathered in one validity flag instead of being
 * thrown.
 */
#include "sequencer_bench.h"

#include <access_management/access_control_manager.h>
#include <plugins_management/bus/d_bus_observer.h>
#include <sequencer/run/d_gui_sequence.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/io/d_utilities_files.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/run_endpoints.h>
#include <test_support/wait_helpers.h>
#include <utilities/io/zip_archive.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWriteLocker>

namespace StationTest {

namespace {

const QString c_general = QStringLiteral("general");
const QString c_hidden = QStringLiteral("_hidden_");
const QString c_elements = QStringLiteral("elements");

// Wire numbers follow the position in the list: { "S2", "out" } gives S2 on wire 0 and out on wire
// 1, so the order of nextIds decides which output leads where. An empty list gives an empty array.
QJsonArray wiresTo(const QStringList &nextIds)
{
    QJsonArray wires;
    for (int i = 0; i < nextIds.size(); ++i)
        wires.append(QJsonObject { { QStringLiteral("id"), nextIds.at(i) }, { QStringLiteral("wire"), i } });
    return wires;
}

// The group id is built from the roles string, and userOf() builds its groupId the same way: "O"
// gives "g-O" in both. Change the prefix in one and users no longer match a group.
QJsonObject groupOf(const QString &roles)
{
    return QJsonObject { { QStringLiteral("id"), QString(QStringLiteral("g-") + roles) },
        { QStringLiteral("name"), QString(QStringLiteral("Group ") + roles) }, { QStringLiteral("roles"), roles } };
}

// The id is random on each call, so tests have to recognise a user by name or number. The groupId
// matches a group just when groupOf() was called with the same roles string.
QJsonObject userOf(const QString &name, const QString &number, const QString &roles)
{
    return QJsonObject { { QStringLiteral("id"), QUuid::createUuid().toString() }, { QStringLiteral("name"), name },
        { QStringLiteral("number"), number }, { QStringLiteral("groupId"), QString(QStringLiteral("g-") + roles) },
        { QStringLiteral("roles"), roles }, { QStringLiteral("permanent"), true } };
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write leaves
// the previous contents in place. It also remembers a write error and then refuses to commit,
// which is why the result of write() is not tested here.
bool writeWhole(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return commitSaveFile(file);
}

} // namespace

// ------------------------------------------------------------ BusCommandLog

BusCommandLog::BusCommandLog(const QUuid &observedId, QObject *parent)
    : QObject(parent)
    , m_observedId(observedId)
    , m_observer(new DBusObserver(observedId, this))
{
    // Connected before connectToBus() can be called, so that nothing is observed without being
    // recorded.
    connect(m_observer, &DBusObserver::commandObserved, this, &BusCommandLog::sltCommandObserved);
}

bool BusCommandLog::connectToBus()
{
    return m_observer->connectToBus();
}

// Matches the code exactly and keeps the order of arrival, which last() relies on. The sender is
// stored with the command but is not part of the result.
QList<QVariantMap> BusCommandLog::data(const QString &code) const
{
    QList<QVariantMap> result;
    for (const Command &command : m_commands) {
        if (command.code == code)
            result.append(command.data);
    }
    return result;
}

QStringList BusCommandLog::codes() const
{
    QStringList result;
    for (const Command &command : m_commands)
        result.append(command.code);
    return result;
}

int BusCommandLog::count(const QString &code) const
{
    return data(code).size();
}

// An empty map can mean that no such command came or that it came without data; count() tells the
// two apart.
QVariantMap BusCommandLog::last(const QString &code) const
{
    const QList<QVariantMap> all = data(code);
    return all.isEmpty() ? QVariantMap() : all.constLast();
}

// Counts what the log already holds, not what arrives from now on: if one command with this code
// is recorded, a count of 1 succeeds at once, and waiting for the next one takes a count of 2. The
// this-> is needed because the parameter hides the method.
bool BusCommandLog::waitFor(const QString &code, int count, int timeoutMs) const
{
    return waitUntil([&] { return this->count(code) >= count; }, timeoutMs);
}

void BusCommandLog::sltCommandObserved(const QUuid &src, const QString &code, const QVariantMap &data)
{
    m_commands.append({ src, code, data });
}

// ----------------------------------------------------------- SequencerBench

const QString SequencerBench::c_operatorNumber = QStringLiteral("100");
// The constructor gives this user the single role "O" and the operator the long role string, so
// logging in with one number or the other switches the rights a test runs under.
const QString SequencerBench::c_viewerNumber = QStringLiteral("200");

QUuid SequencerBench::applicationUuid()
{
    return RunEndpoints::c_applicationId;
}

QUuid SequencerBench::informationServerUuid()
{
    return RunEndpoints::c_informationServerId;
}

QUuid SequencerBench::resultsManagerUuid()
{
    return RunEndpoints::c_resultsManagerId;
}

QUuid SequencerBench::sequencerUuid()
{
    return RunEndpoints::c_sequencerId;
}

// The order matters. The folders come first because elements.json is written into one of them, and
// the login comes last because it needs the loaded users. Later results are combined with m_valid,
// so a success cannot hide an earlier failure.
SequencerBench::SequencerBench()
    : m_configuration(QSharedPointer<QJsonObject>::create())
{
    m_valid = prepareFolders();
    {
        // Held for the inserts alone. writeElementsFile() below reads the tool maps and not the
        // configuration, so it runs after the lock is released.
        QWriteLocker locker(&mainConfigurationLock());
        m_configuration->insert(c_hidden,
            QJsonObject { { QStringLiteral("configurationDirectoryPath"), configurationPath() },
                { QStringLiteral("userName"), QStringLiteral("Operator") } });
        m_configuration->insert(c_general,
            QJsonObject { { QStringLiteral("workplace_name"), QStringLiteral("Bench") },
                { QStringLiteral("production_line_name"), QStringLiteral("Line 1") },
                { QStringLiteral("sequenceWarningThreshold"), 90 } });
        m_configuration->insert(c_elements, QJsonObject());
    }
    // No tool exists yet, so this writes an empty list; the file is then present before the first
    // addTool().
    writeElementsFile();

    m_application = DMessenger::createAndInitMessenger(QStringLiteral("Application"), applicationUuid(), &m_context);
    m_informationServer
        = DMessenger::createAndInitMessenger(QStringLiteral("InformationServer"), informationServerUuid(), &m_context);
    // Its random id is not in the list of remote control senders set by createSequencer(), so
    // tests can send commands from a source outside that list.
    m_stranger = DMessenger::createAndInitMessenger(QStringLiteral("Stranger"), QUuid::createUuid(), &m_context);
    // The pointer is tested first, so a messenger that could not be created marks the bench
    // invalid instead of being dereferenced. m_valid stands last so that the remaining endpoints
    // still connect after one has failed.
    for (const auto &endpoint : { m_application, m_informationServer, m_stranger })
        m_valid = endpoint && endpoint->connectToManager() && m_valid;

    m_resultsManagerLog = new BusCommandLog(resultsManagerUuid(), &m_context);
    m_informationServerLog = new BusCommandLog(informationServerUuid(), &m_context);
    m_applicationLog = new BusCommandLog(applicationUuid(), &m_context);
    m_sequencerLog = new BusCommandLog(sequencerUuid(), &m_context);
    // A random address that belongs to none of the endpoints, used by clearCommands() for its
    // markers, which therefore do not show up in the other logs.
    m_markerLog = new BusCommandLog(QUuid::createUuid(), &m_context);
    for (BusCommandLog *log :
        { m_resultsManagerLog, m_informationServerLog, m_applicationLog, m_sequencerLog, m_markerLog })
        m_valid = log->connectToBus() && m_valid;

    m_accessControl = AccessControlManager::getInstance(QString());
    const QJsonObject users { { QStringLiteral("userGroups"), QJsonArray { groupOf(QStringLiteral("ORMJWSNZTQ")),
                                                                  groupOf(QStringLiteral("O")) } },
        { QStringLiteral("users"),
            QJsonArray { userOf(QStringLiteral("Operator"), c_operatorNumber, QStringLiteral("ORMJWSNZTQ")),
                userOf(QStringLiteral("Viewer"), c_viewerNumber, QStringLiteral("O")) } } };
    // The two conversions use the same ISO format, so a date written by the first can be read back
    // by the second.
    m_accessControl->loadUsers(
        users, [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
    m_valid = login(c_operatorNumber) && m_valid;
}

SequencerBench::~SequencerBench()
{
    // Copied first because removeTool() takes entries out of m_tools, which would upset a loop
    // running over the map itself.
    const QStringList names = m_tools.keys();
    for (const QString &name : names)
        removeTool(name);
}

// mkpath() creates missing parents and accepts a folder that already exists, so "results/load"
// needs no separate step for "results". The path methods below repeat these names and create
// nothing, so a renamed folder has to change in both places.
bool SequencerBench::prepareFolders()
{
    if (!m_station.isValid())
        return false;
    for (const QString &folder : { QStringLiteral("sequences"), QStringLiteral("results/load"),
             QStringLiteral("results/save"), QStringLiteral("reports/load"), QStringLiteral("reports/save"),
             QStringLiteral("templates"), QStringLiteral("configuration"), QStringLiteral("plugins") }) {
        if (!QDir().mkpath(m_station.filePath(folder)))
            return false;
    }
    return true;
}

QString SequencerBench::sequencesPath() const
{
    return m_station.filePath(QStringLiteral("sequences"));
}

QString SequencerBench::resultsLoadPath() const
{
    return m_station.filePath(QStringLiteral("results/load"));
}

QString SequencerBench::resultsSavePath() const
{
    return m_station.filePath(QStringLiteral("results/save"));
}

QString SequencerBench::reportsLoadPath() const
{
    return m_station.filePath(QStringLiteral("reports/load"));
}

QString SequencerBench::reportsSavePath() const
{
    return m_station.filePath(QStringLiteral("reports/save"));
}

QString SequencerBench::templatesPath() const
{
    return m_station.filePath(QStringLiteral("templates"));
}

QString SequencerBench::configurationPath() const
{
    return m_station.filePath(QStringLiteral("configuration"));
}

QString SequencerBench::pluginsPath() const
{
    return m_station.filePath(QStringLiteral("plugins"));
}

// Extends the four results paths with the sequences and templates folders, giving the six entries
// that createSequencer() passes to initialize().
QVariantMap SequencerBench::directories() const
{
    QVariantMap result = resultsDirectories();
    result.insert(QStringLiteral("sequencesDirectoryPath"), sequencesPath());
    result.insert(QStringLiteral("templatesDirectoryPath"), templatesPath());
    return result;
}

QVariantMap SequencerBench::resultsDirectories() const
{
    return { { QStringLiteral("databasesDirectoryLoadPath"), resultsLoadPath() },
        { QStringLiteral("databasesDirectorySavePath"), resultsSavePath() },
        { QStringLiteral("pdfReportsDirectoryLoadPath"), reportsLoadPath() },
        { QStringLiteral("pdfReportsDirectorySavePath"), reportsSavePath() } };
}

// ------------------------------------------------------- plug-ins and tools

bool SequencerBench::loadPlugins(const QStringList &pluginFiles)
{
    for (const QString &file : pluginFiles) {
        const QString target = QDir(pluginsPath()).filePath(QFileInfo(file).fileName());
        // QFile::copy() refuses to overwrite an existing file, so a copy left by an earlier call
        // has to go first.
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            qWarning() << "SequencerBench: cannot copy the plug-in" << file;
            return false;
        }
    }
    // The folder is loaded as a whole and the returned number compared with the number of files
    // asked for. Files are copied under their bare names, so pass distinct ones: two paths ending
    // in the same name leave a single copy.
    return m_manager.load({ pluginsPath() }, m_configuration) == pluginFiles.size();
}

// Registers the tool first, in the maps, the configuration and elements.json, and then creates and
// initialises the instance, so the plug-in can find its section under the new object id. A null id
// means failure, but the registration stays, and removeTool() or the destructor takes it out.
// Names must be unique among the current tools, as the maps are keyed by them.
QUuid SequencerBench::addTool(const QString &name, const QUuid &pluginId, const QVariantMap &section, bool ready)
{
    const QUuid objectId = QUuid::createUuid();
    QVariantMap elementSection = section;
    // Inserted after the copy, so a "plgId" or "name" in the caller's section is replaced.
    elementSection.insert(QStringLiteral("plgId"), pluginId.toString());
    elementSection.insert(QStringLiteral("name"), name);
    {
        QWriteLocker locker(&mainConfigurationLock());
        // toObject() returns a copy, so the changed object has to be put back for the edit to
        // reach the configuration. The lock spans both steps so that no other writer can come in
        // between.
        QJsonObject elements = m_configuration->value(c_elements).toObject();
        elements.insert(objectId.toString(), QJsonObject::fromVariantMap(elementSection));
        m_configuration->insert(c_elements, elements);
    }
    m_tools.insert(name, objectId);
    m_toolPlugins.insert(name, pluginId);
    writeElementsFile();

    const pDElement created = m_manager.create(pluginId, objectId).first;
    if (!created) {
        qWarning() << "SequencerBench: no instance of the tool" << name;
        return QUuid();
    }
    // The factory reports the commands before an instance takes its initialisation.
    waitUntil([&] { return !created->pluginCommandList().isEmpty(); });
    // The watch starts before the request is posted, so even a quick answer is recorded.
    SignalLog initialised;
    initialised.watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    // A queued call runs when the manager's thread is back in its event loop, not inside this
    // statement, hence the wait that follows.
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, objectId), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, QVariantMap()));
    if (!initialised.waitFor(QStringLiteral("initDone"))) {
        qWarning() << "SequencerBench: the tool" << name << "did not answer its initialisation";
        return QUuid();
    }
    // Marks the instance as connected and initialised from here. With ready false, these two
    // states are left to the test.
    if (ready) {
        created->setConnected(true);
        created->setInitDone();
    }
    return objectId;
}

bool SequencerBench::removeTool(const QString &name)
{
    // take() returns a null id for an unknown name, which ends the call with false and leaves the
    // configuration untouched.
    const QUuid objectId = m_tools.take(name);
    m_toolPlugins.remove(name);
    if (objectId.isNull())
        return false;
    {
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject elements = m_configuration->value(c_elements).toObject();
        elements.remove(objectId.toString());
        m_configuration->insert(c_elements, elements);
    }
    writeElementsFile();
    m_manager.remove(objectId);
    // Waits until the manager no longer finds the element, so after a true result the id is really
    // gone.
    return waitUntil([&] { return !m_manager.manager()->getElement(objectId); });
}

// Looks the name up afresh on each call; an unknown or removed tool gives a null pointer without
// asking the manager.
pDElement SequencerBench::element(const QString &name) const
{
    const QUuid objectId = m_tools.value(name);
    return objectId.isNull() ? pDElement() : m_manager.manager()->getElement(objectId);
}

// Rewrites the whole file from m_tools and m_toolPlugins, so both maps have to be up to date
// before the call. The section given to addTool() is not written here; it lives in the
// configuration alone.
void SequencerBench::writeElementsFile() const
{
    QJsonArray elements;
    for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it) {
        elements.append(QJsonObject { { QStringLiteral("objId"), it.value().toString() },
            { QStringLiteral("plgId"), m_toolPlugins.value(it.key()).toString() }, { QStringLiteral("name"), it.key() },
            { QStringLiteral("type"), QStringLiteral("Tool") } });
    }
    writeWhole(QDir(configurationPath()).filePath(QStringLiteral("elements.json")),
        QJsonDocument(QJsonObject { { QStringLiteral("elements"), elements } }).toJson());
}

// ----------------------------------------------------------- sequence files

QJsonObject SequencerBench::generalNode(
    const QString &sequenceId, const QString &label, const QStringList &tools, const QVariantMap &extra)
{
    QJsonArray toolsTable;
    for (const QString &tool : tools)
        toolsTable.append(QJsonObject { { QStringLiteral("label"), tool } });
    // The version is 1 here whatever version writeSequence() puts in the file name; pass "version"
    // in extra where the two have to agree.
    QJsonObject node { { QStringLiteral("id"), sequenceId }, { QStringLiteral("type"), QStringLiteral("tab") },
        { QStringLiteral("label"), label }, { QStringLiteral("uuid"), QUuid::createUuid().toString() },
        { QStringLiteral("formatVersion"), QStringLiteral("VelmarSequenceGeneralObjectV2") },
        { QStringLiteral("info"), QStringLiteral("Bench sequence") }, { QStringLiteral("version"), 1 },
        { QStringLiteral("toolsTable"), toolsTable }, { QStringLiteral("parameters"), QJsonObject() },
        { QStringLiteral("sequenceTime"), 0 }, { QStringLiteral("reportTemplate"), QString() },
        { QStringLiteral("printerName"), QString() } };
    // Applied last, so an entry of extra replaces the default with the same key: { "version", 3 }
    // turns the 1 above into 3. stepNode() treats its extra the same way.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        node.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return node;
}

QJsonObject SequencerBench::linkInNode(const QString &id, const QString &nextId)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("link in") },
        { QStringLiteral("label"), QStringLiteral("start") }, { QStringLiteral("wires"), wiresTo({ nextId }) } };
}

QJsonObject SequencerBench::linkOutNode(const QString &id)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("link out") },
        { QStringLiteral("label"), QStringLiteral("end") }, { QStringLiteral("wires"), QJsonArray() } };
}

// The defaults describe a step that uses tool T1 and has no actions. A step with several outputs
// passes several nextIds, numbered from 0 by wiresTo().
QJsonObject SequencerBench::stepNode(
    const QString &id, const QString &type, const QString &label, const QStringList &nextIds, const QVariantMap &extra)
{
    QJsonObject node { { QStringLiteral("id"), id }, { QStringLiteral("type"), type }, { QStringLiteral("label"), label },
        { QStringLiteral("tools"), QJsonObject { { QStringLiteral("tool"), QStringLiteral("T1") } } },
        { QStringLiteral("actions"), QJsonArray() }, { QStringLiteral("wires"), wiresTo(nextIds) } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        node.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return node;
}

// Chains the steps between a start and an end node. Two steps without ids become S1 and S2, wired
// in to S1, S1 to S2 and S2 to out. With no steps, ids.value(0, linkOut) falls back to out, so the
// start leads straight to the end.
QJsonArray SequencerBench::linearSequence(
    const QString &sequenceId, const QString &label, const QList<QVariantMap> &steps, const QStringList &tools)
{
    QStringList ids;
    // The ids are settled before the nodes are built because a step's wire needs the id of the
    // step after it. Default ids follow the position: a third step without an id is S3 even if the
    // first two bring their own.
    for (int i = 0; i < steps.size(); ++i)
        ids.append(steps.at(i).value(QStringLiteral("id"), QStringLiteral("S%1").arg(i + 1)).toString());
    const QString linkIn = QStringLiteral("in");
    const QString linkOut = QStringLiteral("out");

    QJsonArray nodes { generalNode(sequenceId, label, tools), linkInNode(linkIn, ids.value(0, linkOut)) };
    for (int i = 0; i < steps.size(); ++i) {
        // Works on a copy and takes out the three keys that are passed as arguments. Left in
        // extra, an empty label would overwrite the fallback to the step id chosen below.
        QVariantMap extra = steps.at(i);
        const QString type = extra.take(QStringLiteral("type")).toString();
        const QString stepLabel = extra.take(QStringLiteral("label")).toString();
        extra.remove(QStringLiteral("id"));
        nodes.append(stepNode(ids.at(i), type.isEmpty() ? QStringLiteral("testStep") : type,
            stepLabel.isEmpty() ? ids.at(i) : stepLabel, { ids.value(i + 1, linkOut) }, extra));
    }
    nodes.append(linkOutNode(linkOut));
    return nodes;
}

QString SequencerBench::writeSequence(const QString &sequenceId, int version, const QString &name,
    const QJsonArray &nodes, const QString &status, const QMap<QString, QByteArray> &files) const
{
    // Id A1, version 2, name Door and status OK give A1_2_Door_OK. Name and status go in through
    // one arg() call, so a "%4" inside the name is not mistaken for the place of the status. The
    // caller gets this base name without ".seq", or an empty string on failure.
    const QString baseName = QStringLiteral("%1_%2_%3_%4").arg(sequenceId).arg(version).arg(name, status);
    const QString archivePath = QDir(sequencesPath()).filePath(baseName + QStringLiteral(".seq"));
    return writeSequenceArchive(archivePath, nodes, files) ? baseName : QString();
}

bool SequencerBench::writeSequenceArchive(
    const QString &archivePath, const QJsonArray &nodes, const QMap<QString, QByteArray> &files)
{
    // Declared before zip and so destroyed after it: the source files still exist for as long as
    // the archive object does.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;

    QMap<QString, QByteArray> entries = files;
    // Inserted after the caller's files, so the nodes win over a "sequence.json" among them.
    entries.insert(QStringLiteral("sequence.json"), QJsonDocument(nodes).toJson());
    Zip zip;
    if (!zip.CreateInMemory(archivePath.toStdString()))
        return false;
    int index = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Scratch files are named 0, 1, 2 and so on, and the real entry name is given to
        // AddFile(). An entry such as "media/a.png" therefore needs no subfolder in scratch.
        const QString source = scratch.filePath(QString::number(index++));
        if (!writeWhole(source, it.value()) || !zip.AddFile(source.toStdString(), it.key().toStdString())) {
            // Closed before removal, so that no half-built archive stays behind in the sequences
            // folder.
            zip.Close();
            QFile::remove(archivePath);
            return false;
        }
    }
    zip.Close();
    return QFileInfo::exists(archivePath);
}

// Creates an empty file, as the data is carried by the name: serial 7, sequence A1, version 2,
// name Door and status OK give 7_A1_2_Door_OK.sqlite. Returns the full path, or an empty string if
// the file could not be written.
QString SequencerBench::writeResultsFile(const QString &folder, const QString &serial, const QString &sequenceId,
    int version, const QString &name, const QString &status) const
{
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1_%2_%3_%4_%5.sqlite").arg(serial, sequenceId).arg(version).arg(name, status));
    return writeWhole(path, QByteArray()) ? path : QString();
}

// Removes plain files from the two results folders; subfolders and the report folders stay as they
// are.
void SequencerBench::clearResultsFolders() const
{
    for (const QString &folder : { resultsLoadPath(), resultsSavePath() }) {
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

// -------------------------------------------------------------- sequencer

QSharedPointer<Sequencer> SequencerBench::createSequencer(bool autoLaunch, bool autoSerialNumber)
{
    // The sequencer is handed the bench's own configuration object, the one addTool() and
    // removeTool() edit.
    QSharedPointer<Sequencer> sequencer = Sequencer::create(m_configuration, autoLaunch, autoSerialNumber);
    sequencer->initialize(directories());
    sequencer->setRemoteControlSenders({ applicationUuid(), informationServerUuid() });
    return sequencer;
}

// Resets the caller's pointer, so the sequencer is destroyed here if no one else holds it, and
// then waits until no step instance is left, so that the next test does not meet steps of this
// run. Tools stay, since the filter picks IPlugin::Step alone.
void SequencerBench::destroySequencer(QSharedPointer<Sequencer> &sequencer)
{
    sequencer.reset();

    // The steps of the run let go of their plug-in instances on their way out.
    DPluginsManager *manager = m_manager.manager();
    const auto stepInstances = [manager] {
        QList<QUuid> result;
        const QMap<QUuid, IPlugin::Type> types = manager->getPluginsTypes();
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            if (it.value() == IPlugin::Step)
                result.append(it.key());
        }
        return result;
    };
    // Steps get two seconds to leave by themselves. Those still present are removed by hand and
    // waited for once more.
    if (!waitUntil([&] { return stepInstances().isEmpty(); }, 2000)) {
        for (const QUuid &objectId : stepInstances())
            m_manager.remove(objectId);
        waitUntil([&] { return stepInstances().isEmpty(); });
    }
}

// Loads the nodes in list order and starts the sequence with the serial number. A refused node or
// a start not reported as ready gives a null pointer, and the unique_ptr destroys the unfinished
// sequence on the way out.
std::unique_ptr<DGuiSequence> SequencerBench::makeReadySequence(const QList<QJsonObject> &nodes,
    const QString &serialNumber) const
{
    std::unique_ptr<DGuiSequence> sequence(new DGuiSequence(m_configuration, nullptr, {}));
    for (const QJsonObject &object : nodes) {
        if (!sequence->loadSequenceNodes(object))
            return nullptr;
    }
    // Created before the start and read right after it without a wait, so the signal has to be
    // emitted during startNewSequence(). Exactly one emission with true as first argument counts
    // as ready.
    QSignalSpy ready(sequence.get(), &DGuiSequence::sigSequenceReady);
    sequence->startNewSequence(serialNumber);
    if (ready.size() != 1 || !ready.first().at(0).toBool())
        return nullptr;
    return sequence;
}

bool SequencerBench::listSequences(Sequencer &sequencer) const
{
    QSignalSpy listed(&sequencer, &Sequencer::sigSequencesChanged);
    sequencer.loadSequencesDirectory();
    // wait() reports an emission that arrives while it is waiting, so this relies on the listing
    // being announced after loadSequencesDirectory() has returned.
    return listed.wait(c_eventuallyMs);
}

// -------------------------------------------------------------------- bus

bool SequencerBench::clearCommands()
{
    // The relay hands every message over in the order it was sent, and the
    // recorders all live on this thread: once a marker sent now is
    // recorded, so is every Command sent before it (a run's "GetSequenceInfo"
    // that its test did not wait for, say).
    const QString marker = QStringLiteral("marker%1").arg(++m_markers);
    // The counter makes each marker unique (marker1, marker2), so one that arrives late from an
    // earlier call cannot satisfy this wait.
    m_stranger->sendACommand(m_markerLog->observedId(), marker, QVariantMap());
    const bool relayed = m_markerLog->waitFor(marker);
    // Emptied even when the marker did not arrive; the false result then warns that older commands
    // may still turn up.
    for (BusCommandLog *log :
        { m_resultsManagerLog, m_informationServerLog, m_applicationLog, m_sequencerLog, m_markerLog })
        log->clear();
    return relayed;
}

void SequencerBench::sendFromApplication(const QUuid &destination, const QString &code, const QVariantMap &data)
{
    m_application->sendACommand(destination, code, data);
}

void SequencerBench::sendFromStranger(const QUuid &destination, const QString &code, const QVariantMap &data)
{
    m_stranger->sendACommand(destination, code, data);
}

// The messenger is null if its creation failed, which the constructor has noted in m_valid; the id
// is null in that case.
QUuid SequencerBench::strangerId() const
{
    return m_stranger ? m_stranger->uuid() : QUuid();
}

// --------------------------------------------------------- access control

bool SequencerBench::login(const QString &number)
{
    // An empty number means log out, and success is judged by the user name being empty
    // afterwards. Otherwise the number should be c_operatorNumber or c_viewerNumber, the two users
    // loaded by the constructor.
    if (number.isEmpty()) {
        m_accessControl->logout();
        return m_accessControl->getUserName().isEmpty();
    }
    return m_accessControl->setUserFromId(number);
}

} // namespace StationTest
