#pragma once

#include "d_moxa_pulse_command.h"

namespace MoxaIoLogicDevice {

/*!
 * "setValue": sets one output, named by "channel", in one of two ways
 * chosen by "bitMask":
 * - 65535 (all bits, the default): through the output-pulse registers
 *   (DMoxaPulseCommand). A "value" whose low 16 bits are not 0 writes the
 *   full width 65535 as the on-width and 1 as the off-width ("activeLevelHigh"
 *   true; exchanged when false), then the value as status; a value of 0
 *   writes widths of 1 and the status 0. The output's own register is not
 *   written.
 * - any other mask: a read-modify-write of the channel's own register
 *   ("readRegisterType", then "writeRegisterType"): the bits inside the mask
 *   take those of "value", the others keep what was read.
 *
 * "doneOk" tells whether the module acknowledged every write. A read reply
 * without usable values is logged, nothing is written and "doneOk" is false.
 */
class DCmdSetValue : public DMoxaPulseCommand
{
    Q_OBJECT

public:
    DCmdSetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

protected:
    void logCritical(const QString &text) override;

private:
    bool rplReadRegister(quint64 instructionId, const QVariantMap &reply);

    QString m_channel;
    quint16 m_channelRegister = 0;
    quint16 m_bitMask = 0;
};

} // namespace MoxaIoLogicDevice
