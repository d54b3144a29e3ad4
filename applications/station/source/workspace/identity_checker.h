#pragma once

#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

//! Asks instances for the model of their hardware and reports one that is not the configured reference.
class IdentityChecker
{
public:
    explicit IdentityChecker(WorkspacePrivate &d) : d(d) {}

    void sendGetInfoForIdentityCheck(const QUuid &objectId);
    void recheckAllHardwareIdentities();
    bool rplGetInfoIdentity(qulonglong instructionId, const QVariantMap &reply);

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
