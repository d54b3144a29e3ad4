/*
 * Turns the messages an MQTT subscriber holds into ordered lists of topics and torques, the topics
 * in the form that ofOneStepRun() builds for a whole run. of() filters and shortens the messages;
 * waitFor() repeats it over the subscriber's full list, so each pass replaces the earlier result
 * instead of adding to it.
 */
#include "plant_events.h"

#include <test_support/wait_helpers.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace StationTest {

PlantEvents PlantEvents::of(const QList<MosquittoSubscriber::Message> &messages)
{
    PlantEvents events;
    QSet<QString> ids;
    for (const MosquittoSubscriber::Message &message : messages) {
        const QJsonObject envelope = QJsonDocument::fromJson(message.payload).object();
        const QString id
            = envelope.value(QStringLiteral("header")).toObject().value(QStringLiteral("message_id")).toString();
        // A payload that is not a JSON object parses to an empty one, so it has no id and is
        // skipped as well.
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        // Keeps the last two levels: "plant/SN1/STATUS/STEP" becomes "STATUS/STEP".
        events.topics << message.topic.section(QLatin1Char('/'), -2);
        if (message.topic.endsWith(QLatin1String("/DATA/ACTION")))
            events.torques << QString::number(envelope.value(QStringLiteral("payload"))
                                                  .toObject()
                                                  .value(QStringLiteral("results"))
                                                  .toObject()
                                                  .value(QStringLiteral("convertedTorque"))
                                                  .toInt());
    }
    return events;
}

QStringList PlantEvents::ofOneStepRun(int screws)
{
    QStringList topics { QStringLiteral("STATUS/SEQUENCE"), QStringLiteral("STATUS/STEP") };
    // Two topics per screw, between two before and four after: 3 screws give 12.
    for (int screw = 0; screw < screws; ++screw)
        topics << QStringLiteral("STATUS/ACTION") << QStringLiteral("DATA/ACTION");
    return topics << QStringLiteral("STATUS/STEP") << QStringLiteral("DATA/STEP") << QStringLiteral("STATUS/SEQUENCE")
                  << QStringLiteral("DATA/SEQUENCE");
}

bool PlantEvents::waitFor(const MosquittoSubscriber &plant, int count)
{
    return waitUntil(
        [&] {
            *this = of(plant.messages());
            return topics.size() >= count;
        },
        2 * c_eventuallyMs);
}

} // namespace StationTest
