/*
 * Walks through the wrench's records one request at a time, with takeLine as a small state machine
 * whose state is the last frame sent. takeRecord collects and numbers the records, and
 * completeListing stores them on the device and ends the run. The collected records stay in this
 * command until then, so a refused start leaves the device's properties untouched.
 */
#include "d_cmd_list_programs.h"

#include "d_haitor_program.h"
#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_failed = QStringLiteral("failed");
const QString c_programList = QStringLiteral("programList");
const QString c_idle = QStringLiteral("IDLE");
const QString c_nextRecord = QStringLiteral("TR:N");
const QString c_currentRecord = QStringLiteral("TR:C");
// Counts the repeats only: with the first attempt, "IDLE" goes out at most six times.
constexpr int c_maxIdleRetries = 5;
} // namespace

DCmdListPrograms::DCmdListPrograms(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("listProgram"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("List all programs from haitor device"));
    declareAResult(c_programList, QStringLiteral("varL"), QStringLiteral("List of programs found on the device"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Command success status"), false);
    declareAResult(c_failed, QStringLiteral("bool"), QStringLiteral("Discoverd failed"), false);
}

DCmdListPrograms::DCmdListPrograms(QObject *parent)
    : DCmdListPrograms(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListPrograms::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListPrograms>(new DCmdListPrograms(parameters, parent()));
}

bool DCmdListPrograms::executeTheCommand()
{
    // completeListing uses plugin() without checking it, so a run without a device must stop here.
    if (!commandExecute() || !plugin())
        return false;
    m_records.clear();
    m_firstRecord.clear();
    m_idleRetries = 0;
    resetLink();
    subscribe();
    sendWrenchFrame(c_idle);
    return true;
}

bool DCmdListPrograms::takeLine(const QString &line)
{
    // A line equal to the frame just sent is its echo; taken as an answer, the echo of "TR:N"
    // would trigger the next request too early.
    if (line.isEmpty() || line == lastSentWrenchFrame())
        return true;
    const QString last = lastSentWrenchFrame();
    if (line.startsWith(QLatin1String("ERR"))) {
        if (last == c_idle && m_idleRetries < c_maxIdleRetries) {
            ++m_idleRetries;
            sendWrenchFrame(c_idle);
            return true;
        }
        if (last == c_idle) {
            // Refused every time: no listing took place, so nothing stored may change.
            commandUpdateResults({ { c_programList, QVariantList() }, { c_cmdSuccess, false }, { c_failed, true } });
            endRun(true);
            return false;
        }
        // After a record request an error means there is nothing more to read, so what has been
        // collected counts as the full list, even if it is empty.
        completeListing();
        return false;
    }
    if (last == c_idle) {
        if (line == QLatin1String("OK"))
            sendWrenchFrame(c_currentRecord);
    } else if (last == c_currentRecord) {
        // "OK:" is cut off, and the rest is the record. Other lines are skipped and the wait for
        // the record goes on.
        if (line.startsWith(QLatin1String("OK:")) && line.contains(QLatin1String("TRQ")))
            takeRecord(line.mid(3));
    } else if (last == c_nextRecord) {
        // The content of this answer does not matter; it only shows that the wrench has moved on.
        sendWrenchFrame(c_currentRecord);
    }
    // takeRecord may have completed the listing just now, in which case no further lines are
    // wanted.
    return !runEnded();
}

void DCmdListPrograms::takeRecord(const QString &body)
{
    // A body contains "TRQ" and so is never empty, which lets an empty m_firstRecord mean that
    // none has been read. With records A, B and C the fourth read brings A again, and the list
    // closes with three entries.
    if (m_firstRecord.isEmpty()) {
        m_firstRecord = body;
    } else if (body == m_firstRecord) {
        completeListing();
        return;
    }
    QVariantMap record = HaitorProgram::parseRecord(body);
    // Ids follow the reading order from 1: the size is still 0 when the first record is numbered.
    record.insert(QStringLiteral("progId"), m_records.size() + 1);
    m_records.append(record);
    sendWrenchFrame(c_nextRecord);
}

void DCmdListPrograms::completeListing()
{
    const int count = m_records.size();
    PDeviceHaitor *device = plugin();
    device->setProperty(c_programList, m_records, count > 0);
    device->setProperty(QStringLiteral("programListCount"), count, count > 0);
    // Three records make 3 the current id. An empty listing stores an empty list and a count of 0
    // but keeps the earlier current id.
    if (count > 0)
        device->setProperty(QStringLiteral("currentProgId"), count, true);
    commandUpdateResults({ { c_programList, m_records }, { c_cmdSuccess, true } });
    endRun(true);
}

} // namespace HaitorDevice
