#pragma once

#include <sequencer/run/action.h>
#include <plugins_management/commands/d_abstract_command.h>

#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QScxmlStateMachine;

/*!
 * The base of every step's command: "startStep", ended by "stopStep".
 *
 * Its constructor declares what every step declares: the description, the
 * parameter "parameters" ("vart", default an empty text), the results
 * "eventType" ("strg") and "returns" ("varM"), and, unless told otherwise,
 * the keep-alive map {"eventType": "running", "returns": {"stepId"}}. A
 * step's constructor then builds its chart (setStatesMachine()) and
 * declares its special commands (declareStepSpecialCommand()).
 *
 * Each "startStep" runs in a clone of the prototype that the plug-in
 * declared. A step's executeTheCommand() follows one course:
 *
 * \code
 * if (!commandExecute())
 *     return false;
 * readCommonStepKeys();                 // "label", "id", "reworkMode", "isContinue"
 * buildActionList(readActionMaps());    // "actions"
 * if (bad)
 *     return refuseStart(QStringLiteral("action does not have a correct type"));
 * sendStepStarted(actionCount());
 * submitChartEvent(QStringLiteral("TrStartInput"));
 * return true;
 * \endcode
 *
 * Progress goes to the step runner as events, {"eventType", "returns"}
 * maps sent with sendStepEvent() as intermediate replies of "startStep";
 * two equal maps in a row reach the runner once. The final report is
 * sendActionEvents() for each completed action, then sendStepFinished().
 *
 * Once "stepFinished" is out, or the start was refused, the special
 * commands declared with declareStepSpecialCommand() are no longer run: an
 * answer that arrives late (the runner's reply to the step's own store of
 * a sequence parameter, a second validation) cannot report the step again.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DAbstractStepCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    //! Whether the order's silence is filled with "running" events.
    enum class KeepAlive { Running, None };

    DAbstractStepCommand(const QString &description, const QVariantMap &parameters, QObject *parent,
                         KeepAlive keepAlive = KeepAlive::Running);
    ~DAbstractStepCommand() override;

    //! The command base's finish: last results out, outstanding tool instructions stopped.
    bool finishTheCommand(bool &done) override;
    //! As the base, and keeps the endpoint that sent "startStep" (runnerId()).
    void linkWithItsOrder(QObject *order) override;

    //! The endpoint that sent "startStep": the step's runner; null before the order runs.
    QUuid runnerId() const { return m_runnerId; }

    //! {"eventType": "running", "returns": {"stepId": the step id}}.
    QVariantMap keepAliveData() const;

    // The step map's common keys, read by readCommonStepKeys() ----------------

    QString stepId() const { return m_stepId; }
    QString label() const { return m_label; }
    bool reworkMode() const { return m_reworkMode; }
    bool isContinue() const { return m_isContinue; }
    //! What "stepStarted" reports as "isContinue": a resumed run or a rework.
    bool isContinueReported() const { return m_isContinue || m_reworkMode; }

    //! The step's result, sent as "doneOk" in the final report.
    bool doneOk() const { return m_doneOk; }
    void setDoneOk(bool doneOk) { m_doneOk = doneOk; }

    //! The step's actions, one per element of "actions".
    OLM_Action &actions() { return m_actions; }
    const OLM_Action &actions() const { return m_actions; }
    int actionCount() const { return m_actions.m_items.size(); }
    //! The action at \a index; null when there is none.
    QSharedPointer<Action> actionAt(int index) const;

    //! Whether the start was refused with refuseStart().
    bool isStartRefused() const { return m_startRefused; }
    //! Whether "stepFinished" went out.
    bool hasFinished() const { return m_finished; }

    //! The chart; null for a step without one.
    QSharedPointer<QScxmlStateMachine> statesMachine() const { return m_chart; }

    //! The three action statuses of a step's end.
    static constexpr int c_statusDone = Action::DONE;
    static constexpr int c_statusFailed = Action::FAILED;
    static constexpr int c_statusSkip = Action::SKIP;

protected:
    // Start -------------------------------------------------------------------

    //! Reads "label" and "id" (no default), "reworkMode" and "isContinue" (default false).
    void readCommonStepKeys();
    //! Reads "id" (no default), "reworkMode" and "isContinue" (default false): a step without label.
    void readStepIdAndFlags();
    //! The step map's "actions" as a list (logged by the command base when absent).
    QVariantList readActionMaps() const;
    /*!
     * Appends one Action per element of \a actionMaps, in order; an element
     * that is no map is logged with its index and skipped. Returns the
     * number appended.
     */
    int buildActionList(const QVariantList &actionMaps);

    /*!
     * Refuses the start so that the runner learns it: logs "ERROR: " and
     * \a reason, and sends "stepStarted" {"stepId", "actionsNumber": 0,
     * "errorOccurred": true, "message": \a reason}, which the runner takes
     * as an abort of the run. Returns what executeTheCommand() returns then:
     * true, so that the refusal goes out as an event and the order waits for
     * the runner's "stopStep" like any other step's.
     */
    bool refuseStart(const QString &reason);

    // Events ------------------------------------------------------------------

    //! Sends {"eventType": \a eventType, "returns": \a returns}; a map equal to the last one is not sent again.
    void sendStepEvent(const QString &eventType, const QVariantMap &returns);
    //! "stepStarted" {"stepId", "actionsNumber", "isContinue"} and \a extra's entries.
    void sendStepStarted(int actionsNumber, const QVariantMap &extra = QVariantMap());
    //! "updateSequenceParameters" with \a values to store; an empty map only asks for every parameter.
    void sendUpdateSequenceParameters(const QVariantMap &values = QVariantMap());
    /*!
     * Stores \a value under the sequence parameter \a name; an empty name
     * stores nothing (a value under an empty name would be recorded as
     * sequence data of the run) and logs a warning that names \a context.
     * Returns whether it was sent.
     */
    bool storeSequenceParameter(const QString &name, const QVariant &value, const QString &context);

    // Final report ------------------------------------------------------------

    //! {"stepId", "doneOk", "toolsData": {}, "results": \a results}.
    QVariantMap finalReturns(const QVariantMap &results = QVariantMap()) const;
    /*!
     * "actionStarted", "actionReady" and "actionFinished", in this order,
     * each a copy of \a returns with "actionId" \a actionId, "doneOk"
     * \a doneOk and "status" \a status (and \a extra's entries).
     */
    void sendActionEvents(const QVariantMap &returns, const QString &actionId, bool doneOk, int status,
                          const QVariantMap &extra = QVariantMap());
    /*!
     * For the steps that keep no action list: the action events of each
     * element of the step map's "actions" that has an "id", "actionId" and
     * "status" \a status (and \a extra's entries) set in \a returns
     * itself. Returns that map, which thus carries the last reported
     * action's entries, as "stepFinished" reports them.
     */
    QVariantMap sendActionMapEvents(QVariantMap returns, int status, const QVariantMap &extra = QVariantMap());
    /*!
     * "stepFinished" with \a returns; from then on the step's special
     * commands are no longer run. A second call sends nothing (logged):
     * a step ends once.
     */
    void sendStepFinished(const QVariantMap &returns);
    /*!
     * The final report of a step that fills one map action after action:
     * for each element of the step map's "actions" that is a map with an
     * "id", in order, sets "actionId" (as text), "status" \a status and
     * \a extra's entries in \a returns and sends the three action events
     * with it; then "stepFinished" with \a returns, which so carries the
     * fields of the last action reported. Without \a withActions only
     * "stepFinished" goes out.
     */
    void sendFinalReportInOneMap(QVariantMap returns, int status, const QVariantMap &extra = QVariantMap(),
                                 bool withActions = true);

    // Special commands --------------------------------------------------------

    /*!
     * Declares \a handler for the special command \a name, run while the
     * step is under way: not after a refused start nor once "stepFinished"
     * is out (such a command is logged and ignored).
     */
    void declareStepSpecialCommand(const QString &name, const std::function<void(const QVariantMap &)> &handler);
    /*!
     * As declareStepSpecialCommand(), and run only when the command comes
     * from the step's runner (runnerId()); from any other endpoint it is
     * logged and ignored. For the commands whose data the step acts on
     * outside itself (a file path to move, for instance).
     */
    void declareRunnerSpecialCommand(const QString &name, const std::function<void(const QVariantMap &)> &handler);
    //! Whether \a data's "stepId", as text, is this step's id.
    bool isOwnStep(const QVariantMap &data) const;

    // Chart -------------------------------------------------------------------

    /*!
     * Takes \a chart as the step's chart, not started yet: connect its entry
     * handlers with onStateEntered(), then startStatesMachine(). The chart
     * has no parent: the command holds it.
     */
    void setStatesMachine(const QSharedPointer<QScxmlStateMachine> &chart);
    /*!
     * Starts the chart (it enters its initial state and waits) and, when
     * \a traced, attaches the state tracing of the trace log.
     */
    void startStatesMachine(bool traced = true);
    //! Runs \a handler each time the chart enters \a state; false when the chart has no such state.
    bool onStateEntered(const QString &state, const std::function<void()> &handler);
    //! Submits \a event to the chart; it is handled from the event loop once the caller returns.
    void submitChartEvent(const QString &event);

private:
    void runSpecialCommand(const QString &name, const QVariantMap &data,
                           const std::function<void(const QVariantMap &)> &handler);

    QUuid m_runnerId;
    QString m_stepId;
    QString m_label;
    bool m_reworkMode = false;
    bool m_isContinue = false;
    bool m_doneOk = false;
    bool m_startRefused = false;
    bool m_finished = false;
    bool m_traced = false;
    OLM_Action m_actions;
    QSharedPointer<QScxmlStateMachine> m_chart;
};
