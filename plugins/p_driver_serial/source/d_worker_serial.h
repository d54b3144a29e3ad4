#pragma once

#include "d_serial_frame_cutter.h"

#include <plugins_management/workers/d_abstract_worker.h>

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QVariantMap>

class QSerialPort;
class QTimer;

namespace SerialDriver {

class DBluetoothPreparation;

/*!
 * The worker of the serial driver: it owns the serial link of one driver
 * element, a serial port (a USB serial adapter) or the station's Bluetooth
 * controller for the device path "bluetooth".
 *
 * Received bytes are cut into frames (DSerialFrameCutter): a frame ends after CR LF, after a
 * lone CR or after a lone LF, terminators included; bytes left without
 * terminator become a frame of their own once nothing more came for
 * receptionDelay ms. In raw mode every chunk read is one frame. A
 * remainder that grows past maxPendingBytes without terminator (a device
 * at the wrong baud rate, for instance) is logged and dropped.
 *
 * Each frame goes to the listening orders as {"frame": bytes, "number":
 * counter}. Every listening order holds a slot of its own under its
 * "validator"; a later listening under the same validator joins the
 * earlier one and never takes its place, so a maintenance panel that
 * listens next to a tool takes nothing from it. Without parallel listening
 * a frame goes to the slots of one validator: the first, in byte order,
 * that the frame starts with; else the first "<anything>||<text>" whose
 * text the frame contains; else the empty validator; else it is dropped.
 * With parallel listening every slot gets every frame. The listeners of
 * one frame all get the same number, and the next frame the number plus
 * one. A slot goes with its order: when the order is stopped, ended by
 * "stopListening" naming it, or when the link closes; a link that closes
 * (lost, disconnected or reopened) ends the listening orders on it as
 * failed, so that the devices above hear that their listening has ended.
 *
 * A port that fails while open (its adapter unplugged, the far end of the
 * line gone) closes the link as a lost keep-alive does.
 *
 * Worker functions, besides the base's "stopInstruction":
 * - "connect" {"devicePath", "baud_rate", "data_bits", "parity",
 *   "stop_bits", "flow_control", "timeout", "rawMode",
 *   "parallelListening"}: opens the link and answers {"doneOk": true,
 *   "connected": outcome}. Sent as a subscription, the order stays open and
 *   hears {"connected": false} when the link is lost later;
 * - "disconnect": closes the link, answers {"doneOk": true, "connected": false};
 * - "listenEventsData" {"validator", "subscription": true}: opens a slot;
 * - "stopListening" {"orderId": the listening order}: closes its slot;
 * - "write" {"frame", "timeout"}: writes the frame within "timeout" ms
 *   (defaultWriteTimeout when absent) and answers "cmd_success";
 * - "setKeepAliveFonction" {"frame", "responseFrame", "ackFrame",
 *   "timeout", "parallelListening"}: starts the keep-alive exchange;
 * - "changeDevicePath" {"devicePath", "rawMode", "parallelListening"}:
 *   reopens the port on another path with the settings of the last connect;
 * - "setParallelListening" {"parallelListening"}.
 *
 * The keep-alive writes its frame after "timeout" ms without reception and
 * then waits keepAliveAnswerDelay ms for a frame that holds the response
 * (with an empty response, any frame). An answer writes the acknowledgement
 * and restarts the interval; a miss is a keep-alive frame left unanswered
 * for keepAliveAnswerDelay ms, after which the frame is repeated. A frame
 * that comes while the answer is awaited and is not the answer is data: it
 * goes to its listeners and the answer is still awaited. At the fifth miss
 * in a row the port closes and the element turns disconnected.
 */
class DWorkerSerial : public DAbstractWorker
{
    Q_OBJECT

public:
    //! The silence after which an unterminated remainder becomes a frame, in ms.
    static constexpr int receptionDelay = 100;
    //! How long a keep-alive answer is awaited, and the repetition of an unanswered keep-alive, in ms.
    static constexpr int keepAliveAnswerDelay = 1000;
    //! The keep-alive interval when neither connect nor the keep-alive named one, in ms.
    static constexpr int defaultKeepAliveInterval = 4000;
    //! The consecutive keep-alive misses that close the link.
    static constexpr int missLimit = 5;
    //! The write time-out when "write" names none, in ms.
    static constexpr int defaultWriteTimeout = 2000;
    //! The longest remainder kept while its terminator is awaited, in bytes.
    static constexpr int maxPendingBytes = DSerialFrameCutter::maxPendingBytes;
    //! The pseudo device path of the Bluetooth controller.
    static const QString bluetoothPath;

    explicit DWorkerSerial(const QString &name);
    ~DWorkerSerial() override;

    //! True while the port is open, or the Bluetooth controller is ready.
    bool isConnected() override;
    //! Empty: the serial worker reads its own port, not the base's socket.
    QVariantMap analyseReceivedData(const QByteArray &data) override;

    /*!
     * Whether \a frame is for the validator \a validator: with "||" in it,
     * whether the frame contains the text after the first "||"; otherwise
     * whether the frame starts with it.
     */
    static bool frameMatchesValidator(const QByteArray &frame, const QByteArray &validator);

public slots:
    //! A stopped listening order leaves its slot at once; a stopped connect order closes the link.
    void sltStopOrder(qulonglong orderId) override;

protected:
    bool cbSerialConnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbSerialDisconnect(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbListenEventsData(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbStopListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbWrite(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbSetKeepAliveFunction(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbChangeDevicePath(qulonglong orderId, const QVariantMap &in, QVariantMap &out);
    bool cbSetParallelListening(qulonglong orderId, const QVariantMap &in, QVariantMap &out);

private slots:
    void onReadyRead();
    void onReceptionTimeout();
    void onKeepAliveTimeout();
    void onBluetoothPrepared(bool ready);
    //! A port that fails under way (its device unplugged, the far end gone) is a lost link.
    void onPortError(int error);
    //! An order the base ended itself: a listening leaves its slot, a held connect order takes the link along.
    void onOrderEnded(qulonglong orderId);

private:
    //! One listening order and the validator it listens under.
    struct Listener
    {
        QByteArray validator;
        quint64 orderId = 0;
    };

    bool checkParameters(const QVariantMap &in, quint64 orderId) const;
    bool openPort(const QVariantMap &parameters);
    void closePort(bool report);
    void applyModes(const QVariantMap &parameters);
    void startKeepAliveTimer(int interval);
    int configuredKeepAliveInterval() const;
    //! Hands the link's loss to the connect order.
    void reportLinkLost();
    void analyseFrame(const QByteArray &frame);
    //! A miss of the keep-alive; true when it closed the link.
    bool countMiss();
    void dispatchFrame(const QByteArray &frame);
    void deliver(const QList<quint64> &orderIds, const QByteArray &frame);
    bool removeListener(quint64 orderId);

    DSerialFrameCutter m_frames;
    QTimer *m_receptionTimer = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    QByteArray m_keepAliveFrame;
    QByteArray m_keepAliveResponseFrame;
    QByteArray m_keepAliveAckFrame;
    bool m_keepAliveEnabled = false;
    bool m_awaitingKeepAliveAnswer = false;
    bool m_rawMode = false;
    bool m_parallelListening = false;
    bool m_bluetoothReady = false;
    int m_missedKeepAlives = 0;
    QSharedPointer<QSerialPort> m_serialPort;
    //! The listening orders, sorted by validator, in arrival order within one validator.
    QList<Listener> m_listeners;
    quint32 m_frameNumber = 0;
    DBluetoothPreparation *m_bluetooth = nullptr;
    //! Whether the connect order m_connectOrderId was held open as a subscription, the link living with it.
    bool m_connectHeld = false;
    //! The connect order waiting for the Bluetooth controller, 0 when none.
    quint64 m_bluetoothOrderId = 0;
};

} // namespace SerialDriver
