/*
 * Keeps what each station published and judges it on demand. received() drops foreign messages and
 * repeated ids, stores the rest as events in arrival order and keeps a running view of the current
 * product for the live queries. analyse() cuts the stored events into products again with the same
 * startsProduct() rule, compares each with productPattern() by count and then by order, and
 * finally matches tightenings to results by counter. figures() and faults() each run that whole
 * pass and change nothing, so they may be called in the middle of a run. Stations must be added
 * first, because the recording calls take their index.
 */
#include "production_ledger.h"

#include <QJsonDocument>
#include <QMap>

namespace PlantBenchmark {

namespace {

// The kinds are the last two levels of a topic without a leading slash, exactly as received() cuts
// them out; another form would never compare equal.
const QString c_sequenceStatus = QStringLiteral("STATUS/SEQUENCE");
const QString c_sequenceData = QStringLiteral("DATA/SEQUENCE");
const QString c_stepStatus = QStringLiteral("STATUS/STEP");
const QString c_stepData = QStringLiteral("DATA/STEP");
const QString c_actionStatus = QStringLiteral("STATUS/ACTION");
const QString c_actionData = QStringLiteral("DATA/ACTION");
const QString c_started = QStringLiteral("PENDING");

QMap<QString, int> counted(const QStringList &kinds)
{
    QMap<QString, int> counts;
    for (const QString &kind : kinds)
        ++counts[kind];
    return counts;
}

//! How many of \a wanted are not in \a have, kind by kind.
int shortOf(const QMap<QString, int> &wanted, const QMap<QString, int> &have)
{
    // Each kind is clamped at zero on its own, so a surplus of one kind cannot hide a lack of
    // another. With 2 STATUS/ACTION and 2 DATA/ACTION wanted and 3 and 1 there, the result is 1;
    // with the arguments exchanged it is also 1, the surplus.
    int missing = 0;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        missing += qMax(0, it.value() - have.value(it.key()));
    return missing;
}

} // namespace

ProductionLedger::ProductionLedger(int actionsPerProduct)
    : m_actionsPerProduct(actionsPerProduct)
{
}

QStringList ProductionLedger::productPattern() const
{
    // The list has 6 + 2n entries, so two actions give 10. analyse() uses its size as the number
    // of messages expected of a product.
    QStringList pattern { c_sequenceStatus, c_stepStatus };
    for (int action = 0; action < m_actionsPerProduct; ++action)
        pattern << c_actionStatus << c_actionData;
    pattern << c_stepStatus << c_stepData << c_sequenceStatus << c_sequenceData;
    return pattern;
}

int ProductionLedger::addStation(const QString &name, const QString &topicRoot)
{
    Station station;
    station.name = name;
    // The closing slash makes the prefix test stop at a whole topic level: "plant/line-1/ST-01/"
    // does not match "plant/line-1/ST-010/STATUS/STEP".
    station.topicRoot = topicRoot.endsWith(QLatin1Char('/')) ? topicRoot : topicRoot + QLatin1Char('/');
    m_stations.append(station);
    // Stations are only appended, so an index handed out stays valid for the ledger's life.
    return int(m_stations.size()) - 1;
}

int ProductionLedger::stationOfTopic(const QString &topic) const
{
    // The first match wins, so with one root below another the station added earlier gets the
    // message.
    for (int i = 0; i < m_stations.size(); ++i)
        if (topic.startsWith(m_stations.at(i).topicRoot))
            return i;
    return -1;
}

void ProductionLedger::productAsked(int station, const QString &serial)
{
    m_stations[station].asked.insert(serial);
}

void ProductionLedger::productAccepted(int station, const QString &serial)
{
    m_stations[station].accepted.insert(serial);
}

void ProductionLedger::tightened(int station, int counter, qint64 ns)
{
    // A counter told twice keeps only the later time and counts as one tightening.
    m_stations[station].tightenings.insert(counter, ns);
}

bool ProductionLedger::received(const QString &topic, const QByteArray &payload, qint64 receivedNs)
{
    const int index = stationOfTopic(topic);
    if (index < 0)
        return false;
    // A payload that is no JSON object gives an empty object here, hence an empty id and the
    // return of false below.
    const QJsonObject message = QJsonDocument::fromJson(payload).object();
    const QString id = message.value(QStringLiteral("header")).toObject().value(QStringLiteral("message_id")).toString();
    if (id.isEmpty())
        return false;
    Station &station = m_stations[index];
    // Counted before the id is checked, so that a station's messages are the sum of its copies and
    // its stored events.
    ++station.messages;
    if (station.ids.contains(id)) {
        ++station.copies;
        // A copy leaves before it can touch the events or the running state; otherwise a repeated
        // DATA/SEQUENCE would count a second end.
        return true;
    }
    station.ids.insert(id);
    const QJsonObject body = message.value(QStringLiteral("payload")).toObject();
    Event event;
    // The topic ends in the message's kind: ".../STATUS/SEQUENCE".
    event.kind = topic.section(QLatin1Char('/'), -2);
    event.serial = body.value(QStringLiteral("serial_no")).toString();
    event.progress = body.value(QStringLiteral("sequence_progress")).toString();
    // The first non-empty of the three fields is kept. It only serves the text of the faults; the
    // cutting into products looks at progress.
    event.state = event.progress;
    for (const char *key : { "step_progress", "action_status" })
        if (event.state.isEmpty())
            event.state = body.value(QLatin1String(key)).toString();
    if (event.kind == c_actionData) {
        const QJsonValue count = body.value(QStringLiteral("results")).toObject().value(QStringLiteral("eventCountNo"));
        // Without the field the count stays -1, which analyse() passes over. Going through
        // QVariant accepts a number as well as a numeric string.
        if (!count.isUndefined())
            event.eventCount = count.toVariant().toInt();
    }
    event.receivedNs = receivedNs;
    station.events.append(event);
    if (startsProduct(event, station.latest, station.open)) {
        station.latest = event.serial;
        station.open = true;
    } else if (station.latest.isEmpty()) {
        // The product began with a message that named no serial, so the first one that does gives
        // it its name, as in productsOf().
        station.latest = event.serial;
    }
    // Done after the start check, so that a DATA/SEQUENCE that is itself the first message of a
    // product still closes it.
    if (event.kind == c_sequenceData) {
        ++station.ended;
        station.open = false;
    }
    return true;
}

QString ProductionLedger::openProduct(int station) const
{
    return m_stations.at(station).open ? m_stations.at(station).latest : QString();
}

QString ProductionLedger::latestProduct(int station) const
{
    return m_stations.at(station).latest;
}

// Shared by received() and productsOf() so that the live view and the later analysis cut alike.
// Messages without a serial, on either side, never count as naming another product.
bool ProductionLedger::startsProduct(const Event &event, const QString &serial, bool open)
{
    // A product starts with its sequence status "PENDING"; one whose start
    // was lost, with the first message after the last product's end, or
    // with the first that names another product.
    return (event.kind == c_sequenceStatus && event.progress == c_started) || !open
        || (!event.serial.isEmpty() && !serial.isEmpty() && event.serial != serial);
}

QList<ProductionLedger::Product> ProductionLedger::productsOf(const Station &station) const
{
    QList<Product> products;
    bool open = false;
    for (const Event &event : station.events) {
        // The empty test must come first: constLast() needs an element.
        if (products.isEmpty() || startsProduct(event, products.constLast().serial, open))
            products.append(Product { event.serial, {} });
        else if (products.constLast().serial.isEmpty())
            products.last().serial = event.serial;
        products.last().events.append(event);
        open = event.kind != c_sequenceData;
    }
    return products;
}

void ProductionLedger::analyse(Figures *figures, QStringList *faults) const
{
    const QStringList pattern = productPattern();
    const QMap<QString, int> wanted = counted(pattern);
    for (int index = 0; index < m_stations.size(); ++index) {
        const Station &station = m_stations.at(index);
        const QString who = station.name + QStringLiteral(": ");
        figures->messages += station.messages;
        figures->copies += station.copies;
        figures->events += int(station.events.size());
        // Serials and counters are remembered per station, so two stations may use the same ones
        // without a duplicate being reported.
        QSet<QString> seen;
        QHash<int, const Event *> results;
        // The results table points at events inside this list, so the list must stay unchanged
        // until the latencies have been taken.
        const QList<Product> products = productsOf(station);
        for (const Product &product : products) {
            QStringList kinds;
            QStringList told;
            for (const Event &event : product.events) {
                kinds << event.kind;
                told << (event.state.isEmpty() ? event.kind : QStringLiteral("%1 (%2)").arg(event.kind, event.state));
            }
            const QString what = who + QStringLiteral("product %1: ").arg(product.serial);
            // A serial met again puts its whole group down as duplicates and skips the rest: the
            // first group keeps its verdict, and neither products nor expected events grow.
            if (seen.contains(product.serial)) {
                figures->duplicated += int(kinds.size());
                faults->append(what + QStringLiteral("published again under new ids: ") + told.join(QStringLiteral(", ")));
                continue;
            }
            seen.insert(product.serial);
            ++figures->products;
            figures->expectedEvents += int(pattern.size());
            if (!station.asked.contains(product.serial))
                faults->append(what + QStringLiteral("made, but nobody asked for it"));
            const QMap<QString, int> have = counted(kinds);
            // The same comparison both ways round: what the pattern has and the product lacks,
            // then what the product has beyond the pattern.
            const int missing = shortOf(wanted, have);
            const int extra = shortOf(have, wanted);
            figures->lost += missing;
            figures->duplicated += extra;
            // List equality includes order. A product counts as out of order only when each kind's
            // count is right; with a message lost or extra it is reported as that alone.
            if (kinds == pattern)
                ++figures->completeProducts;
            else if (missing == 0 && extra == 0)
                ++figures->outOfOrder;
            if (kinds != pattern)
                faults->append(what + QStringLiteral("%1 lost, %2 more than once, received: %3")
                                          .arg(missing)
                                          .arg(extra)
                                          .arg(told.join(QStringLiteral(", "))));
            for (const Event &event : product.events) {
                if (event.kind != c_actionData || event.eventCount < 0)
                    continue;
                // The table spans the station's products and the first report of a counter stays.
                // If counter 3 comes in place of 4, this adds one duplicate, and 4 is found
                // missing further down.
                if (results.contains(event.eventCount)) {
                    ++figures->duplicated;
                    faults->append(what + QStringLiteral("tightening %1 reported again for another action").arg(event.eventCount));
                    continue;
                }
                results.insert(event.eventCount, &event);
            }
        }
        // A product the station took and never started is lost whole.
        for (const QString &serial : station.accepted) {
            // One message naming the serial is enough to be left out here, since its gaps were
            // counted above. With two actions, a product of which nothing came adds 10 lost.
            if (seen.contains(serial))
                continue;
            ++figures->products;
            figures->expectedEvents += int(pattern.size());
            figures->lost += int(pattern.size());
            faults->append(who + QStringLiteral("product %1: accepted, nothing of it received").arg(serial));
        }
        figures->tightenings += int(station.tightenings.size());
        // The map is sorted by counter, so a station's latencies and missing results come out in
        // that order, not in order of arrival.
        for (auto it = station.tightenings.cbegin(); it != station.tightenings.cend(); ++it) {
            const Event *result = results.value(it.key());
            if (!result) {
                ++figures->resultsMissing;
                faults->append(who + QStringLiteral("tightening %1 reached no action's data").arg(it.key()));
                continue;
            }
            // Both moments must come from the same clock. A result at 1,000,000 ns read at
            // 5,500,000 ns gives 4.5 ms.
            figures->latencies.append({ index, it.key(), it.value(), double(result->receivedNs - it.value()) / 1e6 });
        }
    }
}

ProductionLedger::Figures ProductionLedger::figures() const
{
    Figures figures;
    QStringList faults;
    analyse(&figures, &faults);
    return figures;
}

QStringList ProductionLedger::faults() const
{
    Figures figures;
    QStringList faults;
    analyse(&figures, &faults);
    return faults;
}

} // namespace PlantBenchmark
