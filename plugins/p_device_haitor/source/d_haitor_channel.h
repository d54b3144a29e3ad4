#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace HaitorDevice {

/*!
 * One status channel of the wrench as the maintenance panel holds it: its
 * identifier, display name, kind (looked up by identifier in
 * c_channelTypesMap), the command whose reply gives its value, and the
 * last value shown. A "direction" code shows as its text from
 * c_directionCodeToString; a code outside that table shows as the empty
 * text.
 */
class DHaitorChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(EnChannelType type READ type NOTIFY typeChanged FINAL)

public:
    enum EnChannelType { CeCtUnknown = 0, CeCtString = 1, CeCtBool = 2, _CeCtNbr = 3 };
    Q_ENUM(EnChannelType)

    static const QMap<QString, EnChannelType> c_channelTypesMap;
    static const QStringList c_directionCodeToString;

    explicit DHaitorChannel(QObject *parent = nullptr);

    /*!
     * A channel without a parent from a channel-table entry ("id", "name",
     * and a "value" list of fields {"id", "value"}); null for an empty
     * entry. The kind is looked up only when the fields hold one of id
     * "type".
     */
    static QSharedPointer<DHaitorChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }
    //! The channel's field values by field id.
    QVariantMap fields() const { return m_fields; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }

    /*!
     * Shows \a value: a one-element list gives its element (a "direction"
     * code as its text), a list of another length no value; a value read as
     * a boolean gives "Loosening" for 1, else "Fastening". False, changing
     * nothing, for a value that is neither.
     */
    bool setValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    //! For listeners that switch a channel; the plug-in itself emits it nowhere.
    void sigSwitchChannelValue(const QString &channelId);

private:
    QString directionText(int code) const;

    QString m_id;
    QString m_name;
    QString m_label;
    QString m_readCommand;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_fields;
};

class OLM_DHaitorChannel : public __qobjectsqmllist::QObjectListModelBase<DHaitorChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace HaitorDevice
