#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ToolGpio {

/*!
 * One public channel of the GPIO tool as its maintenance panel shows it:
 * the tool channel's id, its display name (at most 64 characters), its
 * type and the last value the tool reported, plus every sub-parameter of
 * its configuration entry.
 *
 * The types are named from the tool's side: a channel the tool writes is a
 * CeCtBinIn, one it reads a CeCtBinOut (the device's view reversed).
 */
class DGpioChannel : public DObject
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

    //! The channel type of each configuration type name.
    static const QMap<QString, EnChannelType> c_channelTypesMap;
    //! The longest display name kept.
    static constexpr int c_maxNameLength = 64;

    explicit DGpioChannel(QObject *parent = nullptr);

    /*!
     * A channel without a parent from a configuration entry {"id", "name",
     * "value": [{"id", "value"}, …]}; the sub-parameter "type" gives its
     * type. Null for an empty entry.
     */
    static QSharedPointer<DGpioChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    //! The configuration's sub-parameters, by their "id".
    QVariantMap subParameters() const { return m_subParameters; }

    //! Whether a click switches the channel: the channels the tool writes.
    Q_INVOKABLE bool isSwitchable() const { return m_type == CeCtBinIn; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    /*!
     * Stores \a value (telling QML only when it differs) and answers whether
     * it fits the type: a whole number for the analog channels, a truth
     * value for the digital ones, never for an unknown type.
     */
    bool setValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_subParameters;
};

class OLM_DGpioChannel : public __qobjectsqmllist::QObjectListModelBase<DGpioChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace ToolGpio
