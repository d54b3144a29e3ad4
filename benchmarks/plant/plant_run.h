#pragma once

#include "plant_mqtt_client.h"
#include "plant_station.h"
#include "process_usage.h"
#include "production_ledger.h"

#include <test_support/mqtt/mosquitto_broker.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <memory>
#include <vector>

namespace PlantBenchmark {

/*!
 * A plant of stations on one mosquitto broker for a set time: the station
 * programs, the broker on 127.0.0.1, the plant's subscriber to every
 * station's topics, and the plant system that asks each station for its
 * next product as soon as the last one's sequence data came in.
 *
 * run() starts the broker and the stations one after the other, waits
 * until each has told its status, then asks for products for the set
 * time; with a broker restart, the broker is stopped at half time and
 * started again after the outage, while the stations go on with their
 * products. Once the time is over no new product is asked for: the
 * products under way end, the stations' offline queues empty, and the
 * ledger judges what the plant received.
 */
class PlantRun : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int stations = 1;
        int seconds = 60;
        int screws = 2;
        int triggerDelayMs = 1500;
        bool brokerRestart = true;
        int outageSeconds = 5;
        //! How long the products under way and the offline queues may take once the time is over.
        int drainSeconds = 180;
        //! Whether each step is told on standard error.
        bool verbose = true;
        //! Where each station's output and the broker's log are written at the end; nowhere when empty.
        QString outputFolder;
    };

    struct Result
    {
        bool started = false;
        QString setupError;
        ProductionLedger::Figures figures;
        QStringList faults;
        double seconds = 0;
        /*!
         * From each tightening to the plant's reading of its action's data:
         * the results held by the outage (tightened from the broker's stop
         * until 10 s after its return), the start burst (each station's
         * first product, all stations starting at once) and the others.
         */
        QVector<double> steadyLatenciesMs;
        QVector<double> outageLatenciesMs;
        QVector<double> burstLatenciesMs;
        //! When each steady result was tightened, in seconds since the timed run began, beside steadyLatenciesMs.
        QVector<double> steadySeconds;
        //! The slowest results outside the outage, one line each: station, tightening, when, how long.
        QStringList slowest;
        //! Messages in the stations' offline queues just before the broker came back.
        int queuedAtReturn = -1;
        double brokerCorePercent = 0;
        qint64 brokerResidentKiB = 0;
        double stationCorePercent = 0; //!< mean of the stations
        double stationCorePercentMax = 0;
        qint64 stationResidentKiB = 0; //!< mean of the stations
        qint64 stationPrivateKiB = 0; //!< mean of the stations
        qint64 stationProportionalKiB = 0; //!< mean of the stations
        double benchmarkCorePercent = 0;
        double loadAverage = 0; //!< the machine's, over the last minute, at the end of the timed run
    };

    PlantRun(const QString &executable, const Options &options, QObject *parent = nullptr);
    ~PlantRun() override;

    Result run();

private:
    enum class State { Starting, Ready, Asked, Producing, Finished };

    struct Plant
    {
        std::unique_ptr<PlantStation> station;
        int ledgerIndex = -1;
        State state = State::Starting;
        QString commandTopic;
        QString serial;
        QString correlationId;
        qint64 askedNs = 0;
        qint64 retryAtNs = 0;
        int ended = 0;
        int refusals = 0;
    };

    bool setUp(Result *result);
    void tell(const QString &line) const;
    void onMessage(const PlantMqttClient::Message &message);
    void onResponse(Plant &plant, const QJsonObject &message);
    void tick();
    void ask(Plant &plant, bool newProduct);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    //! Whether the product \a plant's station took last has ended, as the plant read it.
    bool productEnded(const Plant &plant) const;
    int queuedMessages() const;
    void restartBroker(Result *result);
    //! The broker's processor time since the timed run began, across its restart, in clock ticks.
    qint64 brokerTicks() const;

    QString m_executable;
    Options m_options;
    StationTest::MosquittoBroker m_broker;
    std::unique_ptr<PlantMqttClient> m_subscriber;
    std::unique_ptr<PlantMqttClient> m_mes;
    std::unique_ptr<ProductionLedger> m_ledger;
    std::vector<Plant> m_plants;
    QTimer m_ticker;
    bool m_asking = false;
    int m_products = 0;
    int m_commands = 0;
    //! The broker process's usage when the timed run began or it started again, and its ticks before.
    ProcessUsage m_brokerSince;
    qint64 m_brokerTicksBefore = 0;
    qint64 m_runStartNs = 0;
    QDateTime m_runStart;
    qint64 m_brokerStoppedNs = 0;
    qint64 m_brokerBackNs = 0;
};

} // namespace PlantBenchmark
