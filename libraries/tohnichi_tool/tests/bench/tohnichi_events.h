#pragma once

#include <QList>
#include <QVariantMap>

namespace TohnichiTest {

/*!
 * The "eventData" maps among the replies of a tool's listening, in order:
 * the order's keep-alive repeats its last reply, which is not another event.
 */
inline QList<QVariantMap> eventsOf(const QList<QVariantMap> &replies)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : replies) {
        const QVariant event = reply.value(QStringLiteral("eventData"));
        if (event.isValid() && (found.isEmpty() || found.last() != event.toMap()))
            found.append(event.toMap());
    }
    return found;
}

} // namespace TohnichiTest
