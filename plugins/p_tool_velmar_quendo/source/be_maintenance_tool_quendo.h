#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace VelmarQuendoTool {

/*!
 * One channel of the Quendo tool's element, as its maintenance page shows
 * it. The tool has no channel of its own kind: c_channelTypesMap is empty,
 * and create() answers a null reference for an empty description.
 */
class DQuendoToolChannel : public DObject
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

    explicit DQuendoToolChannel(QObject *parent = nullptr);

    //! An item from a channel's description ("id", "name", "value" list of sub-parameters); null for an empty map.
    static QSharedPointer<DQuendoToolChannel> create(const QVariantMap &description);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }
    void setReadCommand(const QString &command) { m_readCommand = command; }
    QVariantMap subParameters() const { return m_subParameters; }

    //! Stores \a value; false when it is the value already held.
    bool setValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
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
 * The native side of the Quendo tool's maintenance page. The page itself,
 * which edits the tool's serial number, validity date and alert delay,
 * comes with the station's maintenance panels; until then the type only
 * registers, so that QML can name it.
 */
class BeMaintenanceToolQuendo : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolQuendo(QObject *parent = nullptr);
};

} // namespace VelmarQuendoTool
