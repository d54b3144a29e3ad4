#include "d_cmd_startStep.h"

#include "listening_states_machine.h"

#include <utilities/logging/d_utilities_log.h>
#include <tool_steps/tool_step_texts.h>

#include <QScxmlStateMachine>

#include <limits>

using namespace ToolStep;

namespace AnalogInputStep {

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_trStepDone = QStringLiteral("TrStepDone");
//! Raw limits beyond these mean "no limit".
const int c_noLowerLimitBelow = -32766;
const int c_noUpperLimitAbove = 32766;
const double c_infinity = std::numeric_limits<double>::infinity();

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DListeningStepCommand(QStringLiteral("Analog input step"), parameters, parent, new AnalogInputStatesMachine)
{
}

DCmdStartStep::~DCmdStartStep() = default;

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::readAction(const Action &action)
{
    m_channel = action.getParameter(QStringLiteral("channel")).toString();
    m_convertValues = action.getParameter(QStringLiteral("convertValues")).toBool();
    if (m_convertValues) {
        m_a = action.getParameter(QStringLiteral("paramA")).toDouble();
        m_b = action.getParameter(QStringLiteral("paramB")).toDouble();
    }
    m_limits = limitsOf(action.getParameter(QStringLiteral("lowerLimit")).toInt(),
        action.getParameter(QStringLiteral("upperLimit")).toInt(), m_convertValues, m_a, m_b);
    if (m_channel.isEmpty()) {
        D_LOG(critical) << "ERROR: channel is empty";
        return false;
    }
    return true;
}

DCmdStartStep::Limits DCmdStartStep::limitsOf(int lowerRaw, int upperRaw, bool convert, double a, double b)
{
    const bool noLowerRaw = lowerRaw < c_noLowerLimitBelow;
    const bool noUpperRaw = upperRaw > c_noUpperLimitAbove;
    const auto converted = [&](int raw) { return convert ? a * raw + b : double(raw); };
    Limits limits;
    if (!(convert && a < 0.0)) {
        limits.noLower = noLowerRaw;
        limits.noUpper = noUpperRaw;
        limits.lower = noLowerRaw ? -c_infinity : converted(lowerRaw);
        limits.upper = noUpperRaw ? c_infinity : converted(upperRaw);
        return limits;
    }
    // A falling conversion turns the raw upper limit into the lower one.
    limits.noLower = noUpperRaw;
    limits.noUpper = noLowerRaw;
    limits.lower = noUpperRaw ? -c_infinity : converted(upperRaw);
    limits.upper = noLowerRaw ? c_infinity : converted(lowerRaw);
    return limits;
}

void DCmdStartStep::onListeningEntered()
{
    QVariantMap returns = startMap();
    //% "Current value"
    returns.insert(c_toolsData, toolFieldList(limitFields(QT_TRID_NOOP("DCmdStartStep_Current_Value"))));
    sendStepEvent(QStringLiteral("stepStarted"), returns);

    returns.insert(c_toolsData,
        QVariantMap { { QStringLiteral("tool.lowerLimit.target"),
                          m_limits.noLower ? noLowerLimitText() : valueText(m_limits.lower, unit()) },
            { QStringLiteral("tool.upperLimit.target"),
                m_limits.noUpper ? noUpperLimitText() : valueText(m_limits.upper, unit()) },
            { QStringLiteral("tool.rawValue.target"), unit() } });
    sendStepEvent(QStringLiteral("actionStarted"), returns);
    sendStepEvent(QStringLiteral("actionReady"), returns);

    startToolInstruction(QStringLiteral("startListening"), { { QStringLiteral("channel"), m_channel } },
        DReplyCallback(this, &DCmdStartStep::rplEventData));
}

bool DCmdStartStep::rplEventData(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId != toolInstructionId())
        return true;
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::rplEventData: m_statesMachine is null";
        return false;
    }
    if (!reply.contains(QStringLiteral("value"))) {
        D_LOG(critical) << "ERROR: Reply data does not contain value key";
        return false;
    }
    // Once a reading was accepted, or the step is ending, the value the
    // sequence holds must stay the one the step reported.
    if (readingsClosed())
        return true;
    bool isNumber = false;
    const int raw = reply.value(QStringLiteral("value")).toInt(&isNumber);
    if (!isNumber)
        return true;
    const double value = m_convertValues ? m_a * raw + m_b : double(raw);
    m_lastValue = value;
    const bool within = m_limits.lower <= value && value <= m_limits.upper;
    sendReading(valueText(value, unit()), within);
    if (within) {
        storeAcceptedValue(value);
        m_valueAccepted = true;
        closeReadings();
        submitChartEvent(c_trStepDone);
    }
    return true;
}

void DCmdStartStep::toolLost()
{
    m_toolFailed = true;
    m_valueAccepted = false;
    closeReadings();
    // Reported at once: a failed instruction has the command base finish the command right after.
    sendFinalReport();
    submitChartEvent(c_trStepDone);
}

QVariantMap DCmdStartStep::finalMap() const
{
    const bool ok = m_valueAccepted || leftByRework();
    int status = ok ? c_statusDone : c_statusSkip;
    if (m_toolFailed)
        status = c_statusFailed;
    return { { QStringLiteral("doneOk"), ok }, { c_stepId, stepId() }, { c_actionId, actionId() },
        { c_toolsData, QVariantMap() }, { QStringLiteral("status"), status },
        { QStringLiteral("results"),
            QVariantMap { { QStringLiteral("extractedValue"),
                m_valueAccepted ? valueText(m_lastValue, unit()) : QString() } } } };
}

void DCmdStartStep::stepDone()
{
    if (!m_finalReportSent)
        sendFinalReport();
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

void DCmdStartStep::sendFinalReport()
{
    m_finalReportSent = true;
    const QVariantMap returns = finalMap();
    if (!m_actionSkipped)
        sendStepEvent(QStringLiteral("actionFinished"), returns);
    if (leftByRework())
        sendStepEvent(QStringLiteral("actionLeaved"), returns);
    sendStepFinished(returns);
}

void DCmdStartStep::skip(const QString &command)
{
    if (m_finalReportSent)
        return;
    m_valueAccepted = false;
    closeReadings();
    if (command == QLatin1String("skipAction"))
        m_actionSkipped = true;
    submitChartEvent(c_trStepDone);
}

} // namespace AnalogInputStep
