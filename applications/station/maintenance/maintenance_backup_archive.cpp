/*
 * Prepares what a worker needs to save or restore the station configuration, and lists the backup
 * packages found on a removable medium. For a backup, the station's identity is first gathered
 * into an Origin, then backupRequest() checks the certificates folder, names the package and
 * embeds a JSON descriptor holding that identity and a digest per file. The scan reads the
 * descriptor back from each package to tell this station's backups from others, and
 * restoreRequest() keeps it out of the restored files. No state is held between calls; the
 * requests carry everything.
 */
#include <station/maintenance/maintenance_backup_archive.h>
#include <utilities/json/json_tools.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>

#include <algorithm>
#include <string>

// Shared by three places that must agree: the backup stores the descriptor under this name, the
// scan looks it up and the restore excludes it.
const QString MaintenanceBackupArchive::c_backupDescriptorName = QStringLiteral("backup_info.json");
// Only a label written into the descriptor; the digest itself is fixed in fileSha256(), so the two
// have to change together.
const QString MaintenanceBackupArchive::c_integrityAlgorithm = QStringLiteral("SHA-256");

// Keys of the maps returned by scanAvailableBackups(). The descriptor's JSON keys are separate
// literals, even where the words are the same.
const QString MaintenanceBackupArchive::c_backupKeyFileName = QStringLiteral("fileName");
const QString MaintenanceBackupArchive::c_backupKeyWorkplaceName = QStringLiteral("workplaceName");
const QString MaintenanceBackupArchive::c_backupKeySerialNumber = QStringLiteral("serialNumber");
const QString MaintenanceBackupArchive::c_backupKeyAppVersion = QStringLiteral("appVersion");
const QString MaintenanceBackupArchive::c_backupKeyCreatedAt = QStringLiteral("createdAt");
const QString MaintenanceBackupArchive::c_backupKeyHasDescriptor = QStringLiteral("hasDescriptor");
const QString MaintenanceBackupArchive::c_backupKeyIsCurrent = QStringLiteral("isCurrent");

namespace {

// Counted in code points, not in UTF-16 units.
constexpr int c_serialNumberMaxLength = 64;

// Calls the method by name, so this code needs only a QObject and not its class. The direct
// connection runs it in the calling thread before returning, which lets the result be used at
// once. A failed call is logged and gives an empty text.
QString readText(QObject *system, const char *method)
{
    QString value;
    if (!QMetaObject::invokeMethod(system, method, Qt::DirectConnection, Q_RETURN_ARG(QString, value)))
        D_STATIC_LOG(warning) << "BeMaintenanceStorage: System cannot answer" << method;
    return value;
}

QString readInterfaceText(QObject *system, const char *method, const QString &interfaceName)
{
    QString value;
    if (!QMetaObject::invokeMethod(
            system, method, Qt::DirectConnection, Q_RETURN_ARG(QString, value), Q_ARG(QString, interfaceName)))
        D_STATIC_LOG(warning) << "BeMaintenanceStorage: System cannot answer" << method;
    return value;
}

// Tries a method returning bool first. Qt refuses a call whose return type differs, and that
// refusal leads to the text form below.
bool readInterfaceFlag(QObject *system, const char *method, const QString &interfaceName)
{
    bool flag = false;
    if (QMetaObject::invokeMethod(
            system, method, Qt::DirectConnection, Q_RETURN_ARG(bool, flag), Q_ARG(QString, interfaceName)))
        return flag;
    // Some system objects hand the flag over as the text of the interface table.
    const QString text = readInterfaceText(system, method, interfaceName);
    // "TRUE" and "1" count as set; any other text, including the empty one left by a failed call,
    // counts as not set.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

QStringList readInterfaceNames(QObject *system)
{
    QStringList names;
    if (QMetaObject::invokeMethod(
            system, "getNetworkInterfaces", Qt::DirectConnection, Q_RETURN_ARG(QStringList, names)))
        return names;
    // Second source for the names when the method cannot be called; an invalid property converts
    // to an empty list, so no interface is then described.
    const QVariant property = system->property("netInterfaces");
    if (!property.isValid())
        D_STATIC_LOG(warning) << "BeMaintenanceStorage: System cannot answer getNetworkInterfaces";
    return property.toStringList();
}

// Gives both sides of a comparison the same form, without "." or ".." parts. Links are not
// resolved here, which is why backupRequest() may compare a second time.
QString absoluteCleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

//! \a folder relative to \a base when it lies strictly below it, else an empty text.
QString relativeBelow(const QString &base, const QString &folder)
{
    // With base "/data/conf", the folder "/data/conf/certs" gives "certs", "/data/other" gives
    // "../other" and is refused, and the base itself gives "." and is refused. A folder really
    // named "..certs" passes, because only ".." alone or before a slash is rejected. A path that
    // is still absolute, as between two Windows drives, is refused as well.
    const QString relative = QDir(base).relativeFilePath(folder);
    if (relative.isEmpty() || relative == QLatin1String(".") || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return QString();
    return relative;
}

QString withoutTrailingSeparator(const QString &path)
{
    QString result = path;
    // Stops at one character, so that the root "/" survives; "/media/usb//" becomes "/media/usb".
    while (result.size() > 1 && (result.endsWith(QLatin1Char('/')) || result.endsWith(QLatin1Char('\\'))))
        result.chop(1);
    return result;
}

//! The message \a id translated, with \a value in the place of its "%1" or after it when it has none.
QString translatedMessage(const char *id, const QString &value)
{
    QString text = qtTrId(id);
    if (text.contains(QLatin1String("%1")))
        return text.arg(value);
    return text + QLatin1Char(' ') + value;
}

QJsonObject parsedObject(const std::string &text)
{
    return JsonTools::parseDocument(QByteArray::fromStdString(text)).object();
}

} // namespace

MaintenanceBackupArchive::Origin MaintenanceBackupArchive::Origin::fromStation(
    const QString &serialNumber, QObject *system, const QString &appVersion)
{
    Origin origin;
    origin.serialNumber = serialNumber;
    origin.hasAppVersion = !appVersion.isEmpty();
    origin.appVersion = appVersion;
    // Returning before hasSystem is set makes the descriptor leave out the host name and the
    // network part, instead of writing empty values that would look like real answers.
    if (!system) {
        D_STATIC_LOG(critical) << "BeMaintenanceStorage: no System, backup descriptor without network information";
        return origin;
    }
    origin.hasSystem = true;
    origin.hostname = readText(system, "getHostname");
    // One call per value and interface; a value that cannot be read stays empty and does not drop
    // the interface.
    for (const QString &name : readInterfaceNames(system)) {
        NetworkInterface networkInterface;
        networkInterface.name = name;
        networkInterface.dhcp = readInterfaceFlag(system, "getDhcpFromInterface", name);
        networkInterface.ip = readInterfaceText(system, "getIPFromInterface", name);
        networkInterface.mask = readInterfaceText(system, "getMaskFromInterface", name);
        networkInterface.gateway = readInterfaceText(system, "getGatewayFromInterface", name);
        networkInterface.mac = readInterfaceText(system, "getMacFromInterface", name);
        origin.interfaces.append(networkInterface);
    }
    return origin;
}

// Adds the serial number before the suffix, so that packages of several stations can lie side by
// side on one medium. For "AB/12" and "backup.cfg" the result is "backup_AB-12.cfg".
QString MaintenanceBackupArchive::backupDestinationFileName(const QString &serialNumber, const QString &backupFileName)
{
    // Whole code points, so that a letter outside the basic plane stays one
    // character and is kept or replaced as one.
    QString serial;
    int length = 0;
    for (const uint codePoint : serialNumber.toUcs4()) {
        // Longer serial numbers are cut, so two that differ only after this length give the same
        // file name.
        if (length == c_serialNumberMaxLength)
            break;
        // Path separators, spaces and wildcards fall outside this set and turn into "-", while
        // letters of any script are kept.
        const bool kept = QChar::isLetter(codePoint) || QChar::isDigit(codePoint) || codePoint == '-'
            || codePoint == '.' || codePoint == '_';
        if (kept)
            serial += QString::fromUcs4(&codePoint, 1);
        else
            serial += QLatin1Char('-');
        ++length;
    }
    // Without a serial number the name stays as given, with no dangling underscore.
    if (serial.isEmpty())
        return backupFileName;

    // The last dot counts: "a.b.cfg" becomes "a.b_AB-12.cfg".
    const int dot = backupFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return backupFileName + QLatin1Char('_') + serial;
    return backupFileName.left(dot) + QLatin1Char('_') + serial + backupFileName.mid(dot);
}

// On failure only the reference and errorText are filled in here, so a caller has to look at
// errorText before using the paths.
MaintenanceBackupArchive::BackupRequest MaintenanceBackupArchive::backupRequest(const QString &reference,
    const QString &configurationDirectory, const QStringList &configurationFileSet,
    const QString &certificatesDirectory, const QString &removableRoot, const Origin &origin,
    const QDateTime &createdAt)
{
    BackupRequest request;
    request.reference = reference;

    QStringList extraFolders;
    // An empty certificates directory is no error: the backup then has no extra folder.
    if (!certificatesDirectory.isEmpty()) {
        const QString configuration = absoluteCleanPath(configurationDirectory);
        const QString certificates = absoluteCleanPath(certificatesDirectory);
        // The comparison by path text comes first because it also works when the folders do not
        // exist; the one by real path needs both, since canonicalFilePath() is empty for a missing
        // file.
        QString relative = relativeBelow(configuration, certificates);
        // A configuration directory reached through a link still holds a
        // certificates folder named by its real path.
        if (relative.isEmpty() && QFileInfo(configuration).isDir() && QFileInfo(certificates).isDir())
            relative = relativeBelow(
                QFileInfo(configuration).canonicalFilePath(), QFileInfo(certificates).canonicalFilePath());
        // Also reached when both directories are the same, as the certificates must lie strictly
        // below the configuration. The relative path is needed because it becomes the prefix of
        // the package entries.
        if (relative.isEmpty()) {
            D_STATIC_LOG(critical) << "ERROR: Backup configuration failure : certificates folder"
                                   << certificatesDirectory << "is not in the configuration folder"
                                   << configurationDirectory;
            //% "The certificates folder %1 is not inside the configuration folder: it cannot be saved with it"
            request.errorText = translatedMessage(
                QT_TRID_NOOP("BeMaintenanceStorage_Certificates_folder___1__is_not_in_the_configuration_folder"),
                certificatesDirectory);
            return request;
        }
        extraFolders.append(relative);
    }

    request.sourcePath = configurationDirectory;
    // Handed on whole: the worker packages the files that exist, and an empty
    // list would mean every file of the folder to it.
    request.sourceFileNames = configurationFileSet;
    request.destinationPath = withoutTrailingSeparator(removableRoot);
    request.destinationFileName
        = backupDestinationFileName(origin.serialNumber, PreConfiguration::backupConfigFileName());
    request.extraFolders = extraFolders;
    // Built from the same file set and folders as the request, so that the digests describe what
    // is to be packaged. It reads and hashes the files at once, so a file changed before packaging
    // no longer matches its digest.
    request.descriptor
        = buildBackupDescriptor(configurationDirectory, configurationFileSet, extraFolders, origin, createdAt);
    request.descriptorName = c_backupDescriptorName;
    return request;
}

// Produces the JSON text stored beside the saved files. The parts "createdAt" and "source" are
// read back by scanAvailableBackups(), so renaming a key here means changing it there too.
QByteArray MaintenanceBackupArchive::buildBackupDescriptor(const QString &sourcePath, const QStringList &fileNames,
    const QStringList &extraFolders, const Origin &origin, const QDateTime &createdAt)
{
    QJsonObject root;
    root.insert(QStringLiteral("formatVersion"), C_DescriptorFormatVersion);
    // The C locale: a station set to a language with digits of its own must
    // still write the ISO form, which the backup list sorts by as text.
    root.insert(QStringLiteral("createdAt"), QLocale::c().toString(createdAt, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));

    QJsonObject source;
    // A version that is not known is left out, whereas the serial number is written even when
    // empty.
    if (origin.hasAppVersion)
        source.insert(QStringLiteral("appVersion"), origin.appVersion);
    source.insert(QStringLiteral("serialNumber"), origin.serialNumber);
    if (origin.hasSystem)
        source.insert(QStringLiteral("hostname"), origin.hostname);
    root.insert(QStringLiteral("source"), source);

    if (origin.hasSystem) {
        QJsonArray interfaces;
        for (const NetworkInterface &networkInterface : origin.interfaces) {
            interfaces.append(QJsonObject { { QStringLiteral("name"), networkInterface.name },
                { QStringLiteral("dhcp"), networkInterface.dhcp }, { QStringLiteral("ip"), networkInterface.ip },
                { QStringLiteral("mask"), networkInterface.mask },
                { QStringLiteral("gateway"), networkInterface.gateway },
                { QStringLiteral("mac"), networkInterface.mac } });
        }
        root.insert(QStringLiteral("network"), QJsonObject { { QStringLiteral("interfaces"), interfaces } });
    }

    // Maps each entry name in the package to its digest; a name given twice keeps a single entry.
    QJsonObject files;
    // The worker leaves empty files out of the package: no digest for what is not stored.
    for (const QString &name : fileNames) {
        const QFileInfo file(entryPath(sourcePath, name));
        // A listed file that does not exist is passed over without a message, since the file set
        // may name optional files.
        if (file.isFile() && file.size() > 0)
            files.insert(name, fileSha256(file.filePath()));
    }
    // The same walk as the worker's, so that every packaged file has its digest under its entry name.
    for (const QString &folder : extraFolders) {
        const QString folderPath = entryPath(sourcePath, folder);
        // A missing folder adds no digests, though its name still appears under "content".
        if (!QFileInfo(folderPath).isDir())
            continue;
        // Makes entry names relative to the folder: for "certs", the file "ca/root.pem" below it
        // is recorded as "certs/ca/root.pem".
        const QDir tree(folderPath);
        for (const QString &filePath : getFilesRecursively(folderPath))
            files.insert(folder + QLatin1Char('/') + tree.relativeFilePath(filePath), fileSha256(filePath));
    }
    root.insert(QStringLiteral("integrity"),
        QJsonObject { { QStringLiteral("files"), files }, { QStringLiteral("algorithm"), c_integrityAlgorithm } });
    root.insert(QStringLiteral("content"),
        QJsonObject { { QStringLiteral("folders"), QJsonArray::fromStringList(extraFolders) } });

    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns 64 lowercase hexadecimal digits, or an empty text when the file cannot be opened or
// read. An empty file still has a digest, so an empty result stands only for a failure.
QString MaintenanceBackupArchive::fileSha256(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(critical) << "BeMaintenanceStorage: cannot hash" << filePath;
        return QString();
    }
    // Read to the end whatever size the file claims: some files tell 0 and still hold bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading in blocks of 64 KiB keeps memory use flat for large files. The buffer needs no
    // initial content, as only the bytes just read are hashed.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 length = file.read(buffer.data(), buffer.size());
        // A negative length is a read error and has to be told apart from 0, the end of the file;
        // otherwise a partly read file would get a digest that looks valid.
        if (length < 0) {
            D_STATIC_LOG(critical) << "BeMaintenanceStorage: hashing failed on" << filePath;
            return QString();
        }
        if (length == 0)
            break;
        hash.addData(buffer.constData(), int(length));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Returns one map per package in three groups: those of this station, those of other stations from
// newest to oldest, then those without a descriptor. Packages are opened one after the other in
// the calling thread, so the call lasts as long as the medium takes.
QVariantList MaintenanceBackupArchive::scanAvailableBackups(
    const QString &removableRoot, const QString &currentSerialNumber)
{
    const QString configurationFileName = PreConfiguration::getData(QStringLiteral("configFilename")).toString();
    const QDir root(removableRoot);
    // Looks only at the top level of the medium, in name order; the first and last groups keep
    // that order.
    const QStringList names = root.entryList({ QStringLiteral("*.cfg") }, QDir::Files, QDir::Name);

    QVariantList current;
    QVariantList others;
    QVariantList withoutDescriptor;
    for (const QString &name : names) {
        // Starts with every key present, so that the page can read each field even when the
        // package tells nothing about it.
        QVariantMap entry { { c_backupKeyFileName, name }, { c_backupKeyWorkplaceName, QString() },
            { c_backupKeySerialNumber, QString() }, { c_backupKeyAppVersion, QString() },
            { c_backupKeyCreatedAt, QString() }, { c_backupKeyHasDescriptor, false }, { c_backupKeyIsCurrent, false } };

        std::string descriptor;
        std::string configuration;
        Zip package;
        // Both entries are optional: whatever is not found leaves its text empty, and the blocks
        // below then skip it.
        if (package.Open(entryPath(removableRoot, name).toStdString(), true)) {
            package.GetFile(c_backupDescriptorName.toStdString(), descriptor);
            if (!configurationFileName.isEmpty())
                package.GetFile(configurationFileName.toStdString(), configuration);
            package.Close();
        } else {
            // The package is still listed, under its file name alone and in the last group.
            D_STATIC_LOG(warning) << "BeMaintenanceStorage: cannot read the backup package" << name;
        }

        if (!configuration.empty()) {
            // Absent keys turn into empty objects and texts, so a configuration without a
            // workplace name simply leaves the field empty.
            const QJsonObject general = parsedObject(configuration).value(QStringLiteral("general")).toObject();
            entry.insert(c_backupKeyWorkplaceName, general.value(QStringLiteral("workplace_name")).toString());
        }
        if (!descriptor.empty()) {
            const QJsonObject object = parsedObject(descriptor);
            const QJsonObject source = object.value(QStringLiteral("source")).toObject();
            const QString serialNumber = source.value(QStringLiteral("serialNumber")).toString();
            // Set as soon as the entry has content, before knowing whether its fields are filled
            // in.
            entry.insert(c_backupKeyHasDescriptor, true);
            entry.insert(c_backupKeySerialNumber, serialNumber);
            entry.insert(c_backupKeyAppVersion, source.value(QStringLiteral("appVersion")).toString());
            entry.insert(c_backupKeyCreatedAt, object.value(QStringLiteral("createdAt")).toString());
            // Two empty serial numbers are not a match; without the first test, a station with no
            // number would claim each package that has none.
            entry.insert(c_backupKeyIsCurrent, !serialNumber.isEmpty() && serialNumber == currentSerialNumber);
        }

        if (entry.value(c_backupKeyIsCurrent).toBool())
            current.append(entry);
        else if (entry.value(c_backupKeyHasDescriptor).toBool())
            others.append(entry);
        else
            withoutDescriptor.append(entry);
    }

    // The ISO form sorts by time as text; packages made at the same second keep their name order.
    std::stable_sort(others.begin(), others.end(), [](const QVariant &left, const QVariant &right) {
        // Strictly greater, as the sort requires, and so newest first. An entry without a creation
        // time has an empty text, which compares lowest and ends last.
        return left.toMap().value(c_backupKeyCreatedAt).toString()
            > right.toMap().value(c_backupKeyCreatedAt).toString();
    });
    return current + others + withoutDescriptor;
}

MaintenanceBackupArchive::RestoreRequest MaintenanceBackupArchive::restoreRequest(const QString &reference,
    const QString &removableRoot, const QString &chosenFileName, const QString &configurationDirectory)
{
    RestoreRequest request;
    request.reference = reference;
    request.sourcePath = withoutTrailingSeparator(removableRoot);
    // With no file chosen, the plain configured name is used, without a serial number suffix.
    request.sourceFileName = chosenFileName.isEmpty() ? PreConfiguration::backupConfigFileName() : chosenFileName;
    request.destinationPath = configurationDirectory;
    // The descriptor tells about the package and is not part of the configuration, so it must not
    // land in the configuration folder.
    request.excludedFileNames = QStringList { c_backupDescriptorName };
    return request;
}
