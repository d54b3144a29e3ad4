#include "d_cmd_restore.h"

#include "d_quendo_backup_configuration.h"
#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace QuendoDevice {

namespace {

const QString c_statusData = QStringLiteral("statusData");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const QString c_singleRegister = QStringLiteral("singleRegister");

constexpr int c_identificationTimeoutMs = 3000;
constexpr int c_writing = 1;
constexpr int c_finished = 2;
constexpr int c_failed = 3;
constexpr int c_headerLines = 5;
constexpr qint32 c_highestRegister = 0xFFFF;
constexpr qint32 c_highestValue = 0xFFFF;

QString message(const char *id)
{
    return qtTrId(id);
}

} // namespace

DCmdRestore::DCmdRestore(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("restoreBackup"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Restore quendo registers"));
    declareAParameter(
        QStringLiteral("filePath"), QStringLiteral("strg"), QStringLiteral("Backup file path"), QString());
    declareAParameter(QStringLiteral("startPreset"), QStringLiteral("int"), QStringLiteral("Start preset"), 0);
    declareAParameter(QStringLiteral("endPreset"), QStringLiteral("int"), QStringLiteral("End preset"), 0);
    declareAParameter(QStringLiteral("loadControllerParams"), QStringLiteral("bool"),
        QStringLiteral("Load controller parameters"), false);
    declareAResult(c_statusData, QStringLiteral("vart"), QStringLiteral("Restoring progress/status"));
}

DCmdRestore::DCmdRestore(QObject *parent)
    : DCmdRestore(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdRestore::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdRestore>(new DCmdRestore(parameters, parent()));
}

bool DCmdRestore::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_loadControllerParams = getParameterValue(QStringLiteral("loadControllerParams"), false).toBool();
    const quint64 id = addInstruction(QStringLiteral("myself"), QStringLiteral("getInfo"), QVariantMap(),
        c_identificationTimeoutMs, DReplyCallback(this, &DCmdRestore::rplGetInfo));
    if (id == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the identification could not be asked for";
        //% "The controller's identification is empty"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_device_info_empty")));
        return false;
    }
    return true;
}

void DCmdRestore::reportRestoreError(const QString &text)
{
    m_failed = true;
    commandUpdateResult(c_statusData, QVariantMap { { c_doneOk, c_failed }, { QStringLiteral("message"), text } });
}

bool DCmdRestore::rplGetInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_failed || !m_configPrefix.isEmpty())
        return true;
    if (!reply.contains(QStringLiteral("deviceInformation"))) {
        D_LOG(critical) << "ERROR: DCmdRestore: the identification holds no device information";
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_device_info_empty")));
        return true;
    }
    // An item that is no map carries nothing to check against the file.
    m_device.read(reply.value(QStringLiteral("deviceInformation")).toList());
    if (m_device.softwareVersion == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the controller generation is unknown";
        reportRestoreError(message(QT_TRID_NOOP("DCmdBackup_deviceQuendo_tool_software_version_err")));
        return true;
    }
    m_configPrefix = m_device.configurationName();

    QString failure;
    if (!readBackupFile(getParameterValue(QStringLiteral("filePath"), QString()).toString(), m_fileValues, failure)) {
        reportRestoreError(failure);
        return true;
    }
    if (!loadRegisterRanges()) {
        //% "The register list of the restore cannot be loaded"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_backup_registers_conf_cannot_load")));
        return true;
    }
    const int start = getParameterValue(QStringLiteral("startPreset"), 0).toInt();
    const int end = getParameterValue(QStringLiteral("endPreset"), 0).toInt();
    if (start < 1 || end < start) {
        D_LOG(critical) << "ERROR: DCmdRestore: start preset" << start << "and end preset" << end << "are incorrect";
        //% "The first or last preset of the restore is not valid"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_start_end_preset_incorrect")));
        return true;
    }
    collectRegisters(start, end);
    std::sort(m_registers.begin(), m_registers.end());
    m_registerCount = m_registers.size();
    // Nothing to write would leave the caller waiting for an end that never comes.
    if (m_registerCount == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: no register is configured for presets" << start << "to" << end;
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_start_end_preset_incorrect")));
        return true;
    }
    readTorqueUnit();
    return true;
}

bool DCmdRestore::readBackupFile(const QString &path, QVector<qint32> &values, QString &failure)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "ERROR: Cannot open backup file = " << path;
        //% "The backup file cannot be found"
        failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_found"));
        return false;
    }
    QTextStream stream(&file);
    QString fileModel;
    for (int line = 0; line < c_headerLines; ++line) {
        if (stream.atEnd()) {
            D_LOG(critical) << "ERROR: Backup file does not contain data";
            //% "The backup file holds no data"
            failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_contain_data"));
            return false;
        }
        const QStringList parts = stream.readLine().split(QLatin1Char(','));
        if (parts.size() >= 2 && parts.at(0).trimmed() == QLatin1String("Driver model"))
            fileModel = parts.at(1).trimmed();
    }
    if (fileModel != m_device.controllerModel) {
        D_LOG(critical) << "ERROR: Backup failed, tool model name mismatch, current = " << m_device.controllerModel
                        << ", model name of the backup = " << fileModel;
        //% "The backup was made on another controller model"
        failure = message(QT_TRID_NOOP("DCmdRestore_model_name_does_not_match"));
        return false;
    }

    QVector<qint32> registers;
    values.clear();
    while (!stream.atEnd()) {
        const QStringList parts = stream.readLine().split(QLatin1Char(','));
        if (parts.size() != 2) {
            D_LOG(critical) << "ERROR: Backup file is not valid";
            //% "The backup file is not valid"
            failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_valid"));
            return false;
        }
        QString field = parts.at(0).trimmed();
        if (field.startsWith(QLatin1Char('A')))
            field.remove(0, 1);
        bool registerOk = false;
        bool valueOk = false;
        const qint32 address = field.toInt(&registerOk);
        const qint32 value = parts.at(1).trimmed().toInt(&valueOk);
        // A value the register cannot hold would be written cut short.
        if (!registerOk || !valueOk || value < 0 || value > c_highestValue) {
            D_LOG(critical) << "ERROR: Backup file is not valid, error at line: " << field;
            //% "The backup file is not valid at line"
            failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_valid_error_at_line")) + QStringLiteral(": ")
                + field;
            return false;
        }
        registers.append(address);
        values.append(value);
    }
    if (registers.isEmpty()) {
        D_LOG(critical) << "ERROR: Backup file does not contain data";
        failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_contain_data"));
        return false;
    }
    // Values are found by register number from the first line on.
    for (int i = 1; i < registers.size(); ++i) {
        if (registers.at(i) != registers.first() + i) {
            D_LOG(critical) << "ERROR: Backup file is not valid, register" << registers.at(i) << "out of sequence";
            failure = message(QT_TRID_NOOP("DCmdRestore_backup_file_not_valid"));
            return false;
        }
    }
    m_fileFirstRegister = registers.first();
    m_fileRegisterCount = registers.size();
    return true;
}

bool DCmdRestore::loadRegisterRanges()
{
    const QString expression
        = getParameterById(m_configPrefix + QStringLiteral("_config"), QMetaType::QString, QString()).toString();
    if (expression.isEmpty()) {
        D_LOG(critical) << "ERROR: expression is empty";
        return false;
    }
    for (const DQuendoRangeEntry &entry : DQuendoRangeEntry::parse(expression)) {
        QVector<qint32> &registers = m_ranges[entry.name];
        for (const DQuendoRangeEntry::Interval &range : entry.intervals) {
            if (!range.numeric || range.last > c_highestRegister) {
                D_LOG(critical) << "ERROR: DCmdRestore: range" << entry.name << "lies beyond the registers";
                return false;
            }
            for (qint32 address = range.first; address <= range.last; ++address)
                registers.append(address);
        }
        if (entry.isBackupRange()) {
            const DQuendoRangeEntry::Interval &range = entry.intervals.first();
            if (m_fileFirstRegister != range.first || m_fileRegisterCount != range.last - range.first + 1) {
                D_LOG(critical) << "ERROR: Starting register or number of registers for the backup file are "
                                   "different from device configuration";
                return false;
            }
        }
    }
    return true;
}

void DCmdRestore::collectRegisters(int start, int end)
{
    const QString presetPrefix = QStringLiteral("preset");
    for (auto it = m_ranges.constBegin(); it != m_ranges.constEnd(); ++it) {
        const QString &name = it.key();
        if (name.startsWith(presetPrefix)) {
            const QStringList parts = name.split(presetPrefix);
            bool ok = false;
            const int preset = parts.value(1).toInt(&ok);
            if (parts.size() == 2 && ok && preset >= start && preset <= end)
                m_registers += it.value();
        } else if (m_loadControllerParams && name.startsWith(QLatin1String("extra"))) {
            m_registers += it.value();
        }
    }
}

bool DCmdRestore::inFile(qint32 address) const
{
    return address >= m_fileFirstRegister && address - m_fileFirstRegister < m_fileValues.size();
}

qint32 DCmdRestore::fileValue(qint32 address) const
{
    return m_fileValues.value(address - m_fileFirstRegister);
}

bool DCmdRestore::registersInFile() const
{
    return std::all_of(m_registers.cbegin(), m_registers.cend(), [this](qint32 address) { return inFile(address); });
}

void DCmdRestore::readTorqueUnit()
{
    QString channelId = QStringLiteral("torqueUnit");
    if (m_device.softwareVersion == 1 && m_device.firmwareMajor() == 1)
        channelId += QStringLiteral("Gen1V1");
    else if (m_device.softwareVersion > 1)
        channelId += QStringLiteral("V") + QString::number(m_device.softwareVersion);

    DQuendoRegister target;
    if (!DQuendoRegister::resolve(*this, channelId, DQuendoRegister::Access::Read, target) || target.address < 1) {
        D_LOG(critical) << "ERROR: DCmdRestore: no torque-unit register in channel" << channelId;
        //% "The torque unit of the backup is not valid"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_torque_unit_incorrect")));
        return;
    }
    m_torqueUnitRegister = target.address;
    if (target.sendToDriver(*this, QStringLiteral("read"), {}, DReplyCallback(this, &DCmdRestore::rplTorqueUnit))
        == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the torque unit could not be read";
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_torque_unit_incorrect")));
    }
}

bool DCmdRestore::rplTorqueUnit(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_failed || m_deviceTorqueUnit >= 0)
        return true;
    const QVariant values = reply.value(c_values);
    if (values.type() == QVariant::List) {
        const QVariantList list = values.toList();
        if (list.size() != 1) {
            D_LOG(critical) << "ERROR: torque unit read failed, values format is incorrect";
            reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_torque_unit_incorrect")));
            return true;
        }
        m_deviceTorqueUnit = list.first().toInt();
    }
    if (m_deviceTorqueUnit < 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the controller's torque unit could not be read";
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_torque_unit_incorrect")));
        return true;
    }
    if (!inFile(m_torqueUnitRegister) || fileValue(m_torqueUnitRegister) != m_deviceTorqueUnit) {
        D_LOG(critical) << "ERROR: DCmdRestore: torque unit" << m_deviceTorqueUnit << "of the controller is not"
                        << "the one of the backup file";
        //% "The torque unit of the backup differs from the controller's"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_torque_unit_not_matching")));
        return true;
    }
    // Checked before the first write, so that a restore never stops half done.
    if (!registersInFile()) {
        D_LOG(critical) << "ERROR: out of range index";
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_backup_file_not_valid")));
        return true;
    }
    writeBackupRegister(m_registers.first());
    return true;
}

void DCmdRestore::writeBackupRegister(qint32 address)
{
    if (!inFile(address)) {
        D_LOG(critical) << "ERROR: out of range index";
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_backup_file_not_valid")));
        return;
    }
    DQuendoRegister target;
    target.address = quint16(address);
    target.registerType = c_singleRegister;
    if (target.sendToDriver(*this, QStringLiteral("write"), { { QStringLiteral("data"), fileValue(address) } },
            DReplyCallback(this, &DCmdRestore::rplWrite))
        == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the write of register" << address << "could not be sent";
        //% "Writing a register of the controller failed"
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_register_write_failed")));
    }
}

bool DCmdRestore::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    if (m_failed || m_acknowledged.contains(instructionId))
        return true;
    // A refused write must not count as restored.
    if (reply.value(c_values).toList().value(0).toInt() == 0) {
        D_LOG(critical) << "ERROR: DCmdRestore: the controller refused the write of register"
                        << m_registers.value(m_acknowledged.size());
        reportRestoreError(message(QT_TRID_NOOP("DCmdRestore_register_write_failed")));
        return true;
    }
    m_acknowledged.append(instructionId);
    const int written = m_acknowledged.size();
    if (written < m_registerCount) {
        writeBackupRegister(m_registers.at(written));
        if (m_failed)
            return true;
    }
    const int progress = written * 100 / m_registerCount;
    if (progress % 2 == 0) {
        commandUpdateResult(c_statusData,
            QVariantMap { { QStringLiteral("progress"), progress },
                { c_doneOk, written == m_registerCount ? c_finished : c_writing } });
    }
    return true;
}

} // namespace QuendoDevice
