#pragma once

#include <QString>
#include <QVariantMap>

namespace GpioTool {

/*!
 * The condition a listening watches on one input, from the "edge" text of
 * the steps: "HL" a high level, "LL" a low level, "RE" a rising edge, "FE"
 * a falling edge, matched exactly; any other text means none, and the
 * readings are passed through.
 */
enum class EdgeMode { None = 0, HighLevel = 1, LowLevel = 2, RisingEdge = 3, FallingEdge = 4 };

EdgeMode edgeModeOf(const QString &edge);

/*!
 * Judges the readings of one listening run against its condition. A run
 * starts without a previous reading, so its first reading is never an
 * edge; the previous reading is kept in 16 bits, as the devices' words are.
 */
class EdgeWatch
{
public:
    explicit EdgeWatch(EdgeMode mode = EdgeMode::None) : m_mode(mode) {}

    EdgeMode mode() const { return m_mode; }
    bool hasCondition() const { return m_mode != EdgeMode::None; }

    //! Whether the condition holds on \a reading; the reading then becomes the previous one.
    bool take(int reading);

private:
    EdgeMode m_mode;
    bool m_hasPrevious = false;
    quint16 m_previous = 0;
};

//! How a listening reply's "values" may carry its one reading.
enum class ReadingForm {
    //! A list of one element, read as an unsigned 16-bit word (no condition).
    ListWord,
    //! A list of one element, read as a signed integer (a condition is watched).
    ListInteger,
    //! As ListInteger, or a plain number kept to its low 16 bits.
    ListIntegerOrNumber,
};

//! One reading taken from a device's listening reply.
struct Reading
{
    bool ok = false;
    int value = 0;
    //! The station's log text when the reply was refused.
    QString fault;
};

/*!
 * The reading in \a reply's "values", or the fault that refuses it:
 * "ERROR: reply does not contain values", "ERROR: reply does not have the
 * correct size" or "ERROR: reply does not have the correct format".
 */
Reading readingOf(const QVariantMap &reply, ReadingForm form);

//! Why a reply's "values" gave no level.
enum class LevelFault {
    None,
    //! The reply has no "values".
    NoValues,
    //! "values" is a list whose length is not 1.
    ListSize,
    //! "values" is neither a list nor a number.
    Shape,
};

//! One input or output level taken from a device's listening reply.
struct Level
{
    bool ok = false;
    bool active = false;
    LevelFault fault = LevelFault::None;
    //! The length of a refused list.
    int listSize = 0;
};

/*!
 * The level in \a reply's "values": the one element of a list read as a
 * bool, or a plain number read as true when it is not 0 ("0" and 0 read
 * false, 1 and [true] true). The devices differ in the form they send, and
 * the board's GPIO driver wraps its list once more; both are read here.
 */
Level levelOf(const QVariantMap &reply);

} // namespace GpioTool
