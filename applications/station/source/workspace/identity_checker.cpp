/*
 * Sends no request and compares no hardware model; a reply handed in gets true, whatever its
 * number or contents.
 */
#include "identity_checker.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

void IdentityChecker::sendGetInfoForIdentityCheck(const QUuid &) {}
void IdentityChecker::recheckAllHardwareIdentities() {}
bool IdentityChecker::rplGetInfoIdentity(qulonglong, const QVariantMap &) { return true; }

} // namespace StationWorkspace
