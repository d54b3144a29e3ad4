#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace PhotoInputStep {

/*!
 * The photo-input step (sub-type "photoInput"): has the operator take a photo of the product and files it with the run's results.
 */
class PStepPhotoInput : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepPhotoInput")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepPhotoInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    //! The prototype DCmdStartStepPhotoInput that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace PhotoInputStep
