/*
 * Holds the state of one station profile and turns it into what QML shows: status colour, validity
 * and compatibility texts. Setters change a field and emit the shared sigProfileUpdated, which
 * makes bindings re-read the derived values, since those are computed on demand rather than
 * stored. An empty address makes a profile local, and that choice steers the colour, connection
 * attempts and loading. The version comparison is a separate step: storing a version number does
 * not update the compatibility status, checkVersionCompatible() does.
 */
#include <station/profiles/profile_model.h>

#include <utilities/configuration/pre_configuration_management.h>

#include <QQmlEngine>

using __qobjectsqmllist::RoleDefinition;
using __qobjectsqmllist::makeRoleDefinition;

// Starting points for numbering roles and columns: the first role becomes Qt::UserRole + 1 = 257
// and the first column 0.
int ProfileModel::m_lastRoleIndex = Qt::UserRole;
int ProfileModel::m_lastColumnIndex = -1;

namespace {

//! A version part read as a decimal number; anything else counts as 0.
int versionPart(const QString &part)
{
    bool ok = false;
    // The whole part must be a number: "3b" gives 0, not 3.
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// m_uuid must stay declared before m_profileFolderPath in the class, because members initialise in
// declaration order and the path is built from the uuid.
ProfileModel::ProfileModel()
    : m_uuid(QUuid::createUuid())
    , m_profileFolderPath(PreConfiguration::profileDirectoryPath(m_uuid.toString(QUuid::WithBraces)))
    , m_editMode(true)
{
    buildCompatibilityTexts();
}

ProfileModel::ProfileModel(const QUuid &uuid)
    : m_uuid(uuid)
    , m_profileFolderPath(PreConfiguration::profileDirectoryPath(uuid.toString(QUuid::WithBraces)))
{
    buildCompatibilityTexts();
    loadProfileConfiguration();
}

// Texts are translated once, at construction, so a later language change does not reach an
// existing profile. The two differing states alone have entries.
void ProfileModel::buildCompatibilityTexts()
{
    m_compatibilityLabels = {
        //% "Newer version"
        { CeNewerVersion, qtTrId("ProfileModel_EnVersionCompatibility_newerVersion") },
        //% "Older version"
        { CeOlderVersion, qtTrId("ProfileModel_EnVersionCompatibility_olderVersion") },
    };
    m_compatibilityErrorMessages = {
        //% "The workstation runs a newer version than this program: its sequences may not open here"
        { CeNewerVersion, qtTrId("ProfileModel_EnVersionCompatibility_newerVersion_error_message") },
        //% "The workstation runs an older version than this program: sequences made here may not run there"
        { CeOlderVersion, qtTrId("ProfileModel_EnVersionCompatibility_olderVersion_error_message") },
    };
}

void ProfileModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_modified = true;
    emit sigProfileUpdated();
}

// Also switches between local and remote: emptying the address makes the profile local, so its
// colour turns gray whatever the connection flags say.
void ProfileModel::setIpAdress(const QString &ipAdress)
{
    if (ipAdress == m_ipAdress)
        return;
    m_ipAdress = ipAdress;
    emit sigProfileUpdated();
}

void ProfileModel::setVersionNumber(const QString &versionNumber)
{
    if (versionNumber.isEmpty() || versionNumber == m_versionNumber)
        return;
    m_versionNumber = versionNumber;
    m_modified = true;
    emit sigProfileUpdated();
}

void ProfileModel::setConnected(bool connected)
{
    m_connected = connected;
    m_connecting = false;
    emit sigProfileUpdated();
}

void ProfileModel::setConnecting(bool connecting)
{
    if (isLocalProfile())
        return;
    // Either value drops the connected state, so ending an attempt with false shows red until
    // setConnected(true).
    m_connecting = connecting;
    m_connected = false;
    emit sigProfileUpdated();
}

bool ProfileModel::isValid() const
{
    // Relies on the enum order: not checked (0) and compatible (1) pass, newer (2) and older (3)
    // fail.
    return !m_name.isEmpty() && m_compatibilityStatus <= CeVersionCompatible;
}

QString ProfileModel::getStatusColor() const
{
    if (isLocalProfile())
        return QStringLiteral("gray");
    if (m_connecting)
        return QStringLiteral("orange");
    return m_connected ? QStringLiteral("green") : QStringLiteral("red");
}

void ProfileModel::clearProfileData()
{
    // Fields are cleared directly because setVersionNumber() ignores an empty text and setName()
    // would mark the profile modified.
    m_name.clear();
    m_versionNumber.clear();
    m_compatibilityStatus = CeVersionNotChecked;
    emit sigProfileUpdated();
}

void ProfileModel::checkVersionCompatible(const QString &stationVersion)
{
    // Without a three-part program version the previous status stays and nothing is announced.
    if (m_currentVersion.size() != 3)
        return;
    QStringList station = stationVersion.split(QLatin1Char('.'));
    // Padding keeps at(i) in range below: "2.1" is compared as 2.1.0. Parts after the third are
    // ignored.
    while (station.size() < 3)
        station.append(QStringLiteral("0"));
    m_compatibilityStatus = CeVersionCompatible;
    for (int i = 0; i < 3; ++i) {
        const int ours = versionPart(m_currentVersion.at(i));
        const int theirs = versionPart(station.at(i));
        // The first differing part decides. With ours 2.10.0 and theirs 2.9.3, the 2s match, then
        // 10 > 9 gives CeOlderVersion; comparing as text would put "10" before "9".
        if (ours != theirs) {
            m_compatibilityStatus = ours > theirs ? CeOlderVersion : CeNewerVersion;
            break;
        }
    }
    emit sigProfileUpdated();
}

QString ProfileModel::getCompatibleStatusString() const
{
    return m_compatibilityStatus > CeVersionCompatible ? m_compatibilityLabels.value(m_compatibilityStatus) : QString();
}

// Shows m_versionNumber, not the text last compared. Both values go through one arg() call, so a
// "%2" inside the station's text is not replaced.
QString ProfileModel::getCompatibleStatusErrorMessage() const
{
    if (m_compatibilityStatus <= CeVersionCompatible)
        return QString();
    // Rich text: the station's version text comes from the network, so it is shown, never interpreted.
    return m_compatibilityErrorMessages.value(m_compatibilityStatus)
        + QStringLiteral(".<br><br>")
        //% "Version of the workstation: %1<br>Version of this program: %2"
        + qtTrId("ProfileModel_EnVersionCompatibility_installed_version")
              .arg(m_versionNumber.toHtmlEscaped(), m_currentVersion.join(QLatin1Char('.')).toHtmlEscaped());
}

void ProfileModel::setIsChecked(bool checked)
{
    m_checked = checked;
    emit sigCheckedUpdated();
}

// Keys must match those in loadFromJson(); note "ipAddress" here against the property's
// "ipAdress". Connection and compatibility states are not saved.
QJsonObject ProfileModel::toJsonObject() const
{
    return { { QStringLiteral("name"), m_name }, { QStringLiteral("ipAddress"), m_ipAdress },
        { QStringLiteral("versionNumber"), m_versionNumber } };
}

void ProfileModel::loadFromJson(const QJsonObject &object)
{
    // A missing or non-string value leaves the field as it was, where a plain toString() would
    // empty it.
    const auto take = [&object](const QString &key, QString &field) {
        const QJsonValue value = object.value(key);
        if (value.isString())
            field = value.toString();
    };
    take(QStringLiteral("name"), m_name);
    take(QStringLiteral("ipAddress"), m_ipAdress);
    take(QStringLiteral("versionNumber"), m_versionNumber);
    // Must follow the reads above, since isLocalProfile() tests the address just loaded. A status
    // already found newer or older is kept.
    if (!m_name.isEmpty() && m_compatibilityStatus <= CeVersionCompatible && isLocalProfile())
        m_compatibilityStatus = CeVersionCompatible;
}

void ProfileModel::registerClass()
{
    // The static's initialiser runs once, so repeated calls do not register the types again.
    static const bool registered = [] {
        const QString reason = QStringLiteral("interface");
        qmlRegisterUncreatableType<ProfileModel>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "ProfileModel", reason);
        qmlRegisterUncreatableType<OLM_ProfileModel>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "OLM_ProfileModel", reason);
        qmlRegisterUncreatableType<OLPM_ProfileModel>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "OLPM_ProfileModel", reason);
        return true;
    }();
    Q_UNUSED(registered)
}

const QList<RoleDefinition> &ProfileModel::getRoleDefinitions()
{
    // Order matters: entries are evaluated left to right and numbered as they are made, so a new
    // one belongs at the end to keep existing role numbers.
    static const QList<RoleDefinition> definitions {
        makeRoleDefinition<ProfileModel>(QStringLiteral("name"), true, QStringLiteral("Name")),
        makeRoleDefinition<ProfileModel>(QStringLiteral("connected")),
    };
    return definitions;
}
