#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

// Built once per step type, each plug-in in a namespace of its own.
namespace STATION_PLUGIN_NAMESPACE {

/*!
 * A step plug-in (kind Step) for the tests of running sequences. One
 * source serves several files, each with its own identity and sub-type
 * (compile definitions), so that one sequence can use several step types.
 *
 * Its one command, "startStep" (stopped by "stopStep"), replays the reply
 * script of its step: the list "script" of the step's parameters (the step
 * node in the sequence file). Each entry is a map:
 * - "waitFor": a special command code ("skipStep", "userInput", …); the
 *   entry waits until the running order has received that command;
 * - "delayMs": the time to wait before the reply, 0 by default;
 * - "eventType" and "returns": the reply {"eventType", "returns"}; without
 *   "eventType" the entry sends nothing. "stepId" is added to "returns"
 *   when it has none, unless the entry says "keepReturns": true.
 * After the last entry the order stays open until its stop. A step node
 * without "script" (a file the sequence editor wrote keeps only its step
 * type's own members) plays the entry of its step id in the JSON object
 * of the file named by the environment variable SEQUENCE_TEST_STEP_SCRIPTS,
 * when there is one.
 *
 * An Initialization whose parameters hold "initFails": true is refused
 * (acknowledged with "doneOk" false). Every Initialization, Instruction and
 * Command the instance receives is recorded (see TestBusTap).
 */
class PTestSequenceStep : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid)
    Q_INTERFACES(IPlugin)

public:
    explicit PTestSequenceStep(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;
    //! Refuses the parameter "initFails" set to true, which fails the Initialization.
    bool setInPluginConfig(const QString &key, const QJsonValue &value) override;

protected:
    void initPluginCommands() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
