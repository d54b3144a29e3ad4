/*
 * Runs a broker, station programs, a subscriber and a client that sends commands, and measures how
 * production messages get through. run() sets everything up, then waits in nested event loops
 * while the ticker and the arriving messages move each station through its states: Starting,
 * Ready, Asked, Producing, Finished. Both paths meet in ask(), which sends the start commands, and
 * both report to the ledger, which holds what was asked, tightened and received. After the set
 * time no new product is asked for, the last ones end, and the latencies are sorted into outage,
 * start burst and steady.
 */
#include "plant_run.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <unistd.h>

#include <algorithm>

#include <cstdio>

namespace PlantBenchmark {

namespace {

constexpr qint64 c_msNs = 1000000;
constexpr qint64 c_secondNs = 1000 * c_msNs;
//! How often the plant system looks at its stations.
constexpr int c_tickMs = 50;
//! A station still starting, or busy, is asked again after this.
constexpr qint64 c_retryNs = 500 * c_msNs;
//! A command left unanswered this long is sent again, for a product of a new number.
constexpr qint64 c_answerNs = 20 * c_secondNs;
//! Results tightened from the broker's stop until this long after its return are held by the outage.
constexpr qint64 c_outageTailNs = 10 * c_secondNs;
//! How long a station may take to tell its status once started.
constexpr int c_stationReadyMs = 120000;

// The first field of /proc/loadavg, the average over one minute: "0.52 0.40 0.35 ..." gives 0.52.
// Without the file the figure is 0.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace

// The ticker is only prepared here. run() starts it once the stations are up, so no product is
// asked for during the setup.
PlantRun::PlantRun(const QString &executable, const Options &options, QObject *parent)
    : QObject(parent)
    , m_executable(executable)
    , m_options(options)
{
    m_ticker.setInterval(c_tickMs);
    connect(&m_ticker, &QTimer::timeout, this, &PlantRun::tick);
}

// Takes the plant down in dependency order. After a complete run the stations have already
// stopped; the loop matters when setUp() gave up halfway and left some running. The broker goes
// last, after its clients.
PlantRun::~PlantRun()
{
    m_ticker.stop();
    // The stations first: they would otherwise wait for a broker gone.
    for (Plant &plant : m_plants)
        if (plant.station->isRunning())
            plant.station->stop();
    m_plants.clear();
    m_subscriber.reset();
    m_mes.reset();
    m_broker.stop();
}

// Progress goes to stderr, so that standard output holds nothing but the report, and in UTC like
// the times of the slowest results.
void PlantRun::tell(const QString &line) const
{
    if (!m_options.verbose)
        return;
    std::fprintf(stderr, "plant %s: %s\n",
        qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz"))), qPrintable(line));
    std::fflush(stderr);
}

// Waits without blocking the thread: messages, ticks and station signals are handled inside, and
// may change the state that the condition looks at. The condition is tested before the time, so
// one that already holds succeeds even with a timeout of 0.
bool PlantRun::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Events are handled as they come; the condition is looked at between them and every 20 ms.
    QTimer look;
    // Without this timer, exec() would not return while the condition waits for time alone to
    // pass.
    look.start(20);
    QEventLoop loop;
    connect(&look, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        loop.exec();
    }
    return true;
}

// Builds the plant from the inside out: ledger, broker, clients, stations. On failure it leaves
// the reason in setupError and returns false; what was started until then is taken down by the
// destructor.
bool PlantRun::setUp(Result *result)
{
    // Made before the subscriber connects, since onMessage() uses it for whatever arrives.
    m_ledger = std::make_unique<ProductionLedger>(m_options.screws);
    // The plant's broker keeps its sessions across a restart, and every
    // message queued for its durable subscriber, however many.
    m_broker.setPersistent(true);
    m_broker.setMaxQueuedMessages(0);
    if (!m_broker.start()) {
        result->setupError = QStringLiteral("the broker did not start: ") + m_broker.errorString();
        return false;
    }
    m_subscriber = std::make_unique<PlantMqttClient>(
        QStringLiteral("plant-subscriber"), m_broker.port(), QStringLiteral("plant/#"));
    connect(m_subscriber.get(), &PlantMqttClient::messageReceived, this, &PlantRun::onMessage);
    m_mes = std::make_unique<PlantMqttClient>(QStringLiteral("plant-mes"), m_broker.port(), QString());
    // The subscription has to be acknowledged before a station starts, or the station's first
    // messages could pass unseen.
    if (!m_subscriber->start() || !m_mes->start()
        || !waitUntil([this] { return m_subscriber->isSubscribed() && m_mes->isConnected(); }, 10000)) {
        result->setupError = QStringLiteral("the plant's clients did not connect: ") + m_subscriber->errorString();
        return false;
    }

    for (int i = 0; i < m_options.stations; ++i) {
        Plant plant;
        // Padded to three digits: station 0 is named ST-001.
        const QString name = QStringLiteral("ST-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        plant.station = std::make_unique<PlantStation>(m_executable, name);
        plant.ledgerIndex = m_ledger->addStation(name, plant.station->topicRoot());
        // Copied for the lambda below, which must not refer to the local plant: that one is moved
        // into m_plants at the end of the pass. onMessage() uses the same index for m_plants, so
        // stations have to be added to the ledger and to the vector in the same order.
        const int index = plant.ledgerIndex;
        connect(plant.station.get(), &PlantStation::tightened, this,
            [this, index](int counter, qint64 ns) { m_ledger->tightened(index, counter, ns); });
        if (!plant.station->prepare(m_broker.port(), m_options.screws, m_options.triggerDelayMs)) {
            result->setupError = name + QStringLiteral(": its files could not be written");
            return false;
        }
        m_plants.push_back(std::move(plant));
    }
    // One after the other: fifty programs starting at once would tell the
    // machine's start-up, not the plant's running.
    for (Plant &plant : m_plants) {
        if (!plant.station->start()) {
            result->setupError = plant.station->name() + QStringLiteral(" did not start: ") + plant.station->output().right(2000);
            return false;
        }
        // onMessage() moves the state on while this waits. The reference to the plant stays valid
        // because m_plants no longer grows in this loop.
        if (!waitUntil([&plant] { return plant.state != State::Starting; }, c_stationReadyMs)) {
            result->setupError = plant.station->name() + QStringLiteral(" told no status: ") + plant.station->output().right(2000);
            return false;
        }
        tell(plant.station->name() + QStringLiteral(" up"));
    }
    return true;
}

// Takes each message of the plant's topics. A status makes a starting station ready, a response
// goes to onResponse(), and the rest is offered to the ledger. When that message ends a product,
// the next one is asked for right here rather than on the next tick, which keeps the stations
// producing back to back.
void PlantRun::onMessage(const PlantMqttClient::Message &message)
{
    const int index = m_ledger->stationOfTopic(message.topic);
    if (index < 0)
        return;
    Plant &plant = m_plants.at(size_t(index));
    // Cutting "STATUS/SYSTEM" off leaves the slash before it: root/42/STATUS/SYSTEM becomes
    // root/42/COMMAND. The command topic is known from here on, so ask() may not be called for a
    // station that is still starting.
    if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM"))) {
        // The station's topics, where it takes its commands too: "<root>/<station's serial number>/".
        plant.commandTopic = message.topic.chopped(int(qstrlen("STATUS/SYSTEM"))) + QStringLiteral("COMMAND");
        if (plant.state == State::Starting)
            plant.state = State::Ready;
        return;
    }
    if (message.topic.endsWith(QLatin1String("/RESPONSE"))) {
        onResponse(plant, QJsonDocument::fromJson(message.payload).object());
        return;
    }
    // Messages that the ledger turns down do not move the station's state.
    if (!m_ledger->received(message.topic, message.payload, message.receivedNs))
        return;
    // Its production tells that the station took the product, should its answer have been lost.
    if (plant.state == State::Asked && m_ledger->latestProduct(index) == plant.serial) {
        m_ledger->productAccepted(index, plant.serial);
        plant.state = State::Producing;
    }
    // The count is compared with the last one seen, so only a message that changes it can lead to
    // the next product; the other messages of a product stop at the return.
    const int ended = m_ledger->productsEnded(index);
    if (ended == plant.ended)
        return;
    plant.ended = ended;
    if (plant.state == State::Producing && m_ledger->openProduct(index).isEmpty())
        ask(plant, true);
}

// Settles the command under way. An acceptance starts the product; any other status leaves the
// station in Asked with a time for the retry, which tick() carries out.
void PlantRun::onResponse(Plant &plant, const QJsonObject &message)
{
    const QString correlationId
        = message.value(QStringLiteral("header")).toObject().value(QStringLiteral("correlation_id")).toString();
    // Each sending has a correlation id of its own, so a late answer to an earlier sending, or a
    // second copy of one already handled, is ignored.
    if (plant.state != State::Asked || correlationId != plant.correlationId)
        return;
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    if (payload.value(QStringLiteral("status")).toString() == QLatin1String("ACCEPTED")) {
        m_ledger->productAccepted(plant.ledgerIndex, plant.serial);
        plant.state = State::Producing;
        return;
    }
    // Still starting, or busy with what it has to finish: asked again in a moment, for the same product.
    plant.retryAtNs = monotonicNs() + c_retryNs;
    // Tells the first three refusals of a station and only counts the later ones, as a long start
    // would fill the output.
    if (++plant.refusals <= 3)
        tell(plant.station->name() + QStringLiteral(" refused %1: %2")
                                         .arg(plant.serial, payload.value(QStringLiteral("error_message")).toString()));
}

// Sends a start command, for a new serial number or once more for the present one. When the time
// is over it finishes the station instead, so callers need not look at m_asking first.
void PlantRun::ask(Plant &plant, bool newProduct)
{
    if (!m_asking) {
        plant.state = State::Finished;
        return;
    }
    // The counter is shared by all stations: the 17th product, made on the second station, is
    // ST-002-000017. A retry after a refusal keeps its serial number.
    if (newProduct) {
        ++m_products;
        plant.serial = QStringLiteral("%1-%2").arg(plant.station->name()).arg(m_products, 6, 10, QLatin1Char('0'));
    }
    plant.correlationId = QStringLiteral("c-%1").arg(++m_commands);
    plant.state = State::Asked;
    plant.askedNs = monotonicNs();
    // Clears the retry time of an earlier refusal; left standing, it would have tick() send the
    // command again every 50 ms.
    plant.retryAtNs = 0;
    m_ledger->productAsked(plant.ledgerIndex, plant.serial);
    // A command the client cannot take now (the broker away) is sent again when its answer is overdue.
    m_mes->publish(plant.commandTopic, plant.station->startCommand(plant.serial, plant.correlationId));
}

// Does what no message triggers: the first product of a ready station, the retries, and the finish
// once the time is over.
void PlantRun::tick()
{
    const qint64 now = monotonicNs();
    for (Plant &plant : m_plants) {
        if (plant.state == State::Ready && m_asking) {
            ask(plant, true);
        } else if (plant.state == State::Asked) {
            // With no more products to ask for, a command still unanswered is not waited for.
            if (!m_asking)
                plant.state = State::Finished;
            else if (plant.retryAtNs != 0 && now >= plant.retryAtNs && m_mes->isConnected())
                ask(plant, false);
            else if (now - plant.askedNs > c_answerNs && m_mes->isConnected())
                ask(plant, true);
        } else if (plant.state == State::Producing && !m_asking && productEnded(plant)) {
            plant.state = State::Finished;
        }
    }
}

bool PlantRun::productEnded(const Plant &plant) const
{
    // The product the station took, not only the one before it: a product
    // accepted whose first message is still on its way is under way.
    return m_ledger->latestProduct(plant.ledgerIndex) == plant.serial
        && m_ledger->openProduct(plant.ledgerIndex).isEmpty();
}

// Adds up the messages waiting in the stations. A negative count is taken as none, so it cannot
// cancel another station's: -1 and 5 make 5.
int PlantRun::queuedMessages() const
{
    int queued = 0;
    for (const Plant &plant : m_plants)
        queued += qMax(0, plant.station->queuedMessages());
    return queued;
}

// The broker's processor time over both its processes. A new process counts from its own start, so
// the ticks of the first are kept in m_brokerTicksBefore: 300 before the restart and 200 since
// give 500. An invalid reading adds nothing.
qint64 PlantRun::brokerTicks() const
{
    const ProcessUsage now = ProcessUsage::of(m_broker.processId());
    return m_brokerTicksBefore + (now.valid ? now.cpuTicks - m_brokerSince.cpuTicks : 0);
}

// Stops the broker, keeps it away for the outage and starts it again, noting both moments; run()
// uses them to set the results held by the outage apart.
void PlantRun::restartBroker(Result *result)
{
    tell(QStringLiteral("the broker stops"));
    // Read while the first process still exists; after the stop its ticks could no longer be asked
    // for.
    m_brokerTicksBefore = brokerTicks();
    m_brokerStoppedNs = monotonicNs();
    m_broker.stop();
    // The stations go on with their products meanwhile; their messages wait in their offline queues.
    QElapsedTimer outage;
    outage.start();
    // The timeout is one second longer than the outage, so that the condition ends the wait.
    waitUntil([&] { return outage.elapsed() >= m_options.outageSeconds * 1000; }, m_options.outageSeconds * 1000 + 1000);
    // Counted before the broker returns, as the queues start to empty once it does.
    result->queuedAtReturn = queuedMessages();
    if (!m_broker.start()) {
        result->faults.append(QStringLiteral("the broker did not start again: ") + m_broker.errorString());
        return;
    }
    // The new process gets a baseline of its own, for brokerTicks() to count from.
    m_brokerSince = ProcessUsage::of(m_broker.processId());
    m_brokerBackNs = monotonicNs();
    tell(QStringLiteral("the broker is back, %1 messages were waiting in the stations").arg(result->queuedAtReturn));
}

// Carries out the whole measurement and returns it. With started false only setupError is filled
// in; afterwards, what goes wrong is added to the faults and the run goes on, so that one failing
// station does not cost the figures of the others.
PlantRun::Result PlantRun::run()
{
    Result result;
    if (!setUp(&result))
        return result;
    result.started = true;

    // Baselines taken once the stations are up, so their start does not count. The entries are in
    // the order of m_plants, which the loop further down relies on.
    std::vector<ProcessUsage> stationsBefore;
    for (const Plant &plant : m_plants)
        stationsBefore.push_back(ProcessUsage::of(plant.station->processId()));
    m_brokerSince = ProcessUsage::of(m_broker.processId());
    const ProcessUsage selfBefore = ProcessUsage::of(0);

    tell(QStringLiteral("%1 stations producing for %2 s").arg(m_plants.size()).arg(m_options.seconds));
    m_asking = true;
    m_ticker.start();
    QElapsedTimer clock;
    clock.start();
    // The same moment on two clocks: latencies are measured on the monotonic one, and the UTC one
    // turns them into times of day for the slowest results.
    m_runStartNs = monotonicNs();
    m_runStart = QDateTime::currentDateTimeUtc();
    // Half of the run in milliseconds: 60 s give 30000, so the broker stops in the middle.
    const qint64 halfMs = qint64(m_options.seconds) * 500;
    const qint64 endMs = qint64(m_options.seconds) * 1000;
    bool restarted = !m_options.brokerRestart;
    if (!restarted) {
        waitUntil([&clock, halfMs] { return clock.elapsed() >= halfMs; }, int(halfMs) + 1000);
        restartBroker(&result);
    }
    // The clock runs on through the outage, which is part of the set time: 60 s with 5 s of outage
    // still end at 60 s.
    waitUntil([&clock, endMs] { return clock.elapsed() >= endMs; }, int(endMs) + 1000);
    // The time really taken, not the time asked for: with a short run and a long outage the clock
    // is past the end already, and the percentages below need the true length.
    result.seconds = double(clock.elapsed()) / 1000;
    result.loadAverage = loadAverage();

    // What the run cost, taken before the products under way end.
    double sum = 0;
    qint64 resident = 0;
    qint64 privateKiB = 0;
    qint64 proportional = 0;
    int measured = 0;
    for (size_t i = 0; i < m_plants.size(); ++i) {
        const ProcessUsage now = ProcessUsage::of(m_plants.at(i).station->processId());
        // A station that has ended is left out of the means, which divide by the stations
        // measured; it is reported as a fault further down.
        if (!now.valid)
            continue;
        const double percent = now.corePercentSince(stationsBefore.at(i));
        sum += percent;
        result.stationCorePercentMax = qMax(result.stationCorePercentMax, percent);
        resident += now.residentKiB;
        privateKiB += now.privateKiB;
        proportional += now.proportionalKiB;
        ++measured;
    }
    if (measured > 0) {
        result.stationCorePercent = sum / measured;
        result.stationResidentKiB = resident / measured;
        result.stationPrivateKiB = privateKiB / measured;
        result.stationProportionalKiB = proportional / measured;
    }
    const ProcessUsage brokerNow = ProcessUsage::of(m_broker.processId());
    result.brokerResidentKiB = brokerNow.residentKiB;
    // Ticks over ticks per second are seconds of processor time, set against the length of the
    // run: at 100 ticks per second, 120 ticks in 60 s are 1.2 s, or 2 % of a core.
    result.brokerCorePercent
        = 100.0 * double(brokerTicks()) / double(sysconf(_SC_CLK_TCK)) / result.seconds;
    result.benchmarkCorePercent = ProcessUsage::of(0).corePercentSince(selfBefore);

    tell(QStringLiteral("time is over: %1 products asked for; the products under way end").arg(m_products));
    // From here on ask() and tick() finish the stations instead of asking. The ticker keeps
    // running for that and stops after the wait.
    m_asking = false;
    const bool drained = waitUntil(
        [this] {
            for (const Plant &plant : m_plants)
                if (plant.state != State::Finished)
                    return false;
            return true;
        },
        m_options.drainSeconds * 1000);
    if (!drained) {
        for (const Plant &plant : m_plants)
            if (plant.state != State::Finished) {
                result.faults.append(plant.station->name() + QStringLiteral(": product %1 did not end").arg(plant.serial));
            }
    }
    m_ticker.stop();
    // Every station's queue empty, and a moment for the last messages on their way.
    const bool emptied = waitUntil([this] { return queuedMessages() == 0; }, m_options.drainSeconds * 1000);
    if (!emptied)
        result.faults.append(QStringLiteral("%1 messages still wait in the stations' offline queues").arg(queuedMessages()));
    QElapsedTimer settle;
    settle.start();
    // An empty station queue does not mean that the subscriber has read the messages yet; two
    // seconds are left for that.
    waitUntil([&settle] { return settle.elapsed() > 2000; }, 3000);

    result.figures = m_ledger->figures();
    result.faults += m_ledger->faults();
    // A run without products has lost nothing either, and without this fault it could end as a
    // success.
    if (result.figures.products == 0)
        result.faults.append(QStringLiteral("no product was made"));
    // Each station's first product: every station starts at once, and so do their first results.
    QMap<int, QVector<qint64>> firstResults;
    for (const ProductionLedger::Latency &latency : result.figures.latencies)
        firstResults[latency.station].append(latency.tightenedNs);
    // Keeps a station's earliest moments, as many as a product has screws: with 2 screws, the
    // moments 50, 10 and 30 leave 10 and 30. qMin() covers a station with fewer results than that.
    for (QVector<qint64> &moments : firstResults) {
        std::sort(moments.begin(), moments.end());
        moments.resize(qMin(int(moments.size()), m_options.screws));
    }
    QVector<ProductionLedger::Latency> steady;
    for (const ProductionLedger::Latency &latency : result.figures.latencies) {
        // With the broker stopped at 30 s and back at 35 s, results tightened from 29 s to 45 s
        // count as held: one second before the stop, ten after the return. The test against 0
        // leaves this group empty when the broker was not restarted.
        const bool held = m_brokerStoppedNs != 0 && latency.tightenedNs >= m_brokerStoppedNs - c_secondNs
            && latency.tightenedNs <= m_brokerBackNs + c_outageTailNs;
        // The outage is tested first, so a station's first results go there when they fall into
        // both groups.
        if (held) {
            result.outageLatenciesMs.append(latency.ms);
        } else if (firstResults.value(latency.station).contains(latency.tightenedNs)) {
            result.burstLatenciesMs.append(latency.ms);
        } else {
            result.steadyLatenciesMs.append(latency.ms);
            // Appended together with the latency above, since the report pairs the two lists by
            // position.
            result.steadySeconds.append(double(latency.tightenedNs - m_runStartNs) / 1e9);
            steady.append(latency);
        }
    }
    // Sorts the local copy, slowest first; the lists in the result keep their order.
    std::sort(steady.begin(), steady.end(),
        [](const ProductionLedger::Latency &a, const ProductionLedger::Latency &b) { return a.ms > b.ms; });
    for (int i = 0; i < qMin(5, int(steady.size())); ++i)
        result.slowest.append(QStringLiteral("%1, tightening %2 at %3: %4 ms")
                                  .arg(m_ledger->stationName(steady.at(i).station))
                                  .arg(steady.at(i).tightening)
                                  .arg(m_runStart.addMSecs((steady.at(i).tightenedNs - m_runStartNs) / c_msNs)
                                           .toString(QStringLiteral("HH:mm:ss.zzz")))
                                  .arg(steady.at(i).ms, 0, 'f', 1));
    // Each product the plant was told of is a results database closed done, and no more.
    for (const Plant &plant : m_plants) {
        const int closed = plant.station->closedRuns();
        const int told = m_ledger->productsEnded(plant.ledgerIndex);
        if (closed != told)
            result.faults.append(plant.station->name()
                + QStringLiteral(": %1 runs closed done, %2 sequence data received").arg(closed).arg(told));
        // Looked at before the stations are stopped below; afterwards each of them would seem to
        // have ended during the run.
        if (!plant.station->isRunning())
            result.faults.append(plant.station->name() + QStringLiteral(" ended during the run: ")
                + plant.station->output().right(2000));
    }
    for (Plant &plant : m_plants)
        if (plant.station->isRunning() && !plant.station->stop())
            result.faults.append(plant.station->name() + QStringLiteral(" did not stop well"));
    // Written after the stations have stopped, so their logs include what they said while
    // stopping.
    if (!m_options.outputFolder.isEmpty()) {
        QDir().mkpath(m_options.outputFolder);
        for (Plant &plant : m_plants) {
            QFile log(QDir(m_options.outputFolder).filePath(plant.station->name() + QStringLiteral(".log")));
            if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
                log.write(plant.station->output().toUtf8());
        }
        QFile log(QDir(m_options.outputFolder).filePath(QStringLiteral("broker.log")));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(m_broker.log().toUtf8());
    }
    return result;
}

} // namespace PlantBenchmark
