#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QObject>
#include <QString>

/*!
 * One channel of a channel link list: a device or tool channel offered for
 * linking (id, role, name, type, visibility), or a stored link (id is the
 * device channel, value the tool channel). The fields are set when the
 * record is built and never change.
 */
class ChannelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY sigChannelChanged)
    Q_PROPERTY(QString id READ id NOTIFY sigChannelChanged)
    Q_PROPERTY(QString role READ role NOTIFY sigChannelChanged)
    Q_PROPERTY(QString type READ type NOTIFY sigChannelChanged)
    Q_PROPERTY(QString value READ value NOTIFY sigChannelChanged)
    Q_PROPERTY(QString visibility READ visibility NOTIFY sigChannelChanged)

public:
    explicit ChannelModel(QObject *parent = nullptr);
    ChannelModel(const QString &id, const QString &role, const QString &name, const QString &type,
                 const QString &value, const QString &visibility, QObject *parent = nullptr);

    //! Registers ChannelModel and its list model in App 1.0, once.
    static void registerClass();

    QString id() const { return m_id; }
    QString role() const { return m_role; }
    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString value() const { return m_value; }
    QString visibility() const { return m_visibility; }

    void setId(const QString &id) { m_id = id; }
    void setRole(const QString &role) { m_role = role; }
    void setName(const QString &name) { m_name = name; }
    void setType(const QString &type) { m_type = type; }
    void setValue(const QString &value) { m_value = value; }
    void setVisibility(const QString &visibility) { m_visibility = visibility; }

Q_SIGNALS:
    void sigChannelChanged();

private:
    QString m_id;
    QString m_role;
    QString m_name;
    QString m_type;
    QString m_value;
    QString m_visibility;
};

//! The object-list model of channel records.
class OLM_ChannelModel : public __qobjectsqmllist::QObjectListModelBase<ChannelModel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
