#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace PhotoInputStep {

/*!
 * The photo-input step (sub-type "photoInput"): has the operator take a photo of the product and files it with the run's results.
 */
class PStepPhotoInput : public DPluginClass<PStepPhotoInput, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepPhotoInput")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{b8f265e5-7ed4-478e-ae22-0c64b7009389}", "Plugin PStepPhotoInput", IPlugin::Step };

    explicit PStepPhotoInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    //! The prototype DCmdStartStepPhotoInput that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace PhotoInputStep
