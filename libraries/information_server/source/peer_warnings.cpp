/*
 * Decides whether a warning may be logged, by asking one rate limiter under a key made of the
 * warning's kind and the peer's address.
 */
#include "peer_warnings.h"

#include <utilities/logging/d_log_rate_limiter.h>

#include <QHostAddress>

PeerWarnings::PeerWarnings(const InformationServerSettings &limits)
    : m_limiter(std::make_unique<DLogRateLimiter>(limits.warningBurst(), limits.warningWindowMs()))
{
}

PeerWarnings::~PeerWarnings() = default;

bool PeerWarnings::allow(const QString &kind, const QHostAddress &peer, QString *tail)
{
    // The peer's ports change with each connection; its address is the peer.
    int heldBack = 0;
    // When refused, tail is left untouched.
    if (!m_limiter->allow(kind + QLatin1Char('\n') + peer.toString(), &heldBack))
        return false;
    if (tail)
        *tail = DLogRateLimiter::heldBackText(heldBack);
    return true;
}
