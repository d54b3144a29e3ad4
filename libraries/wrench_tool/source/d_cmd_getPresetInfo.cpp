#include "d_cmd_getPresetInfo.h"

namespace WrenchTool {

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(QStringLiteral("prog"), QStringLiteral("int"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("Return event data values"));
}

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

} // namespace WrenchTool
