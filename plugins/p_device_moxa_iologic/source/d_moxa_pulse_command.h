#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariant>

namespace MoxaIoLogicDevice {

/*!
 * The base of the commands that switch outputs through the module's
 * output-pulse registers ("setValue", "setValues", "setBlink").
 *
 * An output is driven by three writes, in this order: its pulse on-width,
 * its pulse off-width, then its pulse status. Each goes to the output's
 * "register" plus the base "register" of the table entry "DO_PulseOnWidth",
 * "DO_PulseOffWidth" or "DO_PulseStatus", with that entry's
 * "writeRegisterType".
 *
 * What is refused before anything is written, with a critical line:
 * - a channel, or one of the three pulse entries, that the channel table
 *   lacks (its fields would read as 0, and the writes would switch output 0);
 * - an address sum above 65535 (wrapped, it would reach another output).
 *
 * The command's result "doneOk" is true only when every write of the order
 * was acknowledged by the module: a reply whose "values" is missing, not a
 * list or empty is logged and counts as a failure, as does a first value
 * that reads false. A write that ends in an error or a time-out ends the
 * order with "doneOk" false (the framework's rule).
 *
 * Every log line is written through logCritical(), which each command
 * implements in its own source file so that the line names it.
 */
class DMoxaPulseCommand : public DAbstractCommand
{
    Q_OBJECT

protected:
    DMoxaPulseCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Declares the result "doneOk" that the reply checks set.
    void declareDoneOk();
    /*!
     * Declares what "setValues" and "setBlink" take: "channel",
     * "pulseOnWidth", "pulseOffWidth" (raw register words; the module's
     * unit) and "values", with the result "doneOk".
     */
    void declareCallerPulse();
    /*!
     * Runs "setValues" or "setBlink": the caller's widths (each reduced to
     * its low 16 bits, 0 becoming 1; exchanged for an output whose
     * "activeLevelHigh" is false), then "values", a non-empty list, written
     * as it came from the output's pulse-status register on. Missing
     * "values", or values that are not such a list, are refused before
     * anything is written.
     */
    bool writeCallerPulse();
    //! Whether the channel table holds \a channel; a critical line when not.
    bool isKnownChannel(const QString &channel);
    /*!
     * Sends the three pulse writes of the output whose register is
     * \a channelRegister: \a onWord, \a offWord, then \a statusData. False,
     * with nothing sent, when a pulse entry is missing or an address does
     * not fit.
     */
    bool sendPulseWrites(quint16 channelRegister, quint16 onWord, quint16 offWord, const QVariant &statusData);
    //! Sends one write of \a data; its acknowledgement joins those that decide "doneOk".
    bool sendWrite(quint16 address, const QString &registerType, const QVariant &data);
    /*!
     * The values of a driver reply; false, with the fault logged, when they
     * are missing, not a list or empty.
     */
    bool takeValues(const QVariantMap &reply, QVariantList &values);
    virtual void logCritical(const QString &text) = 0;

private:
    //! Judges each write's reply; the last one in sets "doneOk".
    bool rplWriteValue(quint64 instructionId, const QVariantMap &reply);

    int m_pendingWrites = 0;
    bool m_allAcknowledged = true;
};

} // namespace MoxaIoLogicDevice
