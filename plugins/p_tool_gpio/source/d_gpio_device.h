#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ToolGpio {

//! Every instruction of the tool goes to its lower element in this role, with this reply time-out.
inline const QString c_deviceRole = QStringLiteral("device");
constexpr int c_deviceTimeoutMs = 4000;

} // namespace ToolGpio
