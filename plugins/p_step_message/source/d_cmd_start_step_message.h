#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>

class DMediaData;

namespace MessageStep {

/*!
 * "startStep" of the message step, which has no chart: its handlers act
 * directly.
 *
 * The start asks the runner for the sequence parameters; each answer sends
 * "stepStarted" and, when it carries "parameters", the panel's
 * "stepReturn" {"buttonText", "instructionMessage", "imageSource",
 * "delayMin", "timeout"} (the two delays in milliseconds, timed by the
 * panel). The step ends on "userInput" "ok" (exactly), on a skip (not OK;
 * the data is not read) or when a rework is called off (without action
 * events).
 *
 * The step ends once: after its "stepFinished" a second "ok", a skip or a
 * rework change nothing, so that the run does not record it twice.
 */
class DCmdStartStepMessage : public DAbstractStepCommand
{
    Q_OBJECT

public:
    DCmdStartStepMessage(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartStepMessage(QObject *parent);

    bool executeTheCommand() override;
    //! The frame's finish; always true.
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdRcvUserInput(const QVariantMap &data);
    void cmdSkip();
    void cmdRework(const QVariantMap &data);
    void stepDone();

    QString m_instructionText;
    qint32 m_delayMin = 0;
    qint32 m_timeout = 0;
    QPointer<DMediaData> m_mediaData;
    bool m_reworkEnded = false;
};

} // namespace MessageStep
