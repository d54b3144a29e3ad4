#pragma once

#include <device_bench.h>
#include <test_support/wait_helpers.h>

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace HytorcBluetoothTest {

/*!
 * Runs the event loop until \a exchange holds a reply with \a key, and
 * returns the first such reply; empty when the exchange ended in an error
 * or none came within \a timeoutMs.
 */
QVariantMap replyWith(const QSharedPointer<StationTest::DeviceBench::Exchange> &exchange, const QString &key,
    int timeoutMs = StationTest::c_eventuallyMs);

} // namespace HytorcBluetoothTest
