#pragma once

#include "utilslib_global.h"

#include <QString>

/*!
 * \file
 * Reading the system's mount table.
 *
 * The table is a text file in the form of /proc/mounts: one mount a line,
 * fields separated by blanks, the mount point second, with blanks, tabs,
 * line feeds and back-slashes in it written as the octal escapes "\040",
 * "\011", "\012" and "\134".
 */

//! The system's mount table, read unless setMountTablePath() names another file.
inline constexpr char DefaultMountTablePath[] = "/proc/mounts";

/*!
 * Whether \a path is the mount point of an entry of the mount table. The
 * path is compared in its absolute, cleaned form (a relative path is taken
 * from the current folder; no doubled separators, no "." or ".." parts, no
 * trailing separator). False for an empty path and when the table cannot
 * be read.
 */
UTILSLIB_EXPORT bool isActiveMountPoint(const QString &path);

//! The mount table that isActiveMountPoint() reads.
UTILSLIB_EXPORT QString mountTablePath();

//! Makes isActiveMountPoint() read \a path; an empty path restores DefaultMountTablePath.
UTILSLIB_EXPORT void setMountTablePath(const QString &path);
