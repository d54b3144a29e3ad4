#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class DProcessRunner;
struct DProcessResult;

namespace HytorcDevice {

/*!
 * Brings a HYTORC tool's Bluetooth link up to a bound RFCOMM device file,
 * one system program after the other:
 *
 * | Step | Program and arguments | Judged by |
 * |---|---|---|
 * | remove | bluetoothctl remove <address> | nothing (any normal end) |
 * | power | bluetoothctl power on | its output; up to 3 retries 1000 ms apart |
 * | scan | bluetoothctl --timeout 10 scan on | nothing; only after a failed trust |
 * | trust | timeout 10 bluetoothctl trust <address> | its output; up to 3 retries, each after a new scan |
 * | connect | timeout 15 bluetoothctl connect <address> | its output; no retry |
 * | release | rfcomm release <device> | nothing |
 * | bind | rfcomm bind <device> <address> 1 | the device file must exist afterwards |
 *
 * An output passes when it holds "successfully", "succeeded", "changed" or
 * "connected: yes" in any letter case. Power and trust share one retry
 * count, reset by every step that passes. Each step waits a fixed pause
 * after the one before.
 *
 * Every program runs through DProcessRunner with an argument list, bounded
 * by Timings::bluetoothStep (20000 ms): one that cannot start, crashes or
 * runs past the bound fails the run, with a reason. The object emits
 * exactly one of bound() and failed() per start(), unless abort() comes
 * first.
 */
class DBluetoothLinkSteps : public QObject
{
    Q_OBJECT

public:
    enum Step { Remove, Power, Scan, Trust, Connect, Release, Bind, Bound, Idle = -1 };
    Q_ENUM(Step)

    explicit DBluetoothLinkSteps(QObject *parent = nullptr);
    ~DBluetoothLinkSteps() override;

    /*!
     * Starts the chain for \a address (a checked address) on the RFCOMM
     * device number \a rfcommDevice, whose file is \a deviceFile. False when
     * a run is under way already.
     */
    bool start(const QString &address, int rfcommDevice, const QString &deviceFile);
    //! Ends the run under way, killing its program; no signal follows.
    void abort();

    bool isRunning() const { return m_step != Idle; }
    Step step() const { return m_step; }

    //! Whether a step's output tells that it worked.
    static bool isStepSuccess(const QByteArray &output);

signals:
    //! The device file exists after the bind: the link is ready for the serial driver.
    void bound();
    /*!
     * The run failed at \a step. \a problem is empty when a program told it
     * failed, else it names a program that did not start, crashed or never
     * ended.
     */
    void failed(HytorcDevice::DBluetoothLinkSteps::Step step, const QString &problem);

private:
    void runStep(Step step);
    void runAfter(int delayMs, Step step);
    void onStepFinished(const DProcessResult &result);
    void passed();
    void retryOrFail(Step retryStep, int delayMs);
    void fail(const QString &problem = QString());

    DProcessRunner *m_runner = nullptr;
    QTimer m_pause;
    Step m_next = Idle;
    Step m_step = Idle;
    QString m_address;
    int m_rfcommDevice = 0;
    QString m_deviceFile;
    QByteArray m_output;
    int m_retries = 0;
};

} // namespace HytorcDevice
