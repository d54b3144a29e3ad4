#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * The station's own digital I/O, seen through its GPIO tool: the wired
 * outputs and the launch inputs the configuration pages list, and the I/O
 * sequence launch.
 *
 * While the launch is enabled in the system configuration, one recurrent
 * "listenToAll" instruction listens to every input of the station GPIO
 * tool; each value it reports is masked with the wired launch inputs and
 * compared with the configured sequence I/O relations, and the first
 * relation whose code matches asks the sequencer, through
 * Workspace::sigStartSequence(), to open its sequence.
 */
class StationGpio
{
public:
    explicit StationGpio(WorkspacePrivate &d) : d(d) {}
    ~StationGpio();

    /*!
     * "" (the choice of no channel) followed by the names of the station GPIO
     * tool's wired channels that come from the device's channels of \a kind.
     */
    QStringList getInternalGpio(const QString &kind) const;
    /*!
     * The tool channels that mirror the device's digital inputs, sorted by
     * channel id, as {"name": "I01", "value": <bit>, "enabled": <wired>}.
     * Only the first 31 inputs have a bit; the rest get 0 and never launch.
     */
    QVariantList getInternalGpioLaunchInputs() const;
    /*!
     * Starts the listener (\a enable true) or stops it and clears the
     * sequencer's pending I/O launch (\a enable false). A live listener is
     * left alone by a further start; one that ended by error or time-out is
     * replaced.
     */
    void setGpioListener(bool enable);
    //! One report of the listener; always true, so that the listener goes on.
    bool replyIoSequenceLaunch(qulonglong instructionId, const QVariantMap &reply);

private:
    //! Whether the pending listener is still alive for the runner (acknowledged and open, or not acknowledged yet).
    bool isListenerAlive() const;
    void startListener();
    bool listenerEndedByError(qulonglong instructionId);

    WorkspacePrivate &d;
    // The runner says nothing of an instruction before its acknowledgement,
    // so the listener counts as alive from its sending until it is
    // acknowledged, reports or fails.
    bool m_listenerAwaitsAcknowledge = false;
    QMetaObject::Connection m_acknowledgeConnection;
};

} // namespace StationWorkspace
