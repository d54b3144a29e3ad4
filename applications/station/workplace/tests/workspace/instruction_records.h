#pragma once

#include <test_support/wait_helpers.h>
#include <workspace_bench.h>

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace WorkspaceTests {

//! The instructions named \a name that the instance \a objectId recorded, in order.
inline QList<QVariantMap> instructionsTo(const StationTest::WorkspaceBench &bench, const QUuid &objectId,
                                         const QString &name)
{
    QList<QVariantMap> found;
    for (const QVariantMap &record : bench.records(QStringLiteral("instruction"), objectId)) {
        if (record.value(QStringLiteral("name")).toString() == name)
            found.append(record);
    }
    return found;
}

//! Waits until the instance \a objectId recorded at least \a count instructions named \a name.
inline bool waitForInstructions(const StationTest::WorkspaceBench &bench, const QUuid &objectId,
                                const QString &name, int count = 1)
{
    return StationTest::waitUntil([&] { return instructionsTo(bench, objectId, name).size() >= count; });
}

} // namespace WorkspaceTests
