/*
 * Turns the element map into the JSON document of the element file, empties the workspace again,
 * and stops running connect instructions. Saving and unloading share the element map and the file
 * path: unloading clears the path first, and without a path saving ends before it writes.
 * Unloading removes devices through the editor, then sends a delete signal for each element that
 * remains, and resets the loader's state last.
 */
#include <station/workplace/workspace/topology_store.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <utilities/configuration/element.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QWriteLocker>

namespace StationWorkspace {

void TopologyStore::saveSettings()
{
    QJsonObject elements;
    for (auto entry = d.elements.cbegin(); entry != d.elements.cend(); ++entry) {
        QJsonObject saved;
        // A null element is still written, as an empty object under its id, so its key is not lost
        // from the file.
        if (const QSharedPointer<Element> &element = entry.value())
            element->save(saved, d.q->getPuginDefaultConfig(element->plgId));
        elements.insert(entry.key().toString(), saved);
    }
    // Local time, to the second, without zone: what the file has always carried.
    const QJsonObject document {
        { QStringLiteral("elements"), elements },
        { QStringLiteral("lastModification"),
          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) },
    };

    // The path is empty once unloadAll has begun, so a save from then on cannot replace the file
    // with a half-emptied topology.
    if (d.elementsFilePath.isEmpty()) {
        D_LOG(warning) << "Couldn't open save file.";
        return;
    }
    // Whole or not at all, its last good version kept beside it.
    const QByteArray content = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (!DConfigurationFile::write(d.elementsFilePath, content))
        D_LOG(critical) << "ERROR: Failure to save the elements configuration file" << d.elementsFilePath;
}

void TopologyStore::unloadAll()
{
    if (d.mainConfig) {
        // The lock covers just the removal. It is released at the end of this block, so code
        // reached by the deletions and signals below can take it.
        QWriteLocker locker(&mainConfigurationLock());
        d.mainConfig->remove(QStringLiteral("elements"));
    }
    d.elementsFilePath.clear();
    d.elementsConfig = QJsonObject();

    // A device takes its tools and its driver with it.
    while (!d.devices->m_items.isEmpty()) {
        // The copied pointer keeps the device alive while the editor deletes it. The loop relies
        // on a successful deleteDevice taking the device out of the model.
        const QSharedPointer<Device> device = d.devices->m_items.constFirst();
        if (!device) {
            D_LOG(critical) << "Workspace::unloadAll: first device is null";
            d.devices->removeAt(0);
            continue;
        }
        if (!d.editor.deleteDevice(device->getObjectId(), true)) {
            D_LOG(critical) << "ERROR: Failure to remove device" << device->getObjectId();
            // The failed device is still first in the list, so going on would try it again without
            // end.
            break;
        }
    }

    // What is left: the root, the end elements, and whatever no device held.
    while (!d.elements.isEmpty()) {
        const auto first = d.elements.begin();
        const QUuid objectId = first.key();
        const bool isNull = first.value().isNull();
        // Key and null state are copied before the erase, which invalidates the iterator. Erasing
        // before the signal means a directly connected slot no longer finds the id, and begin() is
        // read anew on each pass, so slots may change the map.
        d.elements.erase(first);
        if (isNull) {
            D_LOG(critical) << "Workspace::unloadAll: first element is null";
            continue;
        }
        emit d.q->sigDeleteInstance(objectId);
    }

    // The reset comes before the signal, so listeners that read the workspace find it already
    // cleared.
    d.q->resetWorkspace();
    emit d.q->sigWorkspaceChanged();
}

void TopologyStore::disconnectTools()
{
    // The links let go now are not to come back.
    d.connector.stopReconnecting();
    if (!d.instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        return;
    }
    for (const qulonglong instructionId : qAsConst(d.connectInstructions)) {
        // Zero stands for no instruction, so there is nothing to stop.
        if (instructionId != 0)
            d.instructionRunner->stopTheInstruction(instructionId);
    }
}

} // namespace StationWorkspace
