#pragma once

#include "d_cmd_drv_read.h"

namespace ModbusDriver {

/*!
 * "listen", stopped by "stopListening": reads like "read" over and over,
 * every "recurrentInterval" ms (50 when absent, at least 20), until it is
 * stopped. The requester hears {"values": list} only when the list differs
 * from the one it heard last; the reply that ends the order also carries
 * "orderFinished".
 */
class DCmdDrvListen : public DCmdDrvRead
{
    Q_OBJECT

public:
    DCmdDrvListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvListen(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    //! Those of "read", plus "recurrent" true and "recurrentInterval" as the instruction gave it.
    QVariantMap requestParameters() const override;
};

} // namespace ModbusDriver
