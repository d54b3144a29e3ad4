#pragma once

#include "d_abstract_command.h"

#include <QByteArray>

#include <optional>

namespace MitutoyoCaliperDevice {

/*!
 * "listenEventsData" (stopped by "stopListening"): listens to the serial
 * driver below and reports every caliper reading as one non-final reply
 * {"value": the measured value (double), "frameId": the number of the
 * driver chunk that completed the reading}.
 *
 * A reading ends with CR; its value is the first decimal number with a
 * point in it ("01A+0012.30 mm" reads 12.3). What else the reading holds
 * (channel, unit, an LF left from the previous line end) is not read. A
 * reading without such a number is no measurement: it is skipped with a
 * warning naming it, never reported as 0.
 *
 * The driver may deliver one chunk twice (its listening is recurrent): a
 * chunk whose number repeats the last one taken is ignored; the first chunk
 * of an order is always taken, whatever its number. Bytes waiting for their
 * CR are bounded by maxPendingBytes: past it they are discarded with a
 * critical line, and listening goes on with the next bytes.
 *
 * Stopping the order stops the driver's listening below and ends the order
 * with its final reply.
 */
class DCmdListen : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The most bytes kept while a reading waits for its CR.
    static constexpr int maxPendingBytes = 4096;

    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    bool finishTheCommand(bool &finished) override;

    //! The first decimal number with a point in \a reading; none when it holds none.
    static std::optional<double> measuredValue(const QByteArray &reading);

private:
    bool rplDriverData(qulonglong instructionId, const QVariantMap &reply);

    QByteArray m_pending;
    quint32 m_lastFrameNumber = 0;
    //! No chunk taken yet: the first one is taken whatever its number.
    bool m_noChunkYet = true;
    quint64 m_driverInstructionId = 0;
};

} // namespace MitutoyoCaliperDevice
