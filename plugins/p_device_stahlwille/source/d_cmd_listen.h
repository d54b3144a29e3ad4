#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_wrench_line_assembler.h"

#include <QPointer>

class QTimer;

namespace StahlwilleDevice {

class PDeviceStahlwille;

/*!
 * "listenEventsData" (stopped by "stopListening"): delivers the wrench's
 * tightening records as updates of the result "eventData".
 *
 * It listens on the driver under the name "eventData" (so it needs the
 * driver's parallel listening on), writes "CLR", and asks for a record
 * with "GDS" every poll interval. Each new record (told apart by its field
 * 10) is taken once, answered with "CLR" and reported; polling then
 * pauses until the wrench has acknowledged that "CLR" ("OK") and said it
 * holds nothing more (a no-data answer). While a "CLR" is unacknowledged
 * no record is taken. "CLR" is written in the device's answer turn
 * (DWrenchAnswerTurn), and only the "OK" that comes while it holds the
 * turn acknowledges it; one left unacknowledged for the confirmation wait
 * is written again. When no delivery with a new number has come for the
 * watchdog time, the link is closed once ("closeConnection"), so that the
 * station reconnects it; polling goes on.
 *
 * "eventData": "convertedTorque", "setpointTorque", "torqueTolPos",
 * "torqueTolNeg", "snugTorqueAngle", "setpointAngle", "angleTolPos",
 * "angleTolNeg" (fields 1 to 8, divided by 10), "timestamp" (field 10),
 * "eventStatus" (field 11, in capitals), "mode", "method" (fields 12,
 * 13), "torqueUnit" (field 14, in lower case), "eventCountNo" (the
 * driver's number of the delivery that ended the record) and "presetNo"
 * (the program the wrench confirmed last, 0 before any).
 */
class DCmdListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    //! Stops polling and the watchdog, then ends the order and the driver's listening.
    bool finishTheCommand(bool &ok) override;

private slots:
    void sendGds();
    void onWatchdogTimeout();
    void onClrUnanswered();

private:
    bool cbListenReply(quint64 instructionId, const QVariantMap &reply);
    void handleLine(const QByteArray &line, int number);
    void sendClr();
    void writeFrame(const QByteArray &frame);
    void reportRecord(const QList<QByteArray> &fields, int number);

    quint64 m_listenInstructionId = 0;
    DWrenchLineAssembler m_lines;
    QByteArray m_serialId;
    QPointer<PDeviceStahlwille> m_plugin;
    QTimer *m_pollTimer = nullptr;
    QTimer *m_watchdogTimer = nullptr;
    //! The wait for the acknowledgement of the "CLR" that holds the answer turn.
    QTimer *m_clrWait = nullptr;
    //! A "CLR" went out and no "OK" came since.
    bool m_clearPending = false;
    //! Polling starts again at the next no-data answer.
    bool m_resumePolling = false;
    //! Field 10 of the last record taken; meaningful once m_recordTaken.
    QByteArray m_lastRecordKey;
    bool m_recordTaken = false;
    //! The number of the last delivery handled; meaningful once m_deliveryHandled.
    int m_lastNumber = 0;
    bool m_deliveryHandled = false;
    bool m_finished = false;
};

} // namespace StahlwilleDevice
