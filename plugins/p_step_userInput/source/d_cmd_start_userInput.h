#pragma once

#include "user_input_states_machine.h"

#include <step_frame/d_abstract_step_command.h>

#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DMediaData;

namespace UserInputStep {

/*!
 * "startStep" of the user-input step.
 *
 * The prompt goes to the step's panel as "stepReturn" {"placeholderText",
 * "instructionMessage", "imageSource", "text"} once the sequence
 * parameters arrive; each answer comes as "userInput". By "actionType":
 * - "number": a base-10 integer tested by the first action's "condition"
 *   against its "limit1" (lower) and "limit2" (upper);
 * - "string": matched against each action's "reg_string"; "operator"
 *   "AND" wants every pattern, anything else one;
 * - "none": any answer that is not empty.
 * An accepted answer is stored into the sequence parameter "saveIn" and
 * ends the step; a refused one goes back to the panel as "stepReturn"
 * {"errorMessage", "dummy"}, "dummy" numbering the refusals so that two
 * equal ones both reach the panel. Only the panel's maps carry "dummy":
 * it would otherwise be stored as a sequence parameter of the run.
 *
 * Refused starts: an "actionType" not among the three, and "number" with
 * no action (every answer could only fail).
 */
class DCmdStartUserInput : public DAbstractStepCommand
{
    Q_OBJECT

public:
    DCmdStartUserInput(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartUserInput(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    void cmdRcvUserInput(const QVariantMap &data);
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    void stepDone();

    void answerNumber(const QString &answer);
    void answerString(const QString &answer);
    void answerNone(const QString &answer);
    //! Takes the answer: stores it, sets doneOk and ends the step.
    void accept(const QVariant &value);
    //! "stepReturn" {"errorMessage": \a message, "dummy": the next number}.
    void refuse(const QString &message);
    //! The step's "errorMessage", default "Invalid input value".
    QString stepErrorMessage() const;

    QSharedPointer<UserInputStatesMachine> m_statesMachine;
    QMap<QString, int> m_conditionCodes;
    QString m_saveIn;
    QString m_operator;
    QString m_actionType;
    QSharedPointer<Action> m_currentAction;
    QPointer<DMediaData> m_mediaData;
    QString m_lastAnswer;
    QString m_restoredText;
    bool m_skipped = false;
    bool m_reworkEnded = false;
    //! An answer was taken: later ones, still on their way, change nothing.
    bool m_answered = false;
};

} // namespace UserInputStep
