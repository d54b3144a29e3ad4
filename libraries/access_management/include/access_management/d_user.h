#pragma once

#include <access_management/accessguard_global.h>
#include <utilities/models/q_object_list_model.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QUuid>
#include <QVariantMap>

#include <functional>

class DGroups;

/*!
 * One user account of the station: identifier, name, staff number, badge,
 * group, role letters and how long its access lasts.
 *
 * The values live in a map keyed by the eight data keys of c_userDataModel
 * and are checked against that table on every setValue(). A record reads
 * itself from and writes itself to one entry of the "users" array of the
 * system configuration (createFromJson(), appendToJsonArray()): members in
 * sorted order, unset values as null, "validity" as "yyyy-MM-dd".
 *
 * Records are made by the factories and shared as QSharedPointer. Each
 * gets two date converters (bound to the configuration's date format, and
 * possibly empty), a uniqueness test (bound to the user list) and a guarded
 * reference to the user groups, through which it resolves its group.
 *
 * The default administrator's reserved name (defaultAdminName()) is a
 * station setting (AccessControlSettings) and also its staff number. It is
 * compared without regard to letter case and never printed: log lines pass
 * names through logSafe(). Only records read from a stored or built-in map
 * take it as name or number; the editor can give it to no user.
 */
class ACCESSGUARD_EXPORT DUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString matricule READ getMatricule NOTIFY sigChanged)
    Q_PROPERTY(QString name READ getName NOTIFY sigChanged)
    Q_PROPERTY(QString group READ getGroup NOTIFY sigChanged)
    Q_PROPERTY(QString groupId READ getGroupId NOTIFY sigChanged)
    Q_PROPERTY(QString roles READ getRoles NOTIFY sigChanged)
    Q_PROPERTY(QString id READ getId NOTIFY sigChanged)
    Q_PROPERTY(QString badge READ getBadge NOTIFY sigChanged)
    Q_PROPERTY(QString validity READ getValidityString NOTIFY sigChanged)
    Q_PROPERTY(QDate validityDate READ getValidityDate NOTIFY sigChanged)
    Q_PROPERTY(bool isValid READ isValidUser NOTIFY sigChanged)
    Q_PROPERTY(bool permanent READ getPermanent NOTIFY sigChanged)
    Q_PROPERTY(bool isActive READ isActiveUser NOTIFY sigChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorMessageChanged)

public:
    using DateToString = std::function<QString(const QDate &)>;
    using StringToDate = std::function<QDate(const QString &)>;
    //! (data key, value, own id) → whether no other user holds the value.
    using UniquenessTest = std::function<bool(const QString &, const QVariant &, const QString &)>;

    // Member names of a data-model entry.
    static const QString c_keyEnum;
    static const QString c_keyTag;
    static const QString c_keyUnique;
    static const QString c_keyMandatory;
    static const QString c_keyText;

    // The data keys.
    static const QString c_badge;
    static const QString c_id;
    static const QString c_name;
    static const QString c_number;
    static const QString c_permanent;
    static const QString c_roles;
    static const QString c_validity;
    static const QString c_groupId;

    /*!
     * The data model: one entry per data key in fill order (badge, id,
     * name, number, permanent, roles, validity, groupId), each with "enum",
     * "tag", "unique" and "mandatory".
     */
    static const QList<QVariantMap> c_userDataModel;

    /*!
     * The default administrator's reserved name, read once per process from
     * the station settings; empty when the station has none, and then no
     * text counts as reserved.
     */
    static QString defaultAdminName();
    //! Whether \a text is the reserved name, ignoring letter case.
    static bool isReservedName(const QString &text);
    //! \a text for a log line: a neutral label in place of any text that carries the reserved name.
    static QString logSafe(const QString &text);
    /*!
     * The neutral label, "default administrator", that stands for the default
     * administrator wherever a logged user's name leaves the login panel.
     */
    static QString neutralAdminLabel();

    static QSharedPointer<DUser> createNewOne(DateToString dateToString, StringToDate stringToDate,
        UniquenessTest isUnique, QPointer<DGroups> groups);
    static QSharedPointer<DUser> createFromVariant(const QVariantMap &values, DateToString dateToString,
        StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups);
    static QSharedPointer<DUser> createFromJson(const QJsonObject &json, DateToString dateToString,
        StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups);
    //! The default administrator; null when the station has no reserved name.
    static QSharedPointer<DUser> createDefaultAdmin(DateToString dateToString, StringToDate stringToDate,
        UniquenessTest isUnique, QPointer<DGroups> groups);
    //! The editor user, whose name and number are \a name.
    static QSharedPointer<DUser> createEditorUser(const QString &name, DateToString dateToString,
        StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups);
    //! The copy that the user editor changes: same callbacks and groups, same values.
    QSharedPointer<DUser> cloneToEdit() const;

    //! Registers DUser (uncreatable, "interface") and OLM_DUser in the QML module "App" 1.0, once per process.
    static void registerClass();

    QVariant getValue(const QString &key, bool *ok = nullptr) const;
    QString getId() const;
    QString getName() const;
    /*!
     * The name to show and publish for this user: its name, but for the
     * default administrator, whose name is the identifier it logs in with and
     * holds every right: that one is named by neutralAdminLabel() instead.
     */
    QString publicName() const;
    //! Whether this record is the default administrator (its name or number is the reserved name).
    bool isDefaultAdmin() const { return isDefaultAdminRecord(); }
    QString getMatricule() const;
    QString getBadge() const;
    QString getRoles() const;
    QString getGroupId() const;
    bool getPermanent() const;
    QDate getValidityDate() const;
    bool getValidity() const;
    QString getValidityString() const;
    QString getGroup() const;
    Q_INVOKABLE int getGroupIndex() const;
    //! Permanent, or valid up to and including today.
    bool isActiveUser() const;
    bool isValidAdmin() const;
    //! Permanent and holding "F" or "C": a user who can always manage users.
    bool canAlwaysEditUsers() const;

    Q_INVOKABLE bool isDataEditable(const QString &modelKey) const;
    Q_INVOKABLE bool isDataMandatory(const QString &modelKey) const;
    Q_INVOKABLE bool isDataValid(const QString &modelKey);
    bool isValidDataValue(const QString &key, const QVariant &value);
    //! Validates every value; the error message ends as the last refusal.
    bool isValidUser();
    Q_INVOKABLE QString getDataName(const QString &modelKey) const;
    bool isDifferentFrom(const QSharedPointer<DUser> &other) const;

    Q_INVOKABLE bool setValue(const QString &modelKey, const QVariant &value);
    Q_INVOKABLE bool setGroupId(const QString &groupId);
    Q_INVOKABLE bool updateValidityDate(const QDate &validityDate, bool isPermanet);
    bool updateFromEdition(const QSharedPointer<DUser> &editedUser);
    bool updateFrom(const QSharedPointer<DUser> &other);
    void endCreation();

    QString getErrorMessage() const;
    //! Appends this record as one entry of the "users" array; always true.
    bool appendToJsonArray(QJsonArray &array) const;

public Q_SLOTS:
    void resetErrorMessage();
    void setErrorMessage(const QString &newErrorMessage);

Q_SIGNALS:
    void sigChanged();
    void errorMessageChanged();

private:
    DUser(DateToString dateToString, StringToDate stringToDate, UniquenessTest isUnique, QPointer<DGroups> groups);
    static QSharedPointer<DUser> makeShared(DateToString dateToString, StringToDate stringToDate,
        UniquenessTest isUnique, QPointer<DGroups> groups);
    static QVariantMap builtInData(const QString &name, const QString &roles, const QUuid &id);

    QString textOf(const QString &key) const;
    QDate readValidity(const QVariant &value) const;
    QString migratedRoles(const QString &userName, const QString &roles) const;
    void repairGroup(const QString &userName);
    bool hasId() const;
    bool isDefaultAdminRecord() const;
    QString refusal(const char *id, const QString &first = QString(), const QString &second = QString()) const;

    QList<QVariantMap> m_dataModel;
    QMap<QString, int> m_dataIndex;
    QVariantMap m_data;
    UniquenessTest m_isUniqueCallback;
    DateToString m_dateToString;
    StringToDate m_stringToDate;
    QString m_errorMessage;
    QPointer<DGroups> m_groups;
    // True while createFromVariant fills the record from a stored or
    // built-in map, the only time an empty field may take the reserved name.
    bool m_filling = false;
};

//! The list model of users shown by the user editor.
class ACCESSGUARD_EXPORT OLM_DUser : public __qobjectsqmllist::QObjectListModelBase<DUser>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
