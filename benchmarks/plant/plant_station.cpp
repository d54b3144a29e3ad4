/*
 * Pairs a screwdriver controller simulated in this process with the station program running as a
 * separate process, and reads the outcome back from the files that program leaves on disk.
 * prepare() has to succeed first: it starts the controller, whose port goes into the program's
 * setup, and fills m_job, from which startCommand() later builds its message. start() and stop()
 * then drive the program and the trigger together, while closedRuns() and queuedMessages() look at
 * the disk afresh on each call.
 */
#include "plant_station.h"

#include "plant_mqtt_client.h"

#include <quendo_station_files.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace PlantBenchmark {

namespace {

using ControllerSimulation::QuendoController;
namespace QuendoStation = StationTest::QuendoStation;

const QString c_sequenceId = QStringLiteral("PLANT");

} // namespace

PlantStation::PlantStation(const QString &executable, const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_trigger(m_controller)
    // Fifty stations share the built program and plug-ins rather than fifty copies of them.
    , m_program(executable, StationTest::StationFolder::ProgramFiles::Linked)
{
    // The time is taken when the signal reaches this lambda, from the same monotonicNs() clock
    // that stamps the ProcessUsage samples.
    connect(&m_trigger, &ControllerSimulator::AutomaticTrigger::tightened, this,
        [this](int counter) { emit tightened(counter, monotonicNs()); });
}

PlantStation::~PlantStation()
{
    // Members are destroyed in reverse order of declaration, so m_program goes while the trigger
    // and the controller still exist; the trigger is stopped before that begins.
    m_trigger.stop();
}

QString PlantStation::topicRoot() const
{
    return QStringLiteral("plant/line-1/") + m_name;
}

bool PlantStation::prepare(quint16 brokerPort, int screws, int triggerDelayMs)
{
    m_screws = screws;
    // Programs 1 and 2 in turn, as a part with two kinds of screws.
    m_controller.setPreset(1, 4.5, 180);
    m_controller.setPreset(2, 6.0, 210);
    // Must come before the chain is built below, which takes the controller's port().
    if (!m_controller.start())
        return false;
    m_trigger.setTriggerDelayMs(triggerDelayMs);

    StationTest::ProcessStation::Setup setup;
    setup.name = m_name;
    setup.chainIds = { StationTest::ChainIds::create() };
    setup.chains = { QuendoStation::chain(m_controller.port(), QuendoController::deviceConfiguration()) };
    setup.brokerPort = brokerPort;
    setup.rootTopic = topicRoot();
    setup.mqttSenders = QStringList { QString::fromLatin1(c_sender) };
    if (!m_program.prepare(setup))
        return false;
    // The preset alternates with the screw's index: three screws get 1, 2, 1.
    QList<QuendoStation::TighteningAction> actions;
    for (int screw = 0; screw < screws; ++screw)
        actions.append({ 1 + screw % 2, 0, 0 });
    const QString baseName = QuendoStation::saveTighteningSequence(
        m_program.sequencesPath(), m_program.templatesPath(), c_sequenceId, QStringLiteral("plant"), actions);
    // "<id>_<version>_<name>": what a plant's start command names.
    m_job = baseName.split(QLatin1Char('_'));
    // startCommand() reads parts 0 to 2 unchecked, so fewer than three fails here; an empty name
    // splits into a single part.
    return m_job.size() >= 3;
}

bool PlantStation::start()
{
    if (!m_program.start())
        return false;
    m_trigger.start();
    return true;
}

bool PlantStation::stop()
{
    // The trigger stops first, so that it pulls no more while the program shuts down.
    m_trigger.stop();
    return m_program.terminate();
}

QByteArray PlantStation::startCommand(const QString &serial, const QString &correlationId) const
{
    const QJsonObject command { { QStringLiteral("header"),
                                    QJsonObject { { QStringLiteral("correlation_id"), correlationId },
                                        { QStringLiteral("sender_id"), QString::fromLatin1(c_sender) } } },
        { QStringLiteral("payload"),
            QJsonObject { { QStringLiteral("command_id"), QStringLiteral("start_sequence") },
                { QStringLiteral("parameters"),
                    QJsonObject { { QStringLiteral("job_id"), m_job.at(0) }, { QStringLiteral("job_version"), m_job.at(1) },
                        { QStringLiteral("job_name"), m_job.at(2) }, { QStringLiteral("serial_no"), serial } } } } } };
    return QJsonDocument(command).toJson(QJsonDocument::Compact);
}

int PlantStation::closedRuns() const
{
    return int(QDir(m_program.resultsFolder())
                   .entryList({ QStringLiteral("*_%1_*_O.sqlite").arg(c_sequenceId) }, QDir::Files)
                   .size());
}

int PlantStation::queuedMessages() const
{
    // Read straight from the program's SQLite file while it may be writing: read-only, so that
    // nothing is created or changed, and waiting up to 2000 ms for a lock. A failed open or query
    // leaves the count at -1, distinct from an empty queue's 0.
    const QString path = QDir(m_program.configurationPath()).filePath(QStringLiteral("mqtt_outbox.sqlite"));
    // Qt keeps connections by name for the whole process; a fresh UUID keeps calls for several
    // stations apart.
    const QString connection = QStringLiteral("outbox-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int count = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM outbox")) && query.next())
                count = query.value(0).toInt();
        }
    }
    // The inner block has ended by now, destroying the query and the database handle; Qt warns of
    // a connection still in use if either outlives this call.
    QSqlDatabase::removeDatabase(connection);
    return count;
}

} // namespace PlantBenchmark
