#pragma once

#include <station/common/function_mode_stack.h>

#include <sequencer/controller/sequence_launch_validation.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class DBeConfiguration;
class DInternalSerialNumberManager;
class Sequencer;

namespace StationApplication {

/*!
 * The two-step handshake through which every requester (the operator's
 * page, a scanned code, MQTT) launches and stops production runs.
 *
 * request() refuses at once when there is no sequencer or the station is
 * not on its home mode, else emits launchRequested(), which reaches the
 * sequencer queued. The sequencer's answer comes back to acceptLaunch() in
 * a later pass of the event loop: only then is the run prepared and
 * CeAfmProduction pushed. Since nothing is locked between the request and
 * the answer, the home-mode test is made again on the answer, so that two
 * early requests never prepare two runs. Every request gets exactly one
 * answer carrying its own source text, including a valid one whose
 * sequence then fails to load.
 *
 * The handshake owns none of what it reads: the station hands it in
 * through the setters (the Application gives its own members).
 */
class LaunchHandshake : public QObject
{
    Q_OBJECT

public:
    //! The reason codes the Application itself gives.
    static const QString c_halvoBusy;
    static const QString c_sequencerNotAvailable;
    static const QString c_halvoNotProducing;
    static const QString c_loadFailed;
    //! The prefix of the operator page's sources; other sources close the page's popups first.
    static const QString c_operatorSourcePrefix;

    //! The sequencer, or null; with \a make true it may be made first.
    using SequencerSource = std::function<Sequencer *(bool make)>;

    explicit LaunchHandshake(FunctionModeStack &modes, QObject *parent = nullptr);

    void setSequencerSource(SequencerSource source) { m_sequencer = std::move(source); }
    void setConfigurationSource(std::function<DBeConfiguration *()> source) { m_configuration = std::move(source); }
    void setSerialNumbersSource(std::function<DInternalSerialNumberManager *()> source)
    {
        m_serialNumbers = std::move(source);
    }
    //! The program's and the operating system's versions, given to each launch.
    void setVersionsSource(std::function<QPair<QString, QString>()> source) { m_versions = std::move(source); }

    void request(const QString &jobId, const QString &jobVersion, const QString &jobName, const QString &serialNo,
                 int launchMode, const QString &source);
    //! A launch by base name; \a rawInput and \a resultsIndex wait for the answer to \a source.
    void requestByBaseName(const QString &baseName, const QString &serialNo, int launchMode, const QString &source,
                           const QString &rawInput, int resultsIndex);
    //! The sequencer accepted the launch of \a source.
    void acceptLaunch(const QString &source, const SequenceLaunchValidation &validation);

    bool prepareLaunch(const QString &sequenceName, const QString &serialNumber, int resultsIndex,
                       const QString &rawInput, bool resetSequence);
    bool prepareRework(const QString &sequenceName, const QString &reportFilename, const QString &rawInput);

    void requestStop(const QString &source);

    /*!
     * While the station asks to restart (its restart choice counts down), a
     * launch would be ended by that restart: every launch is then refused
     * as busy, and so is the acceptance of one asked before.
     */
    void setRestartPending(bool pending) { m_restartPending = pending; }
    bool isRestartPending() const { return m_restartPending; }

    /*!
     * The variables a run is prepared with: "systemName", "units" and
     * "rawInput", and for a launch (not a rework) also "company_logo",
     * "halvo_version" and "halvo_system_version".
     */
    QVariantMap launchVariables(const QString &rawInput, bool forLaunch) const;

    //! Whether \a validator (".*" when empty) matches anywhere in \a serialNumber; anchors are the pattern's own.
    static bool serialNumberMatches(const QString &serialNumber, const QString &validator);

    /*!
     * A refusal built by the Application: \a code, \a reason and the
     * user text of \a code (refusalText()), every other field empty. Like
     * the sequencer's own refusals, it carries the message a page shows.
     */
    static SequenceLaunchValidation refusal(SequenceLaunchValidation::EnErrorCode code, const QString &reason);
    /*!
     * The sequence selection panel's words for a refusal of \a code; a code
     * without words of its own reads as an internal error.
     */
    static QString refusalText(SequenceLaunchValidation::EnErrorCode code);
    /*!
     * The text a page shows for the refusal \a validation: the panel's
     * words for its code (refusalText()). One code stands for two reasons
     * where the sequencer's refusal says so (CeSerialNotAvailable,
     * CeSerialNumberMissing): a reason other than the one the code's words
     * tell keeps the sequencer's own text. A refusal without any text is
     * an internal error.
     */
    static QString shownText(const SequenceLaunchValidation &validation);

Q_SIGNALS:
    void launchRequested(const QString &jobId, const QString &jobVersion, const QString &jobName,
                         const QString &serialNo, const QString &serialValidator, int launchMode,
                         const QString &source);
    void launchAccepted(const QString &source, const SequenceLaunchValidation &validation);
    void launchRefused(const QString &source, const SequenceLaunchValidation &validation);
    //! A remote launch is about to take over the screen.
    void popupCancelRequested();
    void stopRequested(const QString &source);
    void stopRefused(const QString &source, const QString &reason);
    void sequenceSelected();
    void functionModeChanged();

private:
    bool stationBusy() const;
    Sequencer *sequencer(bool make) const;
    DBeConfiguration *configuration() const;

    FunctionModeStack &m_modes;
    SequencerSource m_sequencer;
    std::function<DBeConfiguration *()> m_configuration;
    std::function<DInternalSerialNumberManager *()> m_serialNumbers;
    std::function<QPair<QString, QString>()> m_versions;
    QString m_pendingSource;
    QString m_pendingRawInput;
    int m_pendingResultsIndex = -1;
    bool m_restartPending = false;
};

} // namespace StationApplication
