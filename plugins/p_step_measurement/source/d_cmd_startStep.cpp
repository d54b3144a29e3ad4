/*
 * Runs one measurement step: it judges values read from a measuring tool against two limits and
 * reports the outcome to the sequence. onListeningEntered announces the action and starts
 * listening; rplEventData then takes the replies, and a judged value either ends the action or
 * uses up a retry. Ending means closing the readings and submitting TrStepDone, after which
 * stepDone and reportEnd send the map built by finalMap. skip and toolLost lead into the same
 * ending. The flags m_valueAccepted, m_skipped and m_toolLost must be set before reportEnd runs,
 * because it and finalMap read them.
 */
#include "d_cmd_startStep.h"

#include "listening_states_machine.h"

#include <utilities/logging/d_utilities_log.h>
#include <tool_steps/tool_step_texts.h>

#include <QLocale>
#include <QScxmlStateMachine>

#include <algorithm>
#include <cmath>

using namespace ToolStep;

namespace MeasurementStep {

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_status = QStringLiteral("status");
const QString c_results = QStringLiteral("results");
const QString c_abstract = QStringLiteral("abstract");
const QString c_extractedValue = QStringLiteral("extractedValue");
const QString c_trStepDone = QStringLiteral("TrStepDone");
const QString c_between = QStringLiteral("BTW");
//! Limits at or beyond these are shown as missing; the judgement still uses them.
const double c_shownLowerLimit = -99999.0;
const double c_shownUpperLimit = 99999.0;

// The tolerance is one part in 10^12 of the smaller magnitude. With 12.5001 against 12.5 the left
// side is about 1e8, far above 12.5, so they differ. If either side is zero the minimum is zero,
// and only an exact zero matches.
bool equalsRelatively(double value, double reference)
{
    return std::abs(value - reference) * 1000000000000.0 <= std::min(std::abs(value), std::abs(reference));
}

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DListeningStepCommand(QStringLiteral("Measurement step"), parameters, parent, new MeasurementStatesMachine)
{
}

DCmdStartStep::~DCmdStartStep() = default;

// The new command starts from the member defaults, so no retry count, last frame or outcome of
// this run goes over to it.
QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::readAction(const Action &action)
{
    // QVariant conversions give 0 for a missing or unreadable entry: no retries, and a limit of 0
    // rather than an open one.
    m_retriesLeft = action.getParameter(QStringLiteral("retries")).toInt();
    m_lowerLimit = action.getParameter(QStringLiteral("lowerLimit")).toDouble();
    m_upperLimit = action.getParameter(QStringLiteral("upperLimit")).toDouble();
    m_condition = action.getParameter(QStringLiteral("condition")).toString();
    // An empty condition is replaced here, so checkCondition does not log it as unknown for each
    // value.
    if (m_condition.isEmpty())
        m_condition = c_between;
    return true;
}

bool DCmdStartStep::checkCondition(const QString &condition, double value, double lower, double upper)
{
    // "EQU" and "DIF" take the upper limit as their target and do not look at the lower one.
    if (condition == QLatin1String("EQU"))
        return equalsRelatively(value, upper);
    if (condition == QLatin1String("DIF"))
        return !equalsRelatively(value, upper);
    if (condition == QLatin1String("IEQ"))
        return value <= upper;
    if (condition == QLatin1String("SEQ"))
        return value >= lower;
    // Codes are compared case-sensitively, so "btw" is logged as unknown and then judged between
    // the limits, both inclusive.
    if (condition != c_between) {
        D_STATIC_LOG(info) << "Unknown condition:" << condition << "- defaulting to BTW behavior.";
    }
    return lower <= value && value <= upper;
}

void DCmdStartStep::onListeningEntered()
{
    // One map serves all three events: the entries from startMap stay, while toolsData first holds
    // the field definitions and is then replaced by their values.
    QVariantMap returns = startMap();
    //% "Last measurement"
    QVariantList fields = limitFields(QT_TRID_NOOP("DCmdStartStep_Last_Measurement"));
    //% "Retries left"
    fields.append(fieldDefinition(QStringLiteral("retries"), QT_TRID_NOOP("DCmdStart_Retries"),
        { { QStringLiteral("visible"), false }, { QStringLiteral("proximity"), QStringLiteral("near") } }));
    returns.insert(c_toolsData, toolFieldList(fields));
    sendStepEvent(QStringLiteral("stepStarted"), returns);

    // The comparison is strict, so a limit of exactly -99999 already counts as missing; the same
    // goes for 99999 above.
    const bool lowerShown = m_lowerLimit > c_shownLowerLimit;
    const bool upperShown = m_upperLimit < c_shownUpperLimit;
    returns.insert(c_toolsData,
        QVariantMap { { QStringLiteral("tool.lowerLimit.target"),
                          lowerShown ? valueText(m_lowerLimit, unit()) : noLowerLimitText() },
            { QStringLiteral("tool.lowerLimit.visible"), lowerShown },
            { QStringLiteral("tool.upperLimit.target"),
                upperShown ? valueText(m_upperLimit, unit()) : noUpperLimitText() },
            { QStringLiteral("tool.upperLimit.visible"), upperShown },
            { QStringLiteral("tool.rawValue.target"), QStringLiteral("-") } });
    sendStepEvent(QStringLiteral("actionStarted"), returns);
    sendStepEvent(QStringLiteral("actionReady"), returns);

    // Ordered last, so that the three start events are out before a frame can be judged.
    startToolInstruction(QStringLiteral("startListening"), QVariantMap(),
        DReplyCallback(this, &DCmdStartStep::rplEventData));
}

bool DCmdStartStep::rplEventData(quint64 instructionId, const QVariantMap &reply)
{
    // Replies to another instruction, or without "eventData", are passed over without an error.
    if (instructionId != toolInstructionId() || !reply.contains(QStringLiteral("eventData")))
        return true;
    const QVariantMap eventData = reply.value(QStringLiteral("eventData")).toMap();
    if (!eventData.contains(QStringLiteral("value")) || !eventData.contains(QStringLiteral("frameId"))) {
        D_LOG(critical) << "ERROR: Reply data does not contain value";
        return false;
    }
    // Once the action has ended the sequence keeps the value the step reported.
    if (readingsClosed())
        return true;
    const int frameId = eventData.value(QStringLiteral("frameId")).toInt();
    // Only the latest number is remembered. As it starts at -1, a first frame numbered -1 is
    // dropped as a repeat too.
    if (frameId == m_lastFrameId)
        return true;
    // Noted before the text is parsed, so an unreadable frame uses up its number: a corrected
    // value must come under a new one.
    m_lastFrameId = frameId;

    const QString text = eventData.value(QStringLiteral("value")).toString();
    // The instrument writes a decimal point whatever the station's language.
    QLocale posix = QLocale::c();
    // A comma must not pass as a thousands separator: "12,5" is refused instead of being read as
    // some other number.
    posix.setNumberOptions(QLocale::RejectGroupSeparator);
    bool isNumber = false;
    const double value = posix.toDouble(text, &isNumber);
    if (!isNumber) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("ERROR: Invalid floating point value received for value: ")
            + text);
        return false;
    }
    // Stored before judging, because outOfRangeText and finalMap take the value from here, failed
    // or accepted.
    m_lastValue = value;
    const bool accepted = checkCondition(m_condition, value, m_lowerLimit, m_upperLimit);
    sendReading(valueText(value, unit()), accepted);

    if (accepted) {
        // Only an accepted value reaches the sequence. The final report follows from the queued
        // chart event, so the parameter update goes out ahead of it.
        storeAcceptedValue(value);
        m_valueAccepted = true;
        closeReadings();
        submitChartEvent(c_trStepDone);
    } else if (m_retriesLeft <= 0) {
        // The retry count is tested before it is lowered, so 2 retries allow three values: two
        // failures leave 1 and then 0, and a third failure ends the action.
        m_valueAccepted = false;
        closeReadings();
        submitChartEvent(c_trStepDone);
    } else {
        // Lowered first, so the reports carry what remains. No chart event is submitted here and
        // the readings stay open: the step goes on listening.
        --m_retriesLeft;
        QVariantMap retry { { c_actionId, actionId() }, { c_stepId, stepId() },
            { c_doneOk, m_valueAccepted || leftByRework() }, { c_status, c_statusFailed },
            { QStringLiteral("retriesLeft"), m_retriesLeft }, { QStringLiteral("actionRetry"), true },
            { c_results, QVariantMap { { c_extractedValue, valueText(value, unit()) } } },
            { c_abstract, outOfRangeText() } };
        sendStepEvent(QStringLiteral("actionFinished"), retry);
        retry.insert(c_toolsData,
            QVariantMap { { QStringLiteral("tool.retries.target"), m_retriesLeft },
                { QStringLiteral("tool.retries.visible"), true } });
        sendStepEvent(QStringLiteral("actionReady"), retry);
    }
    return true;
}

void DCmdStartStep::toolLost()
{
    // reportEnd finishes the step only if it sees this flag, so it is set before the call.
    m_toolLost = true;
    m_valueAccepted = false;
    closeReadings();
    // Reported at once: a failed instruction has the command base finish the command right after.
    reportEnd();
    m_toolLostReported = true;
    submitChartEvent(c_trStepDone);
}

QString DCmdStartStep::outOfRangeText() const
{
    //% "Out of range"
    return qtTrId("DCmdStartStep_out_of_range") + QStringLiteral(": ") + valueText(m_lastValue, unit());
}

QVariantMap DCmdStartStep::finalMap() const
{
    // Leaving by rework counts as OK even without an accepted value.
    const bool doneOk = m_valueAccepted || leftByRework();
    int status = doneOk ? c_statusDone : c_statusFailed;
    // A skip overrides both other statuses, while doneOk keeps its own value.
    if (m_skipped)
        status = c_statusSkip;
    return { { c_doneOk, doneOk }, { c_stepId, stepId() }, { c_actionId, actionId() },
        { c_toolsData, QVariantMap() }, { c_status, status },
        { c_results, QVariantMap { { c_extractedValue, valueText(m_lastValue, unit()) } } },
        { c_abstract, m_valueAccepted ? valueText(m_lastValue, unit()) : outOfRangeText() } };
}

void DCmdStartStep::stepDone()
{
    // A lost tool was reported when it was lost; only the chart is left to end.
    if (m_toolLostReported) {
        // reportEnd has already submitted this event, but ahead of TrStepDone in the queue; it is
        // submitted again now that the step is done.
        submitChartEvent(QStringLiteral("TrStepFinished"));
        return;
    }
    reportEnd();
}

void DCmdStartStep::reportEnd()
{
    const QVariantMap returns = finalMap();
    // The rework exit changes the event's name only; the same map goes out, and goes out again
    // with "stepFinished".
    sendStepEvent(leftByRework() ? QStringLiteral("actionLeaved") : QStringLiteral("actionFinished"), returns);
    // A failed action or a rework exit waits for a skip or the stop; a step that cannot run or lost its tool ends.
    if (m_valueAccepted || m_skipped || m_toolLost || cannotRun()) {
        sendStepFinished(returns);
        submitChartEvent(QStringLiteral("TrStepFinished"));
    }
}

void DCmdStartStep::skip(const QString &command)
{
    Q_UNUSED(command)
    m_valueAccepted = false;
    // Set before either branch, since finalMap takes the skip status from it and reportEnd the
    // permission to finish.
    m_skipped = true;
    closeReadings();
    // A step that waits in PsStepDone (out of retries, or left by rework) reports again, now finished.
    if (statesMachine()->isActive(QStringLiteral("PsStepDone")))
        reportEnd();
    else
        submitChartEvent(c_trStepDone);
}

} // namespace MeasurementStep
