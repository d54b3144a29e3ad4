/*
 * Runs one button question from start to report. executeTheCommand() prepares the timer and asks
 * the runner for the sequence parameters; their arrival builds the buttons and starts the delay
 * after which sendChoices() shows them. An answer, a skip and a called-off rework record their
 * outcome in member flags, set m_ending and submit TrStepDone, and stepDone() turns those flags
 * into action events and the final report when PsStepDone is entered. m_ending lets just the first
 * of these three through.
 */
#include "d_cmd_start_buttonInput.h"

#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace ButtonInputStep {

namespace {

const QString c_buttonText = QStringLiteral("buttonText");

} // namespace

DCmdStartButtonInput::DCmdStartButtonInput(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Button input step"), parameters, parent)
    , m_statesMachine(QSharedPointer<ButtonInputStatesMachine>::create())
{
    setStatesMachine(m_statesMachine);
    // Registered before the chart starts, so that no entry into the state can be missed.
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    startStatesMachine(true);

    declareStepSpecialCommand(QStringLiteral("userInput"), [this](const QVariantMap &data) { cmdRcvUserInput(data); });
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    // Skipping one action and skipping the step share a handler: either one ends the whole step.
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartButtonInput::DCmdStartButtonInput(QObject *parent)
    : DCmdStartButtonInput(QVariantMap(), parent)
{
}

// The clone gets its own chart, flags and handlers from the constructor; nothing of a running step
// is carried over.
QSharedPointer<ICommand> DCmdStartButtonInput::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartButtonInput>::create(parameters, parent());
}

bool DCmdStartButtonInput::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    m_saveIn = getParameterValue(QStringLiteral("saveIn")).toString();

    // The timer and the media must exist before sendUpdateSequenceParameters() below: the runner's
    // answer starts the timer through cmdRcvSeqParameters(), which without one would build the
    // buttons and not show them.
    m_choiceTimer = new QTimer(this);
    m_choiceTimer->setSingleShot(true);
    m_choiceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_choiceTimer, &QTimer::timeout, this, &DCmdStartButtonInput::sendChoices);

    const QVariantMap media { { QStringLiteral("mediaData"), getParameterValue(QStringLiteral("mediaData")).toMap() } };
    m_mediaData = DMediaData::setFromSequenceStepMap(media, nullptr, this);

    sendStepStarted(readActionMaps().size());
    submitChartEvent(QStringLiteral("TrStartInput"));
    sendUpdateSequenceParameters();
    return true;
}

bool DCmdStartButtonInput::finishTheCommand(bool &done)
{
    if (m_choiceTimer)
        m_choiceTimer->stop();
    return DAbstractStepCommand::finishTheCommand(done);
}

void DCmdStartButtonInput::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (data.contains(QStringLiteral("parameters")) && !m_buttonsBuilt) {
        m_buttonsBuilt = true;
        const QVariantList actionMaps = readActionMaps();
        for (const QVariant &entry : actionMaps) {
            const QVariantMap map = entry.toMap();
            actions().append(QSharedPointer<Action>::create(map));
            const QString text = map.value(c_buttonText).toString();
            m_choices.append(QVariantMap { { QStringLiteral("content"), text }, { QStringLiteral("id"), map.value(QStringLiteral("id")) } });
            m_buttonTexts.append(text);
        }
    }
    // start() on a running timer begins the wait anew, so two messages 100 ms apart give one
    // "stepReturn", 400 ms after the first. Once m_ending is set, the runner's reply to the stored
    // answer must not show the buttons again.
    if (m_choiceTimer && !m_ending)
        m_choiceTimer->start(c_choiceDelayMs);
}

void DCmdStartButtonInput::sendChoices()
{
    sendStepEvent(QStringLiteral("stepReturn"),
                  { { QStringLiteral("imageSource"), m_mediaData ? m_mediaData->getTargetMediaSource() : QString() },
                    { QStringLiteral("choices"), m_choices } });
}

void DCmdStartButtonInput::cmdRcvUserInput(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("userInput")) || m_ending)
        return;
    // Set before the store below, whose reply comes back to cmdRcvSeqParameters() and has to find
    // the step ending.
    m_ending = true;
    const QString text = data.value(QStringLiteral("userInput")).toString();
    // With buttons "Yes" and "No", the answer "yes" fails here and still ends the step: there is
    // no second try. Empty text is refused because stepDone() reads an empty m_selectedText as no
    // choice.
    if (!text.isEmpty() && m_buttonTexts.contains(text)) {
        m_selectedText = text;
        if (!m_saveIn.isEmpty())
            sendUpdateSequenceParameters({ { m_saveIn, text } });
        else
            D_LOG(critical) << "ERROR: Button input step: saveIn variable is empty";
        setDoneOk(true);
    } else {
        D_LOG(critical) << "ERROR: button text is invalid";
        setDoneOk(false);
    }
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartButtonInput::cmdSkip(const QVariantMap &data)
{
    if (!isOwnStep(data) || m_ending)
        return;
    m_ending = true;
    if (m_choiceTimer)
        m_choiceTimer->stop();
    setDoneOk(false);
    // stepDone() reads this flag, so it is set before the transition is submitted.
    m_skipped = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartButtonInput::cmdRework(const QVariantMap &data)
{
    // Just an explicit false ends the step; true or a missing key leaves the question open.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool() || m_ending)
        return;
    m_ending = true;
    m_reworkEnded = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartButtonInput::stepDone()
{
    if (m_choiceTimer)
        m_choiceTimer->stop();
    const QVariantMap returns = finalReturns();
    if (!m_reworkEnded) {
        // A skip also leaves doneOk() false, so it is tested first; otherwise it would be reported
        // as a failure.
        const int status = m_skipped ? c_statusSkip : (doneOk() ? c_statusDone : c_statusFailed);
        const QList<QSharedPointer<Action>> list = actions().m_items;
        for (int i = 0; i < list.size(); ++i) {
            const QSharedPointer<Action> &action = list.at(i);
            if (!action) {
                D_LOG(critical) << "DCmdStartButtonInput::stepDone: action pointer is null at index" << i;
                continue;
            }
            const QString buttonText = action->getParameter(c_buttonText).toString();
            // A skip reports each button, a valid answer the button with that text (two buttons
            // sharing a caption are both reported), and an invalid answer none.
            if (m_skipped || (!m_selectedText.isEmpty() && buttonText == m_selectedText))
                sendActionEvents(returns, action->getParameter(QStringLiteral("id")).toString(), doneOk(), status,
                                 { { QStringLiteral("results"), QVariantMap { { QStringLiteral("selected_button"), buttonText } } } });
        }
    }
    sendStepFinished(returns);
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

} // namespace ButtonInputStep
