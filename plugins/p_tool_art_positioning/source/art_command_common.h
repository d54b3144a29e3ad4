#pragma once

#include <QString>
#include <QVariantMap>

class DAbstractCommand;

namespace ArtPositioningTool {

//! Every ART command sends its one instruction to the ART device, with this time-out.
constexpr int c_artTimeoutMs = 4000;
extern const QString c_deviceRole;
//! The key under which the ART commands wrap their values for the element.
extern const QString c_parametersKey;

/*!
 * The ART tool name that \a command sends: the tool element's parameter
 * "name" (in its "parameters" section, or set at its initialisation),
 * "art_tool_1" when it is empty or missing. The plug-in's own name, which
 * the plug-in parameters carry under the same key, is not taken for it.
 */
QString artToolName(DAbstractCommand &command);

/*!
 * Takes the element's top-level "doneOk", false as well as true, as the
 * result "doneOk" of \a command; a reply without it changes nothing.
 * Always true: the reply is handled.
 */
bool copyDoneOk(DAbstractCommand &command, const QVariantMap &reply);

} // namespace ArtPositioningTool
