#include <access_management/d_user.h>

#include <access_management/access_control_settings.h>
#include <access_management/app_rights.h>
#include <access_management/d_groups.h>
#include <utilities/logging/d_utilities_log.h>

#include <QQmlEngine>
#include <QUuid>

namespace {

// Label translation identifiers, by the entries' "enum".
const char *const c_labelIds[] = {
    //% "Badge"
    QT_TRID_NOOP("User_Badge"),
    //% "Id"
    QT_TRID_NOOP("User_Id"),
    //% "Name"
    QT_TRID_NOOP("User_Name"),
    //% "ID number"
    QT_TRID_NOOP("User_ID_number"),
    //% "Permanent"
    QT_TRID_NOOP("User_Permanent"),
    //% "Role"
    QT_TRID_NOOP("User_Role"),
    //% "Validity"
    QT_TRID_NOOP("User_Validity"),
    //% "Group"
    QT_TRID_NOOP("User_Group"),
};

const QString c_neutralAdminLabel = QStringLiteral("default administrator");

// The built-in records' identifiers: new on every run, shared by every
// built-in record made during it.
const QUuid &defaultAdminUuid()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

const QUuid &editorUserUuid()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

// A configuration's null reads as an unset value.
QVariant unsetIfNull(const QVariant &value)
{
    return value.userType() == QMetaType::Nullptr ? QVariant() : value;
}

bool isSet(const QVariant &value)
{
    return value.isValid();
}

// Translated texts carry %1 and %2; an identifier without a catalogue text
// comes back as itself.
QString filled(const QString &text, const QString &first, const QString &second)
{
    QString result = text;
    if (result.contains(QLatin1String("%1")))
        result = result.arg(first);
    if (result.contains(QLatin1String("%2")))
        result = result.arg(second);
    return result;
}

QVariantMap modelEntry(int enumValue, const QString &tag, bool unique, bool mandatory)
{
    return QVariantMap { { DUser::c_keyEnum, enumValue }, { DUser::c_keyTag, tag }, { DUser::c_keyUnique, unique },
        { DUser::c_keyMandatory, mandatory } };
}

} // namespace

const QString DUser::c_keyEnum = QStringLiteral("enum");
const QString DUser::c_keyTag = QStringLiteral("tag");
const QString DUser::c_keyUnique = QStringLiteral("unique");
const QString DUser::c_keyMandatory = QStringLiteral("mandatory");
const QString DUser::c_keyText = QStringLiteral("text");

const QString DUser::c_badge = QStringLiteral("badge");
const QString DUser::c_id = QStringLiteral("id");
const QString DUser::c_name = QStringLiteral("name");
const QString DUser::c_number = QStringLiteral("number");
const QString DUser::c_permanent = QStringLiteral("permanent");
const QString DUser::c_roles = QStringLiteral("roles");
const QString DUser::c_validity = QStringLiteral("validity");
const QString DUser::c_groupId = QStringLiteral("groupId");

const QList<QVariantMap> DUser::c_userDataModel = {
    modelEntry(0, c_badge, true, true),
    modelEntry(1, c_id, true, false),
    modelEntry(2, c_name, false, true),
    modelEntry(3, c_number, true, true),
    modelEntry(4, c_permanent, false, false),
    modelEntry(5, c_roles, false, false),
    modelEntry(6, c_validity, false, true),
    modelEntry(7, c_groupId, false, false),
};

QString DUser::defaultAdminName()
{
    return AccessControlSettings::station().defaultAdminName();
}

bool DUser::isReservedName(const QString &text)
{
    const QString reserved = defaultAdminName();
    return !reserved.isEmpty() && text.compare(reserved, Qt::CaseInsensitive) == 0;
}

QString DUser::logSafe(const QString &text)
{
    const QString reserved = defaultAdminName();
    return !reserved.isEmpty() && text.contains(reserved, Qt::CaseInsensitive) ? c_neutralAdminLabel : text;
}

QString DUser::neutralAdminLabel()
{
    return c_neutralAdminLabel;
}

QString DUser::publicName() const
{
    return isDefaultAdminRecord() ? c_neutralAdminLabel : getName();
}

DUser::DUser(DateToString dateToString, StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups)
    : QObject(nullptr)
    , m_isUniqueCallback(std::move(isUnique))
    , m_dateToString(std::move(dateToString))
    , m_stringToDate(std::move(stringToDate))
    , m_groups(std::move(groups))
{
    for (const QVariantMap &entry : c_userDataModel) {
        QVariantMap own = entry;
        own.insert(c_keyText, qtTrId(c_labelIds[entry.value(c_keyEnum).toInt()]));
        const QString tag = entry.value(c_keyTag).toString();
        m_dataIndex.insert(tag, m_dataModel.size());
        m_dataModel.append(own);
        m_data.insert(tag, QVariant());
    }
}

QSharedPointer<DUser> DUser::makeShared(DateToString dateToString, StringToDate stringToDate,
    UniquenessTest isUnique, QPointer<DGroups> groups)
{
    return QSharedPointer<DUser>(
        new DUser(std::move(dateToString), std::move(stringToDate), std::move(isUnique), std::move(groups)));
}

QSharedPointer<DUser> DUser::createNewOne(DateToString dateToString, StringToDate stringToDate,
    UniquenessTest isUnique, QPointer<DGroups> groups)
{
    return makeShared(std::move(dateToString), std::move(stringToDate), std::move(isUnique), std::move(groups));
}

QSharedPointer<DUser> DUser::createFromVariant(const QVariantMap &values, DateToString dateToString,
    StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups)
{
    if (values.isEmpty())
        return QSharedPointer<DUser>();
    QSharedPointer<DUser> user =
        makeShared(std::move(dateToString), std::move(stringToDate), std::move(isUnique), std::move(groups));
    const QString name = unsetIfNull(values.value(c_name)).toString();
    user->m_filling = true;
    for (const QVariantMap &entry : c_userDataModel) {
        const QString tag = entry.value(c_keyTag).toString();
        QVariant value = unsetIfNull(values.value(tag));
        if (tag == c_validity)
            value = user->readValidity(value);
        else if (tag == c_roles && user->m_groups && unsetIfNull(values.value(c_groupId)).toString().isEmpty())
            value = user->migratedRoles(name, value.toString());
        user->setValue(tag, value);
    }
    user->m_filling = false;
    if (user->m_groups)
        user->repairGroup(name);
    return user;
}

QSharedPointer<DUser> DUser::createFromJson(const QJsonObject &json, DateToString dateToString,
    StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups)
{
    return createFromVariant(json.toVariantMap(), std::move(dateToString), std::move(stringToDate),
        std::move(isUnique), std::move(groups));
}

QSharedPointer<DUser> DUser::createDefaultAdmin(DateToString dateToString, StringToDate stringToDate,
    UniquenessTest isUnique, QPointer<DGroups> groups)
{
    const QString reserved = defaultAdminName();
    if (reserved.isEmpty())
        return QSharedPointer<DUser>();
    QVariantMap values = builtInData(reserved, AppRights::groupRights({ AppRights::C_usFullAccess }),
        defaultAdminUuid());
    if (groups) {
        const QString groupId =
            groups->findBestGroupIdForRoles(AppRights::groupRights({ AppRights::C_usFullAccess }));
        if (!groupId.isEmpty())
            values.insert(c_groupId, groupId);
    }
    return createFromVariant(values, std::move(dateToString), std::move(stringToDate), std::move(isUnique),
        std::move(groups));
}

QSharedPointer<DUser> DUser::createEditorUser(const QString &name, DateToString dateToString,
    StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups)
{
    QVariantMap values =
        builtInData(name, AppRights::groupRights({ AppRights::C_usAccessJobManager }), editorUserUuid());
    if (groups)
        values.insert(c_roles, groups->getRolesOfFirstGroupWithThese(values.value(c_roles).toString()));
    return createFromVariant(values, std::move(dateToString), std::move(stringToDate), std::move(isUnique),
        std::move(groups));
}

QVariantMap DUser::builtInData(const QString &name, const QString &roles, const QUuid &id)
{
    return QVariantMap { { c_number, name }, { c_name, name }, { c_id, id }, { c_roles, roles },
        { c_badge, QString() }, { c_permanent, true }, { c_validity, QString() } };
}

QSharedPointer<DUser> DUser::cloneToEdit() const
{
    QSharedPointer<DUser> copy = makeShared(m_dateToString, m_stringToDate, m_isUniqueCallback, m_groups);
    copy->m_data = m_data;
    return copy;
}

void DUser::registerClass()
{
    static const bool registered = [] {
        const QString reason = QStringLiteral("interface");
        qmlRegisterUncreatableType<DUser>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "DUser", reason);
        qmlRegisterUncreatableType<OLM_DUser>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "OLM_DUser", reason);
        return true;
    }();
    Q_UNUSED(registered)
}

QVariant DUser::getValue(const QString &key, bool *ok) const
{
    if (ok)
        *ok = m_data.contains(key);
    return m_data.value(key);
}

QString DUser::getId() const
{
    return textOf(c_id);
}

QString DUser::getName() const
{
    return textOf(c_name);
}

QString DUser::getMatricule() const
{
    return textOf(c_number);
}

QString DUser::getBadge() const
{
    return textOf(c_badge);
}

QString DUser::getRoles() const
{
    return textOf(c_roles);
}

QString DUser::getGroupId() const
{
    return textOf(c_groupId);
}

bool DUser::getPermanent() const
{
    return m_data.value(c_permanent).toBool();
}

QDate DUser::getValidityDate() const
{
    return getPermanent() ? QDate() : m_data.value(c_validity).toDate();
}

bool DUser::getValidity() const
{
    return isActiveUser();
}

QString DUser::getValidityString() const
{
    if (getPermanent())
        return qtTrId("User_Permanent");
    const QDate date = getValidityDate();
    if (!date.isValid())
        //% "Invalid date"
        return qtTrId("User_Invalid_date");
    return m_dateToString ? m_dateToString(date) : date.toString(Qt::ISODate);
}

QString DUser::getGroup() const
{
    if (!m_groups) {
        D_LOG(critical) << "DUser::getGroup() - m_groups is null! Cannot determine user group";
        return QString();
    }
    const QString groupId = getGroupId();
    const QString name = groupId.isEmpty() ? QString() : m_groups->getNameById(groupId);
    return name.isEmpty() ? m_groups->getUserGroupFromRoles(getRoles()) : name;
}

int DUser::getGroupIndex() const
{
    if (!m_groups) {
        D_LOG(critical) << "DUser::getGroupIndex() - m_groups is null! Cannot determine group index";
        return -1;
    }
    const QString groupId = getGroupId();
    const int index = groupId.isEmpty() ? -1 : m_groups->indexOfGroupId(groupId);
    return index >= 0 ? index : m_groups->getUserGroupindexFromRoles(getRoles());
}

bool DUser::isActiveUser() const
{
    if (getPermanent())
        return true;
    const QDate date = getValidityDate();
    return date.isValid() && date >= QDate::currentDate();
}

bool DUser::isValidAdmin() const
{
    if (!isActiveUser())
        return false;
    if (!m_groups) {
        D_LOG(critical) << "DUser::isValidAdmin() - m_groups is null! Cannot verify admin status";
        return false;
    }
    const QString groupId = getGroupId();
    return groupId.isEmpty() ? m_groups->isAdminGroup(getRoles()) : m_groups->isAdminGroupId(groupId);
}

bool DUser::canAlwaysEditUsers() const
{
    const QString roles = getRoles();
    return getPermanent() && (roles.contains(AppRights::C_usFullAccess) || roles.contains(AppRights::C_usAccessConfig));
}

bool DUser::isDataEditable(const QString &modelKey) const
{
    if (!isDefaultAdminRecord())
        return true;
    static const QStringList fixed = { c_roles, c_number, c_name, c_permanent, c_validity };
    return !fixed.contains(modelKey);
}

bool DUser::isDataMandatory(const QString &modelKey) const
{
    const int index = m_dataIndex.value(modelKey, -1);
    if (index < 0 || !m_dataModel.at(index).value(c_keyMandatory).toBool())
        return false;
    if (modelKey == c_validity)
        return !getPermanent();
    if (modelKey == c_badge)
        return getMatricule().isEmpty();
    if (modelKey == c_number)
        return getBadge().isEmpty();
    return true;
}

bool DUser::isDataValid(const QString &modelKey)
{
    return isValidDataValue(modelKey, m_data.value(modelKey));
}

bool DUser::isValidDataValue(const QString &key, const QVariant &value)
{
    const int index = m_dataIndex.value(key, -1);
    if (index < 0) {
        //% "Unknown data key: %1"
        setErrorMessage(refusal(QT_TRID_NOOP("User_Unknown_data_key__1"), key));
        return false;
    }
    const QVariantMap &entry = m_dataModel.at(index);
    const QString text = value.toString();

    if ((key == c_name || key == c_number) && isReservedName(text)) {
        // Only a record that already carries the name, or a stored or
        // built-in one (it has an id) being read in, may hold it. An edited
        // record has an id too, but an emptied name or a badge-only user's
        // number must not take it: the real default administrator could
        // then no longer be restored, or would be taken for a look-alike.
        const QString current = textOf(key);
        if (!isReservedName(current) && !(m_filling && hasId() && current.isEmpty())) {
            //% "This name is reserved"
            setErrorMessage(refusal(QT_TRID_NOOP("FeatureCode_Reserved_name")));
            return false;
        }
    }

    if (entry.value(c_keyUnique).toBool() && m_isUniqueCallback && !m_isUniqueCallback(key, value, getId())) {
        //% "%1 \"%2\" is already used"
        setErrorMessage(refusal(QT_TRID_NOOP("User__1___2__already_used"), entry.value(c_keyText).toString(), text));
        return false;
    }

    if (!entry.value(c_keyMandatory).toBool())
        return true;

    bool accepted = false;
    if (key == c_validity) {
        const QDate date = value.toDate();
        if (getPermanent())
            accepted = true;
        else if (hasId())
            accepted = date.isValid();
        else
            accepted = date.isValid() && date >= QDate::currentDate();
    } else if (key == c_number) {
        accepted = !text.isEmpty() || !getBadge().isEmpty();
    } else if (key == c_badge) {
        accepted = !text.isEmpty() || !getMatricule().isEmpty();
    } else {
        accepted = !text.isEmpty();
    }
    if (!accepted)
        //% "%1 must be set"
        setErrorMessage(refusal(QT_TRID_NOOP("User__1_must_be_set"), entry.value(c_keyText).toString()));
    return accepted;
}

bool DUser::isValidUser()
{
    resetErrorMessage();
    bool valid = true;
    for (auto key = m_dataIndex.cbegin(); key != m_dataIndex.cend(); ++key) {
        if (!isValidDataValue(key.key(), m_data.value(key.key())))
            valid = false;
    }
    return valid;
}

QString DUser::getDataName(const QString &modelKey) const
{
    const int index = m_dataIndex.value(modelKey, -1);
    return index < 0 ? QString() : m_dataModel.at(index).value(c_keyText).toString();
}

bool DUser::isDifferentFrom(const QSharedPointer<DUser> &other) const
{
    if (!other) {
        D_LOG(critical) << "DUser::isDifferentFrom: other is null";
        return true;
    }
    return m_data != other->m_data;
}

bool DUser::setValue(const QString &modelKey, const QVariant &value)
{
    resetErrorMessage();
    if (isValidDataValue(modelKey, value)) {
        if (m_data.value(modelKey) != value) {
            m_data.insert(modelKey, value);
            Q_EMIT sigChanged();
        }
        return true;
    }
    // A refused empty value clears the field, so that the editor shows it
    // as missing; an unknown key never enters the record.
    if (value.toString().isEmpty() && m_dataIndex.contains(modelKey)) {
        m_data.insert(modelKey, QVariant());
        Q_EMIT sigChanged();
    }
    return false;
}

bool DUser::setGroupId(const QString &groupId)
{
    if (!m_groups) {
        D_LOG(critical) << "DUser::setGroupId() - m_groups is null! Cannot set group id";
        return false;
    }
    const QString roles = m_groups->getRolesById(groupId);
    if (roles.isEmpty()) {
        D_LOG(critical) << "DUser::setGroupId() - unknown group id" << groupId;
        return false;
    }
    bool changed = false;
    if (getGroupId() != groupId) {
        m_data.insert(c_groupId, groupId);
        changed = true;
    }
    if (getRoles() != roles) {
        m_data.insert(c_roles, roles);
        changed = true;
    }
    if (changed)
        Q_EMIT sigChanged();
    return true;
}

bool DUser::updateValidityDate(const QDate &validityDate, bool isPermanet)
{
    if (isPermanet) {
        if (getPermanent())
            return true;
        m_data.insert(c_permanent, true);
        m_data.insert(c_validity, QVariant());
        Q_EMIT sigChanged();
        return true;
    }
    if (!validityDate.isValid())
        return false;
    if (m_data.value(c_validity).toDate() == validityDate)
        return true;
    m_data.insert(c_validity, validityDate);
    m_data.insert(c_permanent, false);
    Q_EMIT sigChanged();
    return true;
}

bool DUser::updateFromEdition(const QSharedPointer<DUser> &editedUser)
{
    if (!editedUser) {
        D_LOG(critical) << "DUser::updateFromEdition: editedUser is null";
        return false;
    }
    bool changed = false;
    for (const QVariantMap &entry : c_userDataModel) {
        const QString tag = entry.value(c_keyTag).toString();
        const QVariant edited = editedUser->m_data.value(tag);
        if (isSet(edited)) {
            if (edited != m_data.value(tag)) {
                m_data.insert(tag, edited);
                changed = true;
            }
        } else if (tag == c_id && !isSet(m_data.value(tag))) {
            endCreation();
        }
    }
    return changed;
}

bool DUser::updateFrom(const QSharedPointer<DUser> &other)
{
    if (!other) {
        D_LOG(critical) << "DUser::updateFrom: other is null";
        return false;
    }
    bool changed = false;
    for (auto value = m_data.begin(); value != m_data.end(); ++value) {
        const QVariant theirs = other->m_data.value(value.key());
        if (value.value() != theirs) {
            value.value() = theirs;
            changed = true;
        }
    }
    return changed;
}

void DUser::endCreation()
{
    if (!isSet(m_data.value(c_id)))
        m_data.insert(c_id, QUuid::createUuid().toString());
}

QString DUser::getErrorMessage() const
{
    return m_errorMessage;
}

bool DUser::appendToJsonArray(QJsonArray &array) const
{
    QJsonObject entry;
    for (auto value = m_data.cbegin(); value != m_data.cend(); ++value) {
        const QVariant &data = value.value();
        if (value.key() == c_validity) {
            const QDate date = data.toDate();
            entry.insert(value.key(), date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue());
        } else if (data.userType() == QMetaType::QUuid) {
            entry.insert(value.key(), data.toUuid().toString(QUuid::WithoutBraces));
        } else {
            entry.insert(value.key(), isSet(data) ? QJsonValue::fromVariant(data) : QJsonValue());
        }
    }
    array.append(entry);
    return true;
}

void DUser::resetErrorMessage()
{
    if (m_errorMessage.isEmpty())
        return;
    m_errorMessage.clear();
    Q_EMIT errorMessageChanged();
}

void DUser::setErrorMessage(const QString &newErrorMessage)
{
    if (m_errorMessage == newErrorMessage)
        return;
    m_errorMessage = newErrorMessage;
    Q_EMIT errorMessageChanged();
}

QString DUser::textOf(const QString &key) const
{
    return m_data.value(key).toString();
}

QDate DUser::readValidity(const QVariant &value) const
{
    const QString text = value.toString();
    if (text.isEmpty())
        return QDate();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid() && m_stringToDate)
        date = m_stringToDate(text);
    return date;
}

QString DUser::migratedRoles(const QString &userName, const QString &roles) const
{
    if (!m_groups->getUserGroupFromRoles(roles).isEmpty())
        return roles;
    const QString migrated = m_groups->getRolesOfFirstGroupWithThese(roles);
    if (!migrated.isEmpty()) {
        D_PLAIN_LOG(warning) << "User" << logSafe(userName) << "roles migrated from" << roles << "to" << migrated;
        return migrated;
    }
    const QString fallback = m_groups->getDefaultGroupRoles();
    D_PLAIN_LOG(warning) << "User" << logSafe(userName) << "roles" << roles << "do not match any group, assigned to default";
    return fallback;
}

void DUser::repairGroup(const QString &userName)
{
    const QString groupId = getGroupId();
    if (!groupId.isEmpty()) {
        const QString roles = m_groups->getRolesById(groupId);
        if (!roles.isEmpty()) {
            m_data.insert(c_roles, roles);
            return;
        }
        const QString newId = m_groups->findBestGroupIdForRoles(getRoles());
        m_data.insert(c_groupId, newId.isEmpty() ? QVariant() : QVariant(newId));
        if (!newId.isEmpty())
            m_data.insert(c_roles, m_groups->getRolesById(newId));
        D_PLAIN_LOG(warning) << "User" << logSafe(userName) << "had stale groupId" << groupId << "reassigned to"
                             << newId;
        return;
    }
    const QString newId = m_groups->findBestGroupIdForRoles(getRoles());
    if (!newId.isEmpty()) {
        m_data.insert(c_groupId, newId);
        m_data.insert(c_roles, m_groups->getRolesById(newId));
    }
}

bool DUser::hasId() const
{
    return !getId().isEmpty();
}

bool DUser::isDefaultAdminRecord() const
{
    return isReservedName(getMatricule()) || isReservedName(getName());
}

QString DUser::refusal(const char *id, const QString &first, const QString &second) const
{
    return filled(qtTrId(id), first, second);
}
