#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>

/*!
 * The value of one row of a parameter tree: a parameter header (type
 * QJsonValue::Array) or one value entry (type QJsonValue::Object) of an
 * element's "channels", "parameters" or "presets" section.
 *
 * A gadget: QML reads and writes the fields of a copy as properties and
 * hands the edited copy back to the topology editor. No property has a
 * change signal. Setting key, id, value or type to its current value
 * changes nothing; the other setters assign unconditionally.
 */
class JsonEntry
{
    Q_GADGET
    Q_PROPERTY(QString key READ key WRITE setKey)
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString comment READ comment WRITE setComment)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility)
    Q_PROPERTY(QString group READ group WRITE setGroup)
    Q_PROPERTY(QString varType READ varType WRITE setVarType)
    Q_PROPERTY(QVariant value READ value WRITE setValue)
    Q_PROPERTY(QJsonValue::Type type READ type WRITE setType)

public:
    //! Empty texts, an empty value and type QJsonValue::Null.
    JsonEntry() = default;
    JsonEntry(const QString &key, const QVariant &value, QJsonValue::Type type);

    //! Registers the type with the meta-type system, once.
    static void registerType();

    //! The entry whose fields are the members of \a object of the same names.
    static JsonEntry fromJson(const QJsonObject &object);

    QString key() const { return m_key; }
    void setKey(const QString &key);
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QString id() const { return m_id; }
    void setId(const QString &id);
    QString comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    //! "date" selects the date editor of the parameter popup.
    QString varType() const { return m_varType; }
    void setVarType(const QString &varType) { m_varType = varType; }
    //! Always empty in the trees this system builds.
    QString group() const { return m_group; }
    void setGroup(const QString &group) { m_group = group; }
    //! The id of the header this entry sits under; empty for a header.
    QString parentId() const { return m_parentId; }
    void setParentId(const QString &parentId) { m_parentId = parentId; }
    //! "public", "readonly", or empty for a header.
    QString visibility() const { return m_visibility; }
    void setVisibility(const QString &visibility) { m_visibility = visibility; }
    QJsonValue::Type type() const { return m_type; }
    void setType(QJsonValue::Type type);

    //! A value entry.
    Q_INVOKABLE bool isObject() const { return m_type == QJsonValue::Object; }
    //! A header.
    Q_INVOKABLE bool isArray() const { return m_type == QJsonValue::Array; }
    //! Neither a header nor a value entry (true for a default-constructed entry).
    Q_INVOKABLE bool isValue() const { return !isObject() && !isArray(); }

    bool operator==(const JsonEntry &other) const;
    bool operator!=(const JsonEntry &other) const { return !(*this == other); }

private:
    QString m_key;
    QVariant m_value;
    QString m_id;
    QString m_comment;
    QString m_name;
    QString m_varType;
    QString m_group;
    QString m_parentId;
    QString m_visibility;
    QJsonValue::Type m_type = QJsonValue::Null;
};

Q_DECLARE_METATYPE(JsonEntry)
