#pragma once

#include "step_runner.h"
#include "test_tightening_tool.h"

#include <QHash>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>

namespace StationTest {

class TighteningStepBench;

/*!
 * One step of a test on a TighteningStepBench: test tools in the roles the
 * step talks to, a step instance over them and the runner that plays the
 * sequence runner. Make one per test (a member reset in cleanup()), start
 * it with the step map and the roles, and take it down with tearDown().
 *
 * \code
 * QVERIFY(m_step.start(stepMap, { "tool", "positioning" }, [&] {
 *     m_step.tool("positioning").setAnswer("loadPoints", TestTighteningTool::reply(map, 300));
 * }));
 * QVERIFY(m_step.tool("positioning").waitForRecords("loadPoints"));
 * QVERIFY(m_step.runner().waitForEvent("actionStarted"));
 * \endcode
 */
class StepUnderTest
{
public:
    //! A step of \a stepPluginId (the tightening step by default) on \a bench.
    explicit StepUnderTest(TighteningStepBench &bench, const QUuid &stepPluginId = QUuid());
    //! Takes down what is left; tearDown() tells whether that went well.
    ~StepUnderTest();

    /*!
     * Makes a test tool for each of \a roles and a step over them, and
     * initialises the step with \a stepMap, its "tools" set to those tools.
     * Then runs \a beforeStart (to script the tools' answers), sends
     * "startStep" with the reply time-out \a replyTimeoutMs (negative: the
     * bus default) and waits for the step to take it. False when any of that
     * failed, the step's refusal of "startStep" included.
     */
    bool start(const QVariantMap &stepMap, const QStringList &roles = { QStringLiteral("tool") },
        const std::function<void()> &beforeStart = {}, int replyTimeoutMs = -1);

    //! The tool playing \a role; only for a role given to start().
    TestTighteningTool &tool(const QString &role);
    QUuid toolId(const QString &role) const { return m_tools.value(role); }
    QUuid stepId() const { return m_stepId; }
    //! The runner; only once start() has made it.
    StepRunner &runner() { return *m_runner; }
    bool hasRunner() const { return !m_runner.isNull(); }

    //! Sends "stopStep" and waits for the order to end; false when none was started.
    bool stop();
    /*!
     * Stops the step if its order was started and is still open, removes it and then its
     * tools; true when each of them went. Start() may be called again after.
     */
    bool tearDown();

private:
    TighteningStepBench &m_bench;
    QUuid m_stepPluginId;
    QHash<QString, QUuid> m_tools;
    QUuid m_stepId;
    QScopedPointer<StepRunner> m_runner;
    //! Whether "startStep" went out, so that there is an order to stop.
    bool m_started = false;
};

} // namespace StationTest
