/*
 * Reads and writes the connection parameters of the selected device or driver, and manages the
 * template files in the template folder. Everything about parameters depends on editNode() having
 * run: it sets the current id and the flags that decide whether a getter or setter acts at all. A
 * write goes into the element's configuration and then reloads the selection through editNode().
 * The template methods return false on failure, and importing also requires the art positioning
 * flag.
 */
#include <station/workplace/topology/topology_graph.h>

#include <station/workplace/topology/topology_graph_p.h>
#include <station/workplace/topology/topology_log.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/configuration/element.h>
#include <station/workplace/workspace/workspace.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace TopologyEditor;

namespace {

const QString c_serialId = QStringLiteral("serialId");
const QString c_usbPath = QStringLiteral("usbPath");
const QString c_productId = QStringLiteral("productId");
// Serves both as the path value that marks a Bluetooth link and as the key reported for it.
const QString c_bluetooth = QStringLiteral("bluetooth");
const QString c_templateFilter = QStringLiteral("*.atti");

} // namespace

QJsonObject DevicePaths::parameterEntry(const QSharedPointer<Element> &element, const QString &id)
{
    for (const QJsonValue &entry : element->getParameters()) {
        const QJsonObject parameter = entry.toObject();
        if (parameter.value(c_id).toString() == id)
            return parameter;
    }
    // An empty object stands for "no such parameter"; writeParameterValue() relies on it and never
    // creates a missing entry.
    return QJsonObject();
}

bool DevicePaths::writeParameterValue(const QSharedPointer<Element> &element, const QString &id,
                                      const QString &value)
{
    QJsonObject entry = parameterEntry(element, id);
    if (entry.isEmpty())
        return false;
    // The entry is a copy, so the change reaches the element only through updateInConfiguration();
    // the entry's other keys are kept.
    entry.insert(c_value, value);
    element->updateInConfiguration(c_parameters, entry);
    // Reloads the trees and flags from the element, so that the pane shows the value just written.
    d.q.editNode(d.currentNodeUid);
    return true;
}

QString DevicePaths::getSerialDevicePath() const
{
    if (!d.serialToolDetection || !d.workspace)
        return QString();
    const QSharedPointer<Element> device = d.findDevice(d.currentNodeUid);
    // Going through QVariant also gives text for a number: a stored 123 reads as "123", where
    // QJsonValue::toString() would give an empty string.
    return device ? parameterEntry(device, c_serialId).value(c_value).toVariant().toString() : QString();
}

void DevicePaths::setSerialDevicePath(const QString &serialNumber)
{
    if (!d.serialToolDetection || !d.workspace)
        return;
    if (const QSharedPointer<Element> device = d.findDevice(d.currentNodeUid))
        writeParameterValue(device, c_serialId, serialNumber);
}

QVariantMap DevicePaths::getUsbDevicePath() const
{
    QVariantMap result;
    if (!d.usbDriver || !d.workspace)
        return result;
    const QSharedPointer<Element> driver = d.findDriver(d.currentNodeUid);
    if (!driver)
        return result;
    for (const QJsonValue &entry : driver->getParameters()) {
        const QJsonObject parameter = entry.toObject();
        const QString id = parameter.value(c_id).toString();
        if (id == c_usbPath) {
            const QString path = parameter.value(c_value).toVariant().toString();
            if (path == c_bluetooth) {
                // The map then holds the Bluetooth mark instead of a USB path, and no later
                // parameter is read.
                result.insert(c_bluetooth, true);
                break;
            }
            result.insert(c_usbPath, path);
        } else if (id == c_productId) {
            result.insert(c_productId, parameter.value(c_value).toVariant().toString());
        }
    }
    return result;
}

void DevicePaths::setUsbDevicePath(const QString &usbPath)
{
    if (!d.usbDriver || !d.workspace)
        return;
    if (const QSharedPointer<Element> driver = d.findDriver(d.currentNodeUid))
        writeParameterValue(driver, c_usbPath, usbPath);
}

bool DevicePaths::importArtTemplateFile(const QString &templateFilePath)
{
    if (!d.artPositioning) {
        TOPOLOGY_LOG(critical) << "ERROR: importArtTemplateFile: current tool is not VARAZIDEVA positionning";
        return false;
    }
    const QFileInfo source(templateFilePath);
    if (!source.isFile()) {
        TOPOLOGY_LOG(critical) << "ERROR: Template file does not exist";
        return false;
    }
    QDir folder(d.templateFolder);
    // The empty path is tested first because QDir takes it for the current directory, which would
    // pass as existing.
    if (d.templateFolder.isEmpty() || (!folder.exists() && !folder.mkpath(QStringLiteral(".")))) {
        TOPOLOGY_LOG(critical) << "ERROR: Template dir does not exist";
        return false;
    }

    // The element's earlier templates carry its name, blanks as "_", then "_".
    const QString marker = d.q.getCurrentNodeName().replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_');
    // For an element named "My Tool" the marker is "My_Tool_". The clean-up comes before the
    // destination is chosen, so a name it frees can be used unchanged.
    deleteFilesFromList(folder.path(), searchStringInFiles(folder.path(), marker, {c_templateFilter}));

    QString destination = entryPath(folder.path(), source.fileName());
    // QFile::copy() does not overwrite, so a name already taken has to be changed first.
    if (QFileInfo::exists(destination))
        destination = incrementFileName(destination);
    if (!QFile::copy(source.absoluteFilePath(), destination)) {
        TOPOLOGY_LOG(critical) << "ERROR: Cannot copy Art template file to template dir";
        return false;
    }
    return true;
}

bool DevicePaths::deleteArtTemplateFile(const QString &fileName)
{
    // The name is appended to the folder path, so only a bare file name without separators is
    // accepted.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) {
        TOPOLOGY_LOG(critical) << "ERROR: deleteArtTemplateFile: invalid template file name:" << fileName;
        return false;
    }
    // Without a template folder the path would name a file at the root of the file system.
    if (d.templateFolder.isEmpty())
        return false;
    const QString path = d.templateFolder + QLatin1Char('/') + fileName;
    // A file that is not there gives false, just like a failed removal.
    return QFileInfo::exists(path) && QFile::remove(path);
}

QStringList DevicePaths::getInstalledArtTemplatesList() const
{
    // An empty path would make QDir list the current directory.
    if (d.templateFolder.isEmpty())
        return QStringList();
    return QDir(d.templateFolder).entryList({c_templateFilter}, QDir::Files | QDir::NoSymLinks, QDir::Name);
}
