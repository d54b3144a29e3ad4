#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class DProcessRunner;
struct DProcessResult;

namespace SerialDriver {

/*!
 * Makes sure that the station's Bluetooth controller is there, powered and
 * pairable, through the system program "bluetoothctl" (looked up on PATH).
 *
 * It runs "bluetoothctl show"; without "Controller" in its output there is
 * no controller. "Powered: no" runs "power on", "Pairable: no" runs
 * "pairable on", and after either the controller is asked again with
 * "show", which must then hold "Powered: yes". Every call may take
 * callTimeout ms: a call still running then is killed and the preparation
 * fails, so a hung bluetoothctl never holds the link for ever.
 *
 * The calls run one after the other under the event loop; finished() tells
 * the outcome once per start().
 */
class DBluetoothPreparation : public QObject
{
    Q_OBJECT

public:
    //! The limit of each bluetoothctl call, in ms.
    static constexpr int callTimeout = 5000;

    explicit DBluetoothPreparation(QObject *parent = nullptr);
    ~DBluetoothPreparation() override;

    //! Starts the preparation; false, with nothing emitted, while one runs.
    bool start();
    bool isRunning() const { return m_step != Step::Idle; }
    //! Ends a running preparation without emitting finished().
    void abort();

signals:
    void finished(bool ready);

private:
    enum class Step { Idle, Show, PowerOn, PairableOn, ShowAgain };

    void run(Step step, const QStringList &arguments);
    void onFinished(const DProcessResult &result);
    void nextActivation();
    void end(bool ready);

    DProcessRunner *m_runner = nullptr;
    Step m_step = Step::Idle;
    QByteArray m_output;
    QStringList m_activations;
    bool m_activated = false;
};

} // namespace SerialDriver
