#include <station/workplace/workspace/identity_checker.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

namespace StationWorkspace {

void IdentityChecker::sendGetInfoForIdentityCheck(const QUuid &objectId)
{
    if (!d.instructionRunner)
        return;
    const qulonglong instructionId = d.commands.sendAnInstruction(
        objectId, QStringLiteral("getInfo"), QVariantMap(),
        DReplyCallback(d.q,
                       [this](qulonglong id, const QVariantMap &reply) { return rplGetInfoIdentity(id, reply); }),
        -1,
        // An instance that refuses "getInfo" or never answers ends here; its
        // entry goes, so that repeated rechecks do not pile entries up. The
        // error itself is left to the runner's usual report.
        DErrorCallback(d.q, [this](qulonglong id, IMessenger::EnErrorCode, const QVariantMap &) {
            d.identityCheckInstructions.remove(id);
            return false;
        }));
    if (instructionId != 0)
        d.identityCheckInstructions.insert(instructionId, objectId);
}

void IdentityChecker::recheckAllHardwareIdentities()
{
    // The map is ordered by object id. Every kind of element is asked.
    const auto elements = d.elements;
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        if (it.value())
            sendGetInfoForIdentityCheck(it.key());
    }
}

bool IdentityChecker::rplGetInfoIdentity(qulonglong instructionId, const QVariantMap &reply)
{
    const QUuid objectId = d.identityCheckInstructions.take(instructionId);
    if (objectId.isNull() || !reply.contains(QStringLiteral("deviceInformation")))
        return true;
    const QString detected =
        reply.value(QStringLiteral("deviceInformation")).toMap().value(QStringLiteral("modelName")).toString().trimmed();
    if (detected.isEmpty())
        return true;
    const QSharedPointer<Element> element = d.elements.value(objectId);
    if (!element)
        return true;
    const QString expected = element->reference;
    if (expected.isEmpty())
        return true;
    // A catalogue reference often carries the maker's words before the model.
    const QString lastWord = expected.mid(expected.lastIndexOf(QLatin1Char(' ')) + 1);
    if (detected != expected && detected != lastWord)
        emit d.q->sigHardwareMismatchDetected(objectId, element->name, expected, detected);
    return true;
}

} // namespace StationWorkspace
