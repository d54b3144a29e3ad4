/*
 * Runs the register backup as a chain of replies: executeTheCommand() checks the target and asks
 * for the identity, receiveDeviceInformation() validates it and selects the register range, and
 * receiveBackupRegisters() collects values until the range is complete and the file can be
 * written. The next read is requested from the handler of the previous reply, so
 * m_remainingRegisters alone marks the position in the range. Failures go through fail() and
 * success through writeBackupFile(); both end in setBackupReply(), whose m_replySet flag keeps the
 * first outcome and makes the reply handlers ignore later replies. finishTheCommand() supplies a
 * failure when no outcome was set.
 */
#include "d_cmd_backup.h"

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDate>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

namespace QuendoDevice {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errorMessage = QStringLiteral("errorMessage");
const QString c_filePath = QStringLiteral("filePath");
const QString c_values = QStringLiteral("values");

constexpr int c_timeoutMs = 3000;
constexpr int c_largestRead = 60;
constexpr int c_failedReadsAllowed = 4;
// The largest number a 16-bit register can hold: 65535 is accepted, while 65536 makes
// registerValues() discard the whole reply.
constexpr uint c_largestValue = 0xFFFF;

//% "The backup configuration of the controller cannot be loaded"
const char c_configNotLoaded[] = QT_TRID_NOOP("DCmdBackup_deviceQuendo_config_cannot_be_loadded_error");
//% "The controller's identification data are not valid"
const char c_deviceInfoIncorrect[] = QT_TRID_NOOP("DCmdBackup_deviceQuendo_dev_info_data_incorrect_error");
//% "The controller's software version does not allow a backup"
const char c_softwareVersionIncorrect[] = QT_TRID_NOOP("DCmdBackup_deviceQuendo_tool_software_version_err");
//% "Reading the controller's registers failed"
const char c_readingFailed[] = QT_TRID_NOOP("DCmdBackup_deviceQuendo_dev_info_reading_registers_failed_error");
//% "No backup file name given"
const char c_noFile[] = QT_TRID_NOOP("DCmdBackup_deviceQuendo_no_file_error");

/*!
 * Whether \a text can stand in a file name without leading out of the
 * folder it is put in: no path separator, no control character, and
 * neither "." nor "..".
 */
bool staysInFolder(const QString &text)
{
    // Only the whole text is compared, so "a..b" passes while ".." does not. An empty text passes
    // as well, because the loop below finds nothing to refuse.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

DCmdBackup::DCmdBackup(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("backup"), parameters, parent)
{
    setDescription(QStringLiteral("Backup all quendo registers"));
    declareAParameter(QStringLiteral("backupName"), QStringLiteral("strg"), QStringLiteral("Backup name"),
        QString(QLatin1String("")));
    declareAParameter(QStringLiteral("folderPath"), QStringLiteral("strg"), QStringLiteral("Folder path"),
        QString(QLatin1String("")));
    declareAResult(c_filePath, QStringLiteral("strg"), QStringLiteral("backup status"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("backup status"));
    declareAResult(c_errorMessage, QStringLiteral("strg"), QStringLiteral("errorMessage"));
}

DCmdBackup::DCmdBackup(QObject *parent)
    : DCmdBackup(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdBackup::clone(const QVariantMap &parameters)
{
    // The new object starts from the member defaults, so collected values, the failure count and
    // the reply flag of this run do not carry over into the clone.
    return QSharedPointer<DCmdBackup>(new DCmdBackup(parameters, parent()));
}

bool DCmdBackup::executeTheCommand()
{
    if (!commandExecute())
        return false;

    // Checked before the controller is asked anything: a refused name must
    // leave both the controller and the disk alone.
    const QString folderPath = getParameterValue(QStringLiteral("folderPath"), QString()).toString();
    const QString backupName = getParameterValue(QStringLiteral("backupName"), QString()).toString();
    bool sent = false;
    if (folderPath.isEmpty()) {
        D_LOG(critical) << "ERROR: Cannot save backup data to file: no folder is given";
        fail(c_noFile);
    } else if (!staysInFolder(backupName)) {
        D_LOG(critical) << "ERROR: Cannot save backup data to file: the backup name" << backupName
                        << "would lead out of the folder" << folderPath;
        fail(c_noFile);
    } else {
        // An instruction number of 0 means that nothing was sent and no reply will come, so the
        // failure has to be reported here instead of in the callback.
        sent = addInstruction(QStringLiteral("myself"), QStringLiteral("getInfo"), QVariantMap(), c_timeoutMs,
                   DReplyCallback(this, &DCmdBackup::receiveDeviceInformation))
            != 0;
        if (!sent) {
            D_LOG(critical) << "ERROR: DCmdBackup: the device information could not be asked for";
            fail(c_deviceInfoIncorrect);
        }
    }
    return sent;
}

bool DCmdBackup::finishTheCommand(bool &done)
{
    // Without this a caller would get no results when an instruction stays unanswered.
    // m_deviceInfoTaken tells which stage was interrupted: before the identity arrived, or during
    // the register reads. It must run before the base class finishes the command.
    if (!m_replySet) {
        D_LOG(critical) << "ERROR: DCmdBackup: the backup ended before it was complete";
        fail(m_deviceInfoTaken ? c_readingFailed : c_deviceInfoIncorrect);
    }
    return DAbstractCommand::finishTheCommand(done);
}

bool DCmdBackup::receiveDeviceInformation(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_deviceInfoTaken || m_replySet)
        return true;
    const auto information = reply.constFind(QStringLiteral("deviceInformation"));
    if (information == reply.cend()) {
        D_LOG(critical) << "ERROR: reply data doesn't contain key" << "deviceInformation";
        fail(c_deviceInfoIncorrect);
        return true;
    }
    // Set before the content is checked, so that a second identity reply cannot restart the reads
    // and overwrite the range while values are being collected.
    m_deviceInfoTaken = true;
    if (!m_device.read(information->toList())) {
        D_LOG(critical) << "ERROR: Device info data are incorrect";
        fail(c_deviceInfoIncorrect);
        return true;
    }
    m_configModel = m_device.configurationName();
    if (m_device.softwareVersion == 0) {
        D_LOG(critical) << "ERROR: tool software version is incorrect";
        fail(c_softwareVersionIncorrect);
        return true;
    }
    // The model names the file: a controller's text must not choose where it goes.
    if (!staysInFolder(m_device.controllerModel)) {
        D_LOG(critical) << "ERROR: Cannot save backup data to file: the controller model" << m_device.controllerModel
                        << "cannot stand in a file name";
        fail(c_noFile);
        return true;
    }
    if (!loadBackupRange()) {
        D_LOG(critical) << "ERROR: backup registers configuration cannot be loaded";
        fail(c_configNotLoaded);
        return true;
    }
    // The first read of the range; the reply handler requests the others. The result can be
    // ignored because a read that could not be sent has already gone through fail().
    readNextRegisters();
    return true;
}

bool DCmdBackup::loadBackupRange()
{
    if (m_configModel.isEmpty()) {
        D_LOG(critical) << "ERROR: device model name is empty";
        return false;
    }
    const QString configuration
        = getParameterById(m_configModel + QStringLiteral("_config"), QMetaType::QString).toString();
    if (configuration.isEmpty()) {
        D_LOG(critical) << "ERROR: registers configuration cannot be found";
        return false;
    }
    bool found = false;
    // The loop does not stop at the first match: if several entries are backup ranges, the last
    // one decides. Only the first interval of an entry is used.
    for (const DQuendoRangeEntry &entry : DQuendoRangeEntry::parse(configuration)) {
        if (!entry.isBackupRange())
            continue;
        const DQuendoRangeEntry::Interval &range = entry.intervals.first();
        m_startRegister = range.first;
        // Both ends belong to the range: 101 to 250 gives 250 - 101 + 1 = 150 registers. The two
        // counters start equal, which places the first read at the start register.
        m_registerCount = m_remainingRegisters = range.last - range.first + 1;
        found = true;
    }
    return found;
}

bool DCmdBackup::readNextRegisters()
{
    // The position follows from what is still missing. With start 1 and 150 registers, the reads
    // are 60 from register 1, 60 from 61 (1 + 150 - 90) and 30 from 121 (1 + 150 - 30). After a
    // failed read the remaining count is unchanged, so the same registers are requested again.
    const QVariantMap read { { QStringLiteral("register"), m_startRegister + m_registerCount - m_remainingRegisters },
        { QStringLiteral("dataSize"), qMin(m_remainingRegisters, c_largestRead) },
        { QStringLiteral("registerType"), QStringLiteral("holdingRegisters") } };
    if (addInstruction(QStringLiteral("driver"), QStringLiteral("read"), read, c_timeoutMs,
            DReplyCallback(this, &DCmdBackup::receiveBackupRegisters))
        != 0)
        return true;
    D_LOG(critical) << "ERROR: DCmdBackup: the read of register" << read.value(QStringLiteral("register")).toInt()
                    << "could not be sent";
    fail(c_readingFailed);
    return false;
}

QVariantList DCmdBackup::registerValues(const QVariantMap &reply) const
{
    // A reply holding nothing but "orderFinished" carries no data and counts as failed. A missing
    // "doneOk" counts as true, so a driver reply with values alone is accepted.
    if (reply.isEmpty() || (reply.size() == 1 && reply.contains(QStringLiteral("orderFinished")))
        || !reply.value(c_doneOk, true).toBool())
        return {};
    const QVariant values = reply.value(c_values);
    if (values.userType() != QMetaType::QVariantList)
        return {};
    const QVariantList list = values.toList();
    // A value that is no register's would be written to the file as another one.
    for (const QVariant &value : list) {
        bool numeric = false;
        // The conversion has to stand on the left: it sets the flag that the right side tests.
        // With the operands swapped, the flag would still be false and each value would be
        // refused.
        if (value.toUInt(&numeric) > c_largestValue || !numeric)
            return {};
    }
    return list;
}

bool DCmdBackup::receiveBackupRegisters(quint64 instructionId, const QVariantMap &reply)
{
    if (m_replySet)
        return true;
    // A good reply without values would otherwise repeat the same read for ever.
    const QVariantList values = registerValues(reply);
    if (values.isEmpty()) {
        ++m_readFailures;
        D_LOG(critical) << qPrintable(QStringLiteral("ERROR: read preset data failed at index = %1 error number = %2")
                                          .arg(m_registerCount - m_remainingRegisters)
                                          .arg(m_readFailures));
        // Failures one to four fall through to readNextRegisters() and retry; the fifth makes 5 >
        // 4 true and ends the backup. A good read in between sets the count back to 0.
        if (m_readFailures > c_failedReadsAllowed) {
            fail(c_readingFailed);
            return true;
        }
    }
    // A second reply to the same instruction must not append its values again, since that would
    // shift the later registers to wrong lines of the file, nor start a second read beside the one
    // under way.
    if (m_handledInstructions.contains(instructionId))
        return true;
    m_handledInstructions.append(instructionId);

    if (!values.isEmpty()) {
        // Values beyond those asked for belong to no register of the range.
        const int taken = qMin(values.size(), m_remainingRegisters);
        // The position advances by what arrived, not by what was asked for. If 40 of 60 values
        // come back from a range starting at 1, the next read starts at register 41.
        m_values += values.mid(0, taken);
        m_remainingRegisters -= taken;
        m_readFailures = 0;
    }
    if (m_remainingRegisters < 1)
        writeBackupFile();
    else
        readNextRegisters();
    return true;
}

void DCmdBackup::writeBackupFile()
{
    const QString folderPath = getParameterValue(QStringLiteral("folderPath"), QString()).toString();
    const QString backupName = getParameterValue(QStringLiteral("backupName"), QString()).toString();
    // One reading of the date, so that the name and the header never disagree at midnight.
    // QDate::toString() takes the digits of the station's locale, which need not be ASCII ones.
    const QDate today = QDate::currentDate();
    const QLocale digits = QLocale::c();
    // Stored in the member before the file is opened, so that a failed open or write still reports
    // the path that was tried.
    m_filePath = folderPath + QLatin1Char('/') + m_device.controllerModel + QLatin1Char('_') + backupName
        + QLatin1Char('_') + digits.toString(today, QStringLiteral("ddMMyyyy")) + QStringLiteral(".csv");

    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        D_LOG(critical) << "ERROR: Cannot save backup data to file" << m_filePath << ":" << file.errorString();
        fail(c_noFile);
        return;
    }
    QTextStream out(&file);
    out << "Driver Parameter data file,\n"
        << "Driver model," << m_device.controllerModel << '\n'
        << "Driver serial," << m_device.screwdriverSerial << '\n'
        << "Firmware version," << m_device.firmwareVersion << '\n'
        << "Date," << digits.toString(today, QStringLiteral("M/d/yyyy")) << '\n';
    // Lines are numbered by position in the range, not by register address: a range starting at
    // register 101 still begins with A0001. Four digits are a minimum width, so the 10000th value
    // is written as A10000.
    for (int i = 0; i < m_values.size(); ++i)
        out << QStringLiteral("A%1,%2\n").arg(i + 1, 4, 10, QLatin1Char('0')).arg(m_values.at(i).toUInt());
    // The stream buffers its text. Without the flush, the status test could miss a write error and
    // the last lines might not have reached the file before it is committed.
    out.flush();
    // QSaveFile does not commit after cancelWriting(), so a stream error ends in the same failure
    // branch as a failed commit.
    if (out.status() != QTextStream::Ok)
        file.cancelWriting();
    if (!commitSaveFile(file)) {
        D_LOG(critical) << "ERROR: Cannot save backup data to file" << m_filePath << ":" << file.errorString();
        fail(c_noFile);
        return;
    }
    setBackupReply({ { c_doneOk, true } });
}

void DCmdBackup::fail(const char *errorId)
{
    // The id is translated when the failure occurs, so the caller receives text in the language
    // active at that moment.
    setBackupReply({ { c_doneOk, false }, { c_errorMessage, qtTrId(errorId) } });
}

void DCmdBackup::setBackupReply(const QVariantMap &reply)
{
    // A one-shot caller takes the first reply: the first outcome is the outcome.
    if (m_replySet)
        return;
    m_replySet = true;
    QVariantMap results = reply;
    // Added here for success and failure alike, so each reply carries the same three results. The
    // path is still empty when the failure came before writeBackupFile() named the file.
    results.insert(c_filePath, m_filePath);
    if (!results.contains(c_errorMessage))
        results.insert(c_errorMessage, QString());
    commandSetReply(results);
}

} // namespace QuendoDevice
