#pragma once

// Internal to the information server: a port that is tried again until it opens.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

/*!
 * Opens a server's port, and goes on trying while it cannot be opened
 * (another program holds it, or a station started before this one still
 * does): every interval, until it opens or stop() is called. A server
 * stopped on purpose (a service being configured) thus never comes back
 * by itself; one that could not start always does, once its port is free.
 *
 * What it logs is bounded: the server logs the first failure itself; a
 * failure that goes on is written at most once per c_reminderMs, with the
 * number of attempts, and the opening after failures once; both are lines
 * of the station's messages ("CRITICAL:", "INFO:").
 *
 * Lives on the thread of its server.
 */
class ListenRetry : public QObject
{
    Q_OBJECT

public:
    //! One attempt to open the port: whether it opened; \a port gets the port tried, \a reason why not.
    using Attempt = std::function<bool(quint16 *port, QString *reason)>;

    //! How often a failure that goes on is written.
    static constexpr int c_reminderMs = 60000;

    //! \a tag begins each line ("[ModbusServer]"), \a what names the server ("the status registers").
    ListenRetry(const QString &tag, const QString &what, QObject *parent = nullptr);

    /*!
     * Runs \a attempt now and, while it fails, every \a intervalMs: true
     * when it opened at once. An earlier round of attempts ends first.
     */
    bool start(const Attempt &attempt, int intervalMs);
    //! As start(), after an attempt of the caller's own that failed: the next one comes in \a intervalMs.
    void retryLater(const Attempt &attempt, int intervalMs);
    //! No more attempts, until the next start().
    void stop();
    bool isRetrying() const;
    int intervalMs() const { return m_intervalMs; }
    //! The attempts of this round so far, the one running included.
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    //! The port opened, at the attempt \a attempts of its round (1: at once).
    void opened(quint16 port, int attempts);
    //! An attempt failed; more follow every intervalMs().
    void failed(quint16 port, const QString &reason, int attempts);

private:
    //! A new round of attempts, \a attemptsMade of them made already.
    void beginRound(const Attempt &attempt, int intervalMs, int attemptsMade);
    void tryAgain();

    QString m_tag;
    QString m_what;
    Attempt m_attempt;
    QTimer *m_timer;
    int m_intervalMs = 0;
    int m_attempts = 0;
    QElapsedTimer m_sinceReminder;
};
