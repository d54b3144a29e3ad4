#pragma once

#include "d_abstract_command.h"

/*!
 * "getDirection": whether the tool is set for loosening or tightening.
 *
 * Sends "getDirection" {"spindle_Id"} to the device (spindle 1 unless the
 * instruction or the tool names another) and answers the device's
 * "values" as "direction": true for loosening, false for tightening. A
 * reply without "cmd_success" true is logged and gives no direction.
 */
class DCmdGetDirection : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);
    ~DCmdGetDirection() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes the device's reply: needs "cmd_success" true and "values".
    bool receiveDirection(quint64 instructionId, const QVariantMap &reply);
};
