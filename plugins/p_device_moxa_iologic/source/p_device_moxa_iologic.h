#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MoxaIoLogicDevice {

/*!
 * The device plug-in of one Moxa ioLogik remote I/O module (the E1212
 * family), reached through the Modbus TCP driver below it (role "driver").
 * The plug-in does no I/O of its own: its commands ("getInfo", "getValue",
 * "getValues", "setValue", "setValues", "setBlink", "listenEvents") turn a
 * channel name into Modbus addresses through the instance's channel table.
 *
 * \section1 Channel table
 * The station configuration carries one table per module model inside the
 * element's "parameters", under the last blank-separated word of the
 * element's "reference" followed by "_channels" ("ioLogik E1212" selects
 * "E1212_channels"). The selected table becomes the instance parameter
 * "channels", in which the commands find their channels. It takes the place
 * of an earlier "channels"; when both are maps they are merged, the table's
 * entries winning. A reference without a table is logged as
 * "PDeviceMoxaIoLogic: no channel table for reference"; an empty reference
 * selects nothing. The commands are declared in every case.
 *
 * The element's parameters reach an instance only when it is initialised,
 * which may come after its commands are declared: the table is selected as
 * soon as both have happened, before any command can run.
 */
class PDeviceMoxaIoLogic : public DPluginClass<PDeviceMoxaIoLogic, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceMoxaIoLogic")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{43ae4651-f855-42c1-81e2-c73130e79008}", "Device Moxa IoLogic E1212", IPlugin::Device };

    explicit PDeviceMoxaIoLogic(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;

private:
    void selectChannelTable();
    void sltInstanceInitDone(const QUuid &objectId, bool doneOk);
};

} // namespace MoxaIoLogicDevice
