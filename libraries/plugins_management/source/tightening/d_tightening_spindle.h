#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariant>
#include <QVariantMap>

// The spindle that the generic tightening commands address on a
// multi-spindle device; 0 addresses the device as a whole.

//! The low 16 bits of the command's "spindle_Id", from the instruction or the tool's parameters; 0 when none.
inline quint16 tighteningSpindleId(const DAbstractCommand &command)
{
    return static_cast<quint16>(
        command.getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(0))).toUInt() & 0xFFFFu);
}

//! \a parameters with "spindle_Id" as an int when \a spindleId is not 0.
inline QVariantMap withTighteningSpindleId(QVariantMap parameters, quint16 spindleId)
{
    if (spindleId != 0)
        parameters.insert(QStringLiteral("spindle_Id"), int(spindleId));
    return parameters;
}
