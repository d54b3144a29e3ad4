#pragma once

#include <utilities/utilslib_global.h>

class QReadWriteLock;

/*!
 * \file
 * The lock of the station's main configuration document.
 *
 * The main configuration is one QJsonObject behind a QSharedPointer that the
 * configuration object, the plug-in manager and every plug-in instance share,
 * each from its own thread. A QJsonObject is not safe to read while another
 * thread writes it, and a dotted-key write copies and reassigns whole
 * sub-objects, so two unguarded writers lose each other's changes.
 *
 * Whoever reads the document takes this lock for reading; whoever changes it
 * takes it for writing, for the whole read-modify-write. The lock is
 * recursive, so a writer may call code that reads under the same lock.
 */

//! The one lock shared by every reader and writer of the main configuration.
UTILSLIB_EXPORT QReadWriteLock &mainConfigurationLock();
