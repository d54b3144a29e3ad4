/*
 * Prepares the link and the wrench in one order and reports a single outcome from three conditions
 * that may be met in varying sequence. executeTheCommand() sends the driver setting and asks for
 * the turn, and writeReset() runs when the turn is granted. Driver replies, the wrench's line and
 * the wait's end then all lead to reportWhenDone(), which holds the outcome back until nothing is
 * open.
 */
#include "d_cmd_set_init_config.h"

#include "stahlwille_timings.h"
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace StahlwilleDevice {

namespace {
const QString c_driver = QStringLiteral("driver");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
} // namespace

DCmdSetInitConfig::DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setInitConfig"), QStringLiteral("stopInitConfig"), QStringLiteral("doneOk"),
                     parameters, parent)
{
    setDescription(QStringLiteral("Reset program on the Stahlwille device"));
    declareSerialId(QString(QLatin1String("")));
    declareOutcomeResults();
}

DCmdSetInitConfig::DCmdSetInitConfig(QObject *parent)
    : DCmdSetInitConfig(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetInitConfig::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetInitConfig>(new DCmdSetInitConfig(parameters, parent()));
}

bool DCmdSetInitConfig::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    const quint64 parallel = sendWatched(c_driver, QStringLiteral("setParallelListening"),
        { { QStringLiteral("parallelListening"), true } }, DReplyCallback(this, &DCmdSetInitConfig::onDriverReply));
    if (parallel == 0 || !listenToWrench({ { QStringLiteral("validator"), QStringLiteral("initConfig") } }))
        return false;
    // Must be filled before the turn is requested: writeReset() appends its own id, which a later
    // assignment would wipe out.
    m_awaited = { parallel };
    requestTurn([this] { writeReset(); });
    return true;
}

void DCmdSetInitConfig::writeReset()
{
    const quint64 reset = sendWatched(c_driver, QStringLiteral("write"), { { QStringLiteral("frame"), frame("DEL") } },
        DReplyCallback(this, &DCmdSetInitConfig::onDriverReply));
    if (reset == 0) {
        reportOutcome(false);
        return;
    }
    m_awaited.append(reset);
    m_resetWritten = true;
    m_acknowledgementWait = new QTimer(this);
    m_acknowledgementWait->setSingleShot(true);
    // Silence stands in for the wrench's "OK" only; a driver reply still open in m_awaited keeps
    // holding the outcome back.
    connect(m_acknowledgementWait, &QTimer::timeout, this, [this] {
        m_acknowledged = true;
        reportWhenDone();
    });
    m_acknowledgementWait->start(Timings::confirmation.ms());
}

bool DCmdSetInitConfig::onDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    if (outcomeReported() || !m_awaited.contains(instructionId))
        return true;
    // A reply without "cmd_success" reads as false and so counts as a refusal.
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_LOG(critical) << "ERROR: The driver refused the initial configuration of the wrench" << serialId()
                        << ", orderId =" << getOrderId();
        reportOutcome(false);
        return true;
    }
    m_awaited.removeAll(instructionId);
    reportWhenDone();
    return true;
}

void DCmdSetInitConfig::takeLine(const QByteArray &line)
{
    // An "OK" that comes before the reset is written cannot be its answer.
    if (!m_resetWritten || !isSerialAnswer(line, "OK"))
        return;
    m_acknowledged = true;
    if (m_acknowledgementWait)
        m_acknowledgementWait->stop();
    reportWhenDone();
}

void DCmdSetInitConfig::reportWhenDone()
{
    // An empty m_awaited is not enough: when the driver confirms parallel listening before the
    // turn is granted, the list is empty although no reset has gone out.
    if (m_resetWritten && m_acknowledged && m_awaited.isEmpty())
        reportOutcome(true);
}

void DCmdSetInitConfig::stopOwnWork()
{
    if (m_acknowledgementWait)
        m_acknowledgementWait->stop();
}

} // namespace StahlwilleDevice
