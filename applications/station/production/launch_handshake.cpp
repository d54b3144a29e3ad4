/*
 * Turns launch, rework and stop requests into sequencer work, and answers through signals that
 * carry the requester's source text. A launch runs in two halves: the request half checks the
 * station and emits the question, and the accepting half checks again, loads the sequence, assigns
 * plugins and only then pushes the production mode. Between the halves, the scanned input and
 * results index wait in one pending slot, matched by source. The mode stack is shared with the
 * rest of the station, while sequencer, settings, serial numbers and versions are fetched through
 * callbacks at each use, so each of them may be missing.
 */
#include <station/production/launch_handshake.h>

#include <station/common/d_internal_serial_number_manager.h>

#include <configuration/d_be_configuration.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/model/sequence_file_infos.h>

#include <QRegularExpression>

namespace StationApplication {

const QString LaunchHandshake::c_halvoBusy = QStringLiteral("halvo_busy");
const QString LaunchHandshake::c_sequencerNotAvailable = QStringLiteral("sequencer_not_available");
const QString LaunchHandshake::c_halvoNotProducing = QStringLiteral("halvo_not_producing");
const QString LaunchHandshake::c_loadFailed = QStringLiteral("load_failed");
// Compared with startsWith, so a longer source such as "ui_operator_2" also counts as the
// operator's page.
const QString LaunchHandshake::c_operatorSourcePrefix = QStringLiteral("ui_operator");

// The mode stack is held by reference and must outlive this object. The source callbacks start
// empty, so until a sequencer source is set, requests are refused as having no sequencer.
LaunchHandshake::LaunchHandshake(FunctionModeStack &modes, QObject *parent)
    : QObject(parent)
    , m_modes(modes)
{
}

// The reason goes into the error message as a fixed code such as "halvo_busy", while the display
// message gets the translated sentence; code that compares reasons must not read the display text.
SequenceLaunchValidation LaunchHandshake::refusal(SequenceLaunchValidation::EnErrorCode code, const QString &reason)
{
    SequenceLaunchValidation validation;
    validation.setErrorCode(code);
    validation.setErrorMessage(reason);
    validation.setDisplayMessage(refusalText(code));
    return validation;
}

// The text is looked up at each call, so it follows the translation installed at that moment.
QString LaunchHandshake::refusalText(SequenceLaunchValidation::EnErrorCode code)
{
    switch (code) {
    case SequenceLaunchValidation::CeHalvoBusy:
        //% "HALVO Corvel is busy"
        return qtTrId("SelectSequencePanel_LaunchError_HalvoBusy");
    case SequenceLaunchValidation::CeSequencerNotAvailable:
        //% "Sequencer is not available"
        return qtTrId("SelectSequencePanel_LaunchError_SequencerNotAvailable");
    case SequenceLaunchValidation::CeSequenceMissing:
        //% "Sequence not found"
        return qtTrId("SelectSequencePanel_LaunchError_SequenceMissing");
    case SequenceLaunchValidation::CeSerialNotAvailable:
        //% "Serial number format is invalid"
        return qtTrId("SelectSequencePanel_LaunchError_SerialNotAvailable");
    case SequenceLaunchValidation::CeSequenceAlreadyStarted:
        //% "This serial number is already in use with a pending sequence"
        return qtTrId("SelectSequencePanel_LaunchError_SequenceAlreadyStarted");
    case SequenceLaunchValidation::CeSequenceFinished:
        //% "This serial number has already been used and completed"
        return qtTrId("SelectSequencePanel_LaunchError_SequenceFinished");
    case SequenceLaunchValidation::CeToolNotAvailable:
        //% "One or more required tools are not available"
        return qtTrId("SelectSequencePanel_LaunchError_ToolNotAvailable");
    case SequenceLaunchValidation::CeToolExpired:
        //% "One or more tool validity dates have expired"
        return qtTrId("SelectSequencePanel_LaunchError_ToolExpired");
    case SequenceLaunchValidation::CeJobNotPending:
        //% "No pending sequence found for this serial number"
        return qtTrId("SelectSequencePanel_LaunchError_JobNotPending");
    case SequenceLaunchValidation::CeHalvoNotProducing:
        //% "HALVO is not in production"
        return qtTrId("SelectSequencePanel_LaunchError_HalvoNotProducing");
    case SequenceLaunchValidation::CeSerialNumberMissing:
        //% "Serial number is required"
        return qtTrId("SelectSequencePanel_LaunchError_SerialNumberMissing");
    // Also catches integers cast to the enum that match no case above, so the returned text never
    // depends on the caller passing a known code.
    default:
        //% "Sequence launch failed (internal error)"
        return qtTrId("SelectSequencePanel_LaunchError_Internal");
    }
}

// The empty text is tested first: a refusal with code CeToolExpired but no display message
// therefore reads as an internal error, not as an expired tool.
QString LaunchHandshake::shownText(const SequenceLaunchValidation &validation)
{
    // A refusal that no requester worded is a fault of its requester.
    if (validation.displayMessage().isEmpty())
        return refusalText(SequenceLaunchValidation::CeInternalError);
    if (!validation.hasUsualReason())
        return validation.displayMessage();
    return refusalText(SequenceLaunchValidation::EnErrorCode(validation.errorCode()));
}

// The match is not anchored: "\d{4}" accepts "AB12345", while "^\d{4}$" accepts only four digits.
// An empty validator accepts everything, even an empty serial number, and a pattern that does not
// compile matches nothing.
bool LaunchHandshake::serialNumberMatches(const QString &serialNumber, const QString &validator)
{
    const QRegularExpression expression(validator.isEmpty() ? QStringLiteral(".*") : validator);
    return expression.match(serialNumber).hasMatch();
}

// Null has two causes, no source set or a source that returns null, and callers treat both alike.
// Passing false only looks; passing true allows the source to create the sequencer.
Sequencer *LaunchHandshake::sequencer(bool make) const
{
    return m_sequencer ? m_sequencer(make) : nullptr;
}

DBeConfiguration *LaunchHandshake::configuration() const
{
    return m_configuration ? m_configuration() : nullptr;
}

// Three things make the station busy: a pending restart, a current mode other than the welcome
// mode, or a sequencer in rework mode. The sequencer is only looked up here, so asking never
// creates one.
bool LaunchHandshake::stationBusy() const
{
    const Sequencer *current = sequencer(false);
    return m_restartPending || !m_modes.isCurrent(DAppData::CeAfmWelcome)
        || (current && current->functionMode() == Sequencer::C_functionModeSequenceRework);
}

void LaunchHandshake::request(const QString &jobId, const QString &jobVersion, const QString &jobName,
                              const QString &serialNo, int launchMode, const QString &source)
{
    // The sequencer is made at start-up; a launch never makes it.
    if (!sequencer(false)) {
        // Tested before the busy check, so a station that is both busy and without a sequencer
        // reports the missing sequencer.
        Q_EMIT launchRefused(source,
                             refusal(SequenceLaunchValidation::CeSequencerNotAvailable, c_sequencerNotAvailable));
        return;
    }
    if (stationBusy()) {
        Q_EMIT launchRefused(source, refusal(SequenceLaunchValidation::CeHalvoBusy, c_halvoBusy));
        return;
    }
    // A remote launch takes over the screen: the page closes its popups first.
    if (!source.startsWith(c_operatorSourcePrefix))
        Q_EMIT popupCancelRequested();
    const DBeConfiguration *settings = configuration();
    // Without settings the validator stays empty, which serialNumberMatches() reads as "accept any
    // serial number".
    const QString validator = settings ? settings->getValidator(QStringLiteral("serialNumber")) : QString();
    Q_EMIT launchRequested(jobId, jobVersion, jobName, serialNo, validator, launchMode, source);
}

void LaunchHandshake::requestByBaseName(const QString &baseName, const QString &serialNo, int launchMode,
                                        const QString &source, const QString &rawInput, int resultsIndex)
{
    // Stored before request() emits anything, so the values are in place however soon the answer
    // arrives. There is a single slot: a second call replaces the values of the first.
    m_pendingSource = source;
    m_pendingRawInput = rawInput;
    m_pendingResultsIndex = resultsIndex;

    // A part that the decomposition does not deliver becomes an empty string in the request.
    const QVariantMap parts = decomposeSequenceFileName(baseName);
    request(parts.value(QStringLiteral("sequenceId")).toString(), parts.value(QStringLiteral("version")).toString(),
            parts.value(QStringLiteral("sequenceName")).toString(), serialNo, launchMode, source);
}

void LaunchHandshake::acceptLaunch(const QString &source, const SequenceLaunchValidation &validation)
{
    QString rawInput;
    int resultsIndex = -1;
    // The slot is used up only by an answer with the same source. If "ui_operator" stored index 3,
    // its answer takes 3 and resets the slot to -1; an answer for another source runs with -1 and
    // empty input and leaves the slot alone.
    if (!m_pendingSource.isEmpty() && m_pendingSource == source) {
        rawInput = std::exchange(m_pendingRawInput, QString());
        resultsIndex = std::exchange(m_pendingResultsIndex, -1);
        m_pendingSource.clear();
    }

    // Another request may have been prepared since this one was asked, or
    // the station may have begun to ask for its restart.
    if (m_restartPending || !m_modes.isCurrent(DAppData::CeAfmWelcome)) {
        Q_EMIT launchRefused(source, refusal(SequenceLaunchValidation::CeHalvoBusy, c_halvoBusy));
        return;
    }

    if (!prepareLaunch(validation.resolvedBaseName(), validation.serialNo(), resultsIndex, rawInput,
                       validation.isReset())) {
        // The mode has not been pushed yet, so a failed load leaves the station on its welcome
        // mode, ready for another request.
        D_LOG(critical) << "Application::sltSequenceLaunchValid: prepareSequenceLaunch failed for"
                        << validation.resolvedBaseName();
        Q_EMIT launchRefused(source, refusal(SequenceLaunchValidation::CeInternalError, c_loadFailed));
        return;
    }
    // Pushed before both signals, so their listeners already find the production mode current.
    m_modes.push(DAppData::CeAfmProduction);
    Q_EMIT functionModeChanged();
    Q_EMIT launchAccepted(source, validation);
}

// Without settings, "systemName", "units" and "company_logo" are absent from the map rather than
// empty. The version entries are present for each launch, and empty when no versions source is
// set.
QVariantMap LaunchHandshake::launchVariables(const QString &rawInput, bool forLaunch) const
{
    QVariantMap variables;
    variables.insert(QStringLiteral("rawInput"), rawInput);
    const DBeConfiguration *settings = configuration();
    if (settings) {
        variables.insert(QStringLiteral("systemName"), settings->workplaceName());
        variables.insert(QStringLiteral("units"), settings->unitsList());
    }
    if (forLaunch) {
        if (settings) {
            // No logo chosen is no picture, not the media folder itself.
            const QString logo = settings->companyLogo();
            // A logo "logo.png" in the folder "/media" gives "/media/logo.png". The explicit
            // QString gives both branches of the conditional the same type.
            variables.insert(QStringLiteral("company_logo"),
                             logo.isEmpty() ? QString()
                                            : QString(settings->getLocalMediaDirectoryPath() + QLatin1Char('/') + logo));
        }
        const QPair<QString, QString> versions = m_versions ? m_versions() : QPair<QString, QString>();
        variables.insert(QStringLiteral("halvo_version"), versions.first);
        variables.insert(QStringLiteral("halvo_system_version"), versions.second);
    }
    return variables;
}

// Returns true only if the sequence loads and its plugins are assigned. It does not touch the mode
// stack; acceptLaunch() does that after success.
bool LaunchHandshake::prepareLaunch(const QString &sequenceName, const QString &serialNumber, int resultsIndex,
                                    const QString &rawInput, bool resetSequence)
{
    const QVariantMap variables = launchVariables(rawInput, true);
    Sequencer *current = sequencer(true);
    if (!current) {
        D_LOG(critical) << "ERROR: Sequencer is not available";
        D_LOG(critical) << "ERROR: Load sequence failed";
        return false;
    }
    // Filled in by loadSequence(), and read below to tell a resumed run from a new one.
    bool resumed = false;
    if (!current->loadSequence(sequenceName, serialNumber, resultsIndex, variables, resetSequence, false, resumed)) {
        D_LOG(critical) << "ERROR: Load sequence failed";
        return false;
    }
    // Only a brand-new run moves the station's last serial number.
    DInternalSerialNumberManager *serialNumbers = m_serialNumbers ? m_serialNumbers() : nullptr;
    if (!resumed && !resetSequence && serialNumbers)
        serialNumbers->setLastSerialNumber(serialNumber);

    const bool assigned = current->assignPlugins();
    // Emitted once the sequence is loaded, whatever the plugin assignment gave; listeners must not
    // take it as a sign that the run can start.
    Q_EMIT sequenceSelected();
    return assigned;
}

// Unlike a launch, a rework starts from an existing report, gets no logo or version variables, and
// leaves the last serial number as it is. Failure is told only by the return value.
bool LaunchHandshake::prepareRework(const QString &sequenceName, const QString &reportFilename,
                                    const QString &rawInput)
{
    const QVariantMap variables = launchVariables(rawInput, false);
    Sequencer *current = sequencer(true);
    if (!current || !current->loadSequenceToRework(sequenceName, reportFilename, variables))
        return false;
    const bool assigned = current->assignPlugins();
    Q_EMIT sequenceSelected();
    return assigned;
}

// Exactly one of the two signals is emitted. The mode stays as it is here, since a stop is only
// passed on as a request.
void LaunchHandshake::requestStop(const QString &source)
{
    if (m_modes.isCurrent(DAppData::CeAfmProduction))
        Q_EMIT stopRequested(source);
    else
        Q_EMIT stopRefused(source, c_halvoNotProducing);
}

} // namespace StationApplication
