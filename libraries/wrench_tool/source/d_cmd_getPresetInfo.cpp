/*
 * Declares the command's parameter and result, and gives derived commands the two halves of the
 * exchange with the device: requestPreset() sends the question, readPresetData() checks and
 * unpacks the reply. The stored parameter name links them to the declaration, so the value sent is
 * read under the same name that was declared.
 */
#include <wrench_tool/d_cmd_getPresetInfo.h>

#include <utilities/logging/d_utilities_log.h>

namespace WrenchTool {

namespace {

constexpr int c_presetTimeoutMs = 4000;

} // namespace

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DCmdGetPresetInfo(parameters, QStringLiteral("prog"), parent)
{
}

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, const QString &programParameter, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
    , m_programParameter(programParameter)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(m_programParameter, QStringLiteral("int"), QStringLiteral("Channel of the first gpio"), QString());
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("Return event data values"));
}

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

bool DCmdGetPresetInfo::readPresetData(const QVariantMap &reply, QVariantMap &preset) const
{
    // On either refusal the caller's map is left untouched; it is written only once the type has
    // been checked.
    const auto found = reply.constFind(QStringLiteral("presetData"));
    if (found == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // Without this test toMap() would turn a string, for instance, into an empty map, which would
    // pass for an empty preset.
    if (found->userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return false;
    }
    preset = found->toMap();
    return true;
}

bool DCmdGetPresetInfo::requestPreset(const QString &deviceKey, const DReplyCallback &handler)
{
    // The id 0 means that nothing was sent. With the key "pset_id" and "prog" holding 3, the
    // device is sent {"pset_id": 3}.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getPresetData"),
               { { deviceKey, getParameterValue(m_programParameter, QVariant()) } }, c_presetTimeoutMs, handler)
        != 0;
}

} // namespace WrenchTool
