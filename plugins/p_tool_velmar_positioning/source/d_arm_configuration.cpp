/*
 * Derives the controller's arm configuration from a command's parameters. axisMask() and
 * armTypeCode() each read one part, and axesRegisterValues() places both results behind three
 * fixed values.
 */
#include "d_arm_configuration.h"

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace PositioningTool {

namespace ArmConfiguration {

const QMap<QString, int> &axisIndexes()
{
    static const QMap<QString, int> indexes { { QStringLiteral("Axis X"), 0 }, { QStringLiteral("Axis Y"), 1 },
        { QStringLiteral("Axis Z"), 2 }, { QStringLiteral("Axis A"), 3 } };
    return indexes;
}

const QMap<QString, int> &armTypeCodes()
{
    static const QMap<QString, int> codes { { QStringLiteral("absolute"), 0 }, { QStringLiteral("cartesian"), 1 },
        { QStringLiteral("linear"), 2 }, { QStringLiteral("articulated"), 3 } };
    return codes;
}

quint8 axisMask(DAbstractCommand &command)
{
    const QVariant channels = command.getParametersSection(QStringLiteral("channels"));
    if (channels.userType() != QMetaType::QVariantMap)
        return 0;
    quint8 mask = 0;
    const QStringList keys = channels.toMap().keys();
    for (const QString &key : keys) {
        const auto index = axisIndexes().constFind(key);
        // Both conditions must hold, so an axis that is listed but not linked leaves its bit
        // clear. With only X and Z linked, the mask is 1 + 4 = 5 and the register values begin 6,
        // 0, 0, 5.
        if (index != axisIndexes().constEnd() && !command.getLinkedChannel(key).isEmpty())
            mask |= quint8(1u << *index);
    }
    return mask;
}

int armTypeCode(DAbstractCommand &command)
{
    const QString armType = command.getParameterValue(QStringLiteral("armType"), QStringLiteral("absolute")).toString();
    // An unknown type gets the same code as "absolute", so the result does not tell them apart.
    return armTypeCodes().value(armType, 0);
}

QVariantList axesRegisterValues(quint8 mask, int armTypeCode)
{
    return { 6, 0, 0, int(mask), armTypeCode };
}

} // namespace ArmConfiguration

} // namespace PositioningTool
