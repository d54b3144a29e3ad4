#pragma once

#include <QtGlobal>

namespace ReceiverDevice {

/*!
 * Tells the serial driver's new deliveries from repeated ones. A running
 * listening order repeats its last reply as its keep-alive, with the same
 * "number"; a delivery whose number equals the last one taken is such a
 * repeat.
 *
 * The first delivery of an order is always taken, whatever its number: the
 * driver's counter starts at 0 and runs on across orders, so no number can
 * stand for "nothing taken yet".
 */
class DDeliveryFilter
{
public:
    //! True, and \a number remembered, when the delivery is new; false for a repeat.
    bool take(quint32 number);

    //! Whether a delivery was taken yet.
    bool hasTaken() const { return m_hasTaken; }
    //! The number of the last delivery taken; meaningful once hasTaken().
    quint32 lastNumber() const { return m_lastNumber; }

private:
    bool m_hasTaken = false;
    quint32 m_lastNumber = 0;
};

} // namespace ReceiverDevice
