/*
 * Joins the driver's chunks into lines and reports each finished line as a "frame" result.
 */
#include "d_cmd_listen.h"

namespace EzTesterDevice {

DCmdListenEz::DCmdListenEz(const QVariantMap &parameters, QObject *parent)
    : DAbstractReceiverListen(parameters, parent)
{
    declareAResult(QStringLiteral("frame"), QStringLiteral("byAr"), QStringLiteral("ByteArray of frame cleared from CRLF"));
    m_lines.setShortLineLimit(c_shortLineLimit);
}

DCmdListenEz::DCmdListenEz(QObject *parent)
    : DCmdListenEz(QVariantMap(), parent)
{
}

// The copy has its own empty m_lines, so unfinished bytes of another order cannot run into its
// first line.
QSharedPointer<ICommand> DCmdListenEz::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEz>(new DCmdListenEz(parameters, parent()));
}

bool DCmdListenEz::takeDelivery(const QByteArray &chunk, quint32 number)
{
    Q_UNUSED(number)
    const QList<QByteArray> lines = m_lines.append(chunk);
    for (const QByteArray &line : lines)
        commandUpdateResults({ { QStringLiteral("frame"), line } });
    return true;
}

// Returns true whatever the base answers, so a reply without "frame" is not offered to the
// results.
bool DCmdListenEz::onDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    DAbstractReceiverListen::onDriverReply(instructionId, reply);
    return true;
}

} // namespace EzTesterDevice
