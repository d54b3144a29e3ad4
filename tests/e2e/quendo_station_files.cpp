#include "quendo_station_files.h"

#include <controller_simulation/quendo_controller.h>
#include <test_support/station_texts.h>

#include <QJsonDocument>
#include <QRect>

namespace StationTest::QuendoStation {

const QUuid c_driverPluginId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid c_devicePluginId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_toolPluginId(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));
const QUuid c_stepPluginId(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
const QString c_toolName = QStringLiteral("T1");

namespace {

const QUuid c_userInputPluginId(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}"));
const QUuid c_labelPrintPluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));

} // namespace

QStringList pluginTargets()
{
    return { QStringLiteral("plgn_driver_modbus"), QStringLiteral("plgn_device_quendo"),
        QStringLiteral("plgn_tool_velmar_quendo"), QStringLiteral("plgn_step_tightening") };
}

namespace {

//! An entry of an element's "parameters" as the station's element file lists them.
QVariantMap parameter(const QString &id, const QString &name, const QVariant &value, const QString &visibility)
{
    QVariantMap entry { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("value"), value } };
    if (!visibility.isEmpty())
        entry.insert(QStringLiteral("visibility"), visibility);
    return entry;
}

/*!
 * The channels \a byId (each a map of its fields) as the workplace editor
 * writes a device's channels: a public entry per channel whose value lists
 * a public entry per field, so that a person commissioning the station
 * sees and sets the register map.
 */
QVariantList publicChannels(const QVariantMap &byId)
{
    QVariantList channels;
    for (auto channel = byId.cbegin(); channel != byId.cend(); ++channel) {
        QVariantList fields;
        const QVariantMap values = channel.value().toMap();
        for (auto field = values.cbegin(); field != values.cend(); ++field)
            fields.append(parameter(field.key(), ControllerSimulation::QuendoController::entryName(field.key()),
                field.value(), QStringLiteral("public")));
        channels.append(parameter(channel.key(), ControllerSimulation::QuendoController::entryName(channel.key()), fields,
            QStringLiteral("public")));
    }
    return channels;
}

} // namespace

QStringList addressParameterNames(const QString &language)
{
    return language == QLatin1String("fr_FR") ? QStringList { QStringLiteral("Hôte"), QStringLiteral("Port") }
                                              : QStringList { QStringLiteral("Host"), QStringLiteral("Port") };
}

ToolChain chain(quint16 port, const QVariantMap &device, const QString &language)
{
    // What the workplace editor shows of an element and lets a person set:
    // the controller's address, the screwdriver's serial number, the
    // device's register map; the catalogue's references, as the editor
    // leaves them, give the drawing its pictures. A French integrator
    // names them in French.
    const bool french = language == QLatin1String("fr_FR");
    const QStringList address = addressParameterNames(language);
    const QVariantMap driverSettings { { QStringLiteral("parameters"),
        QVariantList { parameter(QStringLiteral("host"), address.at(0), QStringLiteral("127.0.0.1"),
                           QStringLiteral("public")),
            parameter(QStringLiteral("port"), address.at(1), int(port), QStringLiteral("public")) } } };
    const QVariantMap toolSettings { { QStringLiteral("parameters"),
        QVariantList { parameter(QStringLiteral("serialNumber"),
                           french ? QStringLiteral("Numéro de série") : QStringLiteral("Serial number"),
                           QStringLiteral("QS-0042"), QStringLiteral("public")),
            parameter(QStringLiteral("name"), french ? QStringLiteral("Nom") : QStringLiteral("Name"), c_toolName,
                QString()) } },
        { QStringLiteral("reference"), QStringLiteral("QUENDO QS-10") } };
    QVariantMap deviceSettings = device;
    const QString channels = QStringLiteral("channels");
    if (device.value(channels).userType() == QMetaType::QVariantMap) {
        // The register map named as the integrator's station shows it, in its language.
        const StationTest::ScopedStationTexts texts(language);
        deviceSettings.insert(channels, publicChannels(device.value(channels).toMap()));
    }
    deviceSettings.insert(QStringLiteral("reference"), QStringLiteral("QUENDO QC-200"));
    return { { c_driverPluginId, QStringLiteral("Modbus1"), driverSettings },
        { c_devicePluginId, QStringLiteral("Quendo1"), deviceSettings },
        { c_toolPluginId, c_toolName, toolSettings },
        pluginTargets() };
}

bool writeElementsFile(const QString &path, const ChainIds &ids, quint16 port, const QVariantMap &device)
{
    return writeChainElementsFile(path, ids, chain(port, device));
}

QString saveTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions)
{
    return StationTest::saveTighteningSequence(
        sequencesPath, templatesPath, id, name, actions, c_toolName, c_toolPluginId);
}

QString saveBracketSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, bool continueOnNok)
{
    const QList<SequenceStep> steps {
        { QStringLiteral("tightening"), QStringLiteral("Screwing"), c_toolName,
            { { QStringLiteral("continueOnNok"), continueOnNok } }, {}, { { 1, 0, 0 }, { 2, 0, 0 } } },
        { QStringLiteral("userInput"), QStringLiteral("Frame"), QString(),
            { { QStringLiteral("actionType"), QStringLiteral("string") }, { QStringLiteral("saveIn"), QStringLiteral("frame") } },
            { { { QStringLiteral("id"), QStringLiteral("u1") }, { QStringLiteral("label"), QStringLiteral("Frame number") } } } },
    };
    return saveStepsSequence(sequencesPath, templatesPath, id, name, steps,
        { { QStringLiteral("tightening"), c_tighteningStepPluginId }, { QStringLiteral("userInput"), c_userInputPluginId } },
        { { c_toolName, c_toolPluginId } });
}

QString saveLabelSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QString &label, const QString &printer)
{
    const auto layer = [](const QString &type, const QRect &rect) {
        return QVariantMap { { QStringLiteral("type"), type }, { QStringLiteral("value"), QStringLiteral("{{SERIAL_NUMBER}}") },
            { QStringLiteral("name"), QString() }, { QStringLiteral("param1"), QStringLiteral("Helvetica,40,50,0,0,0,1") },
            { QStringLiteral("x"), rect.x() }, { QStringLiteral("y"), rect.y() }, { QStringLiteral("width"), rect.width() },
            { QStringLiteral("height"), rect.height() } };
    };
    const QVariantMap parameters { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 },
        { QStringLiteral("dpi"), 300 }, { QStringLiteral("printer"), printer },
        { QStringLiteral("layers"),
            QVariantList { layer(QStringLiteral("text"), QRect(600, 50, 550, 100)),
                layer(QStringLiteral("qrcode"), QRect(50, 50, 400, 400)) } } };
    // The editor keeps a label step's description and actions as JSON texts.
    const QVariantList actions { QVariantMap { { QStringLiteral("id"), QStringLiteral("l1") },
        { QStringLiteral("label"), label } } };
    const QList<SequenceStep> steps { { QStringLiteral("labelPrint"), label, QString(),
        { { QStringLiteral("labelParameters"), QString::fromUtf8(QJsonDocument::fromVariant(parameters).toJson()) },
            { QStringLiteral("actions"), QString::fromUtf8(QJsonDocument::fromVariant(actions).toJson()) } },
        {} } };
    return saveStepsSequence(sequencesPath, templatesPath, id, name, steps,
        { { QStringLiteral("labelPrint"), c_labelPrintPluginId } }, {});
}

} // namespace StationTest::QuendoStation
