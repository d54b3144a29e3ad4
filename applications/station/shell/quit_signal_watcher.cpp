/*
 * Carries SIGTERM and SIGINT from a signal handler into the Qt event loop through one process-wide
 * socket pair. The constructor opens the pair before it installs the handlers, because a handler
 * may run at once and writes to the first descriptor. A notifier on the second descriptor has
 * readSignals() emit quitRequested() for each byte read. A non-negative first descriptor also
 * marks that a watcher exists, so failure and destruction both put the pair back to -1.
 */
#include <station/shell/quit_signal_watcher.h>

#include <utilities/logging/d_utilities_log.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the signal handler, [1] read in the event loop.
int s_socketPair[2] = { -1, -1 };

constexpr int c_watchedSignals[] = { SIGTERM, SIGINT };

} // namespace

QuitSignalWatcher::QuitSignalWatcher(QObject *parent)
    : QObject(parent)
{
    // A second watcher stays inactive: its m_notifier remains null, so its destructor leaves the
    // first one's handlers and sockets alone.
    if (s_socketPair[0] >= 0) {
        D_LOG(critical) << "ERROR: A quit signal watcher exists already";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_socketPair) != 0) {
        D_LOG(critical) << "ERROR: Failure to create the quit signal socket pair:" << strerror(errno);
        s_socketPair[0] = s_socketPair[1] = -1;
        return;
    }

    struct sigaction action = {};
    action.sa_handler = &QuitSignalWatcher::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : c_watchedSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            D_LOG(critical) << "ERROR: Failure to catch signal" << signalNumber << ":" << strerror(errno);
            restoreDefaultActions();
            ::close(s_socketPair[0]);
            ::close(s_socketPair[1]);
            s_socketPair[0] = s_socketPair[1] = -1;
            return;
        }
    }

    m_notifier = new QSocketNotifier(s_socketPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readSignals);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (!m_notifier)
        return;
    // The handlers go first: a signal arriving after the close would write to a descriptor number
    // no longer the watcher's.
    restoreDefaultActions();
    delete m_notifier;
    ::close(s_socketPair[0]);
    ::close(s_socketPair[1]);
    s_socketPair[0] = s_socketPair[1] = -1;
}

void QuitSignalWatcher::handleSignal(int signalNumber)
{
    // Only async-signal-safe calls here: one byte into the socket. A full
    // socket (a burst of signals nobody read yet) loses nothing that matters.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    if (::write(s_socketPair[0], &byte, 1) < 0) {
        // Nothing can be reported from inside a signal handler.
    }
    errno = savedErrno;
}

void QuitSignalWatcher::readSignals()
{
    // Sixteen is only the batch size: with 20 bytes waiting, the reads give 16, then 4, then an
    // error because the socket does not block, which ends the loop.
    char bytes[16];
    for (;;) {
        const ssize_t count = ::read(s_socketPair[1], bytes, sizeof bytes);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit quitRequested(static_cast<unsigned char>(bytes[i]));
    }
}

void QuitSignalWatcher::restoreDefaultActions()
{
    for (int signalNumber : c_watchedSignals)
        ::signal(signalNumber, SIG_DFL);
}
