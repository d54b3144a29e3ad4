#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>

namespace NorbarTool {

/*!
 * The tool plug-in of a Norbar torque wrench, presented to the station as
 * a tightening tool. Its lower element of role "device" is the Haitor
 * device, which reaches the wrench through a radio module on the serial
 * driver: every command reaches the wrench through that device only.
 *
 * Its six commands are "init" (brings the wrench up through the device),
 * "startListening" (stop "stopListening": each reading of the wrench
 * judged and summed up), "getDirection", "startTightening" and
 * "stopTightening" (select the program, lock the wrench; they replace the
 * generic ones of the tightening-tool base) and "getPresetInfo". It has no
 * "connect" or "disconnect".
 *
 * The start and stop runs of one instance share its property
 * "lockingBusy", so that their exchanges with the wrench never interleave.
 */
class PToolNorbar : public DAbstractTighteningTool
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolNorbar")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolNorbar(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolNorbar() override;

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectId) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace NorbarTool
