#pragma once

#include <QString>
#include <QVariantMap>

class DAbstractCommand;

namespace StahlwilleTool {

//! The role of the Stahlwille device below the tool.
extern const QString c_device;

//! The wrench's serial: the element's configured "serial", the empty text when it has none.
QString wrenchSerial(DAbstractCommand &command);

/*!
 * How a device command that waits for the wrench ended, as one of its
 * replies tells: at most one of "doneOk" and "failed" is true; a reply with
 * neither (a keep-alive of a command still running) tells nothing yet.
 */
struct WrenchOutcome
{
    bool doneOk = false;
    bool failed = false;

    static WrenchOutcome of(const QVariantMap &reply);
    bool known() const { return doneOk || failed; }
};

} // namespace StahlwilleTool
