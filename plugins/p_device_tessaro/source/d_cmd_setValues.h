#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "setValues": writes "values", as the caller gave them (a list of numbers
 * from the channel's register on, or one number), with the channel's
 * "writeRegisterType" and "size" (1 when 0 or absent). "doneOk" tells
 * whether the controller acknowledged the write.
 *
 * A digital output (a channel id beginning with "DO") first has its blink
 * period cleared: 0 is written to the register of its companion channel
 * "<channel>_blinkPeriod", and the values are written only once the
 * controller has acknowledged that; otherwise nothing more is written and
 * "doneOk" is false.
 *
 * Refused before anything is sent, with "doneOk" false: a channel that the
 * channel table lacks, a digital output without its companion, and a
 * missing "values".
 */
class DCmdSetValues : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetValues(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValues(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool resetBlinkPeriod();
    bool writeValues();
    bool rplResetBlinkPeriod(quint64 instructionId, const QVariantMap &reply);
    bool rplWriteValues(quint64 instructionId, const QVariantMap &reply);

    QString blinkPeriodChannel() const;

    QString m_channel;
};

} // namespace TessaroDevice
