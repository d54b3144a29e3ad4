#pragma once

#include <op_tool/d_op_event_listen.h>
#include <stanley_tool/stanley_tool_global.h>

#include <QVariantMap>

namespace StanleyToolCore {

/*!
 * The result listening of the STANLEY tools ("startListening", stopped by
 * "stopListening"): subscribes, through the Open Protocol controller
 * device, to the controller's result messages (by default the last
 * tightening result: subscribe 60, result 61, acknowledge 62, unsubscribe
 * 63, revision 1) and turns every result the device passes up into one
 * "eventData" map.
 *
 * Every event carries "eventCountNo" (the tool element's number of the
 * result, which never repeats: DResultCounter), "presetNo" (data field 5,
 * the job, else field 6, the parameter set), "status" (field 9: 1 OK, 2
 * not OK, 0 any other status), what the controller records of it
 * ("tighteningId", "controllerTime", "torqueStatus", "angleStatus" and,
 * when not OK, "nokCause": OpResultSubscription::addControllerRecord())
 * and the tool's "serialNumber", "validityDate" and "toolName". A tool adds
 * what its kind measures with addMeasurements().
 *
 * A reply that repeats the previous one exactly (the device repeats its
 * last reply to keep the listening alive), or that carries no data field
 * at all (the device's acceptance of the subscription), is no tightening:
 * it is dropped and not counted. A result the driver could not read is
 * reported without values (DOpEventListen::reportUnreadable()).
 *
 * The order ends when it is stopped, and also when the device's listening
 * ends undone (a refused or lost subscription): results can no longer
 * come, and its caller must not wait for them.
 */
class STANLEY_TOOL_EXPORT DStanleyEventListen : public OpTool::DOpEventListen
{
    Q_OBJECT

public:
    ~DStanleyEventListen() override;

    bool executeTheCommand() override;

protected:
    DStanleyEventListen(const QVariantMap &parameters, QObject *parent);

    //! Adds to \a event what the tool measures, read from the result's data \a fields.
    virtual void addMeasurements(QVariantMap &event, const QVariantMap &fields) const = 0;

private:
    bool takeResult(const QVariantMap &fields) override;

    QVariantMap m_lastParameters;
};

} // namespace StanleyToolCore
