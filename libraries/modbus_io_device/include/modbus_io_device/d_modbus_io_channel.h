#pragma once

#include <modbus_io_device/modbus_io_device_global.h>

#include <utilities/kernel/d_object.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ModbusIoDevice {

/*!
 * One I/O channel of a Modbus I/O module as a maintenance panel shows it:
 * its identifier, display name, kind and last known value, made from one
 * entry of the channel table. QML reads the properties; only C++ writes
 * them, and each change signal fires on a real change only.
 *
 * Each device has its own item class derived from this one (its own class
 * name in the object name and in QML) with its own word-to-kind table; the
 * derived class's create() calls createFrom().
 */
class MODBUS_IO_DEVICE_EXPORT DModbusIoChannel : public DObject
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

    using ChannelTypes = QMap<QString, EnChannelType>;

    /*!
     * The kinds of the words of a field "type": "analogInput",
     * "analogOutput", "digitalInput", "digitalOutput", in that letter case.
     */
    static ChannelTypes standardChannelTypes();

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
    //! For listeners that switch a channel; nothing in the plug-ins emits it.
    void sigSwitchChannelValue(const QString &channelId);

protected:
    DModbusIoChannel(const QString &classPart, QObject *parent);

    /*!
     * A \a Channel without parent made from one channel-table entry: "id",
     * "name", and the field nodes of its "value" list ({"id", "value"} maps;
     * other elements are skipped, a repeated field id keeps its last value).
     * The field "type" is looked up in \a types (CeCtUnknown when absent).
     * Null for an empty entry.
     */
    template<class Channel>
    static QSharedPointer<Channel> createFrom(const QVariantMap &entry, const ChannelTypes &types)
    {
        if (entry.isEmpty())
            return {};
        auto channel = QSharedPointer<Channel>::create();
        channel->fillFrom(entry, types);
        return channel;
    }

private:
    void fillFrom(const QVariantMap &entry, const ChannelTypes &types);

    QString m_id;
    QString m_name;
    QString m_label;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_fields;
};

} // namespace ModbusIoDevice
