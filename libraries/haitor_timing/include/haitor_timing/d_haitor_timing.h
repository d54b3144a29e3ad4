#pragma once

#include <haitor_timing/haitor_timing_global.h>

namespace HaitorDevice {

/*!
 * The waits of the Haitor device's commands. The station runs on the
 * defaults; tests shorten them with the setters, from any thread, before
 * they send the instruction that reads them (each command reads them when
 * it starts), and put them back with restoreDefaults().
 */
class HAITOR_TIMING_EXPORT DHaitorTiming
{
public:
    //! How long "searchAndConnect" scans for the wanted module: 10000 ms.
    static int connectTimeoutMs();
    //! How long "setLock" waits for the wrench to answer its frame: 2000 ms.
    static int lockAnswerMs();

    static void setConnectTimeoutMs(int ms);
    static void setLockAnswerMs(int ms);
    static void restoreDefaults();
};

} // namespace HaitorDevice
