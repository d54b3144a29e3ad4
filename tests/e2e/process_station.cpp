/*
 * Lays out a station folder on disk, runs the station program on it as a child process and drives
 * its window. prepare() comes first: it picks the ports and writes the files that start() then
 * launches the program on. start() connects the window channel, which logIn() and chooseSequence()
 * use, and kill() and stopBySignal() end the program and check how it ended. The folder and ports
 * stay as they are after that, so start() can run the program on them again.
 */
#include "process_station.h"

#include <test_support/plugin_files.h>
#include <station/shell/tests/process/test_users.h>

#include <test_support/test_slowdown.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace StationTest {

namespace {

// Serves both as the name of the plug-in's configuration folder and as the "plgId" inside its
// file; toString() keeps the braces in both places.
const QUuid c_labelPrintPluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

//! \a object with the keys of \a over put over its own.
QJsonObject merged(QJsonObject object, const QVariantMap &over)
{
    // insert() replaces the value of a key that is already there, so \a over wins. Only top-level
    // keys are merged: an object in \a over replaces the whole object of that name.
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return object;
}

} // namespace

ProcessStation::ProcessStation(const QString &executable, StationFolder::ProgramFiles files)
    : m_folder(executable, QStringLiteral("stationapp"), files)
    , m_files(files)
    , m_executable(executable)
{
}

ProcessStation::~ProcessStation()
{
    // Without a start there is no output to keep, and without a name from keepOutputOnFailure()
    // none is wanted. For program "tst_a", test function "restart" and name "left" the file is
    // "tst_a-restart-left.log".
    if (m_output && !m_failureName.isEmpty() && QTest::currentTestFailed()) {
        const QString log = QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER)))
                                .filePath(QStringLiteral("%1-%2-%3.log")
                                              .arg(QCoreApplication::applicationName(),
                                                  QString::fromLatin1(QTest::currentTestFunction()), m_failureName));
        writeFile(log, m_output->text().toUtf8());
        qWarning().noquote() << "the program's output is in" << log;
    }
    // A test that returns early leaves its program running, so it is ended here, with at most five
    // seconds of waiting.
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
}

// Only notes the name; the destructor writes the log, so this can be called at any time before it.
// Stations that live in one test function need different names, or they write to the same file.
void ProcessStation::keepOutputOnFailure(const QString &name)
{
    m_failureName = name;
}

QString ProcessStation::configurationPath() const
{
    return m_folder.path(QStringLiteral("station/configuration"));
}

QString ProcessStation::internalStoragePath(const QString &folder) const
{
    // The writable data location of organisation "Velmar", program "stationapp".
    return QDir(m_folder.dataHome()).filePath(QStringLiteral("Velmar/stationapp/media/internal_storage/") + folder);
}

QString ProcessStation::certificatesPath() const
{
    return internalStoragePath(QStringLiteral(".config/certificates"));
}

QString ProcessStation::sequencesPath() const
{
    return internalStoragePath(QStringLiteral("sequences"));
}

QString ProcessStation::templatesPath() const
{
    return internalStoragePath(QStringLiteral("templates"));
}

QString ProcessStation::labelFile() const
{
    return m_folder.path(QStringLiteral("labels.pdf"));
}

// With a shared folder this is the real folder on the share, to which prepare() links the one in
// the internal storage; both paths lead to the same files. The choice rests on what prepare()
// stored, so before it the internal path is returned.
QString ProcessStation::resultsFolder() const
{
    return m_sharedResults.isEmpty() ? internalStoragePath(QStringLiteral("reports/database"))
                                     : QDir(m_sharedResults).filePath(QStringLiteral("database"));
}

QString ProcessStation::reportsFolder() const
{
    return m_sharedResults.isEmpty() ? internalStoragePath(QStringLiteral("reports/pdf"))
                                     : QDir(m_sharedResults).filePath(QStringLiteral("pdf"));
}

QString ProcessStation::shareFolder() const
{
    return internalStoragePath(QStringLiteral("share"));
}

QString ProcessStation::pluginsPath() const
{
    return m_folder.path(QStringLiteral("plugins"));
}

// start() raises the count before it asks for the path, so the first run uses "ui-1.sock" and the
// path stays the same until the next start().
QString ProcessStation::socketPath() const
{
    // A new name for each start: a killed program leaves its socket behind,
    // and the channel never replaces what it finds.
    return m_folder.path(QStringLiteral("ui-%1.sock").arg(m_starts));
}

QStringList ProcessStation::files() const
{
    QStringList found;
    for (const QString &root : { m_folder.root(), m_sharedResults }) {
        if (root.isEmpty())
            continue;
        // The iterator does not follow symbolic links to folders, so the "database" and "pdf"
        // links into the share are not entered. The share is therefore walked as a root of its
        // own, and its files are listed once.
        QDirIterator entries(root, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            found.append(entries.next());
    }
    return found;
}

// The order of the inserts decides which value wins: a section in setup.configurationSections
// replaces the delivered one, the name, the language and the users, while "informationServer" and
// the mirrored folders come later and replace what it says about them. The Modbus port must have
// been chosen before.
bool ProcessStation::writeSystemConfiguration(const Setup &setup)
{
    QFile delivered(
        StationTest::sourcePath(QStringLiteral("applications/station/resources/default/config_system.json")));
    if (!delivered.open(QIODevice::ReadOnly))
        return false;
    QJsonObject configuration = QJsonDocument::fromJson(delivered.readAll()).object();
    // toObject() gives a copy, so the changed section has to be put back; the keys not touched
    // here keep their delivered values.
    QJsonObject general = configuration.value(QStringLiteral("general")).toObject();
    general.insert(QStringLiteral("workplace_name"), setup.name);
    configuration.insert(QStringLiteral("general"), general);
    QJsonObject regional = configuration.value(QStringLiteral("regionalSettings")).toObject();
    regional.insert(QStringLiteral("language"), setup.language);
    configuration.insert(QStringLiteral("regionalSettings"), regional);
    const QJsonObject users = setup.users.isEmpty() ? testUsers() : setup.users;
    for (auto it = users.begin(); it != users.end(); ++it)
        configuration.insert(it.key(), it.value());
    for (auto it = setup.configurationSections.begin(); it != setup.configurationSections.end(); ++it)
        configuration.insert(it.key(), it.value());
    // Built from the setup alone, so nothing of the delivered section remains. The port goes in
    // last and cannot be overridden by the setup, which keeps modbusPort() true.
    QJsonObject informationServer = QJsonObject::fromVariantMap(setup.informationServer);
    informationServer.insert(QStringLiteral("modbusPort"), int(m_modbusPort));
    configuration.insert(QStringLiteral("informationServer"), informationServer);
    if (setup.mirroredToShare) {
        // Two folders of the storage, as the configuration page saves them, given the synchronised roles.
        const auto folder = [](const QString &id, const QString &alias, const QString &path) {
            return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("internal") },
                { QStringLiteral("aliasName"), alias }, { QStringLiteral("path"), path },
                { QStringLiteral("enabled"), true } };
        };
        configuration.insert(QStringLiteral("folders"),
            QJsonArray { folder(QStringLiteral("shareDatabases"), QStringLiteral("SHARE_DB"),
                             QStringLiteral("share/database")),
                folder(QStringLiteral("shareReports"), QStringLiteral("SHARE_PDF"), QStringLiteral("share/pdf")) });
        configuration.insert(QStringLiteral("foldersRoles"),
            QJsonObject { { QStringLiteral("results"), QStringLiteral("shareDatabases") },
                { QStringLiteral("pdfResults"), QStringLiteral("shareReports") } });
        // The same two folders as the paths "share/database" and "share/pdf" above, which are
        // relative to the internal storage.
        const QDir share(shareFolder());
        if (!share.mkpath(QStringLiteral("database")) || !share.mkpath(QStringLiteral("pdf")))
            return false;
    }
    return writeFile(QDir(configurationPath()).filePath(QStringLiteral("config_system.json")), json(configuration));
}

// Chooses the ports and the results folder before any file is written, because the configuration
// files carry the ports. It stops at the first failure and leaves what was already written in
// place.
bool ProcessStation::prepare(const Setup &setup)
{
    if (!m_folder.isValid())
        return false;
    const QList<quint16> ports = freeStationPorts(2);
    if (ports.size() != 2) {
        qWarning() << "no free ports for the station's servers";
        return false;
    }
    m_modbusPort = ports.at(0);
    m_apiPort = ports.at(1);
    m_sharedResults = setup.sharedResultsFolder;

    QJsonObject development {
        { QStringLiteral("configDirPath"), configurationPath() },
        { QStringLiteral("pluginsPaths"), QJsonArray { pluginsPath() } },
    };
    if (setup.editorOnly)
        development.insert(QStringLiteral("isEditorOnly"), true);
    if (!setup.gpioBasePath.isEmpty())
        development.insert(QStringLiteral("internalGpioBasePath"), setup.gpioBasePath);
    // A QSize is empty when either side is zero or less, so a default one leaves the window keys
    // out.
    if (!setup.windowSize.isEmpty()) {
        development.insert(QStringLiteral("windowVisibilityMode"), QStringLiteral("windowed"));
        development.insert(QStringLiteral("windowRect"),
            QJsonObject { { QStringLiteral("x"), 0 }, { QStringLiteral("y"), 0 },
                { QStringLiteral("width"), setup.windowSize.width() }, { QStringLiteral("height"), setup.windowSize.height() } });
    }
    const QDir configuration(configurationPath());
    // The station's results folders are the shared one, as a share mounted there would be.
    if (!m_sharedResults.isEmpty()) {
        const QString reports = internalStoragePath(QStringLiteral("reports"));
        const QDir shared(m_sharedResults);
        // The folders come first, since a link needs its parent folder. QFile::link() does not
        // replace an existing name, so the links can be made only once in a station folder.
        if (!QDir().mkpath(reports) || !shared.mkpath(QStringLiteral("database")) || !shared.mkpath(QStringLiteral("pdf"))
            || !QFile::link(shared.filePath(QStringLiteral("database")), QDir(reports).filePath(QStringLiteral("database")))
            || !QFile::link(shared.filePath(QStringLiteral("pdf")), QDir(reports).filePath(QStringLiteral("pdf"))))
            return false;
    }

    QStringList plugins { QStringLiteral("plgn_step_user_input"), QStringLiteral("plgn_step_label_print") };
    for (const ToolChain &chain : setup.chains)
        plugins.append(chain.pluginTargets);
    // Chains with the same kind of tool can name the same plug-in; it is handed on once.
    plugins.removeDuplicates();

    // What the build ships with its program, where an installed station has
    // it: the texts and help pages beside the program, the product catalogue
    // and the report templates in the data folder beside its folder.
    if (setup.shippedData) {
        // If the built program is "/b/bin/stationapp", its texts are in "/b/bin" and its data in
        // "/b/share/stationapp". The station gets the same layout around its own program folder,
        // with the language list copied and the larger folders linked.
        const QDir built = QFileInfo(m_executable).dir();
        const QDir program(m_folder.programDirectory());
        QFile languages(built.filePath(QStringLiteral("languages.json")));
        if (!languages.open(QIODevice::ReadOnly)
            || !m_folder.writeBesideProgram(QStringLiteral("languages.json"), languages.readAll()))
            return false;
        for (const QString &folder : { QStringLiteral("translations"), QStringLiteral("helpFiles") }) {
            if (!QFile::link(built.filePath(folder), program.filePath(folder)))
                return false;
        }
        const QString data = QStringLiteral("../share/stationapp");
        if (!QDir().mkpath(program.filePath(QStringLiteral("../share")))
            || !QFile::link(QDir::cleanPath(built.filePath(data)), QDir::cleanPath(program.filePath(data))))
            return false;
    }

    // The chain ends at the first write that fails. Keys of setup.apiServer win over the defaults,
    // but apiPort() still returns the port chosen above, even if they name another one.
    bool written = m_folder.writeBesideProgram(QStringLiteral("_isdevapp.json"), json(development))
        && (m_files == StationFolder::ProgramFiles::Linked ? linkPluginFiles(plugins, pluginsPath())
                                                           : copyPluginFiles(plugins, pluginsPath()))
        && writeSystemConfiguration(setup)
        && writeChainsElementsFile(configuration.filePath(QStringLiteral("elements.json")), setup.chainIds, setup.chains)
        && writeFile(configuration.filePath(QStringLiteral("config_api_server.json")),
            json(merged({ { QStringLiteral("customizeService"), true }, { QStringLiteral("tlsMode"), 0 },
                             { QStringLiteral("port"), int(m_apiPort) } },
                setup.apiServer)))
        // Every label goes into one PDF file unless the station prints through a print server.
        && writeFile(configuration.filePath(QStringLiteral("plugins/%1/config_plugin.json").arg(c_labelPrintPluginId.toString())),
            json(setup.labelsIntoFile ? QJsonObject { { QStringLiteral("plgId"), c_labelPrintPluginId.toString() },
                                                      { QStringLiteral("outputPdfFile"), labelFile() } }
                                      : QJsonObject { { QStringLiteral("plgId"), c_labelPrintPluginId.toString() } }));
    // The checks of "written" here and below keep an earlier failure: each block assigns the
    // variable anew, and a later success would otherwise hide it.
    if (written && setup.brokerPort != 0) {
        QJsonObject mqtt { { QStringLiteral("enabled"), true }, { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("port"), int(setup.brokerPort) }, { QStringLiteral("clientId"), setup.name },
            { QStringLiteral("rootTopic"), setup.rootTopic }, { QStringLiteral("tlsMode"), 0 } };
        // With no senders the key is left out instead of being written as an empty list.
        // setup.mqttClient is merged after this and can replace any of these keys.
        if (!setup.mqttSenders.isEmpty())
            mqtt.insert(QStringLiteral("acceptedSenders"), QJsonArray::fromStringList(setup.mqttSenders));
        written = writeFile(configuration.filePath(QStringLiteral("config_mqtt_client.json")),
            json(merged(mqtt, setup.mqttClient)));
    }
    if (written && setup.syslogPort != 0)
        written = writeFile(configuration.filePath(QStringLiteral("config_syslog_client.json")),
            json({ { QStringLiteral("serverAddress"),
                       setup.syslogHost.isEmpty() ? QStringLiteral("127.0.0.1") : setup.syslogHost },
                { QStringLiteral("port"), int(setup.syslogPort) },
                { QStringLiteral("protocol"), setup.syslogOverTcp ? 1 : 0 } }));
    // One line of quoted fields; only the last one, the device path, depends on the setup.
    if (written && !setup.scannerDevice.isEmpty())
        written = writeFile(configuration.filePath(QStringLiteral("usb-register.csv")),
            "\"1-1.3\",\"0c2e\",\"0400\",\"S1\",\"tty\",\"/sys/devices/1-1.3\",\"" + setup.scannerDevice.toUtf8()
                + "\"\n");
    return written;
}

// The count goes up first, so the argument given to the program and the path connected to below
// are the same new socket. A failed start does not end the program; the destructor or a stop does.
bool ProcessStation::start()
{
    ++m_starts;
    m_window.disconnect();
    m_program = m_folder.start({ QStringLiteral("--uiAutomationSocket=") + socketPath() });
    m_output = std::make_unique<ProgramOutput>(*m_program);
    // The start fails only if connectTo() returns false and there is no connection either. The
    // output collector already exists here, so the warning can show what the program printed.
    if (!m_window.connectTo(socketPath()) && !m_window.isConnected()) {
        qWarning().noquote() << "no UI automation channel:" << m_output->text();
        return false;
    }
    return true;
}

bool ProcessStation::kill()
{
    if (!m_program || ::kill(static_cast<pid_t>(m_program->processId()), SIGKILL) != 0)
        return false;
    m_window.disconnect();
    // The exit status is valid only after the end. QProcess reports death by a signal as
    // CrashExit, so a program that had already exited by itself gives false.
    return m_output->waitForEnd() && m_program->exitStatus() == QProcess::CrashExit;
}

bool ProcessStation::terminate()
{
    return stopBySignal(SIGTERM);
}

// True only for an orderly exit with code 0: a program that does not handle the signal is killed
// by it, which counts as a crash and gives false. The wait is stretched by slowdown(), and the
// window channel stays connected until it is over.
bool ProcessStation::stopBySignal(int signalNumber)
{
    if (!m_program || ::kill(static_cast<pid_t>(m_program->processId()), signalNumber) != 0)
        return false;
    // An instrumented program checks its memory for leaks as it exits.
    const bool ended = m_output->waitForEnd(2 * c_eventuallyMs * slowdown());
    m_window.disconnect();
    return ended && m_program->exitStatus() == QProcess::NormalExit && m_program->exitCode() == 0;
}

bool ProcessStation::logIn(const QString &number)
{
    // Nobody is logged in: the login panel waits for a badge number.
    if (!m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true, 2 * c_eventuallyMs))
        return false;
    // The closing of the panel is the sign that the login worked; sending the number and Return
    // proves nothing yet.
    return m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), number)
        && m_window.key(QStringLiteral("Return"))
        && m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false);
}

bool ProcessStation::chooseSequence(const QString &sequenceId)
{
    const QString panel = QStringLiteral("SelectSequencePanel");
    // Each step waits for the one before: the number is typed once the sequence field has the
    // focus, and the focus moving to the serial field shows that the sequence was taken. The first
    // step that fails ends the chain with false.
    return m_window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"))
        && m_window.waitForProperty(QStringLiteral("sequenceField"), panel, QStringLiteral("activeFocus"), true)
        && m_window.type(QStringLiteral("sequenceField"), panel, sequenceId) && m_window.key(QStringLiteral("Return"))
        && m_window.waitForProperty(QStringLiteral("serialField"), panel, QStringLiteral("activeFocus"), true);
}

} // namespace StationTest
