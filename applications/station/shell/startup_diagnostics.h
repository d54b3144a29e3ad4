#pragma once

#include <QString>

/*!
 * \file
 * What the start-up writes into the traces about the machine before the
 * station comes up: whether the OpenSSL library the process loaded suits
 * the one Qt was built against, the optional system commands it lacks,
 * and, on request, the printers and the network interfaces. They only log; none of them can stop the start.
 */

//! Compares the loaded OpenSSL library with Qt's build-time one and logs the verdict.
void checkOpenSslCompatibility();

/*!
 * Tells in one information line the optional system commands this machine
 * lacks (optional_commands.h), so that their features' silence later is
 * explained once; nothing when it has them all.
 */
void reportMissingCommands();

/*!
 * The verdict of checkOpenSslCompatibility() for given versions: a text
 * and a number (OpenSSL's layout, major version in the top four bits) for
 * the run-time library and for the build. Logs the two version lines, then
 * the major mismatch, the minor mismatch or the match.
 */
void reportOpenSslVersions(const QString &runtimeText, qlonglong runtimeNumber, const QString &buildText,
                           qlonglong buildNumber);

//! Logs the names of the printers and the name of the default printer.
void listPrintersOnTraces();

//! Logs one line per Ethernet or Wi-Fi interface; with \a onlyUp only those that are up.
void listNetworkAddressesOnTraces(bool onlyUp);
