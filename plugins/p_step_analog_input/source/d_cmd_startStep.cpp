#include "d_cmd_startStep.h"

#include "listening_states_machine.h"

#include <d_utilities_log.h>
#include <tool_step_texts.h>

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
    : DToolStepCommand(QStringLiteral("Analog input step"), parameters, parent)
{
    const QSharedPointer<QScxmlStateMachine> chart(new AnalogInputStatesMachine);
    if (!chart) {
        D_LOG(critical) << "DCmdStartStep::DCmdStartStep: Failed to create m_statesMachine";
    } else {
        setStatesMachine(chart);
        onStateEntered(QStringLiteral("PsListening"), [this] { onListeningEntered(); });
        onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
        startStatesMachine();
    }

    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) {
        if (!data.contains(QStringLiteral("parameters")))
            D_LOG(critical) << "ERROR: Sequence parameters does not contain parameter key parameters";
    });
    declareStepSpecialCommand(QStringLiteral("skipStep"),
        [this](const QVariantMap &data) { cmdSkip(QStringLiteral("skipStep"), data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"),
        [this](const QVariantMap &data) { cmdSkip(QStringLiteral("skipAction"), data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartStep::~DCmdStartStep() = default;

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::executeTheCommand: m_statesMachine is null";
        return refuseStart(QStringLiteral("the step has no chart"));
    }
    readCommonStepKeys();
    bool canListen = readAction(readActionMaps());
    const QVariantMap tools = getParameterValue(QStringLiteral("tools"), QVariantMap()).toMap();
    if (tools.size() != 1) {
        D_LOG(critical) << "ERROR: Step does not contain tools";
        canListen = false;
    }
    m_currentActionIndex = getParameterValue(QStringLiteral("currentActionIndex"), QString()).toString();

    // A step that cannot listen ends at once with its not-OK report, and never reaches the tool.
    if (!canListen)
        m_readingsClosed = true;
    submitChartEvent(canListen ? QStringLiteral("TrStartListening") : c_trStepDone);
    return true;
}

bool DCmdStartStep::readAction(const QVariantList &actions)
{
    if (actions.size() != 1) {
        D_LOG(critical) << "ERROR: actions number is incorrect";
        return false;
    }
    const Action action(actions.first().toMap());
    m_actionId = action.id();
    m_channel = action.getParameter(QStringLiteral("channel")).toString();
    m_saveIn = action.getParameter(QStringLiteral("saveIn")).toString();
    m_unit = action.getParameter(QStringLiteral("unit")).toString();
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

QVariantMap DCmdStartStep::startMap() const
{
    return { { c_stepId, stepId() }, { QStringLiteral("actionsNumber"), 1 }, { c_actionId, m_actionId },
        { QStringLiteral("isContinue"), !m_currentActionIndex.isEmpty() || isContinueReported() } };
}

void DCmdStartStep::onListeningEntered()
{
    QVariantMap returns = startMap();
    returns.insert(c_toolsData,
        toolFieldList({ fieldDefinition(QStringLiteral("lowerLimit"), "DCmdStartStep_Lower_Limit"),
            fieldDefinition(QStringLiteral("rawValue"), "DCmdStartStep_Current_Value",
                { { QStringLiteral("proximity"), QStringLiteral("out") } }),
            fieldDefinition(QStringLiteral("upperLimit"), "DCmdStartStep_Upper_limit") }));
    sendStepEvent(QStringLiteral("stepStarted"), returns);

    returns.insert(c_toolsData,
        QVariantMap { { QStringLiteral("tool.lowerLimit.target"),
                          m_limits.noLower ? noLowerLimitText() : valueText(m_limits.lower, m_unit) },
            { QStringLiteral("tool.upperLimit.target"),
                m_limits.noUpper ? noUpperLimitText() : valueText(m_limits.upper, m_unit) },
            { QStringLiteral("tool.rawValue.target"), m_unit } });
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
    if (m_readingsClosed)
        return true;
    bool isNumber = false;
    const int raw = reply.value(QStringLiteral("value")).toInt(&isNumber);
    if (!isNumber)
        return true;
    const double value = m_convertValues ? m_a * raw + m_b : double(raw);
    m_lastValue = value;
    const bool within = m_limits.lower <= value && value <= m_limits.upper;
    sendStepEvent(QStringLiteral("actionChanged"),
        { { c_stepId, stepId() }, { c_actionId, m_actionId },
            { c_toolsData,
                QVariantMap { { QStringLiteral("tool.rawValue.target"), valueText(value, m_unit) },
                    { QStringLiteral("tool.rawValue.proximity"),
                        within ? QStringLiteral("in") : QStringLiteral("out") } } } });
    if (within) {
        if (!m_saveIn.isEmpty())
            sendStepEvent(QStringLiteral("updateSequenceParameters"), { { m_saveIn, value } });
        m_valueAccepted = true;
        m_readingsClosed = true;
        submitChartEvent(c_trStepDone);
    }
    return true;
}

void DCmdStartStep::toolLost()
{
    m_toolFailed = true;
    m_valueAccepted = false;
    m_readingsClosed = true;
    // Reported at once: a failed instruction has the command base finish the command right after.
    sendFinalReport();
    submitChartEvent(c_trStepDone);
}

QVariantMap DCmdStartStep::finalMap() const
{
    const bool ok = m_valueAccepted || m_leftByRework;
    int status = ok ? c_statusDone : c_statusSkip;
    if (m_toolFailed)
        status = c_statusFailed;
    return { { QStringLiteral("doneOk"), ok }, { c_stepId, stepId() }, { c_actionId, m_actionId },
        { c_toolsData, QVariantMap() }, { QStringLiteral("status"), status },
        { QStringLiteral("results"),
            QVariantMap { { QStringLiteral("extractedValue"),
                m_valueAccepted ? valueText(m_lastValue, m_unit) : QString() } } } };
}

void DCmdStartStep::stepDone()
{
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::stepDone: m_statesMachine is null";
        return;
    }
    m_readingsClosed = true;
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
    if (m_leftByRework)
        sendStepEvent(QStringLiteral("actionLeaved"), returns);
    sendStepFinished(returns);
}

void DCmdStartStep::cmdSkip(const QString &command, const QVariantMap &data)
{
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::cmdSkip: m_statesMachine is null";
        return;
    }
    if (!isOwnStep(data) || m_finalReportSent)
        return;
    m_valueAccepted = false;
    m_readingsClosed = true;
    if (command == QLatin1String("skipAction"))
        m_actionSkipped = true;
    submitChartEvent(c_trStepDone);
}

void DCmdStartStep::cmdRework(const QVariantMap &data)
{
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::cmdRework: m_statesMachine is null";
        return;
    }
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool()
        || m_finalReportSent)
        return;
    m_leftByRework = true;
    m_readingsClosed = true;
    submitChartEvent(c_trStepDone);
}

} // namespace AnalogInputStep
