// The demo station as a newcomer runs it: station_demo on a folder of its
// own, the simulated controller beside the station, a product run through
// the window (login, sequence, serial number typed) to its results
// database, CSV file and PDF report; the documented NOK file; and an end
// on SIGTERM that takes the simulator down with the station.
#include "process_station.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include <station/shell/tests/process/station_folder.h>
#include "window_driver.h"

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::ProgramOutput;
using StationTest::WindowDriver;
using StationTest::waitUntil;

namespace {

const QString c_operator = QStringLiteral("1234");
const QString c_sequence = QStringLiteral("DEMO");
const QString c_panel = QStringLiteral("SelectSequencePanel");
// The demo writes its station below this part of its folder.
const QString c_internalStorage = QStringLiteral("data/Velmar/stationapp/media/internal_storage");

//! The first file below \a root whose name matches the wildcard \a pattern.
QString findFile(const QString &root, const QString &pattern)
{
    QDirIterator files(root, { pattern }, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

//! The text of a PDF file, through poppler's pdftotext.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000)) {
        pdftotext.kill();
        pdftotext.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

bool portAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(2000);
}

} // namespace

class TestStationDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aProductThroughTheWindow();
    void theEndOfARunNeverShowsItReset();
    void theNokFileMakesTheControllerAnswerNok();
    void aSettingChangedInTheWindowRestartsAStationThatStillTightens();
    void stoppingTheDemoStopsTheSimulator();

private:
    bool launch(const QString &serial);
    //! Launches \a serial and waits for its two screws recorded OK: the run's records, empty when they do not come.
    QJsonObject okRun(const QString &serial);
    QJsonObject waitForRun(const QString &serial, const QString &status,
        const std::function<bool(const QJsonObject &)> &done);
    QString storage(const QString &relative) const { return m_folder.filePath(c_internalStorage + QLatin1Char('/') + relative); }
    QString windowState();

    QTemporaryDir m_folder;
    QTemporaryDir m_sockets;
    QString m_socket;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_demo;
    std::unique_ptr<ProgramOutput> m_output;
    WindowDriver m_window;
};

void TestStationDemo::initTestCase()
{
    QVERIFY(m_folder.isValid() && m_sockets.isValid());
    QFile::setPermissions(m_sockets.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_port = StationTest::freeStationPort();
    QVERIFY(m_port != 0);

    // The station on its defaults, as ./run.sh demo starts it: only the
    // platform is offscreen, and the window reachable by the test.
    m_demo = std::make_unique<QProcess>();
    QVERIFY(StationTest::writeSucceedingCommand(m_sockets.filePath(QStringLiteral("bin")), QStringLiteral("timedatectl")));
    m_demo->setProcessEnvironment(StationTest::stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        m_sockets.filePath(QStringLiteral("bin")), m_sockets.filePath(QStringLiteral("weston.ini"))));
    m_demo->setProcessChannelMode(QProcess::MergedChannels);
    m_socket = m_sockets.filePath(QStringLiteral("ui.sock"));
    m_demo->start(StationTest::buildPath(QStringLiteral(STATION_DEMO_FILE)),
        { QStringLiteral("--folder"), m_folder.path(), QStringLiteral("--port"), QString::number(m_port),
            QStringLiteral("--uiAutomationSocket=") + m_socket });
    m_output = std::make_unique<ProgramOutput>(*m_demo);
    QVERIFY2(m_window.connectTo(m_socket, 3 * StationTest::c_eventuallyMs), qPrintable(m_output->text()));
    // The folder tells a newcomer what it is.
    QVERIFY(QFile(m_folder.filePath(QStringLiteral("README.txt"))).size() > 0);
}

void TestStationDemo::cleanupTestCase()
{
    if (QTest::currentTestFailed() && m_output)
        qWarning().noquote() << m_output->text();
    if (m_demo && m_demo->state() != QProcess::NotRunning) {
        m_demo->kill();
        m_demo->waitForFinished(5000);
    }
}

QString TestStationDemo::windowState()
{
    QStringList state;
    for (const QString &name : { QStringLiteral("loginPopup"), QStringLiteral("productionErrorPopup") })
        state << QStringLiteral("%1.opened=%2").arg(name, m_window.property(name, QString(), QStringLiteral("opened")).toString());
    state << QStringLiteral("page=")
            + m_window.property(QStringLiteral("RootPage"), QString(), QStringLiteral("currentPageName")).toString();
    return state.join(QStringLiteral(", ")) + QLatin1Char('\n') + m_output->text().right(4000);
}

bool TestStationDemo::launch(const QString &serial)
{
    // The production tile, the demo's sequence, and the serial number typed as the README says.
    if (!m_window.waitForProperty(QStringLiteral("serialField"), c_panel, QStringLiteral("activeFocus"), true, 3000)) {
        if (!m_window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"))
            || !m_window.waitForProperty(QStringLiteral("sequenceField"), c_panel, QStringLiteral("activeFocus"), true)
            || !m_window.type(QStringLiteral("sequenceField"), c_panel, c_sequence) || !m_window.key(QStringLiteral("Return"))
            || !m_window.waitForProperty(QStringLiteral("serialField"), c_panel, QStringLiteral("activeFocus"), true))
            return false;
    }
    return m_window.type(QStringLiteral("serialField"), c_panel, serial) && m_window.key(QStringLiteral("Return"));
}

QJsonObject TestStationDemo::okRun(const QString &serial)
{
    if (!launch(serial))
        return {};
    return waitForRun(serial, QStringLiteral("O"), [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 2;
    });
}

QJsonObject TestStationDemo::waitForRun(const QString &serial, const QString &status,
    const std::function<bool(const QJsonObject &)> &done)
{
    const QString folder = storage(QStringLiteral("reports/database"));
    const QString pattern = QStringLiteral("%1_%2_*_%3.sqlite").arg(serial, c_sequence, status);
    const QJsonObject run = StationTest::waitForRunRecords([&] { return findFile(folder, pattern); },
        [&done](const QJsonObject &contents) { return !contents.isEmpty() && done(contents); },
        3 * StationTest::c_eventuallyMs);
    return done(run) ? run : QJsonObject();
}

void TestStationDemo::aProductThroughTheWindow()
{
    // Nobody is logged in: the login panel waits for the operator's number.
    QVERIFY2(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(windowState()));
    QVERIFY(m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), c_operator));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false),
        qPrintable(windowState()));

    const QString serial = QStringLiteral("DEMO-0001");
    // The simulated controller tightens both screws once the station frees the screwdriver.
    const QJsonObject run = okRun(serial);
    QVERIFY2(!run.isEmpty(), qPrintable(m_window.lastError() + QLatin1Char('\n') + windowState()));
    // Every register channel the controller's commands and its maintenance
    // panel's status rows name is found in the element file.
    QVERIFY2(!m_output->text().contains(QStringLiteral("is not configured")), qPrintable(m_output->text().right(4000)));
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    for (const QJsonValue &event : run.value(QStringLiteral("events")).toArray()) {
        QCOMPARE(event.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        // Program 1 of the simulator: 4.5 N·m within 2 %, in hundredths.
        const QJsonObject data = event.toObject().value(QStringLiteral("data")).toObject();
        const int torque = data.value(QStringLiteral("convertedTorque")).toInt();
        QVERIFY2(torque >= 441 && torque <= 459, qPrintable(QString::number(torque)));
        // The result names the screwdriver the controller reports, never a number like a product's.
        QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(),
            QString::fromLatin1(ControllerSimulation::QuendoController::c_screwdriverSerialNumber));
    }

    // Its CSV file beside the database, and its PDF report from the default template.
    QString csv;
    QVERIFY(waitUntil([&] { return !(csv = findFile(storage(QStringLiteral("reports")), serial + QStringLiteral("*.csv"))).isEmpty(); }));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csvFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows.at(1).contains(QStringLiteral("T1")) && rows.at(1).contains(QStringLiteral("Demo operator")),
        qPrintable(rows.join(QLatin1Char('\n'))));
    QString report;
    QVERIFY(waitUntil([&] { return !(report = findFile(storage(QStringLiteral("reports")), serial + QStringLiteral("*.pdf"))).isEmpty(); },
        2 * StationTest::c_eventuallyMs));
    const QString text = pdfText(report);
    for (const QString &expected : { QStringLiteral("Demo station"), serial, QStringLiteral("Screw 1"), QStringLiteral("Screw 2"),
             QStringLiteral("Demo assembly workshop") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
    // Each screw's values under their names, the torque in N·m rather than in hundredths.
    QVERIFY2(text.contains(QStringLiteral("Torque: 4.")) && !text.contains(QStringLiteral("convertedTorque")),
        qPrintable(text));
    // The report reads as a verdict: the run's result heads it, and each
    // screw's torque stands beside the program's target it was held to.
    QVERIFY2(text.contains(QStringLiteral("Result: OK")) && !text.contains(QStringLiteral("DONE")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Target: 4.50")) && !text.contains(QStringLiteral("targetTorque")),
        qPrintable(text));
}

void TestStationDemo::theEndOfARunNeverShowsItReset()
{
    // What the production page shows from the run's start to the main page:
    // its status badge and its actions counter go to the run's end, never
    // back to a run not started while the page is still in sight.
    const QString serial = QStringLiteral("DEMO-0010");
    QVERIFY2(launch(serial), qPrintable(m_window.lastError() + QLatin1Char('\n') + windowState()));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("statusText"), QStringLiteral("sequenceStatusItem"),
                 QStringLiteral("text"), QStringLiteral("In progress")),
        qPrintable(windowState()));
    const auto watch = [this](const QString &name, const QString &under, const QString &property) {
        const QJsonObject answer = m_window.ask({ { QStringLiteral("op"), QStringLiteral("watch") },
            { QStringLiteral("name"), name }, { QStringLiteral("under"), under }, { QStringLiteral("property"), property } });
        return answer.value(QStringLiteral("ok")).toBool() ? answer.value(QStringLiteral("watch")).toInt() : -1;
    };
    const int pageShown = watch(QStringLiteral("ProductionPage"), QString(), QStringLiteral("visible"));
    const QList<int> texts { watch(QStringLiteral("statusText"), QStringLiteral("ProductionPage"), QStringLiteral("text")),
        watch(QStringLiteral("actionsProgressText"), QStringLiteral("ProductionPage"), QStringLiteral("text")) };
    QVERIFY(pageShown >= 0 && !texts.contains(-1));
    QVERIFY2(!waitForRun(serial, QStringLiteral("O"), [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 2;
    }).isEmpty(), qPrintable(windowState()));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("RootPage"), QString(), QStringLiteral("currentPageName"),
                 QStringLiteral("MainPage")),
        qPrintable(windowState()));
    // The main page comes in whole, its tiles in sight rather than left where the run's page pushed them.
    QVERIFY2(m_window.waitForProperty(QStringLiteral("MainPage"), QString(), QStringLiteral("x"), 0.0)
            && m_window.waitForProperty(QStringLiteral("MainPage"), QString(), QStringLiteral("opacity"), 1.0),
        qPrintable(windowState()));

    const auto changes = [this](int watch) {
        const QJsonArray list = m_window.ask({ { QStringLiteral("op"), QStringLiteral("changes") }, { QStringLiteral("watch"), watch } })
                                    .value(QStringLiteral("changes")).toArray();
        m_window.ask({ { QStringLiteral("op"), QStringLiteral("unwatch") }, { QStringLiteral("watch"), watch } });
        return list;
    };
    // The moment the page went out of sight; the clock is the machine's, shared by every watch.
    double hiddenAt = -1;
    for (const QJsonValue &change : changes(pageShown)) {
        if (!change.toObject().value(QStringLiteral("value")).toBool() && hiddenAt < 0)
            hiddenAt = change.toObject().value(QStringLiteral("changed")).toDouble();
    }
    QStringList shownReset;
    for (const int watch : texts) {
        for (const QJsonValue &change : changes(watch)) {
            const QString value = change.toObject().value(QStringLiteral("value")).toString();
            const double at = change.toObject().value(QStringLiteral("changed")).toDouble();
            if ((value == QLatin1String("Not started") || value == QLatin1String("0 / 0")) && (hiddenAt < 0 || at < hiddenAt))
                shownReset.append(value);
        }
    }
    QVERIFY2(shownReset.isEmpty(), qPrintable(shownReset.join(QStringLiteral(", "))));
}

void TestStationDemo::theNokFileMakesTheControllerAnswerNok()
{
    // As the README says: while the file exists, the controller answers NOK.
    QFile nok(m_folder.filePath(QStringLiteral("nok")));
    QVERIFY(nok.open(QIODevice::WriteOnly));
    nok.close();

    const QString serial = QStringLiteral("DEMO-0002");
    QVERIFY2(launch(serial), qPrintable(m_window.lastError() + QLatin1Char('\n') + windowState()));
    const QJsonObject run = waitForRun(serial, QStringLiteral("*"), [](const QJsonObject &contents) {
        return !contents.value(QStringLiteral("events")).toArray().isEmpty();
    });
    QVERIFY2(!run.isEmpty(), qPrintable(windowState()));
    const QJsonObject first = run.value(QStringLiteral("events")).toArray().at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("status")).toString(), QStringLiteral("NOK"));
    const int torque = first.value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt();
    QVERIFY2(torque < 300, qPrintable(QString::number(torque)));
    QVERIFY(QFile::remove(m_folder.filePath(QStringLiteral("nok"))));
}

void TestStationDemo::aSettingChangedInTheWindowRestartsAStationThatStillTightens()
{
    // The administrator shortens the inactivity delay and applies it: the station
    // asks to restart, and the demo starts it again beside the same simulator.
    const QString panel = QStringLiteral("SelectUser");
    QVERIFY(m_window.click(QStringLiteral("userButton")));
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));
    QVERIFY(m_window.type(QStringLiteral("userField"), panel, QStringLiteral("demoadmn")));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false),
        qPrintable(windowState()));
    // The NOK product waits for the rework right: the administrator leaves it unfinished.
    const auto page = [&] { return m_window.property(QStringLiteral("RootPage"), QString(), QStringLiteral("currentPageName")); };
    if (page() == QStringLiteral("ProductionPage")) {
        QVERIFY2(m_window.click(QStringLiteral("exitButton"), QStringLiteral("ProdTileInfos")), qPrintable(windowState()));
        QVERIFY2(waitUntil([&] { return page() == QStringLiteral("MainPage"); }), qPrintable(windowState()));
    }
    QVERIFY2(m_window.click(QStringLiteral("configButton")), qPrintable(m_window.lastError()));
    // A touch lands where the screen shows the item once the page has slid in.
    QVERIFY2(waitUntil([&] { return page() == QStringLiteral("ConfigurationPage"); }), qPrintable(windowState()));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("pageStack"), QString(), QStringLiteral("busy"), false),
        qPrintable(m_window.lastError()));
    QVERIFY2(m_window.click(QStringLiteral("configurationTab_general")), qPrintable(m_window.lastError()));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("configurationPageLoader"), QString(), QStringLiteral("status"), 1),
        qPrintable(m_window.lastError()));
    // One step down of the inactivity delay: from 60 to 55 minutes.
    QVERIFY2(m_window.click(QStringLiteral("spinBoxDecrease"), QStringLiteral("inactivityTimeoutSpinBox")),
        qPrintable(m_window.lastError()));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("inactivityTimeoutSpinBox"), QString(), QStringLiteral("value"), 55),
        qPrintable(m_window.lastError()));
    QVERIFY2(m_window.click(QStringLiteral("configurationTab_home")), qPrintable(m_window.lastError() + QLatin1Char('\n') + windowState()));
    // The station ends as it answers the touch: the answer may never come.
    QVERIFY(m_window.waitForItem(QStringLiteral("choiceButton0"), QStringLiteral("configurationChoicePopupContent")));
    m_window.click(QStringLiteral("choiceButton0"), QStringLiteral("configurationChoicePopupContent"));
    const auto demoLines = [&] {
        QStringList lines = m_output->text().split(QLatin1Char('\n'));
        lines = lines.filter(QRegularExpression(QStringLiteral("station_demo:|CLOSING|Stop event loop")));
        return lines.join(QLatin1Char('\n'));
    };
    QVERIFY2(waitUntil([&] { return m_output->contains(QStringLiteral("station_demo: the station restarts")); },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(demoLines()));
    QCOMPARE(m_demo->state(), QProcess::Running);

    // The station saved its element file on the way: the controller's
    // register map is still in it, and a product still tightens.
    QFile elements(storage(QStringLiteral(".config/elements.json")));
    QVERIFY(elements.open(QIODevice::ReadOnly));
    const QByteArray elementFile = elements.readAll();
    QVERIFY(elementFile.contains("lockChangeV2"));
    // The workplace editor lists the controller's entries by their names: each
    // one, and each of its fields, reads in words there, not as its key; a
    // channel's is the one a refusal names when the channel goes missing.
    QStringList unnamed;
    QString lockName;
    int named = 0;
    const QJsonObject byId = QJsonDocument::fromJson(elementFile).object().value(QStringLiteral("elements")).toObject();
    for (const QJsonValue &element : byId) {
        for (const QString &section : { QStringLiteral("channels"), QStringLiteral("parameters") }) {
            for (const QJsonValue &entry : element.toObject().value(section).toArray()) {
                QJsonArray shown { entry };
                const QJsonValue fields = entry.toObject().value(QStringLiteral("value"));
                if (fields.isArray())
                    for (const QJsonValue &field : fields.toArray())
                        shown.append(field);
                for (const QJsonValue &row : qAsConst(shown)) {
                    const QJsonObject object = row.toObject();
                    const QString id = object.value(QStringLiteral("id")).toString();
                    const QString name = object.value(QStringLiteral("name")).toString();
                    if (!object.contains(QStringLiteral("id")))
                        continue;
                    if (name.isEmpty() || name == id)
                        unnamed.append(id);
                    else
                        ++named;
                    if (id == QLatin1String("lockChangeV2"))
                        lockName = name;
                }
            }
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    QVERIFY(named > 20);
    QCOMPARE(lockName, QStringLiteral("Tool lock"));
    QVERIFY2(m_window.connectTo(m_socket, 3 * StationTest::c_eventuallyMs), qPrintable(m_output->text().right(4000)));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(windowState()));
    QVERIFY(m_window.type(QStringLiteral("userField"), panel, c_operator));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY2(!okRun(QStringLiteral("DEMO-0003")).isEmpty(), qPrintable(m_window.lastError() + QLatin1Char('\n') + windowState()));
    QVERIFY2(!m_output->text().contains(QStringLiteral("is not configured")), qPrintable(m_output->text().right(4000)));
}

void TestStationDemo::stoppingTheDemoStopsTheSimulator()
{
    QVERIFY(portAnswers(m_port) || m_output->contains(QStringLiteral("listens on 127.0.0.1:%1").arg(m_port)));
    QVERIFY(::kill(pid_t(m_demo->processId()), SIGTERM) == 0);
    QVERIFY2(m_output->waitForEnd(2 * StationTest::c_eventuallyMs), qPrintable(m_output->text().right(4000)));
    QCOMPARE(m_demo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_demo->exitCode(), 0);
    const QString output = m_output->text();
    // The station ended through its clean shutdown, then the simulator.
    const int stationEnd = output.indexOf(QStringLiteral("Stop event loop"));
    const int simulatorEnd = output.indexOf(QStringLiteral("controller_simulator: stopped"));
    QVERIFY2(stationEnd >= 0 && simulatorEnd > stationEnd, qPrintable(output.right(4000)));
    QVERIFY(!portAnswers(m_port));
    // The security log names where the demo administrator's name came from.
    QFile security(storage(QStringLiteral("logs/security.log")));
    QVERIFY(security.open(QIODevice::ReadOnly));
    QVERIFY(security.readAll().contains("Default administrator name read from"));
}

QTEST_GUILESS_MAIN(TestStationDemo)
#include "tst_station_demo.moc"
