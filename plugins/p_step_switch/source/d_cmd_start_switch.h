#pragma once

#include "switch_states_machine.h"

#include <step_frame/d_abstract_step_command.h>

#include <QHash>
#include <QSharedPointer>
#include <QString>

namespace SwitchStep {

/*!
 * "startStep" of the switch step. It asks the runner for the sequence
 * parameters, tests the one named by "parameter" against its actions'
 * conditions in list order, and finishes with "nextStepId": the "output"
 * of the first action whose condition holds, else the output of the
 * "ELSE" action, else "link out" with doneOk false.
 *
 * With "actionType" "numericValue" the value and the comparison values are
 * compared as rounded integers (a half rounds upwards); with
 * "alphanumericValue" as trimmed, upper-cased texts. Any other actionType
 * refuses the start.
 */
class DCmdStartSwitch : public DAbstractStepCommand
{
    Q_OBJECT

public:
    DCmdStartSwitch(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartSwitch(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The condition names and their codes; a name not in it has the code 0 (always holds).
    static const QHash<QString, int> &conditionCodes();
    //! \a value rounded to the nearest integer, a half upwards (2.5 gives 3, -2.5 gives -2).
    static qint64 roundHalfUp(double value);

private:
    void onWaitingInputEntered();
    void cmdRcvSeqParameters(const QVariantMap &data);
    //! Whether an action holds for \a parameters, the sequence parameters; its "output" into \a output.
    bool evaluate(const QVariantMap &parameters, QString &output);
    bool numericTest(int code, qint64 value, const Action &action) const;
    bool textTest(int code, const QVariant &value, const Action &action) const;
    void stepDone();

    QSharedPointer<SwitchStatesMachine> m_statesMachine;
    QString m_actionType;
    QString m_parameter;
    QString m_defaultOutput;
    QString m_chosenOutput;
};

} // namespace SwitchStep
