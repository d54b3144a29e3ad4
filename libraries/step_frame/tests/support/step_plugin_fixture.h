#pragma once

#include <step_runner.h>
#include <step_under_test.h>
#include <tightening_step_bench.h>

#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

/*!
 * What a step plug-in's test program holds: a TighteningStepBench with
 * the plug-in loaded from its built file, and one StepUnderTest at a time,
 * the test playing its sequence runner (and its operator) over the bus.
 *
 * \code
 * void initTestCase() { QVERIFY(m_fixture.load(QStringLiteral("plgn_step_switch"))); }
 * void cleanupTestCase() { m_fixture.unload(); }
 * void cleanup() { QVERIFY(m_fixture.tearDown()); }
 * void aTest()
 * {
 *     QVERIFY(m_fixture.start(stepMap, { { "SERIAL_NUMBER", "SN1" } }));
 *     QVERIFY(m_fixture.runner().waitForEvent("stepReturn"));
 *     m_fixture.answer("10");
 * }
 * \endcode
 */
class StepPluginFixture
{
public:
    explicit StepPluginFixture(const QUuid &pluginId);
    ~StepPluginFixture();

    //! Makes the bench and loads the plug-in built by \a target ("plgn_step_…").
    bool load(const QString &target);
    void unload();

    /*!
     * Starts a step of the plug-in with \a stepMap and no tools. With
     * \a answerWith the runner answers every "updateSequenceParameters"
     * with "UpdateSequenceParameters" {"parameters": \a parameters}, as the
     * sequence runner does; otherwise it leaves them unanswered.
     */
    bool start(const QVariantMap &stepMap, const QVariantMap &parameters = QVariantMap(), bool answerWith = true,
               int replyTimeoutMs = -1);
    //! Stops what start() began; true when it went down well (or nothing was started).
    bool tearDown();

    StepRunner &runner() { return m_step->runner(); }
    StepUnderTest &step() { return *m_step; }
    TighteningStepBench &bench() { return *m_bench; }

    //! The operator's answer at the step's panel: "userInput" {"stepId", "actionId": 1, "userInput": \a text}.
    void answer(const QString &text, const QString &stepId = QStringLiteral("S1"));
    //! The event types so far, the keep-alive "running" left out.
    QStringList eventTypes() const;

    /*!
     * How an instance of the plug-in differs from the identity every step
     * has: \a pluginName, the sub-type \a typeName, the one command
     * "startStep" described as \a description; empty when it does not.
     */
    QString identityMismatch(const QString &pluginName, const QString &typeName, const QString &description);

private:
    QUuid m_pluginId;
    QScopedPointer<TighteningStepBench> m_bench;
    QScopedPointer<StepUnderTest> m_step;
};

} // namespace StationTest
