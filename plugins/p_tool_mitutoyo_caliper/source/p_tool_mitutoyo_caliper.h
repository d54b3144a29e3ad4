#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>

namespace MitutoyoCaliperTool {

/*!
 * The tool plug-in of a Mitutoyo caliper read through a caliper receiver
 * device (its lower element of role "device"): a measuring tool of the
 * station ("toolType" 8) whose readings the measurement step takes.
 *
 * It declares "init" (nothing to set up), "startListening" (stop
 * "stopListening": each reading passed on with the tool's identity) and
 * "getPresetInfo"; the generic "startTightening" and "stopTightening" of
 * the tightening-tool base stay in force. The receiver knows no preset,
 * program or lock, so those end in its bus error for an unknown command.
 */
class PToolMitutoyoCaliper : public DAbstractTighteningTool
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolMitutoyoCaliper")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolMitutoyoCaliper(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolMitutoyoCaliper() override;

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectId) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace MitutoyoCaliperTool
