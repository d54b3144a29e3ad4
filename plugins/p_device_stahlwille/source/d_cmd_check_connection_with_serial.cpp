/*
 * Repeats a battery query on a timer until a line starting with the expected serial ID arrives or
 * the attempts run out. Starting the command resets the counters, begins listening and sends the
 * first query directly. From then on the timer and the incoming lines both lead to
 * reportOutcome(), and whichever gets there first settles the result.
 */
#include "d_cmd_check_connection_with_serial.h"

#include "stahlwille_timings.h"

#include <QTimer>

namespace StahlwilleDevice {

DCmdCheckConnectionWithSerial::DCmdCheckConnectionWithSerial(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("checkConnectionWithSerial"), QStringLiteral("stopCheck"), QStringLiteral("doneOk"),
                     parameters, parent)
{
    setDescription(QStringLiteral("Check connection with device using serial ID and retries"));
    declareSerialId(QVariant());
    declareOutcomeResults();
}

DCmdCheckConnectionWithSerial::DCmdCheckConnectionWithSerial(QObject *parent)
    : DCmdCheckConnectionWithSerial(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdCheckConnectionWithSerial::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdCheckConnectionWithSerial>(new DCmdCheckConnectionWithSerial(parameters, parent()));
}

bool DCmdCheckConnectionWithSerial::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    m_attempts = 0;
    m_intervalMs = Timings::checkInterval.ms();
    m_maxAttempts = Timings::checkAttempts.count();
    // Neither flag yet: the caller waits through this reply and its repeats.
    commandUpdateResults({ { QStringLiteral("doneOk"), false }, { QStringLiteral("failed"), false } });
    // Listening comes before the first query, so that a quick answer is not missed.
    if (!listenToWrench(QVariantMap()))
        return false;
    m_retryTimer = new QTimer(this);
    connect(m_retryTimer, &QTimer::timeout, this, &DCmdCheckConnectionWithSerial::sendAttempt);
    sendAttempt();
    return true;
}

void DCmdCheckConnectionWithSerial::sendAttempt()
{
    if (outcomeReported())
        return;
    // Checked before counting, so the last query also gets a full interval to be answered: with 5
    // attempts at 3000 ms, queries leave at 0, 3, 6, 9 and 12 s and failure is reported at 15 s.
    if (m_attempts >= m_maxAttempts) {
        reportOutcome(false);
        return;
    }
    ++m_attempts;
    writeToWrench(frame("BAT"));
    m_retryTimer->start(m_intervalMs);
}

void DCmdCheckConnectionWithSerial::takeLine(const QByteArray &line)
{
    // The line as text, up to a zero byte the wrench may send.
    const int zero = line.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? line : line.left(zero));
    if (text.startsWith(serialId()))
        reportOutcome(true);
}

void DCmdCheckConnectionWithSerial::outcomeTold(bool success)
{
    Q_UNUSED(success)
    stopOwnWork();
}

void DCmdCheckConnectionWithSerial::stopOwnWork()
{
    // The timer is still null if the command stops before listening has succeeded.
    if (m_retryTimer)
        m_retryTimer->stop();
}

} // namespace StahlwilleDevice
