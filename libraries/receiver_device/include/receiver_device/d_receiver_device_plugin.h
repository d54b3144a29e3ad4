#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QList>

class DAbstractCommand;

namespace ReceiverDevice {

/*!
 * The frame of a device plug-in that stands for a receiver on the serial
 * driver (role "driver"): a device ("Devi", version "1.0", no sub-type,
 * no bypass) whose "typeName" property is the empty text.
 *
 * initPluginCommands() declares the base's generic commands, then
 * receiverCommands() in their order, and announces them. By default those
 * are the Tohnichi receivers' three: DCmdListen ("listenEventsData"),
 * DCmdSendJudgement ("sendJudgement") and DCmdGetPresetData
 * ("getPresetData"). A device class, a DPluginClass over this base, hands
 * it its identity and registers its panel types.
 */
class DReceiverDevicePlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    DReceiverDevicePlugin(const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent);
    ~DReceiverDevicePlugin() override;

    //! The packed version of "1.0", that of every receiver device.
    static quint64 deviceVersion();

    //! The empty text: these devices have no sub-types.
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
    //! The device's own commands, in declaration order, each with this plug-in as parent.
    virtual QList<DAbstractCommand *> receiverCommands();
};

} // namespace ReceiverDevice
