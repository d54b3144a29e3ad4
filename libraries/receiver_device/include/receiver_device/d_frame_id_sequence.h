#pragma once

#include <QtGlobal>

namespace ReceiverDevice {

/*!
 * The "frameId" that a listening order gives each line it reports.
 *
 * The tools above a receiver device drop a reply whose "frameId" repeats
 * the one before, since that is how the order's keep-alive repeats its last
 * reply. Every line must therefore carry an id of its own, also when one
 * delivery of the driver completes several lines.
 *
 * The rule: a line's id is the "number" of the driver delivery that
 * completed it, when that number is above the last id given; otherwise
 * (a second line of the same delivery, a number that wrapped or restarted,
 * the number 0) it is the last id given plus one. Ids therefore start at 1
 * or above and strictly increase within one order; in the usual case of one
 * line per delivery they are the driver's numbers.
 */
class DFrameIdSequence
{
public:
    //! The id of the next line, completed by the delivery \a deliveryNumber.
    quint32 next(quint32 deliveryNumber);

    //! The last id given; 0 before the first.
    quint32 last() const { return m_last; }

private:
    quint32 m_last = 0;
};

} // namespace ReceiverDevice
