/*
 * Turns a command's parameters into a single register write. One of the two read methods must run
 * before writeBlock(), which sends the members as they stand: unread, they are true and 0, and 0
 * is not an accepted id.
 */
#include "d_cmd_point_block.h"

#include "d_controller_channels.h"
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_pointId = QStringLiteral("pointId");
const QString c_volatileMode = QStringLiteral("volatileMode");

} // namespace

const char *const DCmdPointBlock::c_invalidIdText = "ERROR: invalid tessaro id, the id must be between 1 and 249";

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
    if (readBlockParametersQuietly())
        return true;
    D_LOG(critical) << c_invalidIdText;
    return false;
}

bool DCmdPointBlock::readBlockParametersQuietly()
{
    m_volatile = getParameterValue(c_volatileMode).toBool();
    // toUInt() gives 0 for a missing or non-numeric value, and isAcceptedId() refuses 0. The
    // member keeps the refused id, so the return value must be checked.
    m_pointId = quint16(getParameterValue(c_pointId).toUInt());
    return isAcceptedId(m_pointId);
}

quint64 DCmdPointBlock::writeBlock(const QVariantList &tolerances, int code, const DReplyCallback &callback)
{
    // The order is the register layout. append() adds the elements of a list singly, so four
    // tolerances put the code at index 6: [flag, id, t1, t2, t3, t4, code].
    QVariantList block { m_volatile, int(m_pointId) };
    block.append(tolerances);
    block.append(code);
    return write(QStringLiteral("cmdRegisters"), block, callback);
}

quint64 DCmdPointBlock::write(const QString &channel, const QVariant &values, const DReplyCallback &callback)
{
    return ControllerChannels::write(*this, channel, values, callback);
}

} // namespace PositioningTool
