#pragma once

#include <utilities/kernel/d_object.h>
#include <plugins_management/pluginframework_global.h>

#include <QMetaType>
#include <QVariantMap>

class ILocalWorker;

/*!
 * A driver plug-in's own worker, seen by the plug-in's commands as a lower
 * element inside the process.
 *
 * A command that sends an instruction with an empty destination reaches the
 * worker through this object: startOrder() gives each local order a fresh
 * id and hands it to the worker, and the worker's reports come back as
 * sigReceiveAnOrderReply() for each result set and sigOrderFinished() for
 * the end, keyed by order id; a failed end that the worker explained comes
 * with sigOrderFailed() first. The worker's statuses become the plug-in's
 * connection state.
 *
 * The destination makes no thread: it lives on its plug-in's thread. What
 * it asks of the worker is queued, so startOrder() returns before the worker
 * sees the order; what the worker reports on the destination's thread is
 * handed on at once, in the order the worker reported it.
 */
class PLUGINFRAMEWORK_EXPORT DLocalDestination : public DObject
{
    Q_OBJECT

public:
    //! A destination for \a worker under \a parent; never null, also when \a worker is unusable.
    static DLocalDestination *create(ILocalWorker *worker, QObject *parent);

    DLocalDestination(ILocalWorker *worker, QObject *parent);

    //! Starts the local order \a commandName and returns its id, whether or not the worker will accept it.
    quint64 startOrder(const QString &commandName, const QVariantMap &parameters, int timeout);
    //! Asks the worker to stop the order \a orderId.
    void stopOrder(quint64 orderId);

    //! The connection state last reported.
    bool isConnected() const { return m_connected; }

signals:
    void sigConnectionChanged(bool connected);
    void sigConnectionError();
    void sigReceiveAnOrderReply(qulonglong orderId, QVariantMap replyData);
    void sigStartOrder(qulonglong orderId, QString commandName, QVariantMap parameters, int timeout);
    void sigStopOrder(qulonglong orderId);
    /*!
     * The order \a orderId is over; \a doneOk is false when the worker could
     * not run it: no function for its command, or refused while the link is
     * down.
     */
    void sigOrderFinished(qulonglong orderId, bool doneOk);
    /*!
     * Why the order \a orderId failed, in the worker's words (the
     * "errDetails" of its end: the link lost, a retry given up with the
     * device's reason): emitted just before its sigOrderFinished() with
     * false, only when the worker gave a reason.
     */
    void sigOrderFailed(qulonglong orderId, QString details);

private slots:
    void sltStatusChanged(int status);
    void sltOrderRunning(qulonglong orderId);
    void sltOrderStopped(qulonglong orderId, QVariantMap results);
    void sltAnswerReceived(qulonglong orderId, QVariantMap results);
    void sltOrderError(qulonglong orderId, QVariantMap info);

private:
    void setConnected(bool connected);

    bool m_connected = false;
    ILocalWorker *m_worker = nullptr;
};

Q_DECLARE_METATYPE(DLocalDestination *)
