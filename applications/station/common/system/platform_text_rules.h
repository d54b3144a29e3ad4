#pragma once

#include <QString>
#include <QStringList>

/*!
 * \file
 * The rules a text from outside (typed on a page, printed by a command)
 * must pass before the station hands it to a system command or writes it
 * into a system file, and the reading of NetworkManager's terse output.
 * Pure functions, any thread.
 */
namespace PlatformTextRules {

//! 1 to 63 ASCII letters, digits and "-", neither first nor last a "-".
bool isValidHostname(const QString &hostname);

//! A dotted IPv4 address, each of the four numbers 0 to 255 without leading zeros ("10.0.0.5").
bool isIPv4Address(const QString &address);

/*!
 * A time server as the regional page accepts it: a host name with a
 * top-level domain ("ntp.example.org"), a dotted IPv4 address or a
 * bracketed IPv6 address ("[2001:db8::1]"). Nothing else, not even a line
 * break at the end: the text becomes a line of the time synchronisation file.
 */
bool isValidNtpServer(const QString &server);

/*!
 * The prefix length of the IPv4 network mask \a mask ("255.255.255.0"
 * gives 24), or -1 when \a mask is no address or its set bits are not
 * contiguous from the left.
 */
int prefixLengthOfMask(const QString &mask);

//! The dotted mask of the prefix length \a prefixLength (0 to 32); empty otherwise.
QString maskOfPrefixLength(int prefixLength);

/*!
 * The fields of one line of NetworkManager's terse output ("nmcli -t"):
 * cut at each ":" that is not escaped, with "\:" read as ":" and "\\" as
 * "\". "eth0:ethernet:connected:Wired\: office" gives four fields.
 */
QStringList terseFields(const QString &line);

} // namespace PlatformTextRules
