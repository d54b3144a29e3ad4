#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QPointer>
#include <QString>

class QTimer;

namespace IoScrewdriverTool {

class PToolVelmarIoScrewdriver;

/*!
 * "startListening" (stopped by "stopListening"): turns the timing of the
 * screwdriver's inputs into tightening results, each one "eventData" map
 * with "status" 1 (OK) or 2 (NOK):
 *
 * - a change of "torqueUp" to active that holds for 300 ms is judged
 *   against the motor: OK when "motorRun" has been active for at least
 *   the preset's "minMotorRun" and less than its "maxMotorRun" (every
 *   confirmed torque-up is OK when "motorRun" is not linked);
 * - a motor that runs "maxMotorRun" without a torque-up is NOK at once;
 * - a change of "failed" to active is NOK 300 ms later, unless a
 *   torque-up comes first; a torque-up's confirmation is cancelled by a
 *   failure the same way.
 *
 * The motor limits come from the preset of the program that
 * "startTightening" records ("presetNo"); until one is recorded during
 * the run both are 0. "eventCountNo" grows with every result sent, so a
 * step that skips a repeated number never drops a result.
 *
 * Without a device channel for "torqueUp" it logs, reports one empty
 * "eventData" and listens to nothing until it is stopped.
 */
class DCmdEventListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);
    ~DCmdEventListen() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private slots:
    void onToolPropertyUpdated(const QString &name);
    void onTorqueUpConfirmed();
    void onMaxMotorRunElapsed();
    void onFailedConfirmed();

private:
    bool cbTorqueUpReply(quint64 instructionId, const QVariantMap &reply);
    bool cbMotorRunReply(quint64 instructionId, const QVariantMap &reply);
    bool cbFailedReply(quint64 instructionId, const QVariantMap &reply);
    //! Whether \a reply carries one reading; its state through \a active. A refused reply is logged.
    bool readInput(const QVariantMap &reply, bool activeHigh, bool &active);
    void readToolProperties();
    void sendEventData(quint16 status);
    QTimer *singleShotTimer(int intervalMs);
    static bool isRunning(const QTimer *timer);
    static void stopTimer(QTimer *timer);

    QPointer<PToolVelmarIoScrewdriver> m_tool;
    quint64 m_eventCount = 0;
    quint16 m_presetNo = 0;
    bool m_forwardLoosening = false;
    QString m_torque;
    QString m_targetAngle;

    bool m_torqueUpActiveHigh = false;
    bool m_torqueUpActive = false;
    bool m_torqueUpFirst = true;
    QTimer *m_torqueUpTimer = nullptr;

    QString m_motorRunChannel;
    bool m_motorRunActiveHigh = false;
    bool m_motorRunning = false;
    QTimer *m_minMotorRunTimer = nullptr;
    QTimer *m_maxMotorRunTimer = nullptr;

    QString m_failedChannel;
    bool m_failedActiveHigh = false;
    bool m_failedActive = false;
    bool m_failedFirst = true;
    QTimer *m_failedTimer = nullptr;
};

} // namespace IoScrewdriverTool
