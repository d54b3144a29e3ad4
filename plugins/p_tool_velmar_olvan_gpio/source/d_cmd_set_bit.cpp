/*
 * Turns a program number and two mode settings into a four-bit value and writes one bit to each
 * configured selection output. The bits are gathered first so that the base class knows the number
 * of writes before the first one goes out.
 */
#include "d_cmd_set_bit.h"

#include <QList>
#include <QPair>

namespace OlvanGpioTool {

namespace {

constexpr int c_outputCount = 4;
// The largest value four outputs can carry, all bits set.
constexpr int c_highestValue = 15;

} // namespace

DCmdSetBit::DCmdSetBit(const QVariantMap &parameters, QObject *parent)
    : DOutputWriteCommand(QStringLiteral("setBit"), parameters, parent)
{
    setDescription(QStringLiteral("Select the tightening program by driving four TOR output pins"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("ui16"), QStringLiteral("Program to set (0..15, 0 = clear all)"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdSetBit::DCmdSetBit(QObject *parent)
    : DCmdSetBit(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetBit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetBit>(new DCmdSetBit(parameters, parent()));
}

int DCmdSetBit::selectionValue(int program, const QString &masterSlaveMode, const QString &codingMode)
{
    if (program <= 0)
        return 0;
    const bool master = (masterSlaveMode.isEmpty() ? QStringLiteral("master") : masterSlaveMode) == QLatin1String("master");
    const bool plusOne = codingMode == QLatin1String("binaryPlusOne");
    const int value = qMin(program, c_highestValue);
    // In master mode with plain coding, program 5 gives 4 and program 20 is capped to 15 and gives
    // 14. With "binaryPlusOne" in master mode, program 5 stays 5.
    return master != plusOne ? value - 1 : value;
}

bool DCmdSetBit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const int value = selectionValue(getParameterValue(QStringLiteral("program")).toInt(),
        getParameterValue(QStringLiteral("masterSlaveMode")).toString(),
        getParameterValue(QStringLiteral("codingMode")).toString());
    const QStringList configured = getChannelsList();
    QList<QPair<QString, int>> writes;
    for (int k = 1; k <= c_outputCount; ++k) {
        const QString channel = QStringLiteral("progSelectOut%1").arg(k);
        // Output k takes bit k - 1: a value of 6 puts 0, 1, 1, 0 on outputs 1 to 4. An
        // unconfigured output is skipped and not counted.
        if (configured.contains(channel))
            writes.append({ channel, (value >> (k - 1)) & 1 });
    }
    expectWrites(writes.size());
    for (const auto &write : writes)
        writeOutput(write.second, write.first);
    return true;
}

} // namespace OlvanGpioTool
