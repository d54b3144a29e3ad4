/*
 * Finds Bluetooth devices in two steps, first listing the ones bluetoothctl already knows and then
 * running a live scan. Both feed the same parser, and publish() sends out its results when it
 * reports something to tell. The run ends in finishTheCommand(), reached from the end of the scan
 * or called directly, and m_finishing keeps these two ways from running into each other.
 */
#include "d_cmd_start_detection.h"

#include "hytorc_timings.h"
#include <utilities/processes/d_process_runner.h>
#include <utilities/logging/d_utilities_log.h>

namespace HytorcDevice {

namespace {
// Run directly for the listing, but under "stdbuf -oL" for the scan: written to a pipe, output
// would otherwise tend to be held back in blocks, and devices would show up late.
const QString c_bluetoothctl = QStringLiteral("bluetoothctl");
const QString c_lastResults = QStringLiteral("lastResults");
// How long a killed scan may take to be gone.
constexpr int c_reapMs = 500;
} // namespace

DCmdStartDetection::DCmdStartDetection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startDetection"), QStringLiteral("stopListening"), parameters, parent)
    , m_scan(new DProcessRunner(this))
{
    setDescription(QStringLiteral("Bluetooth device discovery for HYTORC tools"));
    declareAResult(c_lastResults, QStringLiteral("varL"), QStringLiteral("Found device list"));
    // Connected before any start, so neither early lines nor the end of the scan can be missed.
    connect(m_scan, &DProcessRunner::standardOutputLine, this, &DCmdStartDetection::onScanLine);
    connect(m_scan, &DProcessRunner::finished, this, &DCmdStartDetection::onScanFinished);
}

DCmdStartDetection::DCmdStartDetection(QObject *parent)
    : DCmdStartDetection(QVariantMap(), parent)
{
}

DCmdStartDetection::~DCmdStartDetection() = default;

QSharedPointer<ICommand> DCmdStartDetection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartDetection>(new DCmdStartDetection(parameters, parent()));
}

bool DCmdStartDetection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Clearing has to precede the listing, which already fills the parser; the scan then adds to
    // those devices.
    m_parser.clear();
    listKnownDevices();
    // A scan that cannot start still ends in one finished(), from the event loop.
    m_scan->start(QStringLiteral("stdbuf"),
                  { QStringLiteral("-oL"), c_bluetoothctl, QStringLiteral("--timeout"), QStringLiteral("10"),
                    QStringLiteral("scan"), QStringLiteral("on") },
                  Timings::bluetoothScan.ms());
    return true;
}

void DCmdStartDetection::listKnownDevices()
{
    // A runner of its own, so this output does not reach the slots connected to m_scan. The call
    // returns with the finished result, so the scan starts only afterwards.
    DProcessRunner runner;
    const DProcessResult listing =
        runner.run(c_bluetoothctl, { QStringLiteral("devices") }, Timings::bluetoothListing.ms());
    // A failed listing is only logged; the scan still runs and can find devices by itself.
    if (listing.status != DProcessResult::Finished) {
        D_LOG(warning) << "WARNING: [HYTORC] The known Bluetooth devices could not be listed:" << listing.errorText;
        return;
    }
    if (m_parser.addOutput(listing.standardOutput))
        publish();
}

void DCmdStartDetection::onScanLine(const QByteArray &line)
{
    // Lines that still arrive while the command is ending are ignored, so no results are published
    // after that point.
    if (!m_finishing && m_parser.addLine(line))
        publish();
}

void DCmdStartDetection::publish()
{
    commandUpdateResults({ { c_lastResults, m_parser.results() } });
}

void DCmdStartDetection::onScanFinished(const DProcessResult &result)
{
    // The end of a scan stopped by finishTheCommand() needs no handling here; going on would
    // finish the command a second time.
    if (m_finishing)
        return;
    // These two outcomes are logged, yet the command finishes in the same way and keeps the
    // devices found so far.
    if (result.status == DProcessResult::FailedToStart || result.status == DProcessResult::TimedOut)
        D_LOG(critical) << "ERROR: [HYTORC] The Bluetooth scan ended:" << result.errorText;
    bool done = true;
    finishTheCommand(done);
}

bool DCmdStartDetection::finishTheCommand(bool &done)
{
    if (!m_finishing) {
        // Set before the scan is stopped, because stopping and waiting can deliver finished() and
        // lead back into onScanFinished().
        m_finishing = true;
        // False when the scan ended by itself; otherwise the process is stopped and given up to
        // 500 ms to go before the base class finishes the command.
        if (m_scan->isRunning()) {
            m_scan->stop(0);
            m_scan->waitForFinished(c_reapMs);
        }
    }
    return DAbstractCommand::finishTheCommand(done);
}

} // namespace HytorcDevice
