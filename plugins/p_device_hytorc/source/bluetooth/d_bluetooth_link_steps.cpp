/*
 * Runs the link-up as a chain of external programs driven by the event loop. runStep() starts one
 * program, onStepFinished() judges its end, passed() picks the successor, and runAfter() lets a
 * timer lead back to runStep(). m_step holds the step that ran last, also during the pause after
 * it, and is Idle only outside a run. The chain leaves through the timer with bound(), through
 * fail() with failed(), or silently through abort().
 */
#include "d_bluetooth_link_steps.h"

#include "hytorc_timings.h"
#include <utilities/processes/d_process_runner.h>

#include <QFileInfo>

namespace HytorcDevice {

namespace {

// Names without a path, so the programs are looked up in the search path.
const QString c_bluetoothctl = QStringLiteral("bluetoothctl");
const QString c_timeout = QStringLiteral("timeout");
const QString c_rfcomm = QStringLiteral("rfcomm");
// The channel the HYTORC tools serve their serial port on.
const QString c_rfcommChannel = QStringLiteral("1");

// The pause before each step, after the step that led to it.
constexpr int c_afterRemoveMs = 500;
constexpr int c_afterPowerMs = 500;
constexpr int c_afterScanMs = 1000;
constexpr int c_afterTrustMs = 200;
constexpr int c_afterConnectMs = 200;
constexpr int c_afterReleaseMs = 300;
constexpr int c_afterBindMs = 500;
constexpr int c_powerRetryMs = 1000;
constexpr int c_rescanMs = 500;
// Retries of the power and trust steps together, between two steps that pass.
constexpr int c_maxRetries = 3;
// How long a killed program may take to be gone.
constexpr int c_reapMs = 5000;

} // namespace

DBluetoothLinkSteps::DBluetoothLinkSteps(QObject *parent)
    : QObject(parent)
    , m_runner(new DProcessRunner(this))
{
    // For receivers across threads and for signal spies.
    qRegisterMetaType<HytorcDevice::DBluetoothLinkSteps::Step>();
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // Bound has no program: it ends the run. m_step turns Idle before the signal, so a
        // receiver may call start() from its slot.
        if (m_next == Bound) {
            m_step = Idle;
            emit bound();
            return;
        }
        runStep(m_next);
    });
    // Lines are joined again with a line feed, so that a marker can't arise from the end of one
    // line and the start of the next.
    connect(m_runner, &DProcessRunner::standardOutputLine, this, [this](const QByteArray &line) {
        m_output += line;
        m_output += '\n';
    });
    connect(m_runner, &DProcessRunner::finished, this, &DBluetoothLinkSteps::onStepFinished);
}

DBluetoothLinkSteps::~DBluetoothLinkSteps() = default;

// A run also counts as under way during a pause between steps. The address is passed on unchecked,
// so the caller must have validated it.
bool DBluetoothLinkSteps::start(const QString &address, int rfcommDevice, const QString &deviceFile)
{
    if (isRunning())
        return false;
    m_address = address;
    m_rfcommDevice = rfcommDevice;
    m_deviceFile = deviceFile;
    m_retries = 0;
    runStep(Remove);
    return true;
}

void DBluetoothLinkSteps::abort()
{
    // Idle comes first: a finished() delivered while the program is being stopped is then ignored
    // by onStepFinished() and can't continue the chain.
    m_step = Idle;
    m_pause.stop();
    if (m_runner->isRunning()) {
        m_runner->stop(0);
        // Killed at once; waiting only reaps it, so the next run can start.
        m_runner->waitForFinished(c_reapMs);
    }
}

// Judges by words, since the exit code is not consulted. "Changing power on succeeded" passes
// through "succeeded"; empty output holds no marker and counts as failure.
bool DBluetoothLinkSteps::isStepSuccess(const QByteArray &output)
{
    const int zero = output.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? output : output.left(zero));
    static const char *const markers[] = { "successfully", "succeeded", "changed", "connected: yes" };
    for (const char *marker : markers) {
        if (text.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void DBluetoothLinkSteps::runStep(Step step)
{
    const QString device = QString::number(m_rfcommDevice);
    QString program = c_bluetoothctl;
    QStringList arguments;
    switch (step) {
    case Remove:
        arguments = QStringList { QStringLiteral("remove"), m_address };
        break;
    case Power:
        arguments = QStringList { QStringLiteral("power"), QStringLiteral("on") };
        break;
    case Scan:
        arguments = QStringList { QStringLiteral("--timeout"), QStringLiteral("10"), QStringLiteral("scan"),
            QStringLiteral("on") };
        break;
    case Trust:
        // The timeout program ends bluetoothctl after 10 seconds, before the runner's own longer
        // bound. The step is then judged by the output so far, and a trust can be retried, whereas
        // a TimedOut status would end the run.
        program = c_timeout;
        arguments = QStringList { QStringLiteral("10"), c_bluetoothctl, QStringLiteral("trust"), m_address };
        break;
    case Connect:
        program = c_timeout;
        arguments = QStringList { QStringLiteral("15"), c_bluetoothctl, QStringLiteral("connect"), m_address };
        break;
    case Release:
        program = c_rfcomm;
        arguments = QStringList { QStringLiteral("release"), device };
        break;
    case Bind:
        program = c_rfcomm;
        arguments = QStringList { QStringLiteral("bind"), device, m_address, c_rfcommChannel };
        break;
    case Bound:
    case Idle:
        return;
    }
    // Step and output are reset before the start, because the finished() that follows is judged by
    // both.
    m_step = step;
    m_output.clear();
    // A start that fails still ends in one finished(), from the event loop.
    m_runner->start(program, arguments, Timings::bluetoothStep.ms());
}

// Only m_next changes here; m_step keeps the old step until the timer fires, so isRunning() stays
// true through the pause.
void DBluetoothLinkSteps::runAfter(int delayMs, Step step)
{
    m_next = step;
    m_pause.start(Timings::bluetoothPauseMs(delayMs));
}

void DBluetoothLinkSteps::onStepFinished(const DProcessResult &result)
{
    // An aborted run's program ends after the run.
    if (m_step == Idle)
        return;
    // Only a normal end reaches the judging below; the other ends bypass the retries, even for
    // power and trust.
    switch (result.status) {
    case DProcessResult::Stopped:
        return;
    case DProcessResult::FailedToStart:
        fail(result.errorText.isEmpty() ? QStringLiteral("a step program could not be started") : result.errorText);
        return;
    case DProcessResult::TimedOut:
        fail(QStringLiteral("a step program did not end within %1 ms and was killed")
                 .arg(Timings::bluetoothStep.ms()));
        return;
    case DProcessResult::Crashed:
        fail();
        return;
    case DProcessResult::Finished:
        break;
    }

    // The first four pass whatever they print: removing an unknown tool or releasing an unbound
    // device is no obstacle to the chain.
    switch (m_step) {
    case Remove:
    case Scan:
    case Release:
    case Bind:
        passed();
        return;
    case Power:
    case Trust:
    case Connect:
        if (isStepSuccess(m_output)) {
            // Scan passes without this reset. Otherwise a tool that is never trusted would loop
            // between scan and trust for ever, as each scan would restore the full count.
            m_retries = 0;
            passed();
        } else if (m_step == Power) {
            retryOrFail(Power, c_powerRetryMs);
        } else if (m_step == Trust) {
            // The stack may not have seen the tool yet: scan, then trust again.
            retryOrFail(Scan, c_rescanMs);
        } else {
            fail();
        }
        return;
    case Bound:
    case Idle:
        return;
    }
}

void DBluetoothLinkSteps::passed()
{
    switch (m_step) {
    case Remove:
        runAfter(c_afterRemoveMs, Power);
        break;
    case Power:
        runAfter(c_afterPowerMs, Trust);
        break;
    case Scan:
        runAfter(c_afterScanMs, Trust);
        break;
    case Trust:
        runAfter(c_afterTrustMs, Connect);
        break;
    case Connect:
        runAfter(c_afterConnectMs, Release);
        break;
    case Release:
        runAfter(c_afterReleaseMs, Bind);
        break;
    case Bind:
        // The end of rfcomm proves nothing by itself, so the device file is looked for at once,
        // before the last pause.
        if (QFileInfo::exists(m_deviceFile))
            runAfter(c_afterBindMs, Bound);
        else
            fail();
        break;
    case Bound:
    case Idle:
        break;
    }
}

// With a limit of 3, the first three failures raise the count to 1, 2 and 3 and schedule another
// try; the fourth failure ends the run.
void DBluetoothLinkSteps::retryOrFail(Step retryStep, int delayMs)
{
    if (m_retries < c_maxRetries) {
        ++m_retries;
        runAfter(delayMs, retryStep);
        return;
    }
    m_retries = 0;
    fail();
}

void DBluetoothLinkSteps::fail(const QString &problem)
{
    // The step is saved for the signal before m_step turns Idle, so a receiver learns where the
    // run failed and can already start a new one.
    const Step at = m_step;
    m_step = Idle;
    m_pause.stop();
    emit failed(at, problem);
}

} // namespace HytorcDevice
