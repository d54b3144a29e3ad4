#include <receiver_device/d_frame_id_sequence.h>

namespace ReceiverDevice {

quint32 DFrameIdSequence::next(quint32 deliveryNumber)
{
    m_last = deliveryNumber > m_last ? deliveryNumber : m_last + 1;
    // After some four thousand million lines the count wraps; 0 stays "none given".
    if (m_last == 0)
        m_last = 1;
    return m_last;
}

} // namespace ReceiverDevice
