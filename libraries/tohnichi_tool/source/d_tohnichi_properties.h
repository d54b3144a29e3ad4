#pragma once

#include <QString>

namespace TohnichiTool {

// The instance properties the tool's commands share: commands are cloned
// for every instruction, so what outlives one run lives on the instance.
namespace Property {

//! Boolean: while true (or absent) clicks are discarded.
inline QString lock() { return QStringLiteral("lock"); }
//! Unsigned: the program of the last successful preset lookup, 0 for none.
inline QString virtualPresetNo() { return QStringLiteral("virtualPresetNo"); }
//! Map: that preset as the receiver answered it.
inline QString virtualPreset() { return QStringLiteral("virtualPreset"); }

} // namespace Property

} // namespace TohnichiTool
