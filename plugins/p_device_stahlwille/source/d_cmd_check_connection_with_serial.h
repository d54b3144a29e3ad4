#pragma once

#include "d_wrench_command.h"

class QTimer;

namespace StahlwilleDevice {

/*!
 * "checkConnectionWithSerial" (stopped by "stopCheck"): proves that the
 * wrench "serialId" answers on the link.
 *
 * It answers {"doneOk": false, "failed": false} at once, so that a caller
 * whose reply time-out is shorter than the attempts is kept waiting by the
 * order's keep-alive replies. It listens on the driver without a
 * validator and writes the battery query (serial ID, "BAT", CR) at once
 * and then every Timings::checkInterval (3000 ms), at most
 * Timings::checkAttempts (5) times. The first
 * line that begins with the serial ID (letter case counts) gives
 * {"doneOk": true, "failed": false} and no query follows; one interval
 * after the last query without such a line, {"doneOk": false,
 * "failed": true}, which stands: a line coming later changes nothing.
 */
class DCmdCheckConnectionWithSerial : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdCheckConnectionWithSerial(const QVariantMap &parameters, QObject *parent);
    explicit DCmdCheckConnectionWithSerial(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void takeLine(const QByteArray &line) override;
    void outcomeTold(bool success) override;
    void stopOwnWork() override;

private slots:
    void sendAttempt();

private:
    QTimer *m_retryTimer = nullptr;
    int m_attempts = 0;
    //! Read at the start: a change of the timing does not reach a running check.
    int m_intervalMs = 0;
    int m_maxAttempts = 0;
};

} // namespace StahlwilleDevice
