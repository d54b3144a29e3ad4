#pragma once

#include "d_output_writes.h"

namespace OlvanGpioTool {

/*!
 * "setBit": puts the selection value of "program" on "progSelectOut1" …
 * "progSelectOut4" (bit 0 … bit 3), one write per configured output.
 *
 * The value is 0 for a program of 0 or below, else the program capped at
 * 15, minus one when exactly one of "masterSlaveMode" is "master" (also
 * when absent) and "codingMode" is "binaryPlusOne" holds; both are matched
 * exactly, and the instruction's own values take precedence over the
 * element's.
 */
class DCmdSetBit : public DOutputWriteCommand
{
    Q_OBJECT

public:
    DCmdSetBit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetBit(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The value the outputs carry for \a program under the two modes.
    static int selectionValue(int program, const QString &masterSlaveMode, const QString &codingMode);
};

} // namespace OlvanGpioTool
