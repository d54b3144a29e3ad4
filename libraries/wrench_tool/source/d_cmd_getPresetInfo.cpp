#include "d_cmd_getPresetInfo.h"

#include "d_utilities_log.h"

namespace WrenchTool {

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(QStringLiteral("prog"), QStringLiteral("int"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("Return event data values"));
}

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

bool DCmdGetPresetInfo::readPresetData(const QVariantMap &reply, QVariantMap &preset) const
{
    const auto found = reply.constFind(QStringLiteral("presetData"));
    if (found == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    if (found->userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return false;
    }
    preset = found->toMap();
    return true;
}

} // namespace WrenchTool
