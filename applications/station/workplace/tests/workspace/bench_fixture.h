#pragma once

#include <station/workplace/tests/workspace/instruction_records.h>

#include <workspace_bench.h>

#include <QList>
#include <QScopedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace WorkspaceTests {

/*!
 * The bench of one test program, with what the connection and command
 * tests ask of its records. A test class derives from it besides QObject
 * and calls loadBench() from its initTestCase().
 */
class BenchFixture
{
protected:
    bool loadBench()
    {
        m_bench.reset(new StationTest::WorkspaceBench);
        return m_bench->loadPlugins();
    }

    //! The instructions named \a name that the instance \a objectId recorded, in order.
    QList<QVariantMap> instructions(const QUuid &objectId, const QString &name) const
    {
        return instructionsTo(*m_bench, objectId, name);
    }

    //! Waits until the instance \a objectId recorded at least \a count instructions named \a name.
    bool waitForInstruction(const QUuid &objectId, const QString &name, int count = 1) const
    {
        return waitForInstructions(*m_bench, objectId, name, count);
    }

    QScopedPointer<StationTest::WorkspaceBench> m_bench;
};

} // namespace WorkspaceTests
