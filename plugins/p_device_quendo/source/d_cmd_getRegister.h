#pragma once

#include "d_abstract_command.h"

/*!
 * "getRegister": Reads the register of any configured channel, named by "channel".
 *
 * Declared with its final name and interface; it does not run yet, and
 * refuses every instruction at once with doneOk false, sending nothing to
 * the controller.
 */
class DCmdGetRegister : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetRegister(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetRegister(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
