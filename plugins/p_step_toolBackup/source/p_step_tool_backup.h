#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ToolBackupStep {

/*!
 * The tool-backup step: a step plug-in serving the sub type "toolBackup".
 * Its one command, DCmdStartStepToolBackup, answers "startStep" and is
 * ended by "stopStep"; each order of it is one run of the step, which has
 * the step's screwdriver (role "tool") write presets from a backup file
 * carried in the sequence's "toolBackups" folder.
 */
class PStepToolBackup : public DPluginClass<PStepToolBackup, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepToolBackup")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{ca2461d4-4557-4318-a154-e851c68c4fa3}", "Plugin PStepToolBackup", IPlugin::Step };

    explicit PStepToolBackup(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepToolBackup() override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ToolBackupStep
