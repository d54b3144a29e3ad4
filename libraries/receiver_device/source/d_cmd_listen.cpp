/*
 * Turns the driver's deliveries into reported lines: a delivery passes the repeat filter, then the
 * line assembler, and each completed line goes out as one result update with its own id. The
 * helpers are members, so a line begun in one delivery can be completed by a later one.
 */
#include <receiver_device/d_cmd_listen.h>

namespace ReceiverDevice {

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_ignore = QStringLiteral("ignore");
const QString c_frameId = QStringLiteral("frameId");

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractReceiverListen(parameters, parent)
{
    declareAResult(c_frame, QStringLiteral("byAr"), QStringLiteral("ByteArray of frame cleared from CRLF"));
    declareAResult(c_ignore, QStringLiteral("bool"), QStringLiteral("if true invalid serial number is ignored"), false);
    declareAResult(c_frameId, QStringLiteral("int"), QStringLiteral("frame id"), 0);
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

DCmdListen::~DCmdListen() = default;

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::prepareListening()
{
    m_ignoreWrongSerial = getParameterValue(QStringLiteral("ignoreWrongSerial"), false).toBool();
    return true;
}

bool DCmdListen::takeDelivery(const QByteArray &chunk, quint32 number)
{
    // Repeats must be dropped before append(), or the same bytes would enter the line twice.
    if (!m_deliveries.take(number))
        return true;
    const QList<QByteArray> lines = m_lines.append(chunk);
    for (const QByteArray &line : lines) {
        // next() runs once per line: a first delivery numbered 4 that completes three lines gives
        // the ids 4, 5 and 6.
        commandUpdateResults({ { c_frame, line }, { c_ignore, m_ignoreWrongSerial },
            { c_frameId, QVariant::fromValue(m_frameIds.next(number)) } });
    }
    return true;
}

} // namespace ReceiverDevice
