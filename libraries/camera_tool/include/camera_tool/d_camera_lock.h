#pragma once

#include <QString>

class DAbstractPlugin;

/*!
 * \file
 * The lock of a camera tool. The sensor has no lock of its own: the tool
 * keeps it in two of its instance's properties, and its result listening
 * passes the sensor's judgements on only while the tool is released.
 *
 * - "locking": 1 locked, 0 released; absent until the tool's "init", and
 *   absent counts as locked.
 * - "presetNo": the program of the last successful start, -1 after a
 *   failed one, 0 after a stop.
 *
 * Everything here runs on the instance's own thread.
 */
namespace CameraTool {

extern const QString c_locking;
extern const QString c_presetNo;

//! Creates "locking" as locked when the tool has none yet; an existing value stays.
void createLocking(DAbstractPlugin &tool);
//! Whether the tool counts as locked: "locking" true, or absent.
bool isLocked(const DAbstractPlugin &tool);
//! The tool released on \a program: "presetNo" \a program, "locking" 0, each update signalled.
void release(DAbstractPlugin &tool, int program);
//! The tool locked with "presetNo" \a presetNo (0 after a stop, -1 after a failed start).
void lock(DAbstractPlugin &tool, int presetNo);

} // namespace CameraTool
