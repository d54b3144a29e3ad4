/*
 * Runs a message step from its start to its end report. The start reads the step's map, then asks
 * the runner for the sequence parameters, and the answer fills m_instructionText and sends the
 * prompt. The three ways to end meet in stepDone(), which reads doneOk(), m_reworkEnded and
 * m_instructionText, so a handler must set its flag before it calls stepDone().
 */
#include "d_cmd_start_step_message.h"

#include <sequencer/media/d_media_data.h>

namespace MessageStep {

namespace {

const QString c_actions = QStringLiteral("actions");

} // namespace

DCmdStartStepMessage::DCmdStartStepMessage(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Message step"), parameters, parent)
{
    // OK until cmdSkip() clears it: stepDone() turns this flag into c_statusDone or c_statusSkip.
    setDoneOk(true);
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("userInput"), [this](const QVariantMap &data) { cmdRcvUserInput(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &) { cmdSkip(); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &) { cmdSkip(); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartStepMessage::DCmdStartStepMessage(QObject *parent)
    : DCmdStartStepMessage(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartStepMessage::clone(const QVariantMap &parameters)
{
    // Built anew rather than copied, as the handlers declared in the constructor capture the
    // "this" of their own command.
    return QSharedPointer<DCmdStartStepMessage>::create(parameters, parent());
}

bool DCmdStartStepMessage::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    // A delay missing from the step's map reads as 0.
    m_timeout = getParameterValue(QStringLiteral("timeout")).toInt();
    m_delayMin = getParameterValue(QStringLiteral("delayMin")).toInt();
    const QVariantMap media { { QStringLiteral("mediaData"), getParameterValue(QStringLiteral("mediaData")).toMap() } };
    m_mediaData = DMediaData::setFromSequenceStepMap(media, nullptr, this);
    // Sent last, because the handler of the answer uses the media and the two delays read above.
    sendUpdateSequenceParameters();
    return true;
}

bool DCmdStartStepMessage::finishTheCommand(bool &done)
{
    DAbstractStepCommand::finishTheCommand(done);
    return true;
}

void DCmdStartStepMessage::cmdRcvSeqParameters(const QVariantMap &data)
{
    // The runner checks the number against the node's actions, and the step
    // reports each action that has an id once validated: it announces as many.
    int reported = 0;
    for (const QVariant &action : getParameterValue(c_actions).toList())
        if (action.toMap().contains(QStringLiteral("id")))
            ++reported;
    // Sent before the test on "parameters", so an answer without them still announces the step.
    // With the actions "a1", one without id and "a2", the number is 2.
    sendStepStarted(reported, { { QStringLiteral("toolsData"), QVariantList() } });
    if (!data.contains(QStringLiteral("parameters")))
        return;
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    QString imageSource;
    // Without media data the prompt still goes out, with an empty image source and the instruction
    // text as it stood.
    if (m_mediaData) {
        m_instructionText = m_mediaData->getInstructionsText(parameters);
        imageSource = m_mediaData->getTargetMediaSource();
    }
    const QVariantList actionMaps = getParameterValue(c_actions).toList();
    // The first action names the button, whether or not it has an id.
    const QString buttonText = actionMaps.isEmpty() ? QString() : actionMaps.first().toMap().value(QStringLiteral("label")).toString();
    sendStepEvent(QStringLiteral("stepReturn"), { { QStringLiteral("buttonText"), buttonText },
                                                  { QStringLiteral("instructionMessage"), m_instructionText },
                                                  { QStringLiteral("imageSource"), imageSource },
                                                  { QStringLiteral("delayMin"), m_delayMin },
                                                  { QStringLiteral("timeout"), m_timeout } });
}

void DCmdStartStepMessage::cmdRcvUserInput(const QVariantMap &data)
{
    if (data.contains(QStringLiteral("userInput")) && data.value(QStringLiteral("userInput")).toString() == QStringLiteral("ok"))
        stepDone();
}

void DCmdStartStepMessage::cmdSkip()
{
    setDoneOk(false);
    stepDone();
}

void DCmdStartStepMessage::cmdRework(const QVariantMap &data)
{
    // A map without the key is ignored like one that holds true: an explicit false is needed to
    // end the step.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    m_reworkEnded = true;
    stepDone();
}

void DCmdStartStepMessage::stepDone()
{
    // The reported message is empty if the step ends before an answer with parameters has come.
    sendFinalReportInOneMap(finalReturns(), doneOk() ? c_statusDone : c_statusSkip,
                            { { QStringLiteral("results"), QVariantMap { { QStringLiteral("message"), m_instructionText } } } },
                            !m_reworkEnded);
}

} // namespace MessageStep
