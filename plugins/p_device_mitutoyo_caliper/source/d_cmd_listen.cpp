#include "d_cmd_listen.h"

#include "d_utilities_log.h"

#include <QRegularExpression>

namespace MitutoyoCaliperDevice {

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
const QString c_value = QStringLiteral("value");
const QString c_frameId = QStringLiteral("frameId");
const int c_driverTimeoutMs = 2000;

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to data onto serial port"));
    declareAResult(c_value, QStringLiteral("vart"), QStringLiteral("value"));
    declareAResult(c_frameId, QStringLiteral("int"), QStringLiteral("frame id"), 0);
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_driverInstructionId = addInstruction(QStringLiteral("driver"), QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, c_driverTimeoutMs,
        DReplyCallback(this, &DCmdListen::rplDriverData));
    return m_driverInstructionId != 0;
}

bool DCmdListen::finishTheCommand(bool &finished)
{
    // The driver's listening ends with this order; the order itself ends
    // only through commandFinish, which sends its final reply.
    const bool stopped = stopTheInstruction(m_driverInstructionId);
    const bool ended = commandFinish(finished);
    return stopped && ended;
}

std::optional<double> DCmdListen::measuredValue(const QByteArray &reading)
{
    static const QRegularExpression number(QStringLiteral("[+-]?\\d+\\.\\d+"));
    const QRegularExpressionMatch match = number.match(QString::fromUtf8(reading));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool DCmdListen::rplDriverData(qulonglong instructionId, const QVariantMap &reply)
{
    const auto frame = reply.constFind(c_frame);
    if (frame == reply.cend()) {
        D_LOG(critical) << "ERROR: replyData contains no frame for instructionId =" << instructionId;
        return false;
    }
    const quint32 number = reply.value(c_number).toUInt();
    if (!m_noChunkYet && number == m_lastFrameNumber)
        return true;
    m_noChunkYet = false;
    m_lastFrameNumber = number;

    const QString text = frame->toString();
    m_pending += text.toUtf8();
    D_LOG(info) << "INFO: frame =" << text;

    for (int end = m_pending.indexOf('\r'); end >= 0; end = m_pending.indexOf('\r')) {
        const QByteArray reading = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        const std::optional<double> value = measuredValue(reading);
        if (!value) {
            D_LOG(warning) << "WARNING: No measured value in the reading" << reading << ", it is skipped";
            continue;
        }
        commandUpdateResults({ { c_value, *value }, { c_frameId, m_lastFrameNumber } });
    }
    if (m_pending.size() > maxPendingBytes) {
        D_LOG(critical) << "ERROR: No CR in the last" << m_pending.size() << "bytes received, more than"
                        << maxPendingBytes << "; they are discarded";
        m_pending.clear();
    }
    return true;
}

} // namespace MitutoyoCaliperDevice
