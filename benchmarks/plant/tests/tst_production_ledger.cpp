// The plant's ledger: what counts as a lost message, a QoS 1 copy, a
// duplicate beyond it and a product out of order, on the messages a
// station publishes for a product of two screws.
#include "production_ledger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using PlantBenchmark::ProductionLedger;

namespace {

const QString c_root = QStringLiteral("plant/line-1/ST-01");

// The kind is kept beside the payload because it travels in the topic, not in the JSON.
struct Sent
{
    QString kind;
    QByteArray payload;
};

// Runs on through all rows and tests, so no two calls of message() share an id. A copy therefore
// has to reuse a Sent, while a republished message is built anew.
int g_lastId = 0;

//! One production message as the station publishes it, with a new id.
Sent message(const QString &kind, const QString &serial, const QString &progress = QString(), int eventCount = -1)
{
    QJsonObject payload;
    // Step and action statuses leave the serial out, so the ledger can place them only by their
    // position in the stream.
    if (kind.startsWith(QLatin1String("DATA/")) || kind == QLatin1String("STATUS/SEQUENCE"))
        payload.insert(QStringLiteral("serial_no"), serial);
    if (!progress.isEmpty())
        payload.insert(QStringLiteral("sequence_progress"), progress);
    // A negative count leaves "results" out altogether.
    if (eventCount >= 0)
        payload.insert(QStringLiteral("results"), QJsonObject { { QStringLiteral("eventCountNo"), eventCount } });
    const QJsonObject header { { QStringLiteral("message_id"), QStringLiteral("id-%1").arg(++g_lastId) } };
    return { kind,
        QJsonDocument(QJsonObject { { QStringLiteral("header"), header }, { QStringLiteral("payload"), payload } })
            .toJson(QJsonDocument::Compact) };
}

//! The messages of one whole product whose screws were tightenings \a first and \a first + 1.
QList<Sent> product(const QString &serial, int first)
{
    // The rows below change messages by position: 0 is the start, 1 the step's status, 2 to 5 the
    // two actions, 6 and 7 the step's end, 8 and 9 the sequence's end.
    return { message(QStringLiteral("STATUS/SEQUENCE"), serial, QStringLiteral("PENDING")),
        message(QStringLiteral("STATUS/STEP"), serial), message(QStringLiteral("STATUS/ACTION"), serial),
        message(QStringLiteral("DATA/ACTION"), serial, QString(), first), message(QStringLiteral("STATUS/ACTION"), serial),
        message(QStringLiteral("DATA/ACTION"), serial, QString(), first + 1), message(QStringLiteral("STATUS/STEP"), serial),
        message(QStringLiteral("DATA/STEP"), serial), message(QStringLiteral("STATUS/SEQUENCE"), serial, QStringLiteral("DONE")),
        message(QStringLiteral("DATA/SEQUENCE"), serial) };
}

} // namespace

class TestProductionLedger : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the function below once per row of this one, each time with a new ledger.
    void judgesWhatThePlantReceived_data();
    void judgesWhatThePlantReceived();
    void latencyRunsFromTheResultToThePlant();
};

void TestProductionLedger::judgesWhatThePlantReceived_data()
{
    // Names and types must match the QFETCH lines of the test.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("duplicated");
    QTest::addColumn<int>("outOfOrder");
    QTest::addColumn<int>("resultsMissing");
    QTest::addColumn<int>("complete");

    QTest::newRow("every message once") << "none" << 0 << 0 << 0 << 0 << 0 << 2;
    QTest::newRow("a copy with its id, as QoS 1 allows") << "copy" << 1 << 0 << 0 << 0 << 0 << 2;
    // One missing message shows twice: as lost, and as a tightening (counter 3) without a result.
    QTest::newRow("an action's data lost") << "lose action data" << 0 << 1 << 0 << 0 << 1 << 1;
    // The product then opens with a step status that has no serial and gets its name "P2" from the
    // first action's data.
    QTest::newRow("the sequence's start lost") << "lose start" << 0 << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("an action's status again under a new id") << "republish" << 0 << 0 << 1 << 0 << 0 << 1;
    // All ten repeats are duplicates, yet both products stay complete because the first P2 is
    // judged alone.
    QTest::newRow("the product again under new ids") << "product again" << 0 << 0 << 10 << 0 << 0 << 2;
    QTest::newRow("two messages swapped") << "swap" << 0 << 0 << 0 << 1 << 0 << 1;
    // The kinds still fit the pattern, so both products are complete; only the counters give it
    // away, 3 reported twice and 4 never.
    QTest::newRow("a tightening reported for two actions") << "same result" << 0 << 0 << 1 << 0 << 1 << 2;
    // The ten lost are the full pattern of P3, 6 + 2 × 2 messages.
    QTest::newRow("a product accepted and never told") << "unseen" << 0 << 10 << 0 << 0 << 0 << 2;
}

void TestProductionLedger::judgesWhatThePlantReceived()
{
    QFETCH(QString, change);
    QFETCH(int, copies);
    QFETCH(int, lost);
    QFETCH(int, duplicated);
    QFETCH(int, outOfOrder);
    QFETCH(int, resultsMissing);
    QFETCH(int, complete);

    ProductionLedger ledger(2);
    const int station = ledger.addStation(QStringLiteral("ST-01"), c_root);
    QCOMPARE(ledger.productPattern().size(), 10);
    // Two products, the second one the row changes.
    QList<Sent> sent = product(QStringLiteral("P1"), 1);
    QList<Sent> second = product(QStringLiteral("P2"), 3);
    // Counters 1 and 2 belong to P1, 3 and 4 to P2. Their times, 1000 to 4000 ns, lie before the
    // first arrival at 10001.
    for (int counter = 1; counter <= 4; ++counter)
        ledger.tightened(station, counter, counter * 1000);
    // The same Sent goes in twice, id included, which is what makes it a copy.
    if (change == QLatin1String("copy"))
        second.insert(4, second.at(3));
    else if (change == QLatin1String("lose action data"))
        second.removeAt(3);
    else if (change == QLatin1String("lose start"))
        second.removeAt(0);
    else if (change == QLatin1String("republish"))
        second.insert(3, message(QStringLiteral("STATUS/ACTION"), QStringLiteral("P2")));
    else if (change == QLatin1String("product again"))
        second += product(QStringLiteral("P2"), 3);
    else if (change == QLatin1String("swap"))
        second.swapItemsAt(6, 7);
    else if (change == QLatin1String("same result"))
        second[5] = message(QStringLiteral("DATA/ACTION"), QStringLiteral("P2"), QString(), 3);
    // Joined only after the change, so that the positions above count within P2.
    sent += second;
    ledger.productAsked(station, QStringLiteral("P1"));
    ledger.productAccepted(station, QStringLiteral("P1"));
    ledger.productAsked(station, QStringLiteral("P2"));
    ledger.productAccepted(station, QStringLiteral("P2"));
    // P3 is announced but none of its messages are sent.
    if (change == QLatin1String("unseen")) {
        ledger.productAsked(station, QStringLiteral("P3"));
        ledger.productAccepted(station, QStringLiteral("P3"));
    }
    // The extra level "SN1" in the topics must not matter: only the station's root and the last
    // two levels are looked at.
    qint64 now = 10000;
    for (const Sent &one : sent)
        QVERIFY(ledger.received(c_root + QStringLiteral("/SN1/") + one.kind, one.payload, ++now));
    // Messages of no production: the station's status, another station's topics.
    QVERIFY(!ledger.received(c_root + QStringLiteral("/SN1/STATUS/SYSTEM"), "{\"header\":{}}", ++now));
    // This payload has a valid id, so only the topic can be the reason to refuse it.
    QVERIFY(!ledger.received(QStringLiteral("plant/line-1/ST-02/SN2/STATUS/STEP"), sent.at(1).payload, ++now));

    const ProductionLedger::Figures figures = ledger.figures();
    const QStringList faults = ledger.faults();
    QCOMPARE(figures.copies, copies);
    QCOMPARE(figures.lost, lost);
    QCOMPARE(figures.duplicated, duplicated);
    QCOMPARE(figures.outOfOrder, outOfOrder);
    QCOMPARE(figures.resultsMissing, resultsMissing);
    QCOMPARE(figures.tightenings, 4);
    // Copies are left out on purpose: a row with nothing but a copy must give no fault.
    const bool sound = lost == 0 && duplicated == 0 && outOfOrder == 0 && resultsMissing == 0;
    QVERIFY2(faults.isEmpty() == sound, qPrintable(faults.join(QLatin1Char('\n'))));
    // An accepted product counts even when nothing of it came, whereas a republished one does not
    // count again.
    QCOMPARE(figures.products, change == QLatin1String("unseen") ? 3 : 2);
    QCOMPARE(figures.completeProducts, complete);
    // Ends are counted as messages arrive, before repeats of a product are recognised, hence 3
    // where the products above are still 2.
    QCOMPARE(ledger.productsEnded(station), change == QLatin1String("product again") ? 3 : 2);
    // Every row keeps DATA/SEQUENCE as the last message, so no product is left open.
    QVERIFY(ledger.openProduct(station).isEmpty());
}

void TestProductionLedger::latencyRunsFromTheResultToThePlant()
{
    ProductionLedger ledger(2);
    const int station = ledger.addStation(QStringLiteral("ST-01"), c_root);
    const QList<Sent> sent = product(QStringLiteral("P1"), 7);
    // Acceptance is not needed here, as it only matters for products of which nothing arrives.
    ledger.productAsked(station, QStringLiteral("P1"));
    ledger.tightened(station, 7, 1000000);
    ledger.tightened(station, 8, 50000000);
    // The first action's data comes 4.5 ms after its tightening, the second's 12 ms after.
    const QList<qint64> arrivals { 1500000, 1800000, 2000000, 5500000, 49000000, 62000000, 63000000, 64000000,
        65000000, 66000000 };
    // Positions 3 and 5 carry counters 7 and 8, read at 5.5 ms and 62 ms against results at 1 ms
    // and 50 ms.
    for (int i = 0; i < sent.size(); ++i) {
        QVERIFY(ledger.received(c_root + QLatin1Char('/') + sent.at(i).kind, sent.at(i).payload, arrivals.at(i)));
        // Five messages in, the sequence data is still to come, so the product must show as open.
        if (i == 4)
            QCOMPARE(ledger.openProduct(station), QStringLiteral("P1"));
    }
    const ProductionLedger::Figures figures = ledger.figures();
    QCOMPARE(figures.latencies.size(), 2);
    // Latencies follow the counters, so index 0 is tightening 7.
    QCOMPARE(figures.latencies.at(0).tightenedNs, qint64(1000000));
    QCOMPARE(figures.latencies.at(0).ms, 4.5);
    QCOMPARE(figures.latencies.at(1).ms, 12.0);
    QVERIFY(ledger.openProduct(station).isEmpty());
    // The end clears the open product but leaves the latest one in place.
    QCOMPARE(ledger.latestProduct(station), QStringLiteral("P1"));
}

// The ledger needs no window, so the test runs on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestProductionLedger)
#include "tst_production_ledger.moc"
