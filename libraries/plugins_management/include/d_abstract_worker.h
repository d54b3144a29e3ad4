#pragma once

#include "d_callback.h"
#include "d_object.h"
#include "i_local_worker.h"
#include "pluginframework_global.h"

#include <QVariantMap>

class DWorkerData;

//! A worker function: takes the order id, the order's input and its output to fill; true on success.
using DWorkerFunction = DCallback<bool(quint64, const QVariantMap &, QVariantMap &)>;

/*!
 * The base of a driver plug-in's local worker.
 *
 * A derived worker declares a worker function per command name with
 * declareFunction(), tells with isConnected() whether its link is up, and
 * reports its link with setStatus(). The plug-in's local destination starts
 * orders through sltStartOrder(): while the link is down every order other
 * than "connect" is refused with sigOrderError(id, {"Connection": "Undone"}).
 * An accepted order runs its function and answers with the function's
 * output (sigOrderAnswer), then ends (sigOrderDone); a command without a
 * function ends at once with {"doneOk": false, "errorCode": 6}.
 *
 * The worker lives on the thread where its plug-in created it, and runs one
 * order at a time.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractWorker : public DObject, public ILocalWorker
{
    Q_OBJECT
    Q_INTERFACES(ILocalWorker)

public:
    explicit DAbstractWorker(const QString &name);
    ~DAbstractWorker() override;

    //! Whether the link to the device is up.
    virtual bool isConnected() = 0;

    //! Binds \a commandName to \a function, replacing an earlier one; an empty name or function declares nothing.
    bool declareFunction(const QString &commandName, const DWorkerFunction &function);
    //! The current status; 0 without private data.
    EnPluginStatus getStatus() const;
    //! Sets the status and reports a change with sigStatusChanged().
    void setStatus(EnPluginStatus status);
    //! The order that runs, 0 when none.
    quint64 currentOrderId() const;
    //! The input of the order that runs.
    QVariantMap getCurrentOrderParameters();

public slots:
    void sltStartOrder(qulonglong orderId, const QString &commandName, const QVariantMap &parameters,
                       int timeout) override;
    void sltStopOrder(qulonglong orderId) override;

signals:
    void sigStatusChanged(int status) override;
    void sigOrderRunning(qulonglong orderId) override;
    void sigOrderDone(qulonglong orderId, const QVariantMap &results) override;
    void sigOrderAnswer(qulonglong orderId, const QVariantMap &results) override;
    void sigOrderError(qulonglong orderId, const QVariantMap &info) override;

private:
    friend class DWorkerData;

    bool hasData() const;

    DWorkerData *m_data = nullptr;
};
