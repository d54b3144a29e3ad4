#pragma once

#include <station/shell/application/application.h>
#include <station/production/launch_controller.h>

#include <trace/d_traces_manager.h>
#include <utilities/ui/gui_engine.h>
#include <information_server/modbus_server_worker.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/free_ports.h>
#include <test_support/succeeding_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <memory>

namespace ApplicationTest {

/*!
 * A whole station for one application object in this process: a
 * temporary station folder holding the delivered first-start
 * configuration (with the changes a test asks for), the security log in
 * that folder, an empty plug-in directory, a QML engine with its GuiEngine,
 * and the traces installed without a configuration file.
 *
 * The application object is one per process: make one station per test
 * process. The program's data resources (":/default/…") must be linked in.
 */
class ApplicationStation
{
public:
    struct Options
    {
        bool editorOnly = false;
        //! Whether the process's GuiEngine is made.
        bool withGuiEngine = true;
        //! Whether the configuration has a "logger" section naming the security log file.
        bool withLoggerSection = true;
        //! Top-level members that replace those of the delivered configuration ("folders", …).
        QJsonObject configurationMembers;
        /*!
         * Members that replace those of the API server's file, which by
         * default serves plain HTTP on the port of this test; its "port"
         * stays that of this test.
         */
        QJsonObject apiServerMembers;
    };

    ApplicationStation() : ApplicationStation(Options()) {}

    explicit ApplicationStation(const Options &options)
    {
        if (!m_station.isValid())
            return;
        // The configuration sets the machine's time zone when it is made.
        m_commands = std::make_unique<StationTest::SucceedingCommands>(
            m_station, QStringList { QStringLiteral("timedatectl") });
        if (!m_commands->isValid())
            return;
        initTraces(m_station.filePath(QStringLiteral("no_trace_configuration.json")));

        PreConfiguration::overrideDataStorageRootPath(m_station.filePath(QStringLiteral("media")));
        PreConfiguration::init(qApp);
        const QString configurationDirectory = m_station.makeFolder(QStringLiteral("configuration"));
        QJsonObject configuration = deliveredConfiguration();
        if (configuration.isEmpty())
            return;
        QJsonObject general = configuration.value(QStringLiteral("general")).toObject();
        general.insert(QStringLiteral("workplace_name"), QStringLiteral("ST-01"));
        configuration.insert(QStringLiteral("general"), general);
        for (auto member = options.configurationMembers.constBegin();
             member != options.configurationMembers.constEnd(); ++member)
            configuration.insert(member.key(), member.value());
        if (options.withLoggerSection) {
            configuration.insert(QStringLiteral("logger"),
                QJsonObject { { QStringLiteral("securityLogFilePath"), securityLogFilePath() },
                    { QStringLiteral("maxLogFileSize"), 65536 } });
        }
        m_station.writeFile(QStringLiteral("configuration/config_system.json"), QJsonDocument(configuration).toJson());
        // The information server listens on loopback ports of this test's own, so that tests running
        // side by side, and those that need the station's fixed ports, do not stand in each other's way.
        ModbusServer::setListenPort(StationTest::freeStationPort());
        m_apiServerPort = StationTest::freeStationPort();
        QJsonObject apiServer { { QStringLiteral("customizeService"), true }, { QStringLiteral("tlsMode"), 0 } };
        for (auto member = options.apiServerMembers.constBegin(); member != options.apiServerMembers.constEnd(); ++member)
            apiServer.insert(member.key(), member.value());
        apiServer.insert(QStringLiteral("port"), m_apiServerPort);
        m_station.writeFile(QStringLiteral("configuration/config_api_server.json"), QJsonDocument(apiServer).toJson());

        const QString pluginsDirectory = m_station.makeFolder(QStringLiteral("plugins"));
        m_valid = PreConfiguration::m_instance.m_isValid
            && PreConfiguration::updateData(QStringLiteral("configDirPath"), configurationDirectory)
            && PreConfiguration::updateData(QStringLiteral("isEditorOnly"), options.editorOnly)
            && PreConfiguration::updateData(QStringLiteral("pluginsPaths"), QStringList { pluginsDirectory });

        m_engine = std::make_unique<QQmlApplicationEngine>();
        if (options.withGuiEngine)
            m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    }

    ~ApplicationStation()
    {
        m_application.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_guiEngine.reset();
        m_engine.reset();
        DTracesManager::instance().prepareShutdown();
    }

    bool isValid() const { return m_valid; }
    const StationTest::TemporaryStation &folder() const { return m_station; }
    QQmlApplicationEngine &engine() { return *m_engine; }
    //! The port the information server's HTTP interface listens on.
    int apiServerPort() const { return m_apiServerPort; }
    QString securityLogFilePath() const { return m_station.filePath(QStringLiteral("logs/security.log")); }

    //! Makes the application object, with the Qt application as its parent, as the start-up does.
    Application *makeApplication()
    {
        m_application.reset(new Application(qApp, *m_engine));
        return m_application.get();
    }

    Application *application() const { return m_application.get(); }

    //! Destroys the application object and what it left for deferred deletion.
    void destroyApplication()
    {
        m_application.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QByteArray securityLog() const
    {
        QFile file(securityLogFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static QJsonObject deliveredConfiguration()
    {
        QFile file(QStringLiteral(":/default/config_system.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    StationTest::TemporaryStation m_station;
    std::unique_ptr<StationTest::SucceedingCommands> m_commands;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<Application> m_application;
    int m_apiServerPort = 0;
    bool m_valid = false;
};

//! Runs the event loop until the application ends it; 99 when it does not within \a boundMs.
inline int runUntilTheApplicationQuits(int boundMs = StationTest::c_eventuallyMs)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    bound.start(boundMs);
    return QCoreApplication::exec();
}

} // namespace ApplicationTest
