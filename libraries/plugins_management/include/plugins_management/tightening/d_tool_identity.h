#pragma once

#include <plugins_management/pluginframework_global.h>

#include <QVariantMap>

class DAbstractCommand;

/*!
 * Stamps a tightening event with the identity of the tool that reports it.
 *
 * Writes into \a event, in place of any entries of those names that the
 * device put there:
 * - "serialNumber" and "validityDate": the command's values of those names
 *   (the instruction's, else the tool's configured ones), as text, empty
 *   when neither holds them;
 * - "toolName": the tool instance's "name", as text; empty, with the
 *   command base's error line, when the instance has no name.
 *
 * The results of a tightening are kept against the tool that made them,
 * not against the controller that measured them: every tightening tool
 * stamps its events this way.
 */
PLUGINFRAMEWORK_EXPORT void stampToolIdentity(DAbstractCommand &command, QVariantMap &event);
