#pragma once

#include <utilities/kernel/d_object.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ToolPanel {

/*!
 * One status channel of a tool element as its maintenance panel shows it:
 * identifier, display name and label, kind, the command that reads it and
 * the extra data of its description. The tools that configure no channel
 * kinds use this class as it is, registered in each tool's QML module
 * under the tool's own name for it (registerToolPanelTypes()); a tool whose
 * channels have kinds, or keep a value, derives a class of its own with its
 * own c_channelTypesMap and create().
 *
 * The tools' channels keep no value: setValue() stores nothing and answers
 * true.
 */
class DToolPanelChannel : public DObject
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

    //! The kinds of the channels by channel id: none, unless a derived item has its own table.
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    //! A channel of a tool that configures no kinds.
    explicit DToolPanelChannel(QObject *parent = nullptr);
    //! \a className is the class part of the object's name (the derived class's name).
    DToolPanelChannel(const QString &className, QObject *parent);

    //! A parentless channel from a channel description, of no known kind; null for an empty one.
    static QSharedPointer<DToolPanelChannel> create(const QVariantMap &description);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }
    //! The "value" of each sub-parameter of the description, by its "id".
    QVariantMap subParameters() const { return m_subParameters; }

    //! Each setter signals only a change.
    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }

    //! Stores nothing: a tool channel keeps no value. Always true.
    bool setValue(const QVariant &value);

    /*!
     * Fills \a channel from a channel description: "id" and "name", then
     * each map of the "value" list as a sub-parameter; a sub-parameter of
     * id "type" looks the channel's kind up by its id in \a types
     * (CeCtUnknown when absent).
     */
    static void fill(DToolPanelChannel &channel, const QVariantMap &description,
                     const QMap<QString, EnChannelType> &types);

protected:
    //! For a derived item that does keep a value: stores \a value, signalling only a change.
    void storeValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    //! For listeners that switch a channel; no tool emits it.
    void sigSwitchChannelValue(const QString &channelId);

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QString m_readCommand;
    QVariantMap m_subParameters;
};

/*!
 * The create() of a tool's channel class \c T: null for an empty
 * description, otherwise a parentless item filled from it.
 */
template<class T>
QSharedPointer<T> createChannel(const QVariantMap &description,
                                const QMap<QString, DToolPanelChannel::EnChannelType> &types)
{
    if (description.isEmpty())
        return {};
    QSharedPointer<T> channel(new T());
    DToolPanelChannel::fill(*channel, description, types);
    return channel;
}

} // namespace ToolPanel
