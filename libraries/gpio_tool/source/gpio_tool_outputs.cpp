/*
 * Works out the level and widths of an output write and judges the device's reply to it. The
 * functions keep no state; widthWord is the last step, applied to each width that pulseWidths
 * gives.
 */
#include <gpio_tool/gpio_tool_outputs.h>

#include <QHash>

namespace GpioTool {

OutputState outputStateOf(const QString &state)
{
    static const QHash<QString, OutputState> states {
        { QStringLiteral("ON"), OutputState::On },
        { QStringLiteral("OFF"), OutputState::Off },
        { QStringLiteral("BLINK"), OutputState::Blink },
        { QStringLiteral("PULSE"), OutputState::Pulse },
    };
    return states.value(state, OutputState::Unknown);
}

PulseWidths pulseWidths(int durationMs, float dutyFraction, quint16 value)
{
    PulseWidths widths;
    if (value == 0)
        return widths;
    const float duration = float(durationMs);
    widths.on = duration * dutyFraction;
    // In single precision 1 - 0.33 comes out just below 0.67, so 500 ms gives slightly under 335,
    // which widthWord cuts to 334. Duration minus the on time would give 335.
    widths.off = (1.0f - dutyFraction) * duration;
    return widths;
}

quint16 writtenLevel(quint16 value, float dutyFraction)
{
    return dutyFraction > 0.0f ? value : 0;
}

bool isDutyCycleInRange(int percent)
{
    return percent >= 0 && percent <= 100;
}

int widthWord(float widthMs)
{
    // Goes through a 32-bit integer first, since converting a float directly to a 16-bit type is
    // undefined when the value does not fit: 70000 becomes 4464.
    return int(quint16(qint32(widthMs)));
}

quint16 wordOf(const QVariant &value)
{
    return quint16(value.toUInt());
}

bool writeConfirmed(const QVariantMap &reply)
{
    const auto doneOk = reply.constFind(QStringLiteral("doneOk"));
    return doneOk == reply.constEnd() || doneOk->toBool();
}

} // namespace GpioTool
