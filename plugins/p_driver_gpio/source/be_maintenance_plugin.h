#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <utilities/kernel/d_object.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace GpioDriver {

//! One public channel of a GPIO driver instance, as its maintenance panel shows it.
class DGpioDriverChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(EnChannelType type READ type NOTIFY typeChanged FINAL)

public:
    enum EnChannelType {
        CeCtUnknown = 0,
        CeCtBinIn = 1,
        CeCtBinOut = 2,
        _CeCtNbr = 3,
    };
    Q_ENUM(EnChannelType)

    //! The kind of each configured "type".
    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DGpioDriverChannel(QObject *parent = nullptr);

    /*!
     * A channel made from one channel node of the configuration: "id",
     * "name" (the id when empty) and the parameters of its "value" list,
     * typed by its "type" parameter; null for an empty node.
     */
    static QSharedPointer<DGpioDriverChannel> create(const QVariantMap &node);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QVariantMap parameters() const { return m_parameters; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setType(EnChannelType type);
    //! Stores \a value; whether the stored value reads as a flag.
    bool setValue(const QVariant &value);
    Q_INVOKABLE bool isSwitchable() const { return m_type == CeCtBinOut; }

signals:
    void idChanged();
    void nameChanged();
    void valueChanged();
    void typeChanged();

private:
    QString m_id;
    QString m_name;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
    QVariantMap m_parameters;
};

class OLM_DGpioDriverChannel : public __qobjectsqmllist::QObjectListModelBase<DGpioDriverChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The native side of the GPIO driver's maintenance panel: the instance's
 * public channels, read with "getValue" every cycle while the instance is
 * connected, and the outputs switched with "setValues", then read back.
 *
 * A click on an output whose treatment is still pending is held, one per
 * output, and sent when that treatment is released, with the target
 * worked out from the value known then: a waiting click never spins.
 */
class BeMaintenanceDriverGpio : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(GpioDriver::OLM_DGpioDriverChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceDriverGpio(QObject *parent = nullptr);

    OLM_DGpioDriverChannel *channelsModel() { return &m_channelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DGpioDriverChannel> getChannelAt(int index) const;
    //! Whether a click on \a channelIndex waits for that channel's pending treatment.
    bool isClickHeld(int channelIndex) const { return m_heldClicks.contains(channelIndex); }

public slots:
    //! Reads every channel, unless a treatment is still waiting.
    void updateChannelsValue();
    //! Switches the output at \a channelIndex.
    void clickedOnChannel(int channelIndex);

signals:
    void channelsModelChanged();
    //! A click on \a channelIndex waits for that channel's pending treatment.
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;

private:
    void initBackend();

    OLM_DGpioDriverChannel m_channelsModel;
    QSet<int> m_heldClicks;
};

} // namespace GpioDriver
