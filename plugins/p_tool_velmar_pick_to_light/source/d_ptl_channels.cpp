/*
 * Splits tool channel ids and works out light levels, keeping no state between calls.
 */
#include "d_ptl_channels.h"

#include <gpio_tool/gpio_tool_channels.h>

#include <QStringList>

namespace PickToLightTool {

const QString c_enableSuffix = QStringLiteral("EN");
const QString c_stateSuffix = QStringLiteral("ST");

bool DPtlChannels::isTable(const QVariant &section)
{
    return section.userType() == QMetaType::QVariantMap || section.userType() == QMetaType::QVariantList;
}

// The outputs are written on success only: "P1.EN" gives "P1" and "EN", while "P1" and "P1.A.EN"
// leave them as they were.
bool DPtlChannels::splitId(const QString &id, QString *position, QString *suffix)
{
    const QStringList parts = id.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    *position = parts.at(0);
    *suffix = parts.at(1);
    return true;
}

bool DPtlChannels::activeLevelHigh(const QVariantMap &entry)
{
    const QVariant level = GpioTool::channelField(entry, QStringLiteral("activeLevelHigh"));
    return level.isValid() && level.toBool();
}

// An active-low light gets 0 for on, since false and true differ, and 1 for off.
int DPtlChannels::lightLevel(bool activeLevelHigh, bool on)
{
    return activeLevelHigh == on ? 1 : 0;
}

} // namespace PickToLightTool
