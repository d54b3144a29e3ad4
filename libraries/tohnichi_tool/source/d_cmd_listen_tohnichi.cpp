/*
 * Turns the replies of one long-running listening instruction into "eventData" results. Each reply
 * passes the lock and the frame id filter in receiveEventData, then takes the FD or the FH path,
 * which splits the comma-separated frame, checks the serial and ends in report unless the line is
 * dropped or refused. The lock and the FD preset are read from the parent tool at each reply, so
 * starting or stopping a tightening steers a listening that is already running. The last frame id
 * and tag live in the command object, so a repeat is recognised only within that object.
 */
#include "d_cmd_listen_tohnichi.h"

#include "d_fd_judgement.h"
#include "d_tohnichi_properties.h"
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

namespace TohnichiTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");
const QString c_frame = QStringLiteral("frame");
const QString c_device = QStringLiteral("device");
constexpr int c_listenTimeoutMs = 4000;
constexpr int c_judgementTimeoutMs = 3000;
constexpr int c_ok = 1;
constexpr int c_nok = 2;
// A code for the wrench's display, not an event status, though it shares the 2 with c_nok.
constexpr int c_low = 2;

// A split gives at least one field, so an empty frame counts 0 commas and both callers refuse it
// as unsupported.
int commasOf(const QList<QByteArray> &fields)
{
    return fields.size() - 1;
}

} // namespace

DCmdListenTohnichi::DCmdListenTohnichi(DTohnichiToolPlugin::Kind kind, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
    , m_kind(kind)
{
    setDescription(QStringLiteral("Start listening"));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Data from subscription"));
}

DCmdListenTohnichi::DCmdListenTohnichi(DTohnichiToolPlugin::Kind kind, QObject *parent)
    : DCmdListenTohnichi(kind, QVariantMap(), parent)
{
}

DCmdListenTohnichi::~DCmdListenTohnichi() = default;

QSharedPointer<ICommand> DCmdListenTohnichi::clone(const QVariantMap &parameters)
{
    // The clone starts without a remembered frame id or tag, so its first line cannot be mistaken
    // for a repeat. It keeps the parent, which receiveEventData needs as the tool.
    return QSharedPointer<DCmdListenTohnichi>(new DCmdListenTohnichi(m_kind, parameters, parent()));
}

bool DCmdListenTohnichi::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The id is kept because finishTheCommand stops exactly this instruction, and
    // endsWithInstruction uses it to tell the listening from the judgements sent meanwhile.
    m_listenInstructionId = addInstruction(c_device, QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, c_listenTimeoutMs,
        DReplyCallback(this, &DCmdListenTohnichi::receiveEventData));
    return m_listenInstructionId != 0;
}

bool DCmdListenTohnichi::finishTheCommand(bool &ok)
{
    ok = stopTheInstruction(m_listenInstructionId);
    // A recurrent order ends only here: without it the step would wait for
    // ever for the final reply of its listening.
    bool finished = false;
    // The outcome goes into a flag of its own, so the caller still learns whether the stop itself
    // succeeded.
    commandFinish(finished);
    return ok;
}

bool DCmdListenTohnichi::endsWithInstruction(quint64 instructionId) const
{
    return instructionId == m_listenInstructionId;
}

// Returns true for a line dropped on purpose as well as for a reported one; false is left for a
// missing tool, a missing or unsupported frame and an empty preset.
bool DCmdListenTohnichi::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    auto *tool = qobject_cast<DTohnichiToolPlugin *>(parent());
    if (!tool) {
        if (m_kind == DTohnichiToolPlugin::Kind::Fh)
            D_LOG(critical) << "DCmdListenTohnichi::receiveEventData: p is null";
        return false;
    }
    // A locked wrench's clicks are no tightening of this station: gone without trace.
    if (tool->getProperty(Property::lock(), true).toBool())
        return true;
    if (!reply.contains(c_frame)) {
        D_LOG(critical) << "ERROR: No frame provided for instructionId =" << instructionId;
        return false;
    }
    const int frameId = reply.value(QStringLiteral("frameId"), 0).toInt();
    // A reply without "frameId" reads as 0, which is also the initial m_lastFrameId; without the
    // flag a first frame 0 would be lost. Of the ids 0, 0, 1 the first and the third are taken.
    if (m_anyFrameTaken && frameId == m_lastFrameId)
        return true;
    m_anyFrameTaken = true;
    // Stored before the frame is parsed, so a repeated malformed line is dropped instead of logged
    // again. report also sends this id as "eventCountNo".
    m_lastFrameId = frameId;
    if (m_kind == DTohnichiToolPlugin::Kind::Fd)
        return takeFdFrame(*tool, instructionId, reply);
    return takeFhFrame(instructionId, reply);
}

bool DCmdListenTohnichi::takeFdFrame(DTohnichiToolPlugin &tool, quint64 instructionId, const QVariantMap &reply)
{
    const uint presetNo = tool.getProperty(Property::virtualPresetNo()).toUInt();
    const QVariantMap preset = tool.getProperty(Property::virtualPreset()).toMap();
    // With number 0 and an empty map the line goes on: the judgement finds no limits, so the click
    // is reported NOK and the wrench is sent nothing.
    if (presetNo != 0 && preset.isEmpty()) {
        D_LOG(critical) << "ERROR: Configuration (preset) is empty. There might be a misconfiguration. instructionId ="
                        << instructionId;
        return false;
    }
    const QByteArray frame = reply.value(c_frame).toByteArray();
    const QList<QByteArray> fields = frame.split(',');
    const int commas = commasOf(fields);
    // 6 commas are a torque-only line of 7 fields, 7 commas a torque-and-angle line of 8. The
    // field positions used by the judgement rest on this check.
    if (commas != 6 && commas != 7) {
        D_LOG(critical) << "ERROR: Received unsupported frame:" << frame << "instructionId =" << instructionId;
        return false;
    }
    // The same click delivered twice carries the same tag.
    const QByteArray tag = fields.last();
    // The flag lets a first line with an empty tag through, as m_lastFrameTag starts empty too. A
    // line refused above leaves the last tag untouched.
    if (m_anyTagTaken && tag == m_lastFrameTag)
        return true;
    m_anyTagTaken = true;
    m_lastFrameTag = tag;

    // The judgement calls this with the serial field of its own layout: field 4 of a torque-only
    // line, field 5 of a torque-and-angle line.
    const auto serial = [this](const QByteArray &field) { return serialMatches(field); };
    const DFdJudgement judgement = commas == 6 ? DFdJudgement::torqueOnly(fields, preset, serial)
                                               : DFdJudgement::torqueAndAngle(fields, preset, serial);
    QVariantMap event { { QStringLiteral("convertedTorque"), judgement.convertedTorque } };
    if (commas == 7)
        event.insert(QStringLiteral("snugTorqueAngle"), judgement.angle);
    bool ok = judgement.ok;
    // A torque-only line never gets an angle code, so the wrench is sent 2 and -1; a
    // torque-and-angle line with readable values gets 2 and 2. This happens before "ignore" is
    // looked at, so a dropped line is answered too.
    if (!judgement.serialOk) {
        // Another wrench's click: it is shown low, whoever listens to it.
        sendJudgement(c_low, judgement.angleCode != -1 ? c_low : -1);
        if (reply.value(QStringLiteral("ignore"), false).toBool())
            return true;
        event.insert(QStringLiteral("abstract"), QStringLiteral("Status: WRONG SERIAL"));
        ok = false;
    } else if (judgement.torqueCode != -1) {
        // Skipped for torque code -1, which comes from missing limits or an unreadable value; the
        // event still goes out, as NOK.
        sendJudgement(judgement.torqueCode, judgement.angleCode);
    }
    const QString range = DFdJudgement::range(preset);
    if (!range.isEmpty())
        event.insert(QStringLiteral("range"), range);
    event.insert(QStringLiteral("presetNo"), presetNo);
    return report(event, ok ? c_ok : c_nok);
}

// Decides by the identifier in field 1, not by a measured value: no torque is read from the line
// and no judgement is sent to the wrench. The comma count tells where the serial is.
bool DCmdListenTohnichi::takeFhFrame(quint64 instructionId, const QVariantMap &reply)
{
    const QByteArray frame = reply.value(c_frame).toByteArray();
    const QList<QByteArray> fields = frame.split(',');
    int serialField = 0;
    switch (commasOf(fields)) {
    case 2:
    case 4:
        serialField = 2;
        break;
    case 5:
        serialField = 3;
        break;
    default:
        D_LOG(critical) << "ERROR: Received unsupported frame:" << frame << "instructionId =" << instructionId;
        return false;
    }
    enum class Verdict { Ok, Nok, WrongSerial };
    // This value remains only when the serial differs and the reply does not say "ignore"; a
    // matching serial sets OK or NOK, or leaves the method.
    Verdict verdict = Verdict::WrongSerial;
    if (!serialMatches(fields.at(serialField))) {
        if (reply.value(QStringLiteral("ignore"), false).toBool())
            return true;
    } else {
        const QString identifier = QString::fromUtf8(fields.at(1));
        const QString okId = getParameterValue(QStringLiteral("3digit_id_ok")).toString();
        const QString nokId = getParameterValue(QStringLiteral("3digit_id_nok")).toString();
        // An identifier that is neither of the two is dropped without an event. If both parameters
        // hold the same text, OK wins because it is compared first.
        if (identifier == okId)
            verdict = Verdict::Ok;
        else if (identifier == nokId)
            verdict = Verdict::Nok;
        else
            return true;
    }
    // The break point as configured, 12.5 as much as 25: read from its digits,
    // as the tightening start reads it for the step's target.
    const int breakPoint = convDecimalToHundredths(getParameterValue(QStringLiteral("breakPoint")).toString());
    QVariantMap event { { QStringLiteral("presetNo"), 1 } };
    switch (verdict) {
    case Verdict::Ok:
        // A break point of 12.5 is held as 1250: the text shows 12.5Nm and "convertedTorque"
        // carries 1250. The other verdicts carry no torque.
        event.insert(QStringLiteral("abstract"),
            QStringLiteral("Status: OK,  Break point: %1Nm").arg(breakPoint / 100.0, 0, 'g', 6));
        event.insert(QStringLiteral("convertedTorque"), breakPoint);
        break;
    case Verdict::Nok:
        event.insert(QStringLiteral("abstract"), QStringLiteral("Status: NOK"));
        break;
    case Verdict::WrongSerial:
        event.insert(QStringLiteral("abstract"), QStringLiteral("Status: WRONG SERIAL"));
        break;
    }
    return report(event, verdict == Verdict::Ok ? c_ok : c_nok);
}

void DCmdListenTohnichi::sendJudgement(int torque, int angle)
{
    // Nothing waits on the answer, and its failure ends nothing: the
    // wrench's display is no part of the result.
    addInstruction(c_device, QStringLiteral("sendJudgement"),
        { { QStringLiteral("torque"), torque }, { QStringLiteral("angle"), angle } }, c_judgementTimeoutMs);
}

bool DCmdListenTohnichi::serialMatches(const QByteArray &field)
{
    const QString serial = getParameterValue(QStringLiteral("serial"), QString()).toString();
    // With no serial configured each line counts as another wrench's, so it ends as WRONG SERIAL
    // or is dropped by "ignore".
    if (serial.isEmpty()) {
        D_LOG(critical) << "ERROR: Serial number not provided in configuration";
        return false;
    }
    // Only the part before the first zero byte counts: a field of "123A" followed by zero bytes
    // matches the serial "123A". The comparison is exact, including case and spaces.
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end)) == serial;
}

// Relies on receiveEventData having stored the frame id already. It returns true whatever becomes
// of the update.
bool DCmdListenTohnichi::report(QVariantMap event, int status)
{
    event.insert(QStringLiteral("status"), status);
    event.insert(QStringLiteral("eventCountNo"), m_lastFrameId);
    stampToolIdentity(*this, event);
    commandUpdateResult(c_eventData, event);
    return true;
}

} // namespace TohnichiTool
