#pragma once

// Internal to the information server: how often a peer can make the servers log.

#include <information_server/information_server_settings.h>

#include <QString>

#include <memory>

class DLogRateLimiter;
class QHostAddress;

/*!
 * Bounds the warnings that peers cause: a flood of malformed frames or of
 * connections would otherwise write one line each, filling the logs and
 * holding the server's thread on writing them.
 *
 * Of each kind of warning about one peer address, warningBurst() lines are
 * written per warningWindowMs() (InformationServerSettings); the rest are
 * counted, and the next line written tells how many were left out.
 *
 * Used on the thread of the worker that owns it.
 */
class PeerWarnings
{
public:
    explicit PeerWarnings(const InformationServerSettings &limits);
    ~PeerWarnings();

    /*!
     * Whether a warning of \a kind about \a peer may be written now; when
     * it may, \a tail (when given) gets " (N more not logged)" for the
     * lines held back since the last one, or nothing.
     */
    bool allow(const QString &kind, const QHostAddress &peer, QString *tail = nullptr);

private:
    std::unique_ptr<DLogRateLimiter> m_limiter;
};
