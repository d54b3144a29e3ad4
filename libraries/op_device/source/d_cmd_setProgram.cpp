/*
 * Selects a tightening program in up to two exchanges with the controller, each started by one
 * method and finished by a callback. executeTheCommand() fixes the program number and its kind in
 * members and asks for the list; receiveProgramList() checks the number against it and calls
 * selectProgram(); receiveProgramSelected() turns the last answer into the result. The members
 * must be set before the first request, since the later steps read them. The failure paths of the
 * callbacks end in fail().
 */
#include "d_cmd_setProgram.h"

#include <op_device/d_op_device_plugin.h>
#include <op_device/d_op_mid_exchange.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QStringList>

namespace OpDevice {

using namespace OpMidExchange;

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_spindleId = QStringLiteral("spindle_Id");

constexpr int c_midJobListRequest = 30;
constexpr int c_midJobSelect = 38;
constexpr int c_midPsetListRequest = 10;
constexpr int c_midPsetSelect = 18;
// The widths differ by kind: program 9 is sent as "09" for a job and as "009" for a parameter set.
constexpr int c_jobDigits = 2;
constexpr int c_psetDigits = 3;

} // namespace

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tightening program by its number"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("ui16"), QStringLiteral("Program number"));
    declareAParameter(c_spindleId, QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Return true if the command has succeed"),
        QVariant(false));
    // The STANLEY controller only knows jobs; the generic one reads its operation type.
    m_isJob = DOpDevicePlugin::flavourOf(this) == DOpDevicePlugin::Flavour::Stanley;
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    // The parent has to be passed on, because flavourOf() finds the device through it; a clone
    // without a parent would behave as a STANLEY one.
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

uint DCmdSetProgram::spindleId() const
{
    return getParameterValue(c_spindleId).toUInt();
}

bool DCmdSetProgram::fail(const QString &reason)
{
    // Without a reason the failure details are left as they are, so an empty text never replaces
    // them.
    if (!reason.isEmpty())
        setFailureDetails(reason);
    commandUpdateResult(c_cmdSuccess, false);
    return false;
}

QString DCmdSetProgram::notHeldReason() const
{
    //% "the controller does not hold program %1"
    return UserText::filled(QT_TRID_NOOP("OpDevice_the_controller_does_not_hold_program__1"), { QString::number(m_program) });
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;

    const bool generic = DOpDevicePlugin::flavourOf(this) == DOpDevicePlugin::Flavour::Generic;
    // This test comes before "program" is read, so an ignored command succeeds whatever its
    // program number is.
    if (generic && getParameterById(QStringLiteral("ignoreSetProgram"), QMetaType::Bool, false).toBool()) {
        commandUpdateResult(c_cmdSuccess, true);
        return true;
    }

    // Kept in a member because both callbacks need the number after this method has returned.
    m_program = getParameterValue(QStringLiteral("program")).toInt();
    // On the generic device only the exact text "job" selects jobs; a missing or different
    // "opType" means parameter sets. The STANLEY device keeps the value set in the constructor.
    if (generic)
        m_isJob = getParameterValue(QStringLiteral("opType"), QString()).toString() == QLatin1String("job");

    const QVariantMap request = midRequest(m_isJob ? c_midJobListRequest : c_midPsetListRequest, spindleId());
    return addInstruction(driverRole(), sendMidInstruction(), request, c_midTimeoutMs,
               DReplyCallback(this, &DCmdSetProgram::receiveProgramList))
        != 0;
}

// The order of the tests matters: an unknown MID also arrives as an error answer, so it has to be
// recognised before the general error test, which would otherwise end the command instead of
// trying the selection.
bool DCmdSetProgram::receiveProgramList(quint64 instructionId, const QVariantMap &reply)
{
    // The list upload is optional: without one, the controller's answer to the selection decides.
    if (isUnknownMid(reply) || isUnreadable(reply)) {
        D_LOG(info) << "INFO: The controller gives no readable list of its programs"
                    << (isUnreadable(reply) ? "(its answer could not be read)" : "(unknown MID)")
                    << ": program" << m_program << "is selected directly, instructionId =" << instructionId;
        return selectProgram();
    }
    const QVariantMap list = fields(reply);
    // Error 99 has been dealt with above, so what arrives here is a refusal for another reason,
    // and no selection is sent.
    if (responseId(reply) == c_midError) {
        D_LOG(critical) << "ERROR: job request failed" << list.value(QStringLiteral("0"))
                        << "instructionId =" << instructionId;
        //% "the controller refused to list its programs"
        return fail(qtTrId("OpDevice_the_controller_refused_to_list_its_programs"));
    }

    // The field that sorts first is the count of entries, not a program.
    bool found = false;
    // Collected for the log line only; the decision rests on "found".
    QStringList held;
    for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
        // The map sorts its keys as text, so "1" comes before both "10" and "2". With {"1": "02",
        // "2": "03", "3": "05"} the programs held are 3 and 5, and program 2 is not found although
        // the count is 2.
        if (it == list.constBegin())
            continue;
        held.append(QString::number(numberField(it.value())));
        // Compared as 64-bit signed numbers, because the field is unsigned and m_program is
        // signed: in 32 unsigned bits, -1 would equal 4294967295.
        found = found || qint64(numberField(it.value())) == m_program;
    }
    if (!found) {
        D_LOG(critical).noquote() << QStringLiteral("ERROR: The controller does not hold program %1 (it holds: %2), "
                                                    "instructionId = %3")
                                         .arg(m_program)
                                         .arg(held.isEmpty() ? QStringLiteral("none") : held.join(QStringLiteral(", ")))
                                         .arg(instructionId);
        return fail(notHeldReason());
    }
    return selectProgram();
}

bool DCmdSetProgram::selectProgram()
{
    const QVariantMap selection { { QStringLiteral("0"),
        paddedNumber(m_program, m_isJob ? c_jobDigits : c_psetDigits) } };
    addInstruction(driverRole(), sendMidInstruction(),
        midRequest(m_isJob ? c_midJobSelect : c_midPsetSelect, spindleId(), selection), c_midTimeoutMs,
        DReplyCallback(this, &DCmdSetProgram::receiveProgramSelected));
    // The outcome is still open at this point; receiveProgramSelected() settles it.
    return true;
}

bool DCmdSetProgram::receiveProgramSelected(quint64 instructionId, const QVariantMap &reply)
{
    if (responseId(reply) == c_midAccepted) {
        commandUpdateResult(c_cmdSuccess, true);
        return true;
    }
    D_LOG(critical) << "ERROR: set program failed" << fields(reply).value(QStringLiteral("0"))
                    << "instructionId =" << instructionId;
    // Gives -1 when the answer is no error message or its data holds no readable code.
    const int code = errorCode(reply);
    // These codes matter most when the list was skipped: the caller then gets the same reason as
    // for a program missing from the list.
    if (code == c_errorParameterSetNotPresent || code == c_errorJobNotPresent) {
        D_LOG(critical) << "ERROR: The controller does not hold program" << m_program << "(error" << code << ")";
        return fail(notHeldReason());
    }
    if (code >= 0) {
        //% "the controller refused program %1 (error %2)"
        return fail(UserText::filled(QT_TRID_NOOP("OpDevice_the_controller_refused_program__1__error__2_"),
            { QString::number(m_program), QString::number(code) }));
    }
    // No code could be read, so there is no reason to name and only "cmd_success" is set.
    return fail();
}

} // namespace OpDevice
