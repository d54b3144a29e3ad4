#include "demo_station_folder.h"

#include "demo_sequence.h"

#include <access_management/default_admin_provisioning.h>
#include <utilities/json/json_tools.h>
#include <controller_simulation/quendo_controller.h>
#include <report_engine/report_engine.h>
#include <station/workplace/workspace/workspace.h>

#include <utilities/io/d_utilities_files.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

namespace StationDemo {

const QString DemoStationFolder::c_operatorNumber = QStringLiteral("1234");
const QString DemoStationFolder::c_administratorName = QStringLiteral("demoadmn");
const QString DemoStationFolder::c_sequenceId = QStringLiteral("DEMO");

namespace {

const QString c_markerFile = QStringLiteral("demo_station.json");
const QString c_version = QStringLiteral("1");
// The station program's organisation and name, which make its data folder.
const QString c_stationData = QStringLiteral("data/Velmar/stationapp");

// The demo's chain, one element of each kind, with ids of its own.
const QUuid c_driverId(QStringLiteral("{2f7c8a61-5d43-4e8b-9a0e-6c1d3b7e9f01}"));
const QUuid c_deviceId(QStringLiteral("{2f7c8a61-5d43-4e8b-9a0e-6c1d3b7e9f02}"));
const QUuid c_toolId(QStringLiteral("{2f7c8a61-5d43-4e8b-9a0e-6c1d3b7e9f03}"));
// The plug-ins of the chain: Modbus TCP driver, Quendo device, Quendo screwdriver.
const QUuid c_modbusDriverPluginId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_quendoDevicePluginId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));

bool writeText(const QString &path, const QByteArray &contents, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !commitSaveFile(file)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool writeJson(const QString &path, const QJsonObject &object, QString *error)
{
    return writeText(path, QJsonDocument(object).toJson(), error);
}

//! One element of the element file, as the topology editor leaves it.
QJsonObject element(const QUuid &objectId, const QUuid &pluginId, const QString &name, const QList<QUuid> &lowers,
    QJsonObject settings = {})
{
    QJsonArray links;
    for (const QUuid &lower : lowers)
        links.append(QJsonObject { { QStringLiteral("objId"), lower.toString() } });
    settings.insert(QStringLiteral("objId"), objectId.toString());
    settings.insert(QStringLiteral("plgId"), pluginId.toString());
    settings.insert(QStringLiteral("name"), name);
    // The catalogue's reference gives the element its picture and family in the workplace editor.
    if (!settings.contains(QStringLiteral("reference")))
        settings.insert(QStringLiteral("reference"), QString());
    settings.insert(QStringLiteral("opType"), QString());
    settings.insert(QStringLiteral("opRev"), QString());
    settings.insert(QStringLiteral("links"), links);
    return settings;
}

//! An entry of an element's "parameters"; a public one is shown and set in the workplace editor.
QJsonObject parameter(const QString &id, const QString &name, const QJsonValue &value, bool shown)
{
    QJsonObject entry { { QStringLiteral("id"), id }, { QStringLiteral("name"), name }, { QStringLiteral("value"), value } };
    if (shown)
        entry.insert(QStringLiteral("visibility"), QStringLiteral("public"));
    return entry;
}

/*!
 * The controller's device configuration, its channels as a commissioned
 * station's element file lists them. Every entry is public: the station
 * writes its element file again whenever it saves its configuration or
 * closes, and keeps only the public entries that no plug-in default holds,
 * so a private register map would be gone at the next start.
 */
QJsonObject deviceSettings()
{
    const QVariantMap configuration = ControllerSimulation::QuendoController::deviceConfiguration();
    // The names the workplace editor shows, the words the controller's
    // device uses when it tells the operator a channel is missing, and
    // those of each register field below them, in the station's language.
    const auto nameOf = [](const QString &id) { return ControllerSimulation::QuendoController::entryName(id); };
    QJsonArray channels;
    const QVariantMap byId = configuration.value(QStringLiteral("channels")).toMap();
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        // Each field of a register channel is a sub-entry of its own, as the
        // status rows below are: the station reads one form for the whole list.
        QJsonArray fields;
        const QVariantMap registerFields = it.value().toMap();
        for (auto field = registerFields.cbegin(); field != registerFields.cend(); ++field)
            fields.append(QJsonObject { { QStringLiteral("id"), field.key() }, { QStringLiteral("name"), nameOf(field.key()) },
                { QStringLiteral("value"), QJsonValue::fromVariant(field.value()) } });
        channels.append(QJsonObject { { QStringLiteral("id"), it.key() }, { QStringLiteral("name"), nameOf(it.key()) },
            { QStringLiteral("value"), fields }, { QStringLiteral("visibility"), QStringLiteral("public") } });
    }
    // The controller's status as its maintenance panel shows it: the rows
    // marked "information", read through the registers above.
    for (const QString &status : { QStringLiteral("motorRun"), QStringLiteral("direction"), QStringLiteral("currentPreset") }) {
        const QJsonArray entries { QJsonObject { { QStringLiteral("id"), QStringLiteral("type") },
                                       { QStringLiteral("name"), nameOf(QStringLiteral("type")) },
                                       { QStringLiteral("value"), status } },
            QJsonObject { { QStringLiteral("id"), QStringLiteral("display") },
                { QStringLiteral("name"), nameOf(QStringLiteral("display")) },
                { QStringLiteral("value"), QStringLiteral("information") } } };
        channels.append(QJsonObject { { QStringLiteral("id"), status }, { QStringLiteral("name"), nameOf(status) },
            { QStringLiteral("value"), entries }, { QStringLiteral("visibility"), QStringLiteral("public") } });
    }
    // How the register blocks read: entries by id, as every element's parameters are.
    QJsonArray parameters;
    const QVariantMap keys = configuration.value(QStringLiteral("parameters")).toMap();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        parameters.append(QJsonObject { { QStringLiteral("id"), it.key() }, { QStringLiteral("name"), nameOf(it.key()) },
            { QStringLiteral("value"), QJsonValue::fromVariant(it.value()) },
            { QStringLiteral("visibility"), QStringLiteral("public") } });
    return { { QStringLiteral("channels"), channels }, { QStringLiteral("parameters"), parameters },
        { QStringLiteral("reference"), QStringLiteral("QUENDO QC-200") } };
}

} // namespace

DemoStationFolder::DemoStationFolder(const QString &root)
    : m_root(QDir(root).absolutePath())
{
}

void DemoStationFolder::setLanguage(const QString &code)
{
    m_language = code;
}

QString DemoStationFolder::stationName()
{
    //% "Demo station"
    return qtTrId("StationDemo_Station_name");
}

QString DemoStationFolder::defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("stationapp-demo"));
}

QString DemoStationFolder::path(const QString &relative) const
{
    return QDir(m_root).filePath(relative);
}

bool DemoStationFolder::isPrepared() const
{
    return controllerPort() != 0;
}

quint16 DemoStationFolder::controllerPort() const
{
    QJsonObject marker;
    if (!QFileInfo::exists(path(c_markerFile)) || !JsonTools::readFile(path(c_markerFile), marker))
        return 0;
    return quint16(marker.value(QStringLiteral("controllerPort")).toInt());
}

QString DemoStationFolder::preparedLanguage() const
{
    QJsonObject marker;
    if (!QFileInfo::exists(path(c_markerFile)) || !JsonTools::readFile(path(c_markerFile), marker))
        return {};
    // A folder prepared before the demo spoke other languages is English.
    return marker.value(QStringLiteral("language")).toString(QStringLiteral("en_GB"));
}

QString DemoStationFolder::nokFile() const
{
    return path(QStringLiteral("nok"));
}

QString DemoStationFolder::internalStorage() const
{
    return path(c_stationData + QStringLiteral("/media/internal_storage"));
}

QString DemoStationFolder::configurationDirectory() const
{
    return internalStorage() + QStringLiteral("/.config");
}

QString DemoStationFolder::sequencesDirectory() const
{
    return internalStorage() + QStringLiteral("/sequences");
}

QString DemoStationFolder::templatesDirectory() const
{
    return internalStorage() + QStringLiteral("/templates");
}

QString DemoStationFolder::resultsDirectory() const
{
    return internalStorage() + QStringLiteral("/reports/database");
}

QString DemoStationFolder::reportsDirectory() const
{
    return internalStorage() + QStringLiteral("/reports/pdf");
}

QString DemoStationFolder::accessSettingsFile() const
{
    return path(QStringLiteral("config/station/access_control.ini"));
}

QProcessEnvironment DemoStationFolder::stationEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    return environment;
}

bool DemoStationFolder::prepare(quint16 controllerPort, QString *error)
{
    QFile::remove(path(c_markerFile));
    const bool written = writeAccessSettings(error) && writeSystemConfiguration(error)
        && writeElementsFile(controllerPort, error) && writeReportTemplate(error);
    if (!written)
        return false;
    const QString sequence = saveDemoSequence(sequencesDirectory(), templatesDirectory(), c_sequenceId, error);
    if (sequence.isEmpty())
        return false;
    return writeReadme(controllerPort, error)
        && writeJson(path(c_markerFile),
            { { QStringLiteral("version"), c_version }, { QStringLiteral("controllerPort"), int(controllerPort) },
                { QStringLiteral("language"), m_language } },
            error);
}

bool DemoStationFolder::writeAccessSettings(QString *error) const
{
    return DefaultAdminProvisioning::storeName(accessSettingsFile(), c_administratorName, error);
}

bool DemoStationFolder::writeSystemConfiguration(QString *error) const
{
    // The station's delivered configuration, with the demo's name, language and users.
    QFile delivered(QStringLiteral(":/default/config_system.json"));
    if (!delivered.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the delivered configuration is missing from the program");
        return false;
    }
    QJsonObject configuration = QJsonDocument::fromJson(delivered.readAll()).object();
    QJsonObject general = configuration.value(QStringLiteral("general")).toObject();
    general.insert(QStringLiteral("workplace_name"), stationName());
    //% "Demo line"
    general.insert(QStringLiteral("production_line_name"), qtTrId("StationDemo_Line_name"));
    configuration.insert(QStringLiteral("general"), general);
    QJsonObject regional = configuration.value(QStringLiteral("regionalSettings")).toObject();
    regional.insert(QStringLiteral("language"), m_language);
    // The machine's own time zone: the station sets the system's to its
    // configuration's, and a demo has no business changing the clock.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const int slash = zone.indexOf(QLatin1Char('/'));
    regional.insert(QStringLiteral("region"), slash > 0 ? zone.left(slash) : QStringLiteral("Etc"));
    regional.insert(QStringLiteral("city"), slash > 0 ? zone.mid(slash + 1) : zone);
    configuration.insert(QStringLiteral("regionalSettings"), regional);
    QJsonObject templates = configuration.value(QStringLiteral("templates")).toObject();
    //% "Demo assembly workshop"
    templates.insert(QStringLiteral("company_address"), qtTrId("StationDemo_Company_address"));
    //% "Demo station: simulated controller, not a production record"
    templates.insert(QStringLiteral("report_footer"), qtTrId("StationDemo_Report_footer"));
    configuration.insert(QStringLiteral("templates"), templates);

    // The operator; the administrator is the station's default administrator,
    // whose name the demo's access settings give.
    //% "Operators"
    const QString operators = qtTrId("StationDemo_Operators_group");
    //% "Administrators"
    const QString administrators = qtTrId("StationDemo_Administrators_group");
    //% "Demo operator"
    const QString operatorName = qtTrId("StationDemo_Operator_name");
    configuration.insert(QStringLiteral("userGroups"),
        QJsonArray { QJsonObject { { "id", "demo-operators" }, { "name", operators }, { "roles", "O" } },
            QJsonObject { { "id", "demo-administrators" }, { "name", administrators }, { "roles", "F" } } });
    configuration.insert(QStringLiteral("users"),
        QJsonArray { QJsonObject { { "id", "{2f7c8a61-5d43-4e8b-9a0e-6c1d3b7e9f10}" }, { "name", operatorName },
            { "number", c_operatorNumber }, { "groupId", "demo-operators" }, { "roles", "O" }, { "permanent", true } } });
    return writeJson(configurationDirectory() + QStringLiteral("/config_system.json"), configuration, error);
}

bool DemoStationFolder::writeElementsFile(quint16 controllerPort, QString *error) const
{
    // The controller's address and the screwdriver's serial number, as the
    // workplace editor shows them and lets them be changed. The serial number
    // is the one the controller reports for its screwdriver, as on a
    // commissioned station: every result names that screwdriver.
    //% "Host"
    const QString hostName = qtTrId("StationDemo_Parameter_host");
    //% "Port"
    const QString portName = qtTrId("StationDemo_Parameter_port");
    //% "Serial number"
    const QString serialNumberName = qtTrId("StationDemo_Parameter_serial_number");
    //% "Name"
    const QString nameName = qtTrId("StationDemo_Parameter_name");
    const QJsonObject driverSettings { { QStringLiteral("parameters"),
        QJsonArray { parameter(QStringLiteral("host"), hostName, QStringLiteral("127.0.0.1"), true),
            parameter(QStringLiteral("port"), portName, int(controllerPort), true) } } };
    const QJsonObject toolSettings { { QStringLiteral("parameters"),
        QJsonArray { parameter(QStringLiteral("serialNumber"), serialNumberName,
                         QString::fromLatin1(ControllerSimulation::QuendoController::c_screwdriverSerialNumber), true),
            parameter(QStringLiteral("name"), nameName, demoToolName(), false) } },
        { QStringLiteral("reference"), QStringLiteral("QUENDO QS-10") } };
    // Root → tool → device → driver, as the topology editor leaves them.
    const QJsonObject elements {
        { Workspace::c_workspaceId.toString(),
            element(Workspace::c_workspaceId, Workspace::c_rootPluginId, stationName(), { c_toolId, c_deviceId }) },
        { c_toolId.toString(), element(c_toolId, demoToolPluginId(), demoToolName(), { c_deviceId }, toolSettings) },
        { c_deviceId.toString(),
            //% "Quendo controller"
            element(c_deviceId, c_quendoDevicePluginId, qtTrId("StationDemo_Device_name"), { c_driverId },
                deviceSettings()) },
        { c_driverId.toString(),
            element(c_driverId, c_modbusDriverPluginId, QStringLiteral("Modbus TCP"), {}, driverSettings) },
    };
    return writeJson(configurationDirectory() + QStringLiteral("/elements.json"),
        { { QStringLiteral("elements"), elements } }, error);
}

bool DemoStationFolder::writeReportTemplate(QString *error) const
{
    QFile shipped(ReportEngine::defaultTemplatePath());
    if (!shipped.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the default report template is missing from the report engine");
        return false;
    }
    return writeText(QDir(templatesDirectory()).filePath(demoReportTemplate()), shipped.readAll(), error);
}

bool DemoStationFolder::writeReadme(quint16 controllerPort, QString *error) const
{
    const QString text = QStringLiteral(
        "The demo station\n"
        "================\n"
        "\n"
        "A station of its own, apart from yours: `./run.sh demo` (or `station_demo`)\n"
        "starts it on this folder, with a simulated Quendo screwdriver controller on\n"
        "Modbus TCP at 127.0.0.1:%1. Closing the station stops the controller.\n"
        "\n"
        "Log in:   operator       %2\n"
        "          administrator  %3   (the station's default administrator, every right)\n"
        "Produce:  the production tile (\"Operation\"), sequence %4, then type or scan any serial number;\n"
        "          the controller tightens each screw about 1.5 s after the station frees it.\n"
        "NOK:      create the file %5 (for example `touch %5`);\n"
        "          while it exists every tightening is NOK. Remove it for OK again.\n"
        "          A NOK screw locks the screwdriver and the run waits for the rework right:\n"
        "          log in as %3 (the person at the top left) to rework, skip or leave the step.\n"
        "\n"
        "Results:  %6 (one SQLite database and one CSV file per product)\n"
        "Reports:  %7 (one PDF per product)\n"
        "Settings: %8\n"
        "The administrator's name: %9\n"
        "\n"
        "Remove this folder to start the demo afresh.\n")
                             .arg(controllerPort)
                             .arg(c_operatorNumber, c_administratorName, c_sequenceId, nokFile(), resultsDirectory(),
                                 reportsDirectory(), configurationDirectory(), accessSettingsFile());
    return writeText(path(QStringLiteral("README.txt")), text.toUtf8(), error);
}

} // namespace StationDemo
