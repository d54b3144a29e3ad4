/*
 * Builds a step with its tools on a shared bench, starts it through a StepRunner and removes it
 * all again. start() goes from tools to step to initialization to "startStep", and stops at the
 * first failure; tearDown() goes the other way and copes with a start that got only part of the
 * way.
 */
#include "step_under_test.h"

#include "tightening_step_bench.h"

namespace StationTest {

StepUnderTest::StepUnderTest(TighteningStepBench &bench, const QUuid &stepPluginId)
    : m_bench(bench)
    , m_stepPluginId(stepPluginId.isNull() ? TighteningStepBench::stepPluginId() : stepPluginId)
{
}

StepUnderTest::~StepUnderTest()
{
    tearDown();
}

bool StepUnderTest::start(
    const QVariantMap &stepMap, const QStringList &roles, const std::function<void()> &beforeStart, int replyTimeoutMs)
{
    QVariantMap lowers;
    QVariantMap tools;
    for (const QString &role : roles) {
        const QUuid id = m_bench.addTool(role);
        if (id.isNull())
            return false;
        // Noted at once, so tearDown() also removes the tools of a start that fails later.
        m_tools.insert(role, id);
        lowers.insert(role, id);
        tools.insert(role, id.toString());
    }
    m_stepId = m_bench.addStep(m_stepPluginId);
    if (m_stepId.isNull())
        return false;
    QVariantMap map = stepMap;
    map.insert(QStringLiteral("tools"), tools);
    m_runner.reset(new StepRunner(m_stepId));
    if (!m_runner->initialize(lowers, map))
        return false;
    if (beforeStart)
        beforeStart();
    m_started = m_runner->start({ { QStringLiteral("stepExecOrder"), 1 } }, replyTimeoutMs) != 0;
    // A refused "startStep" also ends the wait: it is no start.
    return m_started && m_runner->waitForAcknowledge() && m_runner->errors().isEmpty() && !m_runner->hasEnded();
}

TestTighteningTool &StepUnderTest::tool(const QString &role)
{
    return m_bench.tool(m_tools.value(role));
}

bool StepUnderTest::stop()
{
    if (!m_runner || !m_started)
        return false;
    m_runner->stop();
    return m_runner->waitForEnd();
}

bool StepUnderTest::tearDown()
{
    bool ok = true;
    if (m_started && m_runner && !m_runner->hasEnded())
        ok = stop();
    // The runner goes before the step it talks to.
    m_runner.reset();
    m_started = false;
    // remove() stands first in the expression so that it runs even when ok is already false.
    if (!m_stepId.isNull())
        ok = m_bench.remove(m_stepId) && ok;
    m_stepId = QUuid();
    for (const QUuid &id : qAsConst(m_tools))
        ok = m_bench.remove(id) && ok;
    m_tools.clear();
    return ok;
}

} // namespace StationTest
