/*
 * Remembers just the last number taken, so after 5 and 6 another 5 is new again.
 */
#include <receiver_device/d_delivery_filter.h>

namespace ReceiverDevice {

bool DDeliveryFilter::take(quint32 number)
{
    if (m_hasTaken && number == m_lastNumber)
        return false;
    m_hasTaken = true;
    m_lastNumber = number;
    return true;
}

} // namespace ReceiverDevice
