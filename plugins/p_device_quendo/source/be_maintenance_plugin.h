#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"
#include "q_object_list_model.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace QuendoDevice {

/*!
 * One status row of the Quendo maintenance panel: a channel of the
 * device's configuration, its display name and the last value read.
 * The type, looked up by channel id in c_channelTypesMap, says how the
 * page shows the value; the "direction" channel shows its code as text.
 */
class DQuendoChannel : public DObject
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

    explicit DQuendoChannel(QObject *parent = nullptr);

    //! A channel without a parent, typed by c_channelTypesMap.
    static QSharedPointer<DQuendoChannel> create(const QString &id, const QString &name);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }

    //! Stores \a value; a "direction" code 0 to 3 is shown as its text.
    void setValue(const QVariant &value);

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
};

class OLM_DQuendoChannel : public __qobjectsqmllist::QObjectListModelBase<DQuendoChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The native side of the Quendo maintenance page: the controller's
 * identification, the status rows, and the commands a technician sends by
 * hand, each queued as a treatment under its c_commandsChannelsIndex.
 */
class BeMaintenanceDeviceQuendo : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    Q_PROPERTY(QVariantList deviceInfo READ deviceInfo NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(QuendoDevice::OLM_DQuendoChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceDeviceQuendo(QObject *parent = nullptr);

    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    QVariantList deviceInfo() const { return m_deviceInfo; }
    OLM_DQuendoChannel *statusChannelsModel() { return &m_statusChannelsModel; }

    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);
    void setDeviceInfo(const QVariantList &deviceInfo);

public slots:
    void setLock(const bool &lockStatus);
    void setProgram(const QString &program);
    void setDirection(const bool &directionStatus);

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();
    void delayingClickedOnChannel(int channelIndex);

private:
    void queueCommand(const QString &command, const QVariantMap &parameters);

    QString m_connectionPath;
    QString m_version;
    QVariantList m_deviceInfo;
    OLM_DQuendoChannel m_statusChannelsModel;
};

} // namespace QuendoDevice
