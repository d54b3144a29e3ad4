#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace GpioTool {

//! The "state" of an output write, matched exactly ("on" is no state).
enum class OutputState { Unknown = 0, On = 1, Off = 2, Blink = 3, Pulse = 4 };

OutputState outputStateOf(const QString &state);

//! The on and off times of one output write, in ms, computed in single precision.
struct PulseWidths
{
    float on = 0.0f;
    float off = 0.0f;
};

/*!
 * The widths of a write of \a value at the duty fraction \a dutyFraction
 * (0.0 to 1.0) over \a durationMs: duration × fraction on, the rest off;
 * both 0 when \a value is 0. 500 ms at 0.33 gives 165 and 334.
 */
PulseWidths pulseWidths(int durationMs, float dutyFraction, quint16 value);

//! The level written: \a value when the duty fraction is above 0, else 0.
quint16 writtenLevel(quint16 value, float dutyFraction);

/*!
 * Whether a "dutyCycle" in percent can be sent. Outside 0–100 one width
 * comes out negative, which a unit takes as a 16-bit word: an off time of
 * about a minute instead of none.
 */
bool isDutyCycleInRange(int percent);

//! A width truncated toward zero and kept to its low 16 bits, as the GPIO tool's integer keys carry it.
int widthWord(float widthMs);

//! \a value as an unsigned number kept to its low 16 bits: "12" gives 12, "abc" 0, true 1, 70000 4464.
quint16 wordOf(const QVariant &value);

/*!
 * Whether a device's reply to a write counts as done: a reply that says
 * "doneOk" false is a failed write; one without "doneOk" counts as done, as
 * some units' replies carry no such key.
 */
bool writeConfirmed(const QVariantMap &reply);

} // namespace GpioTool
