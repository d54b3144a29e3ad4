#pragma once

#include "d_object.h"
#include "q_object_list_model.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace MoxaIoLogicDevice {

/*!
 * One I/O channel of the module as the maintenance panel shows it: its
 * identifier, display name, kind and last known value, built from an entry
 * of the channel table with create(). QML reads the properties; only C++
 * writes them, and each change signal fires on a real change only.
 *
 * The kind comes from the entry's field "type" through c_channelTypesMap
 * ("analogInput", "analogOutput", "digitalInput", "digitalOutput", in that
 * letter case); any other word, or no "type", is CeCtUnknown. Only a digital
 * output (CeCtBinOut) can be switched from the panel.
 */
class DMoxaChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(EnChannelType type READ type NOTIFY typeChanged FINAL)

public:
    enum EnChannelType { CeCtUnknown = 0, CeCtAnaIn = 1, CeCtAnaOut = 2, CeCtBinIn = 3, CeCtBinOut = 4, _CeCtNbr = 5 };
    Q_ENUM(EnChannelType)

    //! The channel kind of each word of the field "type".
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DMoxaChannel(QObject *parent = nullptr);

    /*!
     * A channel without parent made from one channel-table entry: "id",
     * "name", and the field nodes of its "value" list ({"id", "value"} maps;
     * other elements are skipped, a repeated field id keeps its last value).
     * Null for an empty entry.
     */
    static QSharedPointer<DMoxaChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    //! The entry's field values, by field id.
    QVariantMap fields() const { return m_fields; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    /*!
     * Stores \a value (valueChanged() on a change) and answers whether the
     * stored value suits the kind: an integer for an analog channel, a
     * boolean for a digital one; always false for CeCtUnknown.
     */
    bool setValue(const QVariant &value);

    //! True for a digital output only.
    Q_INVOKABLE bool isSwitchable() const { return m_type == CeCtBinOut; }

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    //! For listeners that switch a channel; nothing in the plug-in emits it.
    void sigSwitchChannelValue(const QString &channelId);

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_fields;
};

class OLM_DMoxaChannel : public __qobjectsqmllist::QObjectListModelBase<DMoxaChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace MoxaIoLogicDevice
