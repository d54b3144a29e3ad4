#include <sequencer/controller/sequence_launch_validation.h>

#include <QCoreApplication>

namespace {

struct ErrorTexts
{
    SequenceLaunchValidation::EnErrorCode code;
    const char *errorMessage;
    const char *displayId;
};

// Codes the sequencer never produces keep empty texts: the application fills
// its own refusals.
const ErrorTexts c_errorTexts[] = {
    //% "The station is busy: try again in a moment"
    { SequenceLaunchValidation::CeHalvoBusy, "halvo_busy", QT_TRID_NOOP("Sequencer_PreValidation_HalvoBusy") },
    //% "The sequence does not exist on this station"
    { SequenceLaunchValidation::CeSequenceMissing, "sequence_missing",
        QT_TRID_NOOP("Sequencer_PreValidation_SequenceMissing") },
    //% "The serial number does not match the format the sequence expects"
    { SequenceLaunchValidation::CeSerialNotAvailable, "serial_not_available",
        QT_TRID_NOOP("Sequencer_PreValidation_SerialFormatInvalid") },
    { SequenceLaunchValidation::CeSequenceAlreadyStarted, "sequence_already_started",
        //% "A run is already under way"
        QT_TRID_NOOP("Sequencer_PreValidation_SequenceAlreadyStarted") },
    //% "This run is already finished"
    { SequenceLaunchValidation::CeSequenceFinished, "sequence_finished",
        QT_TRID_NOOP("Sequencer_PreValidation_SequenceFinished") },
    //% "A tool of the sequence is not available"
    { SequenceLaunchValidation::CeToolNotAvailable, "tool_not_available",
        QT_TRID_NOOP("Sequencer_PreValidation_ToolNotAvailable") },
    //% "The validity of a tool of the sequence has expired"
    { SequenceLaunchValidation::CeToolExpired, "tool_expired", QT_TRID_NOOP("Sequencer_PreValidation_ToolExpired") },
    //% "This sequence is not waiting to be run"
    { SequenceLaunchValidation::CeJobNotPending, "job_not_pending",
        QT_TRID_NOOP("Sequencer_PreValidation_JobNotPending") },
    //% "No serial number given"
    { SequenceLaunchValidation::CeSerialNumberMissing, "serial_number_missing",
        QT_TRID_NOOP("Sequencer_PreValidation_SerialNumberMissing") },
};

const ErrorTexts *textsOf(SequenceLaunchValidation::EnErrorCode code)
{
    for (const ErrorTexts &texts : c_errorTexts) {
        if (texts.code == code)
            return &texts;
    }
    return nullptr;
}

// Queued connections and QSignalSpy need the type known before the first emission.
void registerMetaType()
{
    qRegisterMetaType<SequenceLaunchValidation>();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerMetaType)

//% "A run of this serial number is already finished"
const QString SequenceLaunchValidation::c_serialFinishedId
    = QStringLiteral(QT_TRID_NOOP("Sequencer_PreValidation_SerialNotAvailable"));
//% "There is no run to reset"
const QString SequenceLaunchValidation::c_nothingToResetId
    = QStringLiteral(QT_TRID_NOOP("Sequencer_PreValidation_NothingToReset"));

SequenceLaunchValidation SequenceLaunchValidation::refusal(EnErrorCode code, const QString &displayId)
{
    SequenceLaunchValidation record;
    record.m_errorCode = code;
    record.m_errorMessage = errorMessageFor(code);
    record.m_displayId = displayId.isEmpty() ? displayIdFor(code) : displayId;
    if (!record.m_displayId.isEmpty())
        record.m_displayMessage = qtTrId(record.m_displayId.toUtf8().constData());
    return record;
}

SequenceLaunchValidation SequenceLaunchValidation::acceptance(const QString &resolvedBaseName, const QString &serialNo,
                                                              bool isContinue, bool isReset)
{
    SequenceLaunchValidation record;
    record.m_isContinue = isContinue;
    record.m_isReset = isReset;
    record.m_resolvedBaseName = resolvedBaseName;
    record.m_serialNo = serialNo;
    return record;
}

QString SequenceLaunchValidation::errorMessageFor(EnErrorCode code)
{
    const ErrorTexts *texts = textsOf(code);
    return texts ? QString::fromLatin1(texts->errorMessage) : QString();
}

QString SequenceLaunchValidation::displayIdFor(EnErrorCode code)
{
    const ErrorTexts *texts = textsOf(code);
    return texts ? QString::fromLatin1(texts->displayId) : QString();
}

bool SequenceLaunchValidation::operator==(const SequenceLaunchValidation &other) const
{
    return m_errorCode == other.m_errorCode && m_errorMessage == other.m_errorMessage
        && m_displayMessage == other.m_displayMessage && m_displayId == other.m_displayId
        && m_isContinue == other.m_isContinue && m_isReset == other.m_isReset && m_resolvedBaseName == other.m_resolvedBaseName
        && m_serialNo == other.m_serialNo;
}
