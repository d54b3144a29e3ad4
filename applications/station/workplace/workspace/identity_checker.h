#pragma once

#include <QUuid>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Asks instances for the model of their hardware ("getInfo") and reports,
 * through Workspace::sigHardwareMismatchDetected(), a model that is neither
 * the element's reference nor its last word.
 */
class IdentityChecker
{
public:
    explicit IdentityChecker(WorkspacePrivate &d) : d(d) {}

    //! Sends "getInfo" to \a objectId; its reply is checked by rplGetInfoIdentity().
    void sendGetInfoForIdentityCheck(const QUuid &objectId);
    //! Asks every element, in ascending object-id order.
    void recheckAllHardwareIdentities();
    //! Compares the reported model with the reference of the element asked; always true.
    bool rplGetInfoIdentity(qulonglong instructionId, const QVariantMap &reply);

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
