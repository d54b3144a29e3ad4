#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"
#include "opdevicecore_global.h"
#include "q_object_list_model.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

namespace OpDevice {

/*!
 * A status channel of an Open Protocol device's maintenance panel: an id,
 * a display name and label, the instruction that reads it, its value and
 * how that value is shown. The panels of these devices fill no status
 * list yet; the class is what a list of them holds.
 */
class OPDEVICECORE_EXPORT DOpDeviceChannel : public DObject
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

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }
    //! Takes a read's value (a one-element list, or a direction flag); false when it is neither.
    bool setValue(const QVariant &value);

    //! The display type of each status channel, by channel id.
    static const QMap<QString, EnChannelType> c_channelTypesMap;
    //! The text of each direction code, 0 to 3.
    static const QStringList c_directionCodeToString;

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    void sigSwitchChannelValue(QString channelId);

protected:
    DOpDeviceChannel(const QString &className, QObject *parent);

    //! Fills a new channel from its definition {"id", "name", "value": [{"id": "type"}, …]}.
    void fill(const QVariantMap &definition);

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QString m_readCommand;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
};

class OPDEVICECORE_EXPORT OLM_DOpDeviceChannel : public __qobjectsqmllist::QObjectListModelBase<DOpDeviceChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of an Open Protocol device's maintenance panel: sends the
 * technician's "setProgram" and "setLock" to the device's own instance
 * through the treatment queue, one of each kind at a time.
 */
class OPDEVICECORE_EXPORT BeMaintenanceOpDevice : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    Q_PROPERTY(OpDevice::OLM_DOpDeviceChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    OLM_DOpDeviceChannel *statusChannelsModel() { return &m_statusModel; }

    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);
    QSharedPointer<DOpDeviceChannel> getChannelAt(int index) const;

    //! The treatment index of each panel command.
    static const QMap<QString, int> c_commandsChannelsIndex;

public slots:
    void setLock(const bool &lockStatus);
    void setProgram(const QString &program);
    void setDirection(const bool &directionStatus);

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();

protected:
    BeMaintenanceOpDevice(const QString &className, const QString &logPrefix, QObject *parent);

    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;

private:
    const QString m_logPrefix;
    QString m_connectionPath;
    QString m_version;
    OLM_DOpDeviceChannel m_statusModel;
};

} // namespace OpDevice
