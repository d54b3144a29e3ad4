#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_ptl_channel.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace PickToLightTool {

/*!
 * The native side of the pick-to-light tool's maintenance panel: one row
 * per public position of the tool, its detector read under the row's
 * index and its light under the row's index plus c_enableIndexOffset, and
 * a click that switches the light with "setValue". Every instruction goes
 * to the tool itself. The box shows the light only as it is read back.
 *
 * Indices from c_enableIndexOffset up are the lights' reads, so the panel
 * makes at most c_maxRows rows; a position beyond them is left out with a
 * critical line rather than have its replies land on another row.
 *
 * A click refused because its row's treatment is still pending is held
 * (one per row) and sent, with the status known then, once that treatment
 * has been released, failed and timed-out ones included.
 */
class BeMaintenanceToolPtl : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(PickToLightTool::OLM_DPtlChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)

public:
    //! The index of a row's light read: the row plus this.
    static constexpr int c_enableIndexOffset = 100;
    static constexpr int c_maxRows = c_enableIndexOffset;

    explicit BeMaintenanceToolPtl(QObject *parent = nullptr);
    ~BeMaintenanceToolPtl() override;

    OLM_DPtlChannel *channelsModel() { return &m_channelsModel; }
    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);

    //! The row at \a index; null outside the list.
    QSharedPointer<DPtlChannel> getChannelAt(int index) const;

public slots:
    //! Reads every row's detector and light, unless a treatment is still pending.
    void updateChannelsValue();
    //! Switches the light of the row \a channelIndex to the opposite of its last reading.
    void clickedOnChannel(int channelIndex);

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();
    //! A click on \a channelIndex waits for that row's pending treatment.
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;

private slots:
    void initBackend();

private:
    OLM_DPtlChannel m_channelsModel;
    QString m_connectionPath;
    QString m_version;
    QSet<int> m_heldClicks;
};

} // namespace PickToLightTool
