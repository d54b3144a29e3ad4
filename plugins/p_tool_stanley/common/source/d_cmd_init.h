#pragma once

#include "d_abstract_command.h"

/*!
 * "init": brings the tool to its starting state, locked, when its
 * connection comes up.
 *
 * Sends "setLock" {"lock": 1, "spindle_Id"} to the device (spindle 1
 * unless the instruction or the tool names another) and answers "doneOk":
 * true only when the device reports "lockStatus" "locked". It never
 * unlocks.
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

    //! Takes the device's "setLock" reply: needs "lockStatus".
    bool receiveLockStatus(quint64 instructionId, const QVariantMap &reply);
};
