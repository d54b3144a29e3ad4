#pragma once

#include <plugins_management/workers/d_local_destination.h>
#include <d_worker_serial.h>
#include <test_support/pseudo_terminal.h>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace SerialDriverTest {

//! One answer of a local order, and when it came.
struct Answer
{
    QVariantMap data;
    qint64 atMs = 0;
};

/*!
 * A serial worker alone, reached through its local destination as the
 * driver's commands reach it, with a pseudo-terminal pair as its device.
 * Every answer and end of its orders is recorded with its time.
 */
class WorkerBench : public QObject
{
    Q_OBJECT

public:
    WorkerBench();
    ~WorkerBench() override;

    StationTest::PseudoTerminal &device() { return m_device; }
    SerialDriver::DWorkerSerial *worker() const { return m_worker.get(); }
    DLocalDestination *destination() const { return m_destination; }
    qint64 elapsed() const { return m_clock.elapsed(); }

    //! The serial settings of the pty, as "connect" takes them, with \a extra added.
    QVariantMap portSettings(const QVariantMap &extra = QVariantMap()) const;

    quint64 start(const QString &function, const QVariantMap &parameters, int timeout = 2000);
    void stop(quint64 orderId) { m_destination->stopOrder(orderId); }
    //! Opens the pty as a subscription; the order id, 0 when it did not connect.
    quint64 connectPort(const QVariantMap &extra = QVariantMap());
    //! Opens a listening slot under \a validator and waits for its first answer.
    quint64 listen(const QByteArray &validator);

    QList<Answer> answers(quint64 orderId) const { return m_answers.value(orderId); }
    //! The answers of \a orderId that carry a frame.
    QList<Answer> frames(quint64 orderId) const;
    bool waitForAnswers(quint64 orderId, int count, int timeoutMs = 5000) const;
    bool waitForFrames(quint64 orderId, int count, int timeoutMs = 5000) const;
    bool waitForEnd(quint64 orderId, int timeoutMs = 5000) const;
    //! The outcome of an ended order.
    bool endedOk(quint64 orderId) const { return m_ends.value(orderId); }
    bool hasEnded(quint64 orderId) const { return m_ends.contains(orderId); }
    //! The connection states the destination reported, oldest first.
    QList<Answer> connectionChanges() const { return m_connection; }

    //! Reads on the master side until \a count bytes came, within \a timeoutMs; what came.
    QByteArray readDevice(int count, int timeoutMs = 5000);

private:
    StationTest::PseudoTerminal m_device;
    std::unique_ptr<SerialDriver::DWorkerSerial> m_worker;
    DLocalDestination *m_destination = nullptr;
    QObject m_owner;
    QElapsedTimer m_clock;
    QMap<quint64, QList<Answer>> m_answers;
    QMap<quint64, bool> m_ends;
    QList<Answer> m_connection;
};

} // namespace SerialDriverTest
