#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace PlantBenchmark {

/*!
 * What the plant received of every station's production, held against
 * what the stations made: the products the plant asked for, the
 * tightenings their controllers ran, and every production message read
 * from the broker.
 *
 * A production message carries a "message_id" in its header. A second
 * message with an id already seen is a copy, which QoS 1 allows after a
 * broken link; it is counted and otherwise left out. Each station's
 * messages, copies left out, in the order they came, are cut into
 * products at each sequence status "PENDING", and each product must be the
 * messages of a run of actionsPerProduct() actions, in their order:
 *
 *     STATUS/SEQUENCE, STATUS/STEP, (STATUS/ACTION, DATA/ACTION) × n,
 *     STATUS/STEP, DATA/STEP, STATUS/SEQUENCE, DATA/SEQUENCE
 *
 * A message of that list missing is lost; one more than the list holds,
 * a product published twice or a tightening's result published twice is
 * a duplicate beyond QoS 1's rule (a new id for the same event); a product
 * whose messages are all there in another order is out of order. Every
 * tightening must reach the plant as the "eventCountNo" of one action's
 * data; its latency is from the controller's result to the moment the
 * plant read that message.
 */
class ProductionLedger
{
public:
    struct Latency
    {
        int station = -1;
        int tightening = -1; //!< the controller's counter
        qint64 tightenedNs = 0; //!< when the controller had the result
        double ms = 0; //!< until the plant read its action's data
    };

    struct Figures
    {
        int products = 0; //!< products asked for and seen started
        int completeProducts = 0; //!< with every message, in order
        int messages = 0; //!< production messages read, copies included
        int events = 0; //!< distinct production messages
        int copies = 0; //!< messages whose id was seen before (QoS 1)
        int expectedEvents = 0; //!< what the products seen and asked for should have sent
        int lost = 0;
        int duplicated = 0; //!< beyond QoS 1's rule
        int outOfOrder = 0; //!< products
        int tightenings = 0;
        int resultsMissing = 0; //!< tightenings no action's data reported
        //! Controller result → plant, one per tightening reported.
        QVector<Latency> latencies;
    };

    explicit ProductionLedger(int actionsPerProduct);

    int actionsPerProduct() const { return m_actionsPerProduct; }
    //! The production messages of one product, in order.
    QStringList productPattern() const;

    /*!
     * A station whose messages come on topics below \a topicRoot ("plant/line-1/ST-01");
     * its index, which the other calls take.
     */
    int addStation(const QString &name, const QString &topicRoot);
    QString stationName(int station) const { return m_stations.at(station).name; }
    //! The station whose topics \a topic is below; -1 for none.
    int stationOfTopic(const QString &topic) const;

    //! The plant asked \a station for product \a serial.
    void productAsked(int station, const QString &serial);
    //! \a station answered that it takes product \a serial: the plant must see it made.
    void productAccepted(int station, const QString &serial);
    //! The controller of \a station ran tightening \a counter at \a ns (monotonic nanoseconds).
    void tightened(int station, int counter, qint64 ns);
    /*!
     * A message read at \a receivedNs on \a topic: kept when it is a
     * production message (its header has a "message_id") of a station.
     * False for any other message.
     */
    bool received(const QString &topic, const QByteArray &payload, qint64 receivedNs);

    //! The number of products \a station ended so far (its sequence data received).
    int productsEnded(int station) const { return m_stations.at(station).ended; }
    //! The serial number of the product \a station works on now; empty when it ended its last.
    QString openProduct(int station) const;
    //! The serial number of the last product \a station started, ended or not; empty before the first.
    QString latestProduct(int station) const;

    Figures figures() const;
    //! What is wrong, one line each (station, product, what): nothing when every event came once.
    QStringList faults() const;

private:
    struct Event
    {
        QString kind; //!< "STATUS/SEQUENCE" …
        QString serial; //!< the product's, when the message names it
        QString progress; //!< "PENDING", "DONE" … for a sequence status
        QString state; //!< the sequence's or step's progress, or the action's status, for messages
        int eventCount = -1; //!< a tightening's counter, for action data
        qint64 receivedNs = 0;
    };

    struct Station
    {
        QString name;
        QString topicRoot;
        QSet<QString> ids;
        int messages = 0;
        int copies = 0;
        int ended = 0;
        QList<Event> events;
        //! The last product started, as productsOf() cuts them, and whether it has not ended yet.
        QString latest;
        bool open = false;
        QSet<QString> asked;
        QSet<QString> accepted;
        QMap<int, qint64> tightenings;
    };

    struct Product
    {
        QString serial;
        QList<Event> events;
    };

    //! Whether \a event begins a new product after the one of \a serial (\a open: not ended yet).
    static bool startsProduct(const Event &event, const QString &serial, bool open);
    QList<Product> productsOf(const Station &station) const;
    void analyse(Figures *figures, QStringList *faults) const;

    int m_actionsPerProduct;
    QList<Station> m_stations;
};

} // namespace PlantBenchmark
