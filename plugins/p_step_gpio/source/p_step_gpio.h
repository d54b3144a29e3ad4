#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace GpioStep {

/*!
 * The GPIO step (sub-types "digitalInput" and "digitalOutput"): waits for inputs of a GPIO tool, or sets its outputs.
 */
class PStepGpio : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepGpio")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepGpio(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace GpioStep
