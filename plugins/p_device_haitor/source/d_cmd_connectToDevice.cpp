/*
 * Runs the connection as a conversation driven by incoming lines: executeTheCommand sends the
 * scan, onScanWritten subscribes, and takeLine then picks the next step from each line's prefix.
 * The flags and m_target record how far the run has come, so they are cleared before a scan
 * starts. A run ends through endRun, reached from a "DATA" line after dialling, from an error
 * line, from the takeover of an existing link or from the connect timer.
 */
#include "d_cmd_connectToDevice.h"

#include "haitor_timings.h"
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace HaitorDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_failed = QStringLiteral("failed");
} // namespace

DCmdConnectToDevice::DCmdConnectToDevice(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("searchAndConnect"), QString(), parameters, parent)
    , m_connectTimer(new QTimer(this))
{
    setDescription(QStringLiteral("Search and connect command to norbar device"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Device found"), false);
    declareAResult(c_failed, QStringLiteral("bool"), QStringLiteral("Discoverd failed"), false);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &DCmdConnectToDevice::connectTimedOut);
}

DCmdConnectToDevice::DCmdConnectToDevice(QObject *parent)
    : DCmdConnectToDevice(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdConnectToDevice::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdConnectToDevice>(new DCmdConnectToDevice(parameters, parent()));
}

bool DCmdConnectToDevice::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_wantedSerial = getParameterValue(QStringLiteral("serialId")).toString();
    // The failure is reported through the results, so the method still returns true: the run did
    // start and has been answered.
    if (m_wantedSerial.isEmpty()) {
        D_LOG(critical) << "ERROR: Device haitor does not have a serial Id";
        connectTimedOut();
        return true;
    }
    m_scan.clear();
    resetLink();
    m_target.clear();
    m_linkUp = m_linkRefused = m_hangUpSent = m_identificationSent = false;
    m_connectTimer->start(Timings::connectScan.ms());
    writeText(QStringLiteral("ATS"), false, DReplyCallback(this, &DCmdConnectToDevice::onScanWritten));
    return true;
}

bool DCmdConnectToDevice::onScanWritten(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    if (!runEnded())
        subscribe();
    return true;
}

bool DCmdConnectToDevice::takeLine(const QString &line)
{
    if (line.startsWith(QLatin1String("RESP"))) {
        const DHaitorScan::Entry entry = m_scan.take(line);
        if (!entry.isEmpty() && entry.value(QStringLiteral("sn")).toString() == m_wantedSerial) {
            // From here the scan has done its work, and the timeout must not close the connection
            // while the target is being dialled.
            m_connectTimer->stop();
            // "AA:BB:CC:DD:EE:FF" becomes "AABBCCDDEEFF", the form used both for dialling and for
            // the comparison with the module's "ATD" line.
            m_target = entry.value(QStringLiteral("mac")).toString().remove(QLatin1Char(':'));
            hangUp();
        }
        return true;
    }
    // "ATD AABBCCDDEEFF" splits into two words, and the second decides between link up and
    // refused. The run does not end yet: the verdict waits for a "DATA" line, and a "DATA" line
    // that comes before any verdict is passed over.
    if (line.startsWith(QLatin1String("ATD"))) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2) {
            if (words.at(1) == m_target)
                m_linkUp = true;
            else
                m_linkRefused = true;
        }
        return true;
    }
    if (line.startsWith(QLatin1String("ATH"))) {
        // With no target chosen there is nothing to dial, so a hang-up line seen before a match is
        // ignored.
        if (!m_target.isEmpty())
            writeText(QStringLiteral("ATD ") + m_target, false);
        return true;
    }
    if (line.startsWith(QLatin1String("DATA")) && (m_linkUp || m_linkRefused)) {
        commandUpdateResult(c_cmdSuccess, m_linkUp);
        endRun(true);
        return true;
    }
    if (line.startsWith(QLatin1String("ERR"))) {
        // "ERR:2" gives two pieces and starts the takeover once; a second "ERR:2", or "ERR:5",
        // fails the run. A bare "ERR" gives one piece and is logged as well.
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() == 2 && pieces.at(1) == QLatin1String("2") && !m_identificationSent) {
            // The wrench's link is up already: identify it and take it over.
            m_identificationSent = true;
            sendWrenchFrame(QStringLiteral("DI:C"));
            return true;
        }
        if (pieces.size() != 2)
            D_PLAIN_LOG(info).noquote() << QStringLiteral("[Norbar device] Cannot connect to the device ")
                    + getParameterValue(QStringLiteral("name")).toString() + QStringLiteral(" error ") + line;
        endWith(false);
        return true;
    }
    // The last frame sent tells which answer is due: "OK:1" or "OK:0" after "DI:C" leads to
    // "DT:0", and only a later "OK" line ends the run.
    if (m_identificationSent) {
        if (lastSentWrenchFrame() == QLatin1String("DI:C")
            && (line == QLatin1String("OK:1") || line == QLatin1String("OK:0")))
            sendWrenchFrame(QStringLiteral("DT:0"));
        else if (lastSentWrenchFrame() == QLatin1String("DT:0") && line.startsWith(QLatin1String("OK")))
            endWith(true);
    }
    return true;
}

void DCmdConnectToDevice::hangUp()
{
    // After a match "ATH" has already gone out, so the call from beforeFinish sends nothing and
    // leaves the newly dialled link alone.
    if (m_hangUpSent)
        return;
    m_hangUpSent = true;
    writeText(QStringLiteral("ATH"), false);
}

void DCmdConnectToDevice::connectTimedOut()
{
    // The hang-up is written before the driver is told to close, while there is still a connection
    // to carry it.
    hangUp();
    addInstruction(QStringLiteral("driver"), QStringLiteral("closeConnection"), QVariantMap(), driverTimeoutMs(),
        ignoreReply());
    endWith(false);
}

void DCmdConnectToDevice::endWith(bool success)
{
    commandUpdateResults({ { c_cmdSuccess, success }, { c_failed, !success } });
    endRun(true);
}

void DCmdConnectToDevice::beforeFinish()
{
    m_connectTimer->stop();
    hangUp();
}

} // namespace HaitorDevice
