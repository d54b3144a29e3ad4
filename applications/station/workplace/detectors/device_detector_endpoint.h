#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QUuid>

class DInstructionRunner;
class DMessenger;
class QObject;

/*!
 * The bus endpoint of a device detector: a messenger of its own under the
 * detector's fixed id, named after the detector, and the instruction runner
 * built on it, a child of the detector.
 *
 * When the messenger cannot be made or the plug-in manager cannot be
 * reached, open() leaves the runner absent: the detector lives on, reads
 * idle and sends nothing.
 */
class DeviceDetectorEndpoint
{
public:
    DeviceDetectorEndpoint() = default;
    //! The runner goes first, then this endpoint's share of the messenger.
    ~DeviceDetectorEndpoint();

    DeviceDetectorEndpoint(const DeviceDetectorEndpoint &) = delete;
    DeviceDetectorEndpoint &operator=(const DeviceDetectorEndpoint &) = delete;

    //! Connects \a detector, whose object name is set already, to the bus as \a id; whether a runner was made.
    bool open(QObject *detector, const QUuid &id);

    /*!
     * Moves \a detector, with its messenger and runner, to the application's
     * thread when it was made on another one. The bus hands replies over by
     * queued connections and the screens call the detector from that
     * thread: a detector left on a worker thread, which may have no event
     * loop or may end, would never hear its device.
     */
    static void moveToApplicationThread(QObject *detector);

    //! The runner, or null when the bus was not reached or the runner was deleted.
    DInstructionRunner *runner() const;
    //! The messenger, for messages that need no answer; null when the bus was not reached.
    QSharedPointer<DMessenger> messenger() const { return runner() ? m_messenger : QSharedPointer<DMessenger>(); }

private:
    QSharedPointer<DMessenger> m_messenger;
    QPointer<DInstructionRunner> m_runner;
};
