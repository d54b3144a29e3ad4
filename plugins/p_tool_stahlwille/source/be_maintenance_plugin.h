#pragma once

#include <tool_panel/be_tool_maintenance_backend.h>

#include <QMap>
#include <QString>

namespace StahlwilleTool {

/*!
 * The back-end of the Stahlwille wrench's maintenance panel (QML module
 * PlgLibToolStahlwille): the tool's serial number, validity date and days
 * of early alert, edited in its element record and notified by
 * dataChanged(), and two commands that act on the wrench at once, its
 * program and its lock. Both go to the tool as "sendCommand", which hands
 * them to the Stahlwille device; c_commandsChannelsIndex gives each its
 * treatment index, so one of each may be pending and a second press of
 * the same command meanwhile is dropped. The panel has no channels.
 */
class BeMaintenanceToolStahlwille : public ToolPanel::BeToolMaintenanceBackend
{
    Q_OBJECT
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY dataChanged FINAL)
    Q_PROPERTY(QString validity READ validity NOTIFY dataChanged FINAL)
    Q_PROPERTY(int daysBeforeExpiration READ daysBeforeExpiration NOTIFY dataChanged FINAL)
    Q_PROPERTY(bool isPermanent READ isPermanent NOTIFY dataChanged FINAL)

public:
    //! The treatment index of each device command: "setLock" 100, "setProgram" 200.
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceToolStahlwille(QObject *parent = nullptr);

    /*!
     * Whether the tool's "sendCommand" reply \a reply tells a success: its
     * "result" map's "cmd_success" when it holds one, else its "doneOk",
     * else the negation of its "failed" (a missing "failed" is a failure).
     */
    static bool commandSucceeded(const QVariantMap &reply);

public slots:
    //! Locks (true) or unlocks the wrench.
    void setLock(bool lockStatus);
    //! Selects the program \a program, an unsigned decimal number; any other text is dropped.
    void setProgram(const QString &program);

signals:
    void dataChanged();

protected:
    //! A "sendCommand" reply is judged by commandSucceeded(); any other by the base.
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void maintenanceDataChanged() override { emit dataChanged(); }

private slots:
    void initBackend();

private:
    void sendCommand(const QString &commandName, const QVariantMap &parameters);
};

//! Registers the panel's type in PlgLibToolStahlwille 1.0, once per process.
void registerPanelTypes();

} // namespace StahlwilleTool
