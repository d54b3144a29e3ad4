#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TighteningStep {

/*!
 * The tightening step: a step plug-in (kind Step) serving the sub types
 * "tightening", "externalTightening" and "vision".
 *
 * Its one command, DCmdStart, answers "startStep" and is ended by
 * "stopStep"; each order of it is one execution of the step, which drives
 * the instance's lower elements by role ("tool", and optionally
 * "positioning" and "bitSocket").
 */
class PStepTightening : public DPluginClass<PStepTightening, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepTightening")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{5643e712-6ad6-4976-ac38-7077b29f601b}", "Plugin PStepTightening", IPlugin::Step };

    explicit PStepTightening(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepTightening() override;

    //! "tightening,externalTightening,vision", also the property "typeName".
    const char *pluginSubTypeName() const override;

protected:
    //! Declares the prototype DCmdStart that every "startStep" order clones.
    void initPluginCommands() override;
};

} // namespace TighteningStep
