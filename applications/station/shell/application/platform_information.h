#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct DPrintQueue;

namespace StationApplication {

/*!
 * What the station tells about itself and the machine it runs on: the
 * program's version, written by the build, the source revision the program
 * hands in, the operating system's version and the printers the platform
 * offers.
 */
namespace PlatformInformation {

//! The release file read by default.
inline constexpr const char *c_defaultOsReleaseFilePath = "/etc/os-release";

//! The program's version ("1.0.0"), as the build sets it.
QString version();
/*!
 * The first 8 hexadecimal digits of the source revision the program was
 * built from, as setGitHash() gave them: "00000000" until then, and for a
 * build outside a git checkout.
 */
QString gitHash();
/*!
 * What gitHash() gives from now on. The program gives its own revision
 * (source_revision.h) before anything asks: kept out of this library, the
 * revision of every commit rebuilds only the program and not whatever
 * links the library.
 */
void setGitHash(const QString &hash);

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

/*!
 * The printers the platform reports, with "default" put first. Asks the
 * print system and waits for it, up to its call bound (seconds when it
 * does not answer): the window's thread reads PrinterNames instead.
 */
QStringList printers();
//! The names of \a queues, with "default" put first, as printers() gives them.
QStringList printerNames(const QList<DPrintQueue> &queues);

} // namespace PlatformInformation

} // namespace StationApplication
