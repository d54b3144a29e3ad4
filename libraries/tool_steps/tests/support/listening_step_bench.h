#pragma once

#include <test_support/plugin_files.h>
#include <step_runner.h>
#include <step_under_test.h>
#include <tightening_step_bench.h>

#include <QScopedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

/*!
 * What the bus tests of a step that listens to its tool share: the step's
 * built plug-in loaded by the real plug-in manager (TighteningStepBench),
 * and one StepUnderTest at a time, its tool the test tool's "tool" role,
 * whose "startListening" replies the test pushes.
 *
 * Make it a member of the test class: load() in initTestCase(),
 * tearDown() in cleanup().
 */
class ListeningStepBench
{
public:
    ListeningStepBench(const QString &pluginTarget, const QUuid &pluginId)
        : m_pluginTarget(pluginTarget)
        , m_pluginId(pluginId)
    {
    }

    //! Loads the step's plug-in and the test tool; false when the manager refused one.
    bool load()
    {
        m_bench.reset(new TighteningStepBench);
        return m_bench->start({ pluginFile(m_pluginTarget) });
    }
    //! Takes down the step of the test and its tools; true when each went.
    bool tearDown()
    {
        const bool ok = !m_step || m_step->tearDown();
        m_step.reset();
        return ok;
    }

    //! A new step of the plug-in, not started yet.
    StepUnderTest &newStep()
    {
        tearDown();
        m_step.reset(new StepUnderTest(*m_bench, m_pluginId));
        return *m_step;
    }
    /*!
     * Starts a new step on \a map with one test tool in the role "tool"
     * and the reply time-out \a replyTimeoutMs; true once its
     * "startListening" reached the tool and its start events the runner
     * (they travel apart).
     */
    bool startListening(const QVariantMap &map, int replyTimeoutMs = -1)
    {
        return newStep().start(map, { QStringLiteral("tool") }, {}, replyTimeoutMs)
            && tool().waitForOpenOrder(QStringLiteral("startListening"))
            && runner().waitForEvent(QStringLiteral("actionReady"));
    }

    TighteningStepBench &bench() { return *m_bench; }
    StepUnderTest &step() { return *m_step; }
    StepRunner &runner() { return m_step->runner(); }
    TestTighteningTool &tool() { return m_step->tool(QStringLiteral("tool")); }

    //! \a base with \a extra's entries added or replaced.
    static QVariantMap merged(QVariantMap base, const QVariantMap &extra)
    {
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }
    //! The flat "toolsData" of a step event.
    static QVariantMap toolsData(const StepRunner::Event &event)
    {
        return event.returns.value(QStringLiteral("toolsData")).toMap();
    }

private:
    QString m_pluginTarget;
    QUuid m_pluginId;
    QScopedPointer<TighteningStepBench> m_bench;
    QScopedPointer<StepUnderTest> m_step;
};

} // namespace StationTest
