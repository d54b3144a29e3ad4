/*
 * Sees to it that the station has a name for the default administrator. provision() takes the name
 * from the system file, else from both files read together, else makes a random one, stores it in
 * the local file and reads it back. On every path the settings read are passed to
 * overrideStation(), and the returned object tells which path was taken, with an error text when
 * none gave a name.
 */
#include <access_management/default_admin_provisioning.h>

#include <access_management/access_control_settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

namespace {

// Lower-case letters and digits a person reads back without doubt.
constexpr char c_alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";

constexpr QFile::Permissions c_ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions c_ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

bool DefaultAdminProvisioning::storeName(const QString &path, const QString &name, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot make the folder %1").arg(folder));
        // Only a folder made here is restricted; one that already exists keeps its permissions.
        QFile::setPermissions(folder, c_ownerOnlyFolder);
    }
    // The file is owner-only before the name goes into it.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // NewOnly makes the opening fail if the file has appeared since the test above. The block
        // closes the empty file again before the settings use it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(file.errorString());
    }
    if (!QFile::setPermissions(path, c_ownerOnlyFile))
        return fail(QStringLiteral("cannot make %1 owner-only").arg(path));
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(AccessControlSettings::c_group);
    settings.setValue(AccessControlSettings::c_keyDefaultAdminName, name);
    settings.endGroup();
    // Writes at once, so that status() below reports the outcome of this write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("cannot write %1").arg(path));
    // The settings replace the file whole; the new one must be owner-only too.
    if (!QFile::setPermissions(path, c_ownerOnlyFile))
        return fail(QStringLiteral("cannot make %1 owner-only").arg(path));
    return true;
}

QString DefaultAdminProvisioning::makeName()
{
    // The size of the array counts its closing zero, which must not be drawn: 32 minus 1 leaves 31
    // characters, at indexes 0 to 30.
    constexpr int alphabetSize = int(sizeof c_alphabet) - 1;
    QString name;
    name.reserve(c_nameLength);
    for (int i = 0; i < c_nameLength; ++i)
        name.append(QLatin1Char(c_alphabet[QRandomGenerator::system()->bounded(alphabetSize)]));
    return name;
}

DefaultAdminProvisioning DefaultAdminProvisioning::provision(const QString &systemFile, const QString &localFile)
{
    const AccessControlSettings system = AccessControlSettings::readFile(systemFile);
    if (system.hasDefaultAdminName()) {
        AccessControlSettings::overrideStation(system);
        return DefaultAdminProvisioning(Provisioned, systemFile);
    }
    const AccessControlSettings found = AccessControlSettings::readFiles(systemFile, localFile);
    if (found.hasDefaultAdminName()) {
        AccessControlSettings::overrideStation(found);
        return DefaultAdminProvisioning(LocalFile, localFile);
    }

    QString error;
    if (storeName(localFile, makeName(), &error)) {
        // What every later start reads, read back now.
        const AccessControlSettings stored = AccessControlSettings::readFiles(systemFile, localFile);
        AccessControlSettings::overrideStation(stored);
        if (stored.hasDefaultAdminName())
            return DefaultAdminProvisioning(Created, localFile);
        error = QStringLiteral("%1 does not give the name back").arg(localFile);
    } else {
        // Nothing was stored, so the station gets what was read before, still without a name.
        AccessControlSettings::overrideStation(found);
    }
    return DefaultAdminProvisioning(Failed, localFile, error);
}

DefaultAdminProvisioning DefaultAdminProvisioning::provision()
{
    return provision(AccessControlSettings::fileName(), AccessControlSettings::localFileName());
}
