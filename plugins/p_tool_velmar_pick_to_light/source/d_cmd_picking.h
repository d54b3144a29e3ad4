#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QList>
#include <QString>

class DTimer;

namespace PickToLightTool {

/*!
 * "startPicking" (stopped by "stopPicking"): guides one picking action.
 *
 * It lights the light of the position "channel", switches the lights of
 * every other position off and watches every detector ("listenEvents").
 * A pick is counted when the chosen detector, after having been reported
 * inactive, is reported active and stays so for "onDuration" ms (0: at
 * once); each pick goes to the caller as {"pickedElements", "doneOk"},
 * "doneOk" true once "quantity" picks are counted, when the light goes off
 * and the watches stop. The detector must be reported inactive again
 * before the next pick, and at the start of the run.
 *
 * The run is refused, with nothing sent, when the chosen position has no
 * linked light or detector, or when "onDuration" is negative. A quantity of
 * 0 or less is nothing to pick: the light stays off and the caller gets
 * {"pickedElements": 0, "doneOk": true} at once. Other positions whose
 * channels have no link are skipped with a critical line.
 *
 * The results are the run's own count only: what the device answers to the
 * writes and to the watches never becomes a result.
 *
 * Stopping switches the light off and finishes once the device has
 * answered that write.
 */
class DCmdPicking : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdPicking(const QVariantMap &parameters, QObject *parent);
    explicit DCmdPicking(QObject *parent);
    ~DCmdPicking() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    bool setReply(quint64 instructionId, const QVariantMap &reply) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    //! Sends "setValues" of \a level to \a deviceChannel; the reply is not looked at.
    quint64 writeLight(const QString &deviceChannel, int level);
    //! Sends "listenEvents" on \a deviceChannel; its id, 0 when nothing was sent.
    quint64 listen(const QString &deviceChannel);
    bool receiveState(quint64 instructionId, const QVariantMap &reply);
    bool ignoreReply(quint64 instructionId, const QVariantMap &reply);
    bool receiveSwitchOff(quint64 instructionId, const QVariantMap &reply);
    void validatePick();
    void stopValidation();
    void stopListens();

    quint64 m_pickListenId = 0;
    QList<quint64> m_listenIds;
    int m_quantity = 0;
    int m_pickedCount = 0;
    bool m_done = false;
    DTimer *m_validationTimer = nullptr;
    QString m_enableChannel;
    QString m_stateChannel;
    bool m_activeLevelHigh = true;
    bool m_waitForRelease = true;
    //! The final switch-off is under way: the next end of the command finishes it.
    bool m_finishing = false;
};

} // namespace PickToLightTool
