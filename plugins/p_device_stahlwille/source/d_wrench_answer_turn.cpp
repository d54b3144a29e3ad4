#include "d_wrench_answer_turn.h"

#include "stahlwille_timings.h"
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

#include <algorithm>

namespace StahlwilleDevice {

DWrenchAnswerTurn::DWrenchAnswerTurn(QObject *parent)
    : QObject(parent)
    , m_expiry(new QTimer(this))
{
    m_expiry->setSingleShot(true);
    connect(m_expiry, &QTimer::timeout, this, [this] {
        D_LOG(warning) << "WARNING: The wrench's answer turn was held for" << Timings::confirmation.ms()
                       << "ms and passes on";
        m_holder.clear();
        grantNext();
    });
}

DWrenchAnswerTurn::~DWrenchAnswerTurn() = default;

void DWrenchAnswerTurn::request(QObject *holder, const std::function<void()> &granted)
{
    if (!holder || m_holder == holder)
        return;
    const bool waiting = std::any_of(
        m_waiting.cbegin(), m_waiting.cend(), [holder](const Request &request) { return request.holder == holder; });
    if (waiting)
        return;
    connect(holder, &QObject::destroyed, this, &DWrenchAnswerTurn::onHolderGone, Qt::UniqueConnection);
    m_waiting.append({ holder, granted });
    if (!m_holder)
        grantNext();
}

void DWrenchAnswerTurn::release(QObject *holder)
{
    if (!holder)
        return;
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                        [holder](const Request &request) { return request.holder == holder; }),
        m_waiting.end());
    if (m_holder != holder)
        return;
    m_holder.clear();
    m_expiry->stop();
    grantNext();
}

bool DWrenchAnswerTurn::isHeldBy(const QObject *holder) const
{
    return holder && m_holder == holder;
}

void DWrenchAnswerTurn::grantNext()
{
    while (!m_holder && !m_waiting.isEmpty()) {
        const Request next = m_waiting.takeFirst();
        if (!next.holder)
            continue;
        m_holder = next.holder;
        m_expiry->start(Timings::confirmation.ms());
        // The holder may give the turn back at once, which grants the next one in its call.
        if (next.granted)
            next.granted();
    }
}

void DWrenchAnswerTurn::onHolderGone(QObject *holder)
{
    // A QPointer is already cleared here: the gone holder is told by its address.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                        [holder](const Request &request) { return !request.holder || request.holder == holder; }),
        m_waiting.end());
    if (!m_holder) {
        m_expiry->stop();
        grantNext();
    }
}

} // namespace StahlwilleDevice
