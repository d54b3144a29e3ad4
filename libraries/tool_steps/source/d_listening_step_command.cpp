/*
 * Turns the requests made to a listening step into events of its chart, and the chart's state
 * entries into calls of the derived class. The constructor wires both directions;
 * executeTheCommand() then reads the step map and sends the first event. Every way to PsStepDone
 * ends in the same stepDone() call, and the flags set on the way tell it why the step ended.
 */
#include <tool_steps/d_listening_step_command.h>

#include <tool_steps/tool_step_texts.h>

#include <sequencer/run/action.h>
#include <utilities/logging/d_utilities_log.h>

#include <QScxmlStateMachine>

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_trStepDone = QStringLiteral("TrStepDone");

} // namespace

// The entry handlers call pure virtual methods, so the chart must not reach PsListening or
// PsStepDone before the derived class is built. The events sent from this class towards them come
// later, from executeTheCommand() and rework().
DListeningStepCommand::DListeningStepCommand(const QString &description, const QVariantMap &parameters,
    QObject *parent, QScxmlStateMachine *chart)
    : DToolStepCommand(description, parameters, parent)
{
    if (!chart) {
        D_LOG(critical) << "DCmdStartStep::DCmdStartStep: Failed to create m_statesMachine";
    } else {
        // The shared pointer takes over the chart, so the caller must not delete it.
        setStatesMachine(QSharedPointer<QScxmlStateMachine>(chart));
        // Handlers are registered before the chart starts, so that no entry is missed.
        onStateEntered(QStringLiteral("PsListening"), [this] { onListeningEntered(); });
        onStateEntered(QStringLiteral("PsStepDone"), [this] {
            if (!statesMachine()) {
                D_LOG(critical) << "DCmdStartStep::stepDone: m_statesMachine is null";
                return;
            }
            // Closed before the report: needsTool() is then false, and a tool instruction ending
            // from here on is not taken for a loss.
            m_readingsClosed = true;
            stepDone();
        });
        startStatesMachine();
    }

    // Declared with or without a chart, which is why the handlers that need one check for it
    // themselves.
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) {
        if (!data.contains(QStringLiteral("parameters")))
            D_LOG(critical) << "ERROR: Sequence parameters does not contain parameter key parameters";
    });
    for (const QString &command : { QStringLiteral("skipStep"), QStringLiteral("skipAction") }) {
        // The command is captured by copy, since the loop's reference is gone when the handler
        // runs.
        declareStepSpecialCommand(command, [this, command](const QVariantMap &data) {
            if (!statesMachine()) {
                D_LOG(critical) << "DCmdStartStep::cmdSkip: m_statesMachine is null";
                return;
            }
            if (isOwnStep(data))
                skip(command);
        });
    }
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { rework(data); });
}

DListeningStepCommand::~DListeningStepCommand() = default;

bool DListeningStepCommand::executeTheCommand()
{
    if (!commandExecute())
        return false;
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::executeTheCommand: m_statesMachine is null";
        return refuseStart(QStringLiteral("the step has no chart"));
    }
    // Must come before the event: the state handlers rely on the ids, unit and flags read here.
    readStepMap();
    // A step that cannot listen ends at once with its not-OK report, and never reaches the tool.
    if (m_cannotRun)
        m_readingsClosed = true;
    // With two actions, for example, TrStepDone is sent instead of TrStartListening. The result is
    // still true, because the failure is reported by stepDone() and not by a refused start.
    submitChartEvent(m_cannotRun ? c_trStepDone : QStringLiteral("TrStartListening"));
    return true;
}

// The action and tool checks both run, so a map wrong in both ways logs both errors. Without
// exactly one action, the action's id, parameter name and unit stay empty.
void DListeningStepCommand::readStepMap()
{
    readCommonStepKeys();
    const QVariantList actions = readActionMaps();
    if (actions.size() != 1) {
        D_LOG(critical) << "ERROR: actions number is incorrect";
        m_cannotRun = true;
    } else {
        const Action action(actions.first().toMap());
        m_actionId = action.id();
        m_saveIn = action.getParameter(QStringLiteral("saveIn")).toString();
        m_unit = action.getParameter(QStringLiteral("unit")).toString();
        if (!readAction(action))
            m_cannotRun = true;
    }
    // Only the role "tool" is ever addressed; another entry would be a tool the step cannot tell apart.
    if (getParameterValue(QStringLiteral("tools"), QVariantMap()).toMap().size() != 1) {
        D_LOG(critical) << "ERROR: Step does not contain tools";
        m_cannotRun = true;
    }
    m_currentActionIndex = getParameterValue(QStringLiteral("currentActionIndex"), QString()).toString();
}

QVariantMap DListeningStepCommand::startMap() const
{
    // Any non-empty index counts as a resume, "0" included; an absent one reads as empty.
    return { { c_stepId, stepId() }, { QStringLiteral("actionsNumber"), 1 }, { c_actionId, m_actionId },
        { QStringLiteral("isContinue"), !m_currentActionIndex.isEmpty() || isContinueReported() } };
}

// The value starts as "out" until sendReading() updates the same "rawValue" field. QT_TRID_NOOP
// only marks an id for translation; fieldDefinition() supplies the text.
QVariantList DListeningStepCommand::limitFields(const char *valueLabelId)
{
    using namespace ToolStep;
    //% "Lower limit"
    return { fieldDefinition(QStringLiteral("lowerLimit"), QT_TRID_NOOP("DCmdStartStep_Lower_Limit")),
        fieldDefinition(
            QStringLiteral("rawValue"), valueLabelId, { { QStringLiteral("proximity"), QStringLiteral("out") } }),
        //% "Upper limit"
        fieldDefinition(QStringLiteral("upperLimit"), QT_TRID_NOOP("DCmdStartStep_Upper_limit")) };
}

// Keys are built as role, field and property: "12.5 V" within the limits sends
// "tool.rawValue.target" = "12.5 V" and "tool.rawValue.proximity" = "in". Closed readings are not
// filtered here, so callers check readingsClosed().
void DListeningStepCommand::sendReading(const QString &valueText, bool within)
{
    sendStepEvent(QStringLiteral("actionChanged"),
        { { c_stepId, stepId() }, { c_actionId, m_actionId },
            { QStringLiteral("toolsData"),
                QVariantMap { { QStringLiteral("tool.rawValue.target"), valueText },
                    { QStringLiteral("tool.rawValue.proximity"),
                        within ? QStringLiteral("in") : QStringLiteral("out") } } } });
}

void DListeningStepCommand::storeAcceptedValue(double value)
{
    // The parameter's name is itself the key: saveIn "depth" with 12.5 sends {"depth": 12.5}.
    if (!m_saveIn.isEmpty())
        sendStepEvent(QStringLiteral("updateSequenceParameters"), { { m_saveIn, value } });
}

// Acts only on an explicit "reworkMode" false; an absent key or true leaves the step running.
void DListeningStepCommand::rework(const QVariantMap &data)
{
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::cmdRework: m_statesMachine is null";
        return;
    }
    // The command carries no step id: it applies to the step whoever sends it.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool() || isOver())
        return;
    // Both flags are set before the event, so stepDone() sees the reason and no reading slips in
    // between.
    m_leftByRework = true;
    m_readingsClosed = true;
    submitChartEvent(c_trStepDone);
}
