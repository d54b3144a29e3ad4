#pragma once

#include "button_input_states_machine.h"

#include <step_frame/d_abstract_step_command.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DMediaData;
class QTimer;

namespace ButtonInputStep {

/*!
 * "startStep" of the button-input step: each action is one button, its
 * "buttonText" the caption and the answer that choosing it gives.
 *
 * Once the sequence parameters arrive the step builds its buttons and,
 * 300 ms later, sends them to its panel as "stepReturn" {"imageSource",
 * "choices": [{"content", "id"}]}. An answer that is one of the button
 * texts (exact comparison) is stored into the sequence parameter "saveIn"
 * and ends the step OK with that button's action reported; any other
 * answer ends it not OK.
 *
 * The buttons are built from the first "UpdateSequenceParameters" that
 * carries "parameters" only: the runner's answer to the step's own store
 * comes the same way, and must not show or report every button twice. A
 * skip meant for another step leaves the buttons on their way.
 */
class DCmdStartButtonInput : public DAbstractStepCommand
{
    Q_OBJECT

public:
    DCmdStartButtonInput(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartButtonInput(QObject *parent);

    bool executeTheCommand() override;
    //! Stops the choice timer, then finishes as the frame does.
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The wait between the sequence parameters and the buttons, 300 ms.
    static constexpr int c_choiceDelayMs = 300;

private:
    void cmdRcvUserInput(const QVariantMap &data);
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    void sendChoices();
    void stepDone();

    QSharedPointer<ButtonInputStatesMachine> m_statesMachine;
    QString m_saveIn;
    QVariantList m_choices;
    QStringList m_buttonTexts;
    bool m_buttonsBuilt = false;
    QString m_selectedText;
    bool m_skipped = false;
    bool m_reworkEnded = false;
    //! An answer, a skip or the end of a rework was taken: the step is ending.
    bool m_ending = false;
    QPointer<DMediaData> m_mediaData;
    QTimer *m_choiceTimer = nullptr;
};

} // namespace ButtonInputStep
