#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QStringList>

/*!
 * \file
 * The system commands of the features a station PC may go without: the
 * clock and time zone ("timedatectl"), the host name ("hostnamectl"),
 * power off and reboot ("systemctl"), the network settings ("nmcli"), the
 * printers ("lpinfo", "lpstat", "lp"), merged PDF reports ("pdfunite") and
 * the Bluetooth tools ("bluetoothctl", "rfcomm").
 *
 * A machine without one of them lacks a feature, not a part of the
 * station: the start-up tells the missing ones in one information line
 * (missing()), and the code that runs them says nothing more when one is
 * missing (isMissing()), rather than an error each time a page asks.
 * Commands are looked up on the PATH of the moment, as DProcessRunner
 * looks them up.
 */
namespace OptionalCommands {

//! Whether \a program is one of the optional commands.
UTILSLIB_EXPORT bool isOptional(const QString &program);

//! Whether \a program is an optional command that is not on the PATH now.
UTILSLIB_EXPORT bool isMissing(const QString &program);

//! The optional commands not on the PATH now, each with what it serves: "nmcli (network settings)".
UTILSLIB_EXPORT QStringList missing();

} // namespace OptionalCommands
