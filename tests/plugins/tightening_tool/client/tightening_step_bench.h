#pragma once

#include "step_runner.h"
#include "test_tightening_tool.h"

#include <manager_bench.h>

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

/*!
 * A tightening step under test in a station of its own: the real plug-in
 * manager loads the step's built file and the test tightening tool from a
 * temporary plug-in folder; the test makes tool instances in the roles the
 * step talks to ("tool", "positioning", "bitSocket"), a step instance, and
 * plays the sequence runner with a StepRunner.
 *
 * Make one bench per test program (in initTestCase(), deleted in
 * cleanupTestCase()), and fresh instances for each test.
 *
 * \code
 * QVERIFY(bench.start());
 * const QUuid toolId = bench.addTool("tool");
 * const QUuid stepId = bench.addStep();
 * StepRunner runner(stepId);
 * QVERIFY(runner.initialize({ { "tool", toolId } }, stepMap));
 * runner.start();
 * QVERIFY(bench.tool(toolId).waitForOpenOrder("startListening"));
 * \endcode
 */
class TighteningStepBench
{
public:
    TighteningStepBench();
    ~TighteningStepBench();

    //! The step plug-in's built file and id.
    static QString stepPluginFile();
    static QUuid stepPluginId();

    //! Loads \a pluginFiles and the test tool; true when the manager took every one.
    bool start(const QStringList &pluginFiles = { stepPluginFile() });

    /*!
     * Makes an instance of the test tool playing \a role, its element's
     * configuration holding \a configuration too; its object id, null when
     * that failed. The instance takes instructions once this returns.
     */
    QUuid addTool(const QString &role, const QVariantMap &configuration = QVariantMap());
    //! The test's hold on the tool \a objectId made by addTool().
    TestTighteningTool &tool(const QUuid &objectId) { return *m_tools.value(objectId); }
    /*!
     * Makes an instance of \a pluginId, with its commands declared, and not
     * initialised: the runner initialises a step over the bus. Its object id,
     * null when that failed.
     */
    QUuid addStep(const QUuid &pluginId = stepPluginId());
    /*!
     * Sets the main configuration's top-level \a key to \a value (for
     * instance "_hidden_" with the station's configuration folder); the
     * instances made afterwards read it.
     */
    void setMainConfigurationValue(const QString &key, const QJsonValue &value);
    //! Deletes the instance \a objectId and waits for it to go.
    bool remove(const QUuid &objectId);

    ManagerBench &manager() { return m_bench; }
    /*!
     * The main configuration that every instance reads when it is made (a
     * step's "_hidden_.configurationDirectoryPath", for instance); write it
     * under mainConfigurationLock() before addStep().
     */
    pConfigObject configuration() const { return m_configuration; }

private:
    bool waitForCommands(const QUuid &objectId);

    QTemporaryDir m_root;
    ManagerBench m_bench;
    pConfigObject m_configuration;
    QObject m_context;
    QHash<QUuid, TestTighteningTool *> m_tools;
    QList<QUuid> m_instances;
};

} // namespace StationTest
