/*
 * Searches the replies recorded for a device exchange, again and again while the event loop runs,
 * for the first one with a given key.
 */
#include "device_replies.h"

namespace HytorcBluetoothTest {

QVariantMap replyWith(
    const QSharedPointer<StationTest::DeviceBench::Exchange> &exchange, const QString &key, int timeoutMs)
{
    QVariantMap found;
    StationTest::waitUntil(
        [&] {
            for (const QVariantMap &reply : exchange->replies) {
                if (reply.contains(key)) {
                    found = reply;
                    return true;
                }
            }
            // Checked after the replies, so a matching reply wins over an error that is also
            // there.
            return !exchange->errors.isEmpty();
        },
        timeoutMs);
    return found;
}

} // namespace HytorcBluetoothTest
