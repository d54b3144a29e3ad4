/*
 * Builds a channel from the command's configuration lookups, passing the raw register through
 * DGpioFiles::checkedRegister() so that a rejected one ends as an empty pin, for which hasPin()
 * answers false.
 */
#include "d_gpio_channel.h"

#include "d_gpio_files.h"

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioDriver {

DGpioChannel DGpioChannel::lookUp(DAbstractCommand &command, const QString &name)
{
    DGpioChannel channel;
    channel.name = name;
    if (name.isEmpty())
        return channel;
    channel.pin = DGpioFiles::checkedRegister(
        name, command.getInfoFromChannel(name, QStringLiteral("register"), QMetaType::QString));
    channel.inverted
        = command.getInfoFromChannel(name, QStringLiteral("inverted"), QMetaType::Bool, false).toBool();
    return channel;
}

} // namespace GpioDriver
