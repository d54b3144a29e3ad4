#pragma once

#include <manager_bench.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <plugins_management/plugin/d_element.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class AccessControlManager;
class DBusObserver;
class DGuiSequence;
class DMessenger;
class Sequencer;

namespace StationTest {

/*!
 * The bus Commands that anybody sends to one endpoint, recorded on the
 * test's thread in relay order.
 *
 * \code
 * BusCommandLog &status = bench.informationServerCommands();
 * QVERIFY(status.waitFor("updateStatus"));
 * QCOMPARE(status.last("updateStatus").value("sequenceStatus"), QVariant(1));
 * \endcode
 */
class BusCommandLog : public QObject
{
    Q_OBJECT
public:
    struct Command
    {
        QUuid src;
        QString code;
        QVariantMap data;
    };

    explicit BusCommandLog(const QUuid &observedId, QObject *parent = nullptr);

    QUuid observedId() const { return m_observedId; }
    //! Starts recording; false when there is no plug-in manager to watch.
    bool connectToBus();
    QList<Command> commands() const { return m_commands; }
    //! The data of every Command of \a code, in their order.
    QList<QVariantMap> data(const QString &code) const;
    //! The codes of every Command, in their order.
    QStringList codes() const;
    int count(const QString &code) const;
    //! The data of the latest Command of \a code; empty when none came.
    QVariantMap last(const QString &code) const;
    //! Runs the event loop until \a count Commands of \a code are recorded.
    bool waitFor(const QString &code, int count = 1, int timeoutMs = c_eventuallyMs) const;
    void clear() { m_commands.clear(); }

private Q_SLOTS:
    void sltCommandObserved(const QUuid &src, const QString &code, const QVariantMap &data);

private:
    QUuid m_observedId;
    DBusObserver *m_observer = nullptr;
    QList<Command> m_commands;
};

/*!
 * A small station around the sequencer, as the application builds one:
 *
 * - temporary station folders (sequences, results and reports to load and
 *   to save, report templates, configuration, plug-ins);
 * - the system configuration document with "general", "_hidden_" and the
 *   "elements" sections of the tools;
 * - the real plug-in manager on "PluginsManager_Thread", loading the given
 *   plug-in files from the bench's plug-in folder, with tool instances
 *   added by name (elements.json is written alongside);
 * - endpoints at the application {73b1ab0e-…} and the information server
 *   {5bad5cb4-…}, and recorders of the Commands sent to them, to the
 *   results manager {eebad5e9-…} and to the sequencer {08ce786e-…};
 * - the real access control with the user "Operator" (number "100",
 *   rights "ORMJWSNZTQ") logged in, and "Viewer" ("200", "O");
 * - writers of real ".seq" archives and of empty results files;
 * - the sequencer made as the application makes it.
 *
 * The plug-in manager lives for the whole test program: load the plug-ins
 * once (initTestCase), and let one bench serve every test function.
 */
class SequencerBench
{
public:
    static const QString c_operatorNumber;
    static const QString c_viewerNumber;

    SequencerBench();
    ~SequencerBench();
    SequencerBench(const SequencerBench &) = delete;
    SequencerBench &operator=(const SequencerBench &) = delete;

    bool isValid() const { return m_valid; }

    // Folders.
    QString rootPath() const { return m_station.path(); }
    QString sequencesPath() const;
    QString resultsLoadPath() const;
    QString resultsSavePath() const;
    QString reportsLoadPath() const;
    QString reportsSavePath() const;
    QString templatesPath() const;
    QString configurationPath() const;
    QString pluginsPath() const;
    //! The six directories of Sequencer::initialize().
    QVariantMap directories() const;
    //! The four results directories of DResultsFileInfo::create().
    QVariantMap resultsDirectories() const;

    //! The system configuration document given to the plug-ins and to the sequencer.
    QSharedPointer<QJsonObject> configuration() const { return m_configuration; }

    // Plug-ins and tools.

    /*!
     * Copies \a pluginFiles into the plug-in folder and has the manager load
     * them; true when every file was accepted. Call once per test program.
     */
    bool loadPlugins(const QStringList &pluginFiles);
    ManagerBench &manager() { return m_manager; }
    /*!
     * Makes an instance of the tool plug-in \a pluginId named \a name, as
     * the workspace does for a configured element, and initialises it.
     * \a section adds keys to its element section. The record is then
     * connected and initialised unless \a ready is false. The object id,
     * null on failure.
     */
    QUuid addTool(const QString &name, const QUuid &pluginId, const QVariantMap &section = QVariantMap(),
        bool ready = true);
    //! Deletes the instance named \a name; true once its record is gone.
    bool removeTool(const QString &name);
    pDElement element(const QString &name) const;
    QUuid toolId(const QString &name) const { return m_tools.value(name); }

    // Sequence files.

    //! The general object: "toolsTable" with one entry per label of \a tools.
    static QJsonObject generalNode(const QString &sequenceId, const QString &label, const QStringList &tools,
        const QVariantMap &extra = QVariantMap());
    static QJsonObject linkInNode(const QString &id, const QString &nextId);
    static QJsonObject linkOutNode(const QString &id);
    //! A step node wired to \a nextIds, in their order; "tools" {"tool": "T1"} unless \a extra has "tools".
    static QJsonObject stepNode(const QString &id, const QString &type, const QString &label,
        const QStringList &nextIds, const QVariantMap &extra = QVariantMap());
    /*!
     * "tab", "link in", the \a steps in a chain (each gets its "wires" to the
     * next), "link out". A step without "id" is named "S<n>", without "type"
     * "testStep", without "label" its id.
     */
    static QJsonArray linearSequence(const QString &sequenceId, const QString &label, const QList<QVariantMap> &steps,
        const QStringList &tools = { QStringLiteral("T1") });
    /*!
     * Writes the archive "<sequenceId>_<version>_<name>_<status>.seq" holding
     * \a nodes as sequence.json (and \a files, entry name → content) into the
     * sequences folder; the base name, empty on failure.
     */
    QString writeSequence(const QString &sequenceId, int version, const QString &name, const QJsonArray &nodes,
        const QString &status = QStringLiteral("V"), const QMap<QString, QByteArray> &files = {}) const;
    /*!
     * Writes the sequence archive \a archivePath holding \a nodes as
     * sequence.json and \a files (entry name → content) beside it, as the
     * editor saves one; false, with no archive left, on failure.
     */
    static bool writeSequenceArchive(const QString &archivePath, const QJsonArray &nodes,
        const QMap<QString, QByteArray> &files = {});

    // Results files.

    //! An empty results file "<serial>_<id>_<version>_<name>_<status>.sqlite" in \a folder; its path.
    QString writeResultsFile(const QString &folder, const QString &serial, const QString &sequenceId, int version,
        const QString &name, const QString &status) const;
    //! Removes every file of the results folders (load and save).
    void clearResultsFolders() const;

    // The sequencer.

    /*!
     * Sequencer::create() with the configuration, then initialize() with the
     * bench's folders and the application's remote-control senders allowed.
     */
    QSharedPointer<Sequencer> createSequencer(bool autoLaunch = false, bool autoSerialNumber = false);
    /*!
     * Drops \a sequencer, the last reference to it, and waits for the step
     * instances of its runs to be gone.
     */
    void destroySequencer(QSharedPointer<Sequencer> &sequencer);
    /*!
     * A running sequence of \a nodes without sequence file or sequencer, its
     * steps initialised for the serial number \a serialNumber and ready to
     * start; null when a node is refused or the sequence is not ready.
     */
    std::unique_ptr<DGuiSequence> makeReadySequence(const QList<QJsonObject> &nodes,
        const QString &serialNumber = QStringLiteral("SN1")) const;
    //! Has \a sequencer list the sequences folder; true once sequencesList() shows it.
    bool listSequences(Sequencer &sequencer) const;

    // Bus.

    BusCommandLog &resultsManagerCommands() { return *m_resultsManagerLog; }
    BusCommandLog &informationServerCommands() { return *m_informationServerLog; }
    BusCommandLog &applicationCommands() { return *m_applicationLog; }
    BusCommandLog &sequencerCommands() { return *m_sequencerLog; }
    /*!
     * Forgets every recorded Command, once the Commands already sent from
     * this thread have been recorded: what an earlier test sent and the bus
     * still carries cannot be counted as the next test's. False when the
     * bus did not relay within its time.
     */
    bool clearCommands();
    //! Sends a Command from the application's endpoint (an allowed remote-control sender).
    void sendFromApplication(const QUuid &destination, const QString &code, const QVariantMap &data = QVariantMap());
    //! Sends a Command from an endpoint that nobody allowed.
    void sendFromStranger(const QUuid &destination, const QString &code, const QVariantMap &data = QVariantMap());
    QUuid strangerId() const;

    // Access control.

    AccessControlManager *accessControl() const { return m_accessControl; }
    //! Logs in the user of \a number (c_operatorNumber, c_viewerNumber); an empty number logs out.
    bool login(const QString &number);

    static QUuid applicationUuid();
    static QUuid informationServerUuid();
    static QUuid resultsManagerUuid();
    static QUuid sequencerUuid();

private:
    bool prepareFolders();
    void writeElementsFile() const;

    TemporaryStation m_station;
    bool m_valid = false;
    QSharedPointer<QJsonObject> m_configuration;
    ManagerBench m_manager;
    QMap<QString, QUuid> m_tools;
    QMap<QString, QUuid> m_toolPlugins;
    QObject m_context;
    QSharedPointer<DMessenger> m_application;
    QSharedPointer<DMessenger> m_informationServer;
    QSharedPointer<DMessenger> m_stranger;
    BusCommandLog *m_resultsManagerLog = nullptr;
    BusCommandLog *m_informationServerLog = nullptr;
    BusCommandLog *m_applicationLog = nullptr;
    BusCommandLog *m_sequencerLog = nullptr;
    //! Hears the markers clearCommands() sends after what is in flight.
    BusCommandLog *m_markerLog = nullptr;
    int m_markers = 0;
    AccessControlManager *m_accessControl = nullptr;
};

} // namespace StationTest
