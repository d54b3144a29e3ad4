/*
 * Adds construction and cloning to the receivers' preset command, whose lookup is inherited.
 * clone() passes on the parent and takes new parameters; the short constructor starts with an
 * empty map.
 */
#include "d_cmd_get_preset_data_ez.h"

namespace EzTesterDevice {

DCmdGetPresetDataEz::DCmdGetPresetDataEz(const QVariantMap &parameters, QObject *parent)
    : DCmdGetPresetData(parameters, parent)
{
}

DCmdGetPresetDataEz::DCmdGetPresetDataEz(QObject *parent)
    : DCmdGetPresetDataEz(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetDataEz::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetDataEz>(new DCmdGetPresetDataEz(parameters, parent()));
}

} // namespace EzTesterDevice
