#pragma once

#include "d_abstract_command.h"
#include "d_spindle_answers.h"

/*!
 * "init": brings the multispindle controller to its starting state when
 * the tool is initialised: locks every spindle ("setLock" {"lock": 1})
 * and, once every spindle has answered, reports "doneOk": true only when
 * all of them report "locked" (exactly so).
 */
class DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes a spindle's "setLock" answer: needs "lockStatus".
    bool receiveLockStatus(quint64 instructionId, const QVariantMap &reply);
    //! The lock state of the whole tool; see DSpindleAnswers::state().
    int lowestLockState() const { return m_lockStates.state(); }

private:
    DSpindleAnswers m_lockStates;
};
