/*
 * Turns a step's order into members, events and a final report. The read methods copy the order's
 * keys into members such as m_stepId, which the event and report methods then use, so the keys
 * have to be read before the first event goes out. Progress events all pass through
 * sendStepEvent(), which hands them to the command base as results. Two flags, m_startRefused and
 * m_finished, decide in runSpecialCommand() whether a special command still reaches its handler.
 * The optional chart is set first, then given its entry handlers, then started, and only then fed
 * with events.
 */
#include <step_frame/d_abstract_step_command.h>

#include <plugins_management/commands/d_order.h>
#include <utilities/logging/d_state_tracer.h>
#include <utilities/d_utilities.h>

#include <QScxmlStateMachine>

namespace {

const QString c_startName = QStringLiteral("startStep");
const QString c_stopName = QStringLiteral("stopStep");
const QString c_eventType = QStringLiteral("eventType");
const QString c_returns = QStringLiteral("returns");
const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_status = QStringLiteral("status");

} // namespace

DAbstractStepCommand::DAbstractStepCommand(const QString &description, const QVariantMap &parameters,
                                           QObject *parent, KeepAlive keepAlive)
    : DAbstractCommand(c_startName, c_stopName, parameters, parent)
{
    setDescription(description);
    declareAParameter(QStringLiteral("parameters"), QStringLiteral("vart"), QStringLiteral("Parameters of the step"),
                      QString());
    declareAResult(c_eventType, QStringLiteral("strg"), QStringLiteral("Return the type of the event"));
    declareAResult(c_returns, QStringLiteral("varM"), QStringLiteral("Return the state of the step"));
    // The callback gets the method, not a finished map, so a "running" event carries the step id
    // held when it is built; until the keys are read that id is empty.
    if (keepAlive == KeepAlive::Running)
        declareAKeepAliveCallback(DKeepAliveCallback(this, &DAbstractStepCommand::keepAliveData));
}

// m_traced is set only by a traced start, so a chart that was never started, or started without
// tracing, has nothing to release here.
DAbstractStepCommand::~DAbstractStepCommand()
{
    // The trace registry holds the chart too: let go of it, so that the
    // chart goes with its command and not at the end of the process.
    if (m_chart && m_traced)
        stopStateMachineTracing(m_chart);
}

bool DAbstractStepCommand::finishTheCommand(bool &done)
{
    return commandFinish(done);
}

void DAbstractStepCommand::linkWithItsOrder(QObject *order)
{
    DAbstractCommand::linkWithItsOrder(order);
    // The cast gives null for a null order or an object of another type; m_runnerId then keeps its
    // former value, a null id at first.
    if (const DOrder *running = qobject_cast<const DOrder *>(order))
        m_runnerId = running->source();
}

QVariantMap DAbstractStepCommand::keepAliveData() const
{
    return { { c_eventType, QStringLiteral("running") }, { c_returns, QVariantMap { { c_stepId, m_stepId } } } };
}

QSharedPointer<Action> DAbstractStepCommand::actionAt(int index) const
{
    // value() gives a null pointer for an index outside the list, such as -1 or actionCount(), so
    // callers test the result and not the index.
    return m_actions.m_items.value(index);
}

void DAbstractStepCommand::readCommonStepKeys()
{
    m_label = getParameterValue(QStringLiteral("label")).toString();
    readStepIdAndFlags();
}

void DAbstractStepCommand::readStepIdAndFlags()
{
    // The id is kept as text whatever its type in the step map: 12 becomes "12", the form that
    // isOwnStep() compares with.
    m_stepId = getParameterValue(QStringLiteral("id")).toString();
    m_reworkMode = getParameterValue(QStringLiteral("reworkMode"), false).toBool();
    m_isContinue = getParameterValue(QStringLiteral("isContinue"), false).toBool();
}

QVariantList DAbstractStepCommand::readActionMaps() const
{
    return getParameterValue(QStringLiteral("actions")).toList();
}

int DAbstractStepCommand::buildActionList(const QVariantList &actionMaps)
{
    int appended = 0;
    for (int i = 0; i < actionMaps.size(); ++i) {
        const QVariant &entry = actionMaps.at(i);
        // Skipped elements leave no gap, so positions can shift: from a map, the number 5 and a
        // second map, two actions are built, and the second map is at actionAt(1) while the log
        // names index 1 for the number.
        if (!entry.canConvert<QVariantMap>() || entry.isNull()) {
            D_LOG(critical).noquote() << "ERROR: Action is null at index" << i;
            continue;
        }
        m_actions.append(QSharedPointer<Action>::create(entry.toMap()));
        ++appended;
    }
    return appended;
}

bool DAbstractStepCommand::refuseStart(const QString &reason)
{
    D_LOG(critical).noquote() << QStringLiteral("ERROR: ") + reason;
    // Set before the event goes out, so that a special command arriving in answer to it is already
    // ignored.
    m_startRefused = true;
    sendStepEvent(QStringLiteral("stepStarted"), { { c_stepId, m_stepId },
                                                   { QStringLiteral("actionsNumber"), 0 },
                                                   { QStringLiteral("errorOccurred"), true },
                                                   { QStringLiteral("message"), reason } });
    return true;
}

void DAbstractStepCommand::sendStepEvent(const QString &eventType, const QVariantMap &returns)
{
    // Nothing is compared here; dropping a repeat is left to the command base. Two requests in a
    // row with the same values, empty ones included, therefore count as one.
    commandUpdateResults({ { c_eventType, eventType }, { c_returns, returns } });
}

void DAbstractStepCommand::sendStepStarted(int actionsNumber, const QVariantMap &extra)
{
    // The caller's entries go in first, so the step's own keys win: an "actionsNumber" of 9 in
    // extra is replaced when the argument says 3.
    QVariantMap returns = extra;
    returns.insert(c_stepId, m_stepId);
    returns.insert(QStringLiteral("actionsNumber"), actionsNumber);
    returns.insert(QStringLiteral("isContinue"), isContinueReported());
    sendStepEvent(QStringLiteral("stepStarted"), returns);
}

void DAbstractStepCommand::sendUpdateSequenceParameters(const QVariantMap &values)
{
    sendStepEvent(QStringLiteral("updateSequenceParameters"), values);
}

bool DAbstractStepCommand::storeSequenceParameter(const QString &name, const QVariant &value, const QString &context)
{
    if (name.isEmpty()) {
        D_LOG(warning).noquote() << "WARNING:" << context << ": saveIn variable is empty, the value is not stored";
        return false;
    }
    sendUpdateSequenceParameters({ { name, value } });
    return true;
}

QVariantMap DAbstractStepCommand::finalReturns(const QVariantMap &results) const
{
    // m_doneOk is read at this moment and starts as false, so setDoneOk(true) has to come before
    // this call for the step to be reported as good.
    return { { c_stepId, m_stepId },
             { c_doneOk, m_doneOk },
             { QStringLiteral("toolsData"), QVariantMap() },
             { QStringLiteral("results"), results } };
}

void DAbstractStepCommand::sendActionEvents(const QVariantMap &returns, const QString &actionId, bool doneOk,
                                            int status, const QVariantMap &extra)
{
    // Later inserts win: extra replaces entries of returns, and the three arguments replace both.
    // The doneOk given here is the action's own and leaves the step's m_doneOk as it is.
    QVariantMap actionReturns = returns;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        actionReturns.insert(it.key(), it.value());
    actionReturns.insert(c_actionId, actionId);
    actionReturns.insert(c_doneOk, doneOk);
    actionReturns.insert(c_status, status);
    sendStepEvent(QStringLiteral("actionStarted"), actionReturns);
    sendStepEvent(QStringLiteral("actionReady"), actionReturns);
    sendStepEvent(QStringLiteral("actionFinished"), actionReturns);
}

// Works from the raw step map and not from actions(), so it needs no buildActionList(). With the
// ids 7 and 8 it sends six events and returns a map whose "actionId" is "8"; with no action to
// report, returns comes back unchanged.
QVariantMap DAbstractStepCommand::sendActionMapEvents(QVariantMap returns, int status, const QVariantMap &extra)
{
    // A step map without "actions" simply reports none.
    const QVariantList actionMaps = getParameterValue(QStringLiteral("actions"), QVariantList()).toList();
    for (const QVariant &entry : actionMaps) {
        // An element that is no map becomes an empty one here, and so fails the "id" test below
        // without a case of its own.
        const QVariantMap action = entry.toMap();
        if (!action.contains(QStringLiteral("id")))
            continue;
        returns.insert(c_actionId, action.value(QStringLiteral("id")).toString());
        returns.insert(c_status, status);
        // Inserted after "actionId" and "status", so extra wins over them, unlike in
        // sendActionEvents(). Its entries also stay in returns for the following actions and for
        // the caller.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            returns.insert(it.key(), it.value());
        sendStepEvent(QStringLiteral("actionStarted"), returns);
        sendStepEvent(QStringLiteral("actionReady"), returns);
        sendStepEvent(QStringLiteral("actionFinished"), returns);
    }
    return returns;
}

void DAbstractStepCommand::sendFinalReportInOneMap(QVariantMap returns, int status, const QVariantMap &extra,
                                                   bool withActions)
{
    if (withActions)
        returns = sendActionMapEvents(returns, status, extra);
    sendStepFinished(returns);
}

void DAbstractStepCommand::sendStepFinished(const QVariantMap &returns)
{
    if (m_finished) {
        D_LOG(warning).noquote() << "WARNING: step" << m_stepId << "has finished already, nothing more is reported";
        return;
    }
    // Set before the event is sent, so that anything the event sets off already finds the step
    // ended and cannot report it a second time.
    m_finished = true;
    sendStepEvent(QStringLiteral("stepFinished"), returns);
}

void DAbstractStepCommand::declareStepSpecialCommand(const QString &name,
                                                     const std::function<void(const QVariantMap &)> &handler)
{
    // The name and handler are captured by value because the command arrives long after this call
    // has returned. The flags are tested on arrival, not at declaration.
    declareSpecialCommand(name, DSpecialCommandHandler(this, [this, name, handler](const QUuid &, const QString &,
                                                                                   const QVariantMap &data) {
                              runSpecialCommand(name, data, handler);
                          }));
}

void DAbstractStepCommand::declareRunnerSpecialCommand(const QString &name,
                                                       const std::function<void(const QVariantMap &)> &handler)
{
    declareSpecialCommand(name, DSpecialCommandHandler(this, [this, name, handler](const QUuid &sender, const QString &,
                                                                                   const QVariantMap &data) {
                              // m_runnerId is read when the command arrives: a step declares its
                              // commands in its constructor, before linkWithItsOrder() has stored
                              // the runner.
                              if (sender != m_runnerId) {
                                  D_LOG(critical).noquote()
                                      << "ERROR: the command" << name << "from" << sender.toString()
                                      << "is not from the step's runner" << m_runnerId.toString() << ": ignored";
                                  return;
                              }
                              runSpecialCommand(name, data, handler);
                          }));
}

void DAbstractStepCommand::runSpecialCommand(const QString &name, const QVariantMap &data,
                                             const std::function<void(const QVariantMap &)> &handler)
{
    if (m_startRefused || m_finished) {
        // The run hands a new parameter to every step it holds, those done
        // too: nothing for the operator's message bar.
        D_LOG(debug).noquote() << "Step" << m_stepId << (m_finished ? "has finished" : "was refused")
                              << ": the command" << name << "is ignored";
        return;
    }
    handler(data);
}

bool DAbstractStepCommand::isOwnStep(const QVariantMap &data) const
{
    // A missing "stepId" reads as an empty text, so it matches only while the step's own id is
    // empty.
    return data.value(c_stepId).toString() == m_stepId;
}

void DAbstractStepCommand::setStatesMachine(const QSharedPointer<QScxmlStateMachine> &chart)
{
    m_chart = chart;
}

void DAbstractStepCommand::startStatesMachine(bool traced)
{
    // A step without a chart may call this; nothing is started or traced.
    if (!m_chart)
        return;
    m_chart->start();
    if (traced) {
        // Tells the destructor that the trace registry shares the chart and has to let go of it.
        m_traced = true;
        traceStateMachineChanges(m_chart);
    }
}

bool DAbstractStepCommand::onStateEntered(const QString &state, const std::function<void()> &handler)
{
    // With false, stateNames() lists the states that contain others too, not just the innermost
    // ones, so a handler can be tied to a compound state. The test makes a misspelt name show at
    // once instead of leaving a handler that never runs.
    if (!m_chart || !m_chart->stateNames(false).contains(state)) {
        D_LOG(critical).noquote() << "ERROR: the chart has no state" << state;
        return false;
    }
    // The chart signals both entry (true) and exit (false), hence the filter. Passing this as
    // context ends the connection with the command, even if the chart lives on elsewhere.
    m_chart->connectToState(state, this, [handler](bool active) {
        if (active)
            handler();
    });
    return true;
}

void DAbstractStepCommand::submitChartEvent(const QString &event)
{
    if (!m_chart) {
        D_LOG(critical).noquote() << "ERROR: step" << m_stepId << "has no chart for the event" << event;
        return;
    }
    // An event that no active state has a transition for is dropped by the chart, with no log from
    // here.
    m_chart->submitEvent(event);
}
