#pragma once

#include "d_moxa_pulse_command.h"

namespace MoxaIoLogicDevice {

/*!
 * "setValues": switches an output through its pulse registers with the caller's
 * widths: {"channel", "pulseOnWidth", "pulseOffWidth", "values"} (see
 * DMoxaPulseCommand::writeCallerPulse()). A list of several values goes to
 * consecutive pulse-status registers when the "DO_PulseStatus" entry writes
 * a multiple type. "doneOk" tells whether the module acknowledged the three
 * writes.
 */
class DCmdSetValues : public DMoxaPulseCommand
{
    Q_OBJECT

public:
    DCmdSetValues(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValues(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

protected:
    //! The same command under another name.
    DCmdSetValues(const QString &commandName, const QVariantMap &parameters, QObject *parent);
    void logCritical(const QString &text) override;
};

} // namespace MoxaIoLogicDevice
