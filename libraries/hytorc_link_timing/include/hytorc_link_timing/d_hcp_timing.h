#pragma once

#include <hytorc_link_timing/hytorc_link_timing_global.h>

namespace HytorcDevice {

/*!
 * The waits of one HCP exchange with a HYTORC tool (`HytorcHcpComm`).
 *
 * An exchange sends its opening frame openingDelayMs() after the command
 * text was handed over, then waits openingAckMs() for the tool to
 * acknowledge it, dataAckMs() for the acknowledgement of the command
 * frame and responseMs() for each response frame. Every expiry restarts
 * the exchange from the opening frame, five times at most; the sixth
 * ends it with a time-out. With the defaults a silent tool is given up
 * 200 + 6 x 3000 = 18200 ms after the command.
 *
 * The station runs on the defaults; tests shorten the waits with the
 * setters (from any thread, before the exchange they time starts: each
 * wait is read when its timer starts) and put them back with
 * restoreDefaults().
 */
class HYTORC_LINK_TIMING_EXPORT DHcpTiming
{
public:
    //! From the command text to the opening frame: 200 ms.
    static int openingDelayMs();
    //! The wait for the acknowledgement of the opening frame, and after every restart: 3000 ms.
    static int openingAckMs();
    //! The wait for the acknowledgement of the command frame: 4000 ms.
    static int dataAckMs();
    //! The wait for each response frame: 8000 ms.
    static int responseMs();
    //! How many times an exchange restarts from the opening frame before it gives up: 5.
    static int restarts();

    static void setOpeningDelayMs(int ms);
    static void setOpeningAckMs(int ms);
    static void setDataAckMs(int ms);
    static void setResponseMs(int ms);
    static void restoreDefaults();
};

} // namespace HytorcDevice
