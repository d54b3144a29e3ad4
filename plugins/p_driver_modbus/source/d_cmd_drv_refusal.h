#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ModbusDriver {

/*!
 * Ends the order of \a command at once, before anything was sent: its
 * requester gets the closing reply without results instead of waiting for
 * its own time-out, and the driver keeps no open order behind it. Returns
 * false, the outcome of the refused start.
 */
inline bool refuseTheOrder(DAbstractCommand *command)
{
    bool done = false;
    command->commandFinish(done);
    return false;
}

} // namespace ModbusDriver
