#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>

#include <test_support/barcode_decoding.h>
#include <utilities/processes/d_process_runner.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

namespace {

const QString c_serial = QStringLiteral("SN-4711");
const QUuid c_externalDataPluginId(QStringLiteral("{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}"));
const QUuid c_labelPrintPluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));
const QUuid c_toolBackupPluginId(QStringLiteral("{ca2461d4-4557-4318-a154-e851c68c4fa3}"));
// The controller's torque unit, which a backup must share to be restored.
constexpr int c_torqueUnitRegister = 1010;

//! The Quendo controller's description, with what its backup and restore read: the backed-up range, the presets' registers, the torque unit.
QVariantMap controllerWithBackups()
{
    QVariantMap device = QuendoController::deviceConfiguration();
    QVariantMap channels = device.value(QStringLiteral("channels")).toMap();
    channels.insert(QStringLiteral("torqueUnitV2"),
        QVariantMap { { QStringLiteral("register"), c_torqueUnitRegister },
            { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") } });
    device.insert(QStringLiteral("channels"), channels);
    QVariantMap parameters = device.value(QStringLiteral("parameters")).toMap();
    parameters.insert(QStringLiteral("QNgen2_config"),
        QStringLiteral("\"backup_range\": [1-1020]; \"preset1\": [1-10]; \"preset2\": [11-20];"));
    device.insert(QStringLiteral("parameters"), parameters);
    return device;
}

QVariantMap layer(const QString &type, const QString &value, const QRect &rect)
{
    return { { QStringLiteral("type"), type }, { QStringLiteral("value"), value }, { QStringLiteral("name"), QString() },
        { QStringLiteral("param1"), QStringLiteral("Helvetica,40,50,0,0,0,1") }, { QStringLiteral("x"), rect.x() },
        { QStringLiteral("y"), rect.y() }, { QStringLiteral("width"), rect.width() },
        { QStringLiteral("height"), rect.height() } };
}

//! A 100 × 50 mm label at 300 dpi: the run's serial number as text and as a QR code.
QVariantMap serialLabel()
{
    return { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 }, { QStringLiteral("dpi"), 300 },
        { QStringLiteral("printer"), QStringLiteral("default") },
        { QStringLiteral("layers"),
            QVariantList { layer(QStringLiteral("text"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(600, 50, 550, 100)),
                layer(QStringLiteral("qrcode"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(50, 50, 400, 400)) } } };
}

QList<quint16> presetRegisters(QuendoController &controller, int program)
{
    QList<quint16> words;
    for (int i = 0; i < QuendoController::c_presetSize; ++i)
        words.append(controller.peer().holdingRegister(1 + (program - 1) * QuendoController::c_presetSize + i));
    return words;
}

} // namespace

/*
 * A production run of a headless station through the data-exchange steps,
 * each the real plug-in loaded from the build and run by the sequencer: an
 * external-data step reads the part's data file another system left in a
 * folder, a label-print step prints the run's label (into a PDF file, read
 * back with pdftoppm and zbarimg), and a tool-backup step restores a preset
 * of the Quendo screwdriver from the backup the sequence carries, through
 * the real tool, device and Modbus driver into the libmodbus controller.
 */
class TestDataStepsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dataLabelAndBackupStepsRunInOneRun();

private:
    QuendoController m_screwdriver;
    QScopedPointer<HeadlessStation> m_station;
    QTemporaryDir m_folder;
    QString m_labelPdf;
    QString m_backupName;
    QList<quint16> m_backedUpPreset;
};

void TestDataStepsRun::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_screwdriver.setPreset(1, 12.5, 180);
    m_screwdriver.setPreset(2, 4.0, 90);
    m_screwdriver.peer().setHoldingRegister(c_torqueUnitRegister, 1);
    QVERIFY(m_screwdriver.start());

    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ "plgn_driver_modbus", "plgn_device_quendo", "plgn_tool_velmar_quendo",
        "plgn_step_tightening", "plgn_step_external_data", "plgn_step_label_print", "plgn_step_tool_backup" }));
    // Labels go into a PDF file: the station has no print server.
    m_labelPdf = m_folder.filePath(QStringLiteral("label.pdf"));
    const QString pluginConfiguration = QDir(m_station->bench().configurationPath())
        .filePath(QStringLiteral("plugins/%1/config_plugin.json").arg(c_labelPrintPluginId.toString()));
    QVERIFY(QDir().mkpath(QFileInfo(pluginConfiguration).absolutePath()));
    QFile configuration(pluginConfiguration);
    QVERIFY(configuration.open(QIODevice::WriteOnly));
    configuration.write(QJsonDocument(QJsonObject { { QStringLiteral("plgId"), c_labelPrintPluginId.toString() },
                                          { QStringLiteral("outputPdfFile"), m_labelPdf } })
                            .toJson());
    configuration.close();
    QVERIFY(m_station->addQuendoScrewdriver(m_screwdriver.port(), controllerWithBackups()));

    // The backup the sequence carries: the controller's own, made by its device.
    const auto backup = m_station->sendToDevice(QStringLiteral("backup"),
        { { QStringLiteral("backupName"), QStringLiteral("line7") }, { QStringLiteral("folderPath"), m_folder.path() } },
        20000);
    QVERIFY(StationTest::waitUntil([&] { return backup->ended(); }, StationTest::c_eventuallyMs));
    QVERIFY(!backup->replies.isEmpty());
    QCOMPARE(backup->replies.first().value(QStringLiteral("doneOk")), QVariant(true));
    const QString backupPath = backup->replies.first().value(QStringLiteral("filePath")).toString();
    QVERIFY(QFileInfo::exists(backupPath));
    m_backupName = QFileInfo(backupPath).fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
    m_backedUpPreset = presetRegisters(m_screwdriver, 1);

    // The part's data, as the measuring system leaves it.
    QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("parts"))));
    QFile data(m_folder.filePath(QStringLiteral("parts/SN-4711.csv")));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("part;gap\nHousing;0.42\nCover;0.37\n");
    data.close();

    const QList<StationTest::SequenceStep> steps {
        { QStringLiteral("externalData"), QStringLiteral("Part data"), QString(),
            { { "saveIn", "partData" }, { "skippedLines", 1 }, { "folder", m_folder.filePath(QStringLiteral("parts")) },
                { "fileName", "{{SERIAL_NUMBER}}.csv" } },
            { { { "id", "d1" }, { "label", "gap" }, { "position", 2 } } } },
        // The editor keeps a label step's description and actions as JSON texts.
        { QStringLiteral("labelPrint"), QStringLiteral("Label"), QString(),
            { { "labelParameters", QString::fromUtf8(QJsonDocument::fromVariant(serialLabel()).toJson()) },
                { "actions",
                    QString::fromUtf8(QJsonDocument::fromVariant(QVariantList { QVariantMap { { "id", "l1" }, { "label", "Label" } } })
                                          .toJson()) } },
            {} },
        { QStringLiteral("toolBackup"), QStringLiteral("Presets"), HeadlessStation::c_toolName,
            { { "backupFileName", m_backupName }, { "firstPreset", 1 }, { "lastPreset", 1 } },
            { { { "id", "b1" }, { "label", "Presets" } } } },
    };
    const QString saved = m_station->saveStepsSequence(QStringLiteral("DATA1"), QStringLiteral("datasteps"), steps,
        { { QStringLiteral("externalData"), c_externalDataPluginId },
            { QStringLiteral("labelPrint"), c_labelPrintPluginId },
            { QStringLiteral("toolBackup"), c_toolBackupPluginId } },
        { backupPath });
    QVERIFY(!saved.isEmpty());
}

void TestDataStepsRun::cleanupTestCase()
{
    m_station.reset();
}

void TestDataStepsRun::dataLabelAndBackupStepsRunInOneRun()
{
    // Someone changed preset 1 on the controller since the backup.
    m_screwdriver.setPreset(1, 3.0, 30, 1);
    QVERIFY(presetRegisters(m_screwdriver, 1) != m_backedUpPreset);
    const QList<quint16> otherPreset = presetRegisters(m_screwdriver, 2);

    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("DATA1"), 1, QStringLiteral("datasteps"), c_serial));
    auto &commands = m_station->bench().resultsManagerCommands();
    QVERIFY(commands.waitFor(QStringLiteral("SequenceEnded"), 1, 60000));
    QCOMPARE(commands.last(QStringLiteral("SequenceEnded")).value(QStringLiteral("doneOk")), QVariant(true));

    // The part's data came into the run.
    QVariantMap stored;
    for (const QVariantMap &data : commands.data(QStringLiteral("UpdateSequenceData")))
        stored.insert(data.value(QStringLiteral("name")).toString(), data.value(QStringLiteral("value")));
    const QVariantList rows = stored.value(QStringLiteral("partData")).toList();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toMap().value(QStringLiteral("part")).toString(), QStringLiteral("Housing"));
    QCOMPARE(rows.at(1).toMap().value(QStringLiteral("gap")).toString(), QStringLiteral("0.37"));

    // The label holds the run's serial number, as a scanner reads it.
    QVERIFY(QFileInfo(m_labelPdf).size() > 0);
    const QString pages = m_folder.filePath(QStringLiteral("pages"));
    QVERIFY(QDir().mkpath(pages));
    const DProcessResult rendered = DProcessRunner().run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), m_labelPdf,
            pages + QStringLiteral("/page") },
        30000);
    QVERIFY2(rendered.succeeded(), qPrintable(rendered.errorText));
    const QStringList images = QDir(pages).entryList({ QStringLiteral("*.png") }, QDir::Files);
    QCOMPARE(images.size(), 1);
    QCOMPARE(StationTest::decodeBarcodes(QDir(pages).filePath(images.first())),
        QStringList { QStringLiteral("QR-Code:") + c_serial });

    // Preset 1 is the backup's again; preset 2 was left alone.
    QCOMPARE(presetRegisters(m_screwdriver, 1), m_backedUpPreset);
    QCOMPARE(presetRegisters(m_screwdriver, 2), otherPreset);
    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestDataStepsRun)
#include "tst_data_steps_run.moc"
