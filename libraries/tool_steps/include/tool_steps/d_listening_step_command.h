#pragma once

#include <tool_steps/d_tool_step_command.h>

#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class Action;
class QScxmlStateMachine;

/*!
 * The command base of a step whose single action listens to its tool
 * ("startListening") until a reading is accepted: the analog-input and
 * measurement steps, on the listening chart of this library (PsStart,
 * PsListening and PsStepDone in PsWorking, Final_1).
 *
 * The base reads the step map: exactly one action (its parameters read by
 * readAction()) and exactly one tool, else the step cannot run and ends at
 * once through PsStepDone, never reaching the tool. It declares the
 * special commands: "UpdateSequenceParameters" (only checked), "skipStep"
 * and "skipAction" (the step's skip()), "rework" (with "reworkMode"
 * false, the step is left by rework and ends through TrStepDone).
 *
 * Once the step is done with its readings (closeReadings()), later
 * readings count no more: the value the sequence holds is the one the
 * step reported.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DListeningStepCommand : public DToolStepCommand
{
    Q_OBJECT

public:
    /*!
     * A step of \a description on \a chart (a compiled listening chart,
     * held by the command); a null chart is logged and every entry point
     * then finds it missing.
     */
    DListeningStepCommand(const QString &description, const QVariantMap &parameters, QObject *parent,
                          QScxmlStateMachine *chart);
    ~DListeningStepCommand() override;

    //! Reads the step map and starts the chart; the start is refused only without a chart.
    bool executeTheCommand() override;

protected:
    bool needsTool() const override { return !m_readingsClosed; }

    //! Reads the single action; false (after its log line) when the step cannot listen.
    virtual bool readAction(const Action &action) = 0;
    //! Entry of PsListening: the start events, then startToolInstruction().
    virtual void onListeningEntered() = 0;
    //! Entry of PsStepDone: the final report.
    virtual void stepDone() = 0;
    //! "skipStep" or "skipAction" (\a command) for this step.
    virtual void skip(const QString &command) = 0;
    //! Whether the step has sent its final "stepFinished": a rework exit then changes nothing.
    virtual bool isOver() const = 0;

    QString actionId() const { return m_actionId; }
    QString saveIn() const { return m_saveIn; }
    QString unit() const { return m_unit; }
    //! The step map could not run: the step ends at once through PsStepDone.
    bool cannotRun() const { return m_cannotRun; }
    bool leftByRework() const { return m_leftByRework; }
    bool readingsClosed() const { return m_readingsClosed; }
    //! From now on no reading counts.
    void closeReadings() { m_readingsClosed = true; }

    //! {"stepId", "actionsNumber": 1, "actionId", "isContinue"}; a resume inside the step is a continue too.
    QVariantMap startMap() const;
    //! The lower limit, value and upper limit fields of "stepStarted", the value's label \a valueLabelId.
    static QVariantList limitFields(const char *valueLabelId);
    //! "actionChanged" with the reading's text \a valueText, "in" the limits or "out".
    void sendReading(const QString &valueText, bool within);
    //! "updateSequenceParameters" {saveIn: \a value} when the action names a parameter.
    void storeAcceptedValue(double value);

private:
    void readStepMap();
    void rework(const QVariantMap &data);

    QString m_actionId;
    QString m_saveIn;
    QString m_unit;
    QString m_currentActionIndex;
    bool m_cannotRun = false;
    bool m_leftByRework = false;
    bool m_readingsClosed = false;
};
