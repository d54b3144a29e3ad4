#pragma once

#include <QString>
#include <QThread>

/*!
 * Sends one file, as it is, to a raw socket printer: the file's bytes go
 * over TCP to the printer's host and port, on a thread of its own.
 *
 * \code
 * auto *job = new PrintJob(QStringLiteral("10.0.0.5"), 9100, path, this);
 * connect(job, &PrintJob::resultReady, this, &Owner::onPrinted);
 * connect(job, &QThread::finished, job, &QObject::deleteLater);
 * job->start();
 * \endcode
 *
 * The whole delivery (connecting, sending, closing) is bounded by the
 * time-out. The job reports once, through resultReady(): "Done" when the
 * printer took every byte and the connection was closed in time, "Fail"
 * when the file cannot be read, the printer cannot be reached or the time
 * passed, and an empty text when there was no file to send.
 */
class PrintJob : public QThread
{
    Q_OBJECT

public:
    //! The time-out of a job when none is given.
    static constexpr int DefaultTimeoutMs = 10000;

    PrintJob(const QString &host, int port, const QString &fileName, QObject *parent = nullptr,
        int timeoutMs = DefaultTimeoutMs);
    //! Waits for the delivery to end; it is bounded by the time-out.
    ~PrintJob() override;

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString fileName() const { return m_fileName; }
    int timeoutMs() const { return m_timeoutMs; }

    /*!
     * The host of a printer address: "10.0.0.5" for "socket://10.0.0.5",
     * "socket://10.0.0.5:9100" or "10.0.0.5"; empty when there is none.
     */
    static QString hostOfAddress(const QString &address);

Q_SIGNALS:
    //! "Done", "Fail", or "" for a job without file name.
    void resultReady(const QString &result);

protected:
    void run() override;

private:
    bool deliver() const;

    const QString m_host;
    const int m_port;
    const QString m_fileName;
    const int m_timeoutMs;
};
