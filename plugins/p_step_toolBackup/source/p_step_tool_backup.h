#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace ToolBackupStep {

/*!
 * The tool-backup step: a step plug-in serving the sub type "toolBackup".
 * Its one command, DCmdStartStepToolBackup, answers "startStep" and is
 * ended by "stopStep"; each order of it is one run of the step, which has
 * the step's screwdriver (role "tool") write presets from a backup file
 * carried in the sequence's "toolBackups" folder.
 */
class PStepToolBackup : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepToolBackup")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepToolBackup(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepToolBackup() override;

    static QUuid getPluginId();
    static QString getPluginName();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ToolBackupStep
