#pragma once

#include "d_cmd_setValues.h"

namespace MoxaIoLogicDevice {

/*!
 * "setBlink": what "setValues" does, under the name the GPIO tools use to
 * make an output blink with the module's own pulse widths. Its log lines
 * name this file.
 */
class DCmdSetValuesWithPulse : public DCmdSetValues
{
    Q_OBJECT

public:
    DCmdSetValuesWithPulse(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValuesWithPulse(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void logCritical(const QString &text) override;
};

} // namespace MoxaIoLogicDevice
