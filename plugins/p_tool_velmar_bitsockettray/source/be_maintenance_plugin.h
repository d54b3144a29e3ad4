#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_olvan_channel.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

namespace BitSocketTrayTool {

/*!
 * The native side of the tray's maintenance panel (QML module
 * PlgLibToolOlvan): a program chosen by hand goes to the tray as "setBit"
 * under c_commandsChannelsIndex["setBit"], and one status lamp, "Lock
 * status", follows "getAlarmStatus": lit while the tray does not report
 * ready. Each poll waits for an empty treatment queue, so a program
 * selection pauses the lamp until its reply.
 */
class BeMaintenanceToolOlvan : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    Q_PROPERTY(BitSocketTrayTool::OLM_DOlvanChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)

public:
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceToolOlvan(QObject *parent = nullptr);

    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    OLM_DOlvanChannel *channelsModel() { return &m_channelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DOlvanChannel> getChannelAt(int index) const;

public slots:
    //! Reads each channel, unless a treatment is still pending.
    void updateChannelsValue();
    //! Queues "setBit" for the decimal \a program; a text that is no number, or a selection still pending, drops it.
    void setProgram(const QString &program);
    //! Logs the click; queues nothing, the tray having no command that switches a channel.
    void clickedOnChannel(int channelIndex);

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;

private slots:
    void initBackend();

private:
    QString m_connectionPath;
    QString m_version;
    OLM_DOlvanChannel m_channelsModel;
};

//! Registers the panel's types in PlgLibToolOlvan 1.0, once per process.
void registerPanelTypes();

} // namespace BitSocketTrayTool
