/*
 * Keeps one bench with a plug-in loaded and at most one step on it, and plays the runner and
 * operator for that step. load() comes first, since start() and identityMismatch() dereference the
 * bench; runner(), answer() and eventTypes() in turn need a step from start(). Each start()
 * replaces the step before it, while the bench stays until unload().
 */
#include "step_plugin_fixture.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>

namespace StationTest {

StepPluginFixture::StepPluginFixture(const QUuid &pluginId)
    : m_pluginId(pluginId)
{
}

StepPluginFixture::~StepPluginFixture()
{
    unload();
}

bool StepPluginFixture::load(const QString &target)
{
    m_bench.reset(new TighteningStepBench);
    return m_bench->start({ pluginFile(target) });
}

void StepPluginFixture::unload()
{
    // The step goes first because it was built on a reference to the bench.
    m_step.reset();
    m_bench.reset();
}

bool StepPluginFixture::start(const QVariantMap &stepMap, const QVariantMap &parameters, bool answerWith,
                              int replyTimeoutMs)
{
    // Ends a step left from an earlier start(); its result is dropped here, so a test that cares
    // calls tearDown() itself.
    tearDown();
    m_step.reset(new StepUnderTest(*m_bench, m_pluginId));
    // The callback refers to this call's arguments, so it must not run after start() has returned.
    return m_step->start(stepMap, {}, [&] {
        if (answerWith)
            runner().answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
                                 { { QStringLiteral("parameters"), parameters } });
    }, replyTimeoutMs);
}

bool StepPluginFixture::tearDown()
{
    const bool ok = !m_step || m_step->tearDown();
    m_step.reset();
    return ok;
}

void StepPluginFixture::answer(const QString &text, const QString &stepId)
{
    runner().sendCommand(QStringLiteral("userInput"), { { QStringLiteral("stepId"), stepId },
                                                        { QStringLiteral("actionId"), 1 },
                                                        { QStringLiteral("userInput"), text } });
}

QStringList StepPluginFixture::eventTypes() const
{
    // For example, "stepStarted", "running", "stepReturn" gives "stepStarted", "stepReturn",
    // however long the test took.
    QStringList types = m_step->runner().eventTypes();
    types.removeAll(QStringLiteral("running"));
    return types;
}

QString StepPluginFixture::identityMismatch(const QString &pluginName, const QString &typeName,
                                            const QString &description)
{
    const QUuid objectId = m_bench->addStep(m_pluginId);
    DAbstractPlugin *instance = m_bench->manager().instanceOf(objectId);
    if (!instance)
        return QStringLiteral("no instance");
    // Differences are collected rather than returned at the first one, so a failing test shows
    // them together.
    QStringList differences;
    if (instance->pluginName() != pluginName)
        differences.append(QStringLiteral("name ") + instance->pluginName());
    if (instance->pluginType() != IPlugin::Step)
        differences.append(QStringLiteral("type %1").arg(quint32(instance->pluginType()), 0, 16));
    if (instance->pluginVersion() != Q_UINT64_C(0x0001000000000000))
        differences.append(QStringLiteral("version %1").arg(instance->pluginVersion(), 0, 16));
    if (instance->getProperty(QStringLiteral("typeName")).toString() != typeName)
        differences.append(QStringLiteral("typeName ") + instance->getProperty(QStringLiteral("typeName")).toString());
    if (instance->commandNames() != QStringList { QStringLiteral("startStep") })
        differences.append(QStringLiteral("commands ") + instance->commandNames().join(QLatin1Char(',')));
    const QString declared = instance->getFunctionDescription(QStringLiteral("startStep"));
    // The quotes make the whole text match: "step" is not found in a declared "Test step".
    if (!declared.contains(QLatin1Char('"') + description + QLatin1Char('"')))
        differences.append(QStringLiteral("description ") + declared);
    if (!m_bench->remove(objectId))
        differences.append(QStringLiteral("not removed"));
    return differences.join(QStringLiteral("; "));
}

} // namespace StationTest
