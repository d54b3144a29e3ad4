/*
 * Chains a read onto a successful point write and publishes what the controller holds. rplWrite()
 * takes the write's answer and requests the registers, rplReadBack() decodes them into results,
 * and the derived class decides through isStoredPoint() whether that counts as success.
 */
#include "d_cmd_point_read_back.h"

#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_device = QStringLiteral("device");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_pointId = QStringLiteral("pointId");
const QString c_values = QStringLiteral("values");
constexpr int c_replyTimeoutMs = 4000;
constexpr int c_pointRegisters = 9;

} // namespace

DCmdPointReadBack::DCmdPointReadBack(const QString &name, const QVariantMap &parameters, QObject *parent)
    : DCmdPointBlock(name, parameters, parent)
{
}

DCmdPointReadBack::~DCmdPointReadBack() = default;

void DCmdPointReadBack::declareReadBackResults()
{
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
    declareAResult(c_pointId, QStringLiteral("ui16"), QStringLiteral("id of the new point"), 0);
    for (int axis = 1; axis <= 4; ++axis)
        declareAResult(QStringLiteral("axis%1").arg(axis), QStringLiteral("ui16"), QStringLiteral("saved axis %1").arg(axis), 0);
    for (int axis = 1; axis <= 4; ++axis) {
        declareAResult(QStringLiteral("tolerance%1").arg(axis), QStringLiteral("ui16"),
            QStringLiteral("tolerence on axis %1").arg(axis), 0);
    }
}

// A refused write returns false before the read is requested; otherwise a point stored by an
// earlier write could be reported as this one.
bool DCmdPointReadBack::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(c_doneOk).toBool())
        return false;
    addInstruction(c_device, QStringLiteral("getValues"), { { QStringLiteral("channel"), QStringLiteral("lastPointInfoRegisters") } },
        c_replyTimeoutMs, DReplyCallback(this, &DCmdPointReadBack::rplReadBack));
    return true;
}

bool DCmdPointReadBack::rplReadBack(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariant entry = reply.value(c_values);
    // A reply without a list sets no results and logs nothing, unlike a list of the wrong size
    // below.
    if (!entry.isValid() || !entry.canConvert<QVariantList>())
        return true;
    const QVariantList values = entry.toList();
    // Nine words are one id, four positions and four tolerances. The check also keeps the fixed
    // indexes 0 to 8 below within the list.
    if (values.size() != c_pointRegisters) {
        D_LOG(critical) << qUtf8Printable(
            QStringLiteral("ERROR: values list doesn't have the correct size: expected 9 recieved %1").arg(values.size()));
        return false;
    }
    const auto word = [&values](int index) { return quint16(values.at(index).toUInt()); };
    const quint16 stored = word(0);
    QVariantMap results { { c_pointId, int(stored) } };
    for (int axis = 1; axis <= 4; ++axis) {
        // Positions are two's-complement words: 65535 is -1.
        results.insert(QStringLiteral("axis%1").arg(axis), int(qint16(word(axis))));
        // Tolerances follow the positions and stay unsigned: axis 1 is at index 5, axis 4 at index
        // 8.
        results.insert(QStringLiteral("tolerance%1").arg(axis), int(word(axis + 4)));
    }
    // The values are published even when the id is not the expected one; "doneOk" false then marks
    // them as another point's.
    const bool doneOk = isStoredPoint(stored);
    results.insert(c_doneOk, doneOk);
    commandSetReply(results);
    return doneOk;
}

} // namespace PositioningTool
