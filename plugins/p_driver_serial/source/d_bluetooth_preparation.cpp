/*
 * Brings the Bluetooth controller into a usable state through a chain of bluetoothctl calls, one
 * process at a time on a single runner. start() launches the first query, and the end of each
 * process leads to onFinished(), which reads the collected output according to m_step. From there
 * either run() launches the next call or end() reports the outcome. m_step is both the position in
 * the chain and the running flag, so a result that comes in while it is Idle is dropped.
 */
#include "d_bluetooth_preparation.h"

#include <utilities/processes/d_process_runner.h>
#include <utilities/d_utilities.h>

namespace SerialDriver {

namespace {

const QString c_program = QStringLiteral("bluetoothctl");
const QStringList c_show { QStringLiteral("show") };
const QStringList c_powerOn { QStringLiteral("power"), QStringLiteral("on") };
const QStringList c_pairableOn { QStringLiteral("pairable"), QStringLiteral("on") };

} // namespace

DBluetoothPreparation::DBluetoothPreparation(QObject *parent)
    : QObject(parent)
    , m_runner(new DProcessRunner(this))
{
    connect(m_runner, &DProcessRunner::standardOutputLine, this, [this](const QByteArray &line) {
        m_output += line;
        // The newline keeps the end of one line from joining the start of the next when the whole
        // text is searched.
        m_output += '\n';
    });
    connect(m_runner, &DProcessRunner::finished, this, &DBluetoothPreparation::onFinished);
}

DBluetoothPreparation::~DBluetoothPreparation() = default;

bool DBluetoothPreparation::start()
{
    if (isRunning())
        return false;
    // abort() leaves both of these as they were, so a new run has to clear them.
    m_activations.clear();
    m_activated = false;
    run(Step::Show, c_show);
    return true;
}

void DBluetoothPreparation::abort()
{
    // Idle comes before the stop, so that a result arriving while stop() runs is already ignored
    // by onFinished().
    m_step = Step::Idle;
    m_runner->stop(0);
}

void DBluetoothPreparation::run(Step step, const QStringList &arguments)
{
    // Step and buffer are set before the process starts, so the output gathered belongs to this
    // call alone.
    m_step = step;
    m_output.clear();
    // A failed start still ends with finished(), from the event loop.
    m_runner->start(c_program, arguments, callTimeout);
}

void DBluetoothPreparation::onFinished(const DProcessResult &result)
{
    if (m_step == Step::Idle)
        return;
    if (result.timedOut()) {
        D_LOG(info) << "[BT] ERROR: bluetoothctl timeout";
        end(false);
        return;
    }
    if (result.status == DProcessResult::FailedToStart) {
        D_LOG(info) << "[BT] ERROR:" << result.errorText;
        end(false);
        return;
    }
    // The controller's report is text; whatever follows a zero byte is not.
    const int zero = m_output.indexOf('\0');
    const QString text = QString::fromUtf8(zero >= 0 ? m_output.left(zero) : m_output);
    switch (m_step) {
    case Step::Show:
        if (!text.contains(QLatin1String("Controller"))) {
            D_LOG(info) << "[BT] ERROR: No Bluetooth controller found";
            end(false);
            return;
        }
        // Power is queued ahead of pairable. With both off the calls are Show, PowerOn,
        // PairableOn, ShowAgain; with both on the queue stays empty and Show is the only call.
        if (text.contains(QLatin1String("Powered: no")))
            m_activations << QStringLiteral("power");
        if (text.contains(QLatin1String("Pairable: no")))
            m_activations << QStringLiteral("pairable");
        nextActivation();
        return;
    // The output of an activating call is not judged here; the power state is read back in
    // ShowAgain once the queue is empty.
    case Step::PowerOn:
    case Step::PairableOn:
        nextActivation();
        return;
    case Step::ShowAgain:
        if (!text.contains(QLatin1String("Powered: yes"))) {
            D_LOG(info) << "[BT] ERROR: Power is still OFF after activation attempt";
            end(false);
            return;
        }
        end(true);
        return;
    case Step::Idle:
        return;
    }
}

void DBluetoothPreparation::nextActivation()
{
    if (m_activations.isEmpty()) {
        // Only a run that changed something asks the controller again; otherwise the first report
        // already settles the outcome.
        if (m_activated)
            run(Step::ShowAgain, c_show);
        else
            end(true);
        return;
    }
    m_activated = true;
    if (m_activations.takeFirst() == QLatin1String("power"))
        run(Step::PowerOn, c_powerOn);
    else
        run(Step::PairableOn, c_pairableOn);
}

void DBluetoothPreparation::end(bool ready)
{
    // Idle is set before the signal, so a slot connected to finished() may call start() again at
    // once.
    m_step = Step::Idle;
    emit finished(ready);
}

} // namespace SerialDriver
