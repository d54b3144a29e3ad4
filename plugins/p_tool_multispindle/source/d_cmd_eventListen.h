#pragma once

#include <op_tool/d_op_event_listen.h>

#include <QMap>
#include <QVariantMap>

namespace MultispindleTool {

/*!
 * "startListening" (stopped by "stopListening"): turns the tightening
 * results of the multispindle controller into one "eventData" per cycle of
 * the whole tool.
 *
 * It opens one result subscription per spindle on the device
 * ("listenEventsData", by default the last tightening result: subscribe
 * 60, result 61, acknowledge 62, unsubscribe 63, revision 1) and collects
 * one result from every spindle, told apart by the "spindleId" the device
 * adds (0 counts as 1). Once every spindle has reported, the cycle goes to
 * the caller as spindle 1's event, whose "status" is the cycle's (1 when
 * every spindle's was 1, else 2), with the other spindles' events in
 * "annexData", ordered by their numbers compared as text.
 *
 * Each spindle's event holds "eventCountNo" (the tool element's number of
 * the result, which never repeats: OpTool::DResultCounter),
 * "convertedTorque" (field 15, hundredths), the angle "snugTorqueAngle"
 * (field 19), "presetNo" (field 5, the job, else field 6, the parameter
 * set), "status" (2 when the tightening status, field 9, is 0; else 1 when
 * the batch status, field 22, is 1; else 0), what the controller records
 * of it ("tighteningId", "controllerTime", "torqueStatus", "angleStatus",
 * "nokCause"), "spindleId" and the tool's "serialNumber", "validityDate"
 * and "toolName". A cycle not OK through another spindle than the first
 * names that spindle's "nokCause".
 *
 * A reply that repeats its spindle's last one (the device repeats its last
 * reply to keep its listening alive), or that carries no data field, is no
 * tightening: it is dropped and not counted. A result of a spindle the
 * tool does not have is refused with a log line; one the driver could not
 * read is reported without values and leaves the cycle waiting. When one
 * spindle's listening ends undone, every subscription is stopped and the
 * order ends: the cycle can no longer complete.
 */
class DCmdEventListen : public OpTool::DOpEventListen
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);
    ~DCmdEventListen() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool takeResult(const QVariantMap &fields) override;

    enum EnSpindleState : int {
        CeWaiting = 1,
        CeReceived = 2,
    };

    //! The event of \a spindle for one accepted result of data \a fields.
    QVariantMap spindleEvent(int spindle, const QVariantMap &fields);
    //! Opens the next cycle: every spindle waiting, no event kept.
    void resetCycle();

    //! The last data of each spindle, by spindle number: a repeat of it is no new tightening.
    QMap<int, QVariantMap> m_lastParameters;
    QMap<int, int> m_spindleStates;
    QVariantMap m_mainEventData;
    QMap<QString, QVariant> m_annexEventData;
    bool m_allSpindlesOk = true;
};

} // namespace MultispindleTool
