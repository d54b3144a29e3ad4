#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

/*!
 * The side of a local worker that its plug-in's local destination sees:
 * starting and stopping orders, and the reports of their outcome and of the
 * worker's status. The implementing class declares the two operations as
 * public slots and the five others as signals, so that the destination
 * reaches them through queued connections. No destructor: a worker is
 * deleted through its own class.
 */
class ILocalWorker
{
public:
    //! The worker statuses, as sigStatusChanged() reports them.
    enum EnPluginStatus : int {
        CePsStarted = 3, //!< after construction, and whenever a "connect" order is added
        CePsConnecting = 4,
        CePsConnected = 5, //!< the link to the device is up
        CePsReady = 6, //!< an order has ended; the next one may run
        CePsOrderRunning = 7,
        CePsWaitingAnswer = 8, //!< the running order waits for an asynchronous answer
        CePsDisconnecting = 9,
        CePsDisconnected = 10, //!< the link is down
        CePsFailure = 11, //!< a connection failure, a socket error or too many order failures
    };

    //! Runs the command \a commandName with \a parameters as the order \a orderId; \a timeout is its running time-out in ms.
    virtual void sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                               int timeout) = 0;
    //! Stops the order \a orderId: a running order ends as usual and does not run again.
    virtual void sltStopOrder(qulonglong orderId) = 0;

    virtual void sigStatusChanged(int status) = 0;
    //! Declared for an order that starts running; the worker base does not emit it.
    virtual void sigOrderRunning(qulonglong orderId) = 0;
    //! The order is over: \a results holds "doneOk" and "errorCode", and "errorData" when it could not be created.
    virtual void sigOrderDone(qulonglong orderId, const QVariantMap &results) = 0;
    //! One result set of the order; an order may answer several times.
    virtual void sigOrderAnswer(qulonglong orderId, const QVariantMap &results) = 0;
    //! The order was refused or failed outside its own result; \a info says why.
    virtual void sigOrderError(qulonglong orderId, const QVariantMap &info) = 0;
};

#define ILocalWorker_iid "fr.velmar.rd.box.ILocalWorker/1.0"
Q_DECLARE_INTERFACE(ILocalWorker, ILocalWorker_iid)
