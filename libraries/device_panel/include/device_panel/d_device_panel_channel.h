#pragma once

#include <utilities/kernel/d_object.h>
#include <device_panel/device_panel_global.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace DevicePanel {

/*!
 * One status row of a device's maintenance panel: a channel of the
 * device's configuration, its display name and label, the instruction
 * that reads it, its last value and how the page shows that value.
 *
 * Each device plug-in derives a class of its own name from it, so that
 * its QML module carries its own channel type.
 */
class DEVICE_PANEL_EXPORT DDevicePanelChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(EnChannelType type READ type NOTIFY typeChanged FINAL)

public:
    enum EnChannelType {
        CeCtUnknown = 0,
        CeCtString = 1,
        CeCtBool = 2,
        _CeCtNbr = 3,
    };
    Q_ENUM(EnChannelType)

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }
    //! Every sub-entry of the channel's definition, by its "id".
    QVariantMap subValues() const { return m_subValues; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }

    /*!
     * Takes a read's value: the one element of a one-element list (a
     * "direction" code shown as its text), an invalid value for a list of
     * another length, or a flag shown as a direction. False, and nothing
     * changed, for anything else.
     */
    virtual bool setValue(const QVariant &value);

    //! The display type of each status channel, by channel id.
    static const QMap<QString, EnChannelType> c_channelTypesMap;
    //! The text of each direction code, 0 to 3.
    static const QStringList c_directionCodeToString;
    //! The text of a direction code; empty for a code outside the table, negative ones included.
    static QString directionText(int code);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    void sigSwitchChannelValue(QString channelId);

protected:
    DDevicePanelChannel(const QString &className, QObject *parent);

    //! Fills a new channel from its definition {"id", "name", "value": [{"id", "value"}, …]}.
    void fill(const QVariantMap &definition);
    //! Stores \a value, telling QML when it differs.
    void storeValue(const QVariant &value);

    //! A channel of the derived type made from \a definition; null for an empty one.
    template <typename Channel>
    static QSharedPointer<Channel> createChannel(const QVariantMap &definition)
    {
        if (definition.isEmpty())
            return {};
        auto channel = QSharedPointer<Channel>::create();
        channel->fill(definition);
        return channel;
    }

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QString m_readCommand;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_subValues;
};

class DEVICE_PANEL_EXPORT OLM_DDevicePanelChannel
    : public __qobjectsqmllist::QObjectListModelBase<DDevicePanelChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace DevicePanel
