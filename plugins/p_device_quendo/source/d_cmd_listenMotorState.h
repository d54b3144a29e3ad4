#pragma once

#include "d_abstract_command.h"

/*!
 * "listenMotorRunState": Reports, on every reading of the motor-run register, whether the motor runs; recurrent until
 * "stopListening".
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdListenMotorRun : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenMotorRun(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenMotorRun(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
