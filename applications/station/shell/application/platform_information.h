#pragma once

#include <QString>
#include <QStringList>

namespace StationApplication {

/*!
 * What the station tells about itself and the machine it runs on: the
 * program's version and source revision, written by the build, the
 * operating system's version and the printers the platform offers.
 */
namespace PlatformInformation {

//! The release file read by default.
inline constexpr const char *c_defaultOsReleaseFilePath = "/etc/os-release";

//! The program's version ("1.0.0"), as the build sets it.
QString version();
//! The first 8 hexadecimal digits of the source revision built, "00000000" outside a git checkout.
QString gitHash();

/*!
 * The "VERSION_ID" of the operating system's release file: the text after
 * the first "=" of the first line starting with "VERSION_ID=", trimmed and
 * without double quotes; empty without such a line. A file that cannot be
 * opened is reported on standard error and gives an empty text.
 */
QString osVersion();
//! Where osVersion() reads; an empty path restores the default.
void setOsReleaseFilePath(const QString &path);
QString osReleaseFilePath();

//! The printers the platform reports, with "default" put first.
QStringList printers();

} // namespace PlatformInformation

} // namespace StationApplication
