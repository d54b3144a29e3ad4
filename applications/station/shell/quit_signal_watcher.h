#pragma once

#include <QObject>

class QSocketNotifier;

/*!
 * Turns SIGTERM and SIGINT into the signal quitRequested() on the thread
 * that made the watcher, so that a service manager or a Ctrl+C ends the
 * station through its event loop, with its logs written, rather than in
 * the middle of whatever it was doing.
 *
 * The operating system's handler only writes the signal's number into a
 * socket pair (nothing else may be done safely inside it); a socket
 * notifier reads it back in the event loop. One watcher may exist at a
 * time; while it lives the two signals no longer end the process by
 * themselves, and its destruction gives them their default action back.
 * The program then ends as its header's quit does
 * (Application::quitProgram()): the security event "Quit application", the
 * "SHUTTING_DOWN" status to the plant, then the application object's
 * clean-up, with exit code 0.
 */
class QuitSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignalWatcher(QObject *parent = nullptr);
    ~QuitSignalWatcher() override;

    //! Whether the two signals are caught; false when the socket pair or a handler could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    //! SIGTERM or SIGINT (\a signalNumber) arrived; emitted once per signal received.
    void quitRequested(int signalNumber);

private:
    static void handleSignal(int signalNumber);
    void readSignals();
    void restoreDefaultActions();

    QSocketNotifier *m_notifier = nullptr;
};
