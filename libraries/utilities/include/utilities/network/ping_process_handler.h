#pragma once

#include <utilities/utilslib_global.h>

#include <QString>

/*!
 * Sends one echo request to \a host with the system's ping program and
 * waits at most \a timeoutMs for its end. True when the program's
 * statistics line reports as many replies received as requests sent.
 *
 * A host that is empty, starts with "-" or holds white space or control
 * characters is refused without starting anything.
 *
 * Failures are logged at critical level, a failure repeating the previous
 * one only on every 101st occurrence, so a dead server pinged for hours
 * does not flood the log; any call without a failure starts the count
 * afresh. This state is shared by every caller of the process, on any
 * thread. The calling thread blocks for the run, up to \a timeoutMs plus
 * the time to end a program that does not finish.
 */
UTILSLIB_EXPORT bool pingNetworkHost(const QString &host, int timeoutMs);
