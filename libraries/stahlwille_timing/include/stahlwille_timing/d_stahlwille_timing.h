#pragma once

#include <stahlwille_timing/stahlwille_timing_global.h>

namespace StahlwilleDevice {

/*!
 * The waits of the Stahlwille device's commands. The station runs on the
 * defaults; tests shorten the long ones with the setters, from any thread,
 * before they send the instruction that reads them (each command reads
 * them when it starts), and put them back with restoreDefaults().
 */
class STAHLWILLE_TIMING_EXPORT DStahlwilleTiming
{
public:
    //! How often the tightening-data listening asks the wrench for a record: 1000 ms.
    static int pollIntervalMs();
    //! How long the listening waits for a new delivery before it closes the link: 5000 ms.
    static int watchdogMs();
    //! How long the program selection, the lock and the screen lock wait for the wrench's confirmation: 3000 ms.
    static int confirmationMs();
    //! The time between two attempts of the connection check: 3000 ms.
    static int checkIntervalMs();
    //! How many times the connection check asks the wrench: 5.
    static int checkAttempts();

    static void setPollIntervalMs(int ms);
    static void setWatchdogMs(int ms);
    static void setConfirmationMs(int ms);
    static void setCheckIntervalMs(int ms);
    static void setCheckAttempts(int attempts);
    static void restoreDefaults();
};

} // namespace StahlwilleDevice
