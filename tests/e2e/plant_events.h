#pragma once

#include <test_support/mqtt/mosquitto_broker.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace StationTest {

/*!
 * The production events a plant system heard from a station, once each:
 * the station's status is no production event, and a second copy of one
 * (QoS 1 allows it) carries the same "message_id".
 */
struct PlantEvents
{
    //! Each event's topic after the root and the station's serial number ("STATUS/SEQUENCE" and the like).
    QStringList topics;
    //! The "convertedTorque" of each action's data, in order.
    QStringList torques;

    static PlantEvents of(const QList<MosquittoSubscriber::Message> &messages);
    //! The topics of the events of a run of one tightening step with \a screws screws, in order.
    static QStringList ofOneStepRun(int screws);
    //! Waits until \a plant heard \a count events; they are in this object whatever the outcome.
    bool waitFor(const MosquittoSubscriber &plant, int count);
};

} // namespace StationTest
