/*
 * Turns the bytes the driver delivers into lines, and a line that holds a new record into an
 * update of the order's result. Deliveries pass from cbListenReply() through handleLine() to
 * reportRecord(), while timers drive the poll, the wait for an acknowledgement and the watchdog.
 * Two flags join both sides: m_clearPending bars records from the request for a "CLR" until its
 * "OK", and m_resumePolling lets a no-data answer restart the poll. The answer turn belongs to the
 * device, so it is given back on the "OK", when the wait runs out and at the finish.
 */
#include "d_cmd_listen.h"

#include "stahlwille_timings.h"
#include <utilities/logging/d_utilities_log.h>
#include "d_wrench_answer_turn.h"
#include "d_wrench_frame.h"
#include "d_wrench_record.h"
#include "p_device_stahlwille.h"

#include <QTimer>

namespace StahlwilleDevice {

namespace {

const QString c_eventData = QStringLiteral("eventData");
const QString c_driver = QStringLiteral("driver");
const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");

constexpr int c_driverTimeoutMs = 2000;

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to tightening data from Stahlwille device"));
    declareAParameter(QStringLiteral("serialId"), QStringLiteral("strg"), QStringLiteral("The serial ID of the device"),
        QString(QLatin1String("")));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Tightening data"));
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
    m_serialId = serialIdBytes(getParameterValue(QStringLiteral("serialId")).toString());
    // Null when the parent is not a PDeviceStahlwille, and again once that device is destroyed.
    // "CLR" then goes out without a turn, and events carry no "presetNo".
    m_plugin = qobject_cast<PDeviceStahlwille *>(parent());

    m_listenInstructionId = addInstruction(c_driver, QStringLiteral("listenEventsData"),
        { { QStringLiteral("validator"), c_eventData } }, c_driverTimeoutMs,
        DReplyCallback(this, &DCmdListen::cbListenReply));
    sendClr();

    m_watchdogTimer = new QTimer(this);
    m_watchdogTimer->setSingleShot(true);
    connect(m_watchdogTimer, &QTimer::timeout, this, &DCmdListen::onWatchdogTimeout);
    m_watchdogTimer->start(Timings::watchdog.ms());

    m_pollTimer = new QTimer(this);
    connect(m_pollTimer, &QTimer::timeout, this, &DCmdListen::sendGds);
    // The poll does not wait for the first "OK"; records that come before it are dropped by
    // m_clearPending. The running timer also tells handleLine() that this "OK" follows no record.
    m_pollTimer->start(Timings::pollInterval.ms());
    return true;
}

bool DCmdListen::finishTheCommand(bool &ok)
{
    // Set first: a turn granted after this point still runs its callback, which must then write
    // nothing and hand the turn back.
    m_finished = true;
    if (m_clrWait)
        m_clrWait->stop();
    if (m_plugin)
        m_plugin->answerTurn()->release(this);
    if (m_pollTimer)
        m_pollTimer->stop();
    if (m_watchdogTimer) {
        m_watchdogTimer->stop();
        delete m_watchdogTimer;
        m_watchdogTimer = nullptr;
    }
    // Stops the driver's listening with every other instruction still
    // running, and ends the order with its last reply.
    return commandFinish(ok);
}

void DCmdListen::sendClr()
{
    // Set before the turn is granted, so a record that comes while the request still waits is left
    // alone too.
    m_clearPending = true;
    if (!m_plugin) {
        writeFrame(wrenchFrame(m_serialId, "CLR"));
        return;
    }
    // The "OK" that answers this "CLR" names no command: it is taken in the answer turn.
    m_plugin->answerTurn()->request(this, [this] {
        if (m_finished) {
            m_plugin->answerTurn()->release(this);
            return;
        }
        writeFrame(wrenchFrame(m_serialId, "CLR"));
        if (!m_clrWait) {
            m_clrWait = new QTimer(this);
            m_clrWait->setSingleShot(true);
            connect(m_clrWait, &QTimer::timeout, this, &DCmdListen::onClrUnanswered);
        }
        m_clrWait->start(Timings::confirmation.ms());
    });
}

void DCmdListen::onClrUnanswered()
{
    // Records stay untaken until a "CLR" is acknowledged: the wrench is asked again.
    D_LOG(warning) << "WARNING: The wrench did not acknowledge CLR within" << Timings::confirmation.ms()
                   << "ms, orderId =" << getOrderId();
    if (m_plugin)
        m_plugin->answerTurn()->release(this);
    if (!m_finished)
        sendClr();
}

void DCmdListen::sendGds()
{
    writeFrame(wrenchFrame(m_serialId, "GDS"));
}

void DCmdListen::writeFrame(const QByteArray &frame)
{
    // The driver's answer holds no result of this command: a failed write
    // ends the command through the command base.
    addInstruction(c_driver, QStringLiteral("write"), { { c_frame, frame } }, c_driverTimeoutMs);
}

// The timer is single-shot and only a delivery with a new number starts it again, so one silence
// gives one "closeConnection", however long it lasts.
void DCmdListen::onWatchdogTimeout()
{
    D_LOG(critical) << "ERROR: No data from the Stahlwille wrench for" << Timings::watchdog.ms()
                    << "ms: closing the connection, orderId =" << getOrderId();
    addInstruction(c_driver, QStringLiteral("closeConnection"), QVariantMap(), c_driverTimeoutMs);
}

bool DCmdListen::cbListenReply(quint64 instructionId, const QVariantMap &reply)
{
    // Deliveries still on their way when the order ended write nothing more.
    if (m_finished)
        return true;
    // The driver's first answer carries no number, and an order's
    // keep-alive repeats its last delivery: neither is a new delivery.
    if (!reply.contains(c_number))
        return true;
    const int number = reply.value(c_number).toInt();
    // The flag is needed because m_lastNumber begins at 0: without it a first delivery numbered 0
    // would pass for a repeat. Numbers 7, 7, 8 are handled, skipped and handled.
    if (m_deliveryHandled && number == m_lastNumber)
        return true;
    m_deliveryHandled = true;
    m_lastNumber = number;
    // A new number counts as a sign of life even when its delivery turns out to hold no frame.
    if (m_watchdogTimer)
        m_watchdogTimer->start(Timings::watchdog.ms());

    if (!reply.contains(c_frame)) {
        D_LOG(critical) << "ERROR: replyData contains no frame for instructionId =" << instructionId;
        return true;
    }
    for (const QByteArray &line : m_lines.append(reply.value(c_frame).toByteArray()))
        handleLine(line, number);
    return true;
}

void DCmdListen::handleLine(const QByteArray &line, int number)
{
    if (isStatusAnswer(line, m_serialId, QByteArrayLiteral("OK"))) {
        // Only the "OK" that comes while this listening's "CLR" holds the turn answers it.
        if (m_plugin && !m_plugin->answerTurn()->isHeldBy(this))
            return;
        if (m_clrWait)
            m_clrWait->stop();
        if (m_plugin)
            m_plugin->answerTurn()->release(this);
        m_clearPending = false;
        // The poll stands still once a record was taken, so this "OK" answers that record's "CLR".
        // Another "CLR" follows, and the poll waits for a no-data answer: record, "CLR", "OK",
        // "CLR", "None Saved", poll.
        if (m_pollTimer && !m_pollTimer->isActive()) {
            m_resumePolling = true;
            sendClr();
        }
        return;
    }
    for (const char *noData : { "no new saved", "None Saved", "?" }) {
        if (isStatusAnswer(line, m_serialId, QByteArray(noData))) {
            // A no-data answer is no acknowledgement: m_clearPending and the running wait stay as
            // they are.
            if (m_resumePolling) {
                m_resumePolling = false;
                if (m_pollTimer)
                    m_pollTimer->start(Timings::pollInterval.ms());
            }
            return;
        }
    }
    // Tested after the status answers, which must get through while records are barred. A record
    // dropped here leaves m_lastRecordKey alone, so it still counts as new if it comes again after
    // the "OK".
    if (m_clearPending)
        return;
    const std::optional<QList<QByteArray>> fields = DWrenchRecord::fieldsOf(line);
    if (!fields)
        return;
    const QByteArray &key = fields->at(DWrenchRecord::keyField);
    // A repeated key is not reported again: keys A, A, B give two events. m_recordTaken keeps a
    // first record with an empty key from matching the empty initial value.
    if (m_recordTaken && key == m_lastRecordKey) {
        if (m_resumePolling)
            sendClr();
        return;
    }
    m_resumePolling = false;
    m_recordTaken = true;
    m_lastRecordKey = key;
    if (m_pollTimer)
        m_pollTimer->stop();
    sendClr();
    reportRecord(*fields, number);
}

void DCmdListen::reportRecord(const QList<QByteArray> &fields, int number)
{
    QVariantMap event = DWrenchRecord::eventOf(fields);
    event.insert(QStringLiteral("eventCountNo"), qint32(number));
    if (m_plugin)
        event.insert(QStringLiteral("presetNo"),
            m_plugin->getProperty(PDeviceStahlwille::currentProgramProperty(), QVariant(0)).toInt());
    commandUpdateResult(c_eventData, event);
}

} // namespace StahlwilleDevice
