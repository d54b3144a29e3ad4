#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace QuendoDevice {

/*!
 * The device plug-in of the Quendo screwdriver controller, reached over
 * Modbus TCP through the driver below it (role "driver").
 *
 * No command holds a register number: each names a channel of the
 * element's "channels" configuration, by a base name that channelId()
 * extends with the controller's generation ("presetChange" becomes
 * "presetChangeV2" on a generation-2 controller). The generation is the
 * property "softwareVersion", which the first successful "getInfo" of the
 * instance fixes; until then a configured "softwareVersion" stands in.
 */
class PDeviceQuendo : public DPluginClass<PDeviceQuendo, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceQuendo")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{226740a2-912d-4821-b9df-49355d388aa3}", "Plugin Device QUENDO", IPlugin::Device };

    explicit PDeviceQuendo(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

    /*!
     * The suffix of the channel ids for the controller's generation: "V"
     * and the generation from generation 2 on, else empty. With no
     * generation known at all it logs a critical line and answers the
     * empty suffix of generation 1.
     */
    QString generationSuffix() const;
    //! \a baseName followed by generationSuffix().
    QString channelId(const QString &baseName) const;

protected:
    void initPluginCommands() override;
};

} // namespace QuendoDevice
