#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <identity_device/identity_device_global.h>

namespace IdentityDevice {

/*!
 * The frame of a device plug-in that only gives a tool its parent 'Devi'
 * element: a tool that speaks to the element below its device itself (a
 * camera to the TCP driver, for instance) still hangs under a device in
 * the station's topology.
 *
 * Such a device has no commands, configuration or state of its own. It is
 * built in pass-through mode: every instruction from above goes on, with
 * its name, parameters and reply time-out, to the single lower element,
 * and that element's acknowledgements and replies come back to the latest
 * sender (DAbstractPlugin's bypass). It lists only the generic "connect"
 * and "init", which never run as orders. Errors are not passed: a sender
 * whose instruction fails below runs into its own reply time-out.
 *
 * Each plug-in adds only its identity (UUID, display name, metadata), as a
 * DPluginClass over this frame.
 */
class IDENTITY_DEVICE_EXPORT DIdentityOnlyDevice : public DAbstractPlugin
{
    Q_OBJECT

public:
    DIdentityOnlyDevice(const QUuid &pluginId, const QString &pluginName, const QUuid &objectId, QObject *parent);

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace IdentityDevice
