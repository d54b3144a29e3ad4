#include "d_cmd_point_block.h"

#include "d_utilities_log.h"

namespace PositioningTool {

namespace {

const QString c_pointId = QStringLiteral("pointId");
const QString c_volatileMode = QStringLiteral("volatileMode");
constexpr int c_replyTimeoutMs = 4000;

} // namespace

DCmdPointBlock::DCmdPointBlock(const QString &name, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, parameters, parent)
{
}

DCmdPointBlock::~DCmdPointBlock() = default;

void DCmdPointBlock::declareBlockParameters()
{
    declareAParameter(c_pointId, QStringLiteral("ui16"), QStringLiteral("id of the new point"));
    declareAParameter(c_volatileMode, QStringLiteral("ui16"),
        QStringLiteral("save mode: volatile: true, save in SPIFFS memory: false"), true);
}

bool DCmdPointBlock::readBlockParameters()
{
    m_volatile = getParameterValue(c_volatileMode).toBool();
    m_pointId = quint16(getParameterValue(c_pointId).toUInt());
    if (m_pointId >= c_firstPointId && m_pointId <= c_lastPointId)
        return true;
    // The controller's own wording; its range is 1 to 2000.
    D_LOG(critical) << "ERROR: invalid tessaro id, the id must be between 1 and 249";
    return false;
}

quint64 DCmdPointBlock::writeBlock(const QVariantList &tolerances, int code, const DReplyCallback &callback)
{
    QVariantList block { m_volatile, int(m_pointId) };
    block.append(tolerances);
    block.append(code);
    return write(QStringLiteral("cmdRegisters"), block, callback);
}

quint64 DCmdPointBlock::write(const QString &channel, const QVariant &values, const DReplyCallback &callback)
{
    return addInstruction(QStringLiteral("device"), QStringLiteral("setValues"),
        { { QStringLiteral("channel"), channel }, { QStringLiteral("values"), values } }, c_replyTimeoutMs, callback);
}

} // namespace PositioningTool
