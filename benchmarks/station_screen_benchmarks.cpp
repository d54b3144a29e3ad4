// What the person at the station feels: the station program as a process
// on a virtual screen, its window timed from the inside through the UI
// automation channel. A controller's result until the verdict is drawn on
// the production page (pushed by an Open Protocol controller, polled from
// a Quendo controller), what each frame of that page costs meanwhile, and
// what the demo station costs while nobody touches it.

#include "bench_home.h"
#include "bench_tables.h"

#include <test_support/openprotocol/open_protocol_controller.h>
#include <process_station.h>
#include <controller_simulation/quendo_controller.h>
#include <quendo_station_files.h>
#include <station_chain.h>
#include <station/shell/tests/process/station_folder.h>
#include <station/shell/tests/process/test_users.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <station/shell/tests/process/x_server.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

#include <unistd.h>

using Bench::Comparison;
using Bench::Row;
using ControllerSimulation::QuendoController;
using StationTest::OpenProtocolController;
using StationTest::ProcessStation;
using StationTest::WindowDriver;
using StationTest::waitUntil;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

// An action's status once its result is judged OK (DAbstractGui::CeGsSuccess).
constexpr int c_actionSucceeded = 10;
const QString c_nutrunnerName = QStringLiteral("N1");
const QString c_panel = QStringLiteral("SelectSequencePanel");

//! The machine's monotonic clock in nanoseconds, the one the station's window is timed on.
qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

//! One frame the station's window drew, on the probe's clock.
struct Frame
{
    qint64 begun = 0;
    qint64 rendering = 0;
    qint64 rendered = 0;
    qint64 swapped = 0;
};

//! The frames the window recorded since the last request, taken by \a request.
QVector<Frame> takeFrames(WindowDriver &window, const QJsonObject &request)
{
    QVector<Frame> frames;
    const QJsonArray taken = window.ask(request).value(QStringLiteral("frames")).toArray();
    for (const QJsonValue &value : taken) {
        const QJsonArray moments = value.toArray();
        const auto at = [&moments](int i) { return qint64(moments.at(i).toDouble()); };
        // A frame begins with the window's update request, before its items are polished.
        frames.append({ at(0) ? at(0) : at(2), at(3), at(4), at(5) });
    }
    return frames;
}

/*
 * The station program on a virtual screen of its own with two tools: the
 * Quendo screwdriver "T1" (its controller read every 100 ms) and the
 * STANLEY nutrunner "N1" on an Open Protocol controller that pushes its
 * results. Both controllers run in this process, so a result's moment is
 * the moment of the controller's write.
 */
class ScreenBench
{
public:
    ScreenBench()
        : m_station(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
    {
    }

    bool start(QString *why)
    {
        m_quendo.setPreset(1, 10.0, 0);
        if (!m_screen.start()) {
            *why = QStringLiteral("no virtual screen: ") + m_screen.errors();
            return false;
        }
        if (!m_quendo.start() || !m_nutrunner.start()) {
            *why = QStringLiteral("a controller could not listen");
            return false;
        }
        // The controller holds parameter set 1; the spindle is disabled and enabled on demand.
        m_nutrunner.script(30, { OpenProtocolController::frame(31, "0101") });
        m_nutrunner.script(38, { OpenProtocolController::frame(5, "0038") });
        m_nutrunner.script(10, { OpenProtocolController::frame(11, "001001") });
        m_nutrunner.script(12, { OpenProtocolController::parameterSetFixture() });
        m_nutrunner.script(60, { OpenProtocolController::frame(5, "0060") });
        m_nutrunner.script(63, { OpenProtocolController::frame(5, "0063") });
        m_nutrunner.script(40, { OpenProtocolController::toolDataFixture() });
        m_nutrunner.script(42, { OpenProtocolController::frame(5, "0042") });
        m_nutrunner.script(43, { OpenProtocolController::frame(5, "0043") });

        ProcessStation::Setup setup;
        setup.name = QStringLiteral("ST-BENCH");
        // The texts a person reads, not their identifiers: the page draws what it draws at a station.
        setup.shippedData = true;
        setup.chainIds = { StationTest::ChainIds::create(), StationTest::ChainIds::create() };
        setup.chains = { QuendoStation::chain(m_quendo.port(), QuendoController::deviceConfiguration()),
            StationTest::stanleyNutrunnerChain(m_nutrunner.port(), c_nutrunnerName) };
        if (!m_station.prepare(setup)) {
            *why = QStringLiteral("the station folder could not be written");
            return false;
        }
        m_station.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_station.setEnvironment(QStringLiteral("DISPLAY"), m_screen.display());
        if (!m_station.start() || !m_station.logIn(StationTest::c_operatorNumber)) {
            *why = QStringLiteral("the station did not come up: ") + m_station.window().lastError();
            return false;
        }
        return true;
    }

    //! Saves a sequence of \a count actions on \a tool (program 1) and starts it on a product; false when it did not start.
    bool launch(const QString &id, const QString &tool, const QUuid &toolPlugin, int count, QString *why)
    {
        QList<StationTest::TighteningAction> actions;
        for (int i = 0; i < count; ++i)
            actions.append({ 1, 0, 0 });
        if (StationTest::saveTighteningSequence(m_station.sequencesPath(), m_station.templatesPath(), id,
                QStringLiteral("bench ") + id, actions, tool, toolPlugin)
                .isEmpty()) {
            *why = QStringLiteral("sequence not saved");
            return false;
        }
        WindowDriver &window = m_station.window();
        const bool started = m_station.chooseSequence(id)
            && window.type(QStringLiteral("serialField"), c_panel, QStringLiteral("SN-") + id)
            && window.key(QStringLiteral("Return"))
            && window.waitForItem(QStringLiteral("actionItem_0"), QStringLiteral("prodActionsList"));
        if (!started)
            *why = QStringLiteral("run not started: ") + window.lastError();
        return started;
    }

    /*
     * For each action of the run: \a produce waits until the station is
     * ready for action \a i and makes the controller write its result,
     * giving the write's moment; then the moment the action's verdict was
     * drawn is read from the window. Rows: result to the verdict drawn,
     * result to the property change (the model's part), the frames of the
     * production page meanwhile and those around each result.
     */
    QList<Row> timeResults(const QString &label, int count, const std::function<qint64(int i)> &produce)
    {
        Row drawn { QStringLiteral("%1 result to its verdict drawn on the production page").arg(label), {}, {} };
        Row changed { QStringLiteral("%1 result to the verdict in the page's item (no frame)").arg(label), {}, {} };
        Row frames { QStringLiteral("frame of the production page while a %1 run is shown").arg(label), {}, {} };
        Row near { QStringLiteral("frame of the page within 300 ms of a %1 result").arg(label), {}, {} };
        Row render { QStringLiteral("rendering alone (before to after rendering), %1 run").arg(label), {}, {} };
        WindowDriver &window = m_station.window();
        window.ask({ { "op", "frames" }, { "record", true } });
        QVector<QPair<qint64, qint64>> spans;
        for (int i = 0; i < count; ++i) {
            const QString item = QStringLiteral("actionItem_%1").arg(i);
            if (!window.waitForItem(item, QStringLiteral("prodActionsList"))) {
                drawn.note = QStringLiteral("no %1 on the page").arg(item);
                break;
            }
            const QJsonObject watch = window.ask(
                { { "op", "watch" }, { "name", item }, { "under", "prodActionsList" }, { "property", "status" } });
            const int id = watch.value(QStringLiteral("watch")).toInt();
            if (!watch.value(QStringLiteral("ok")).toBool()) {
                drawn.note = watch.value(QStringLiteral("error")).toString();
                break;
            }
            const qint64 written = produce(i);
            if (written < 0) {
                drawn.note = QStringLiteral("controller not ready for action %1").arg(i + 1);
                break;
            }
            qint64 changedAt = 0;
            qint64 drawnAt = 0;
            waitUntil([&] {
                const QJsonArray seen = window.ask({ { "op", "changes" }, { "watch", id } }).value(QStringLiteral("changes")).toArray();
                for (const QJsonValue &value : seen) {
                    const QJsonObject change = value.toObject();
                    if (change.value(QStringLiteral("value")).toInt() != c_actionSucceeded)
                        continue;
                    changedAt = qint64(change.value(QStringLiteral("changed")).toDouble());
                    drawnAt = qint64(change.value(QStringLiteral("drawn")).toDouble());
                }
                return drawnAt > 0;
            }, 2 * StationTest::c_eventuallyMs);
            window.ask({ { "op", "unwatch" }, { "watch", id } });
            if (drawnAt <= 0) {
                drawn.note = QStringLiteral("verdict of action %1 not drawn").arg(i + 1);
                break;
            }
            drawn.milliseconds.append(msBetween(written, drawnAt));
            changed.milliseconds.append(msBetween(written, changedAt));
            spans.append({ written, drawnAt + 300 * 1000000LL });
        }
        if (!m_grabFolder.isEmpty()) {
            // What the person saw when the last verdict was drawn.
            const QByteArray png = QByteArray::fromBase64(
                window.ask({ { "op", "grab" } }).value(QStringLiteral("png")).toString().toLatin1());
            StationTest::writeFile(QDir(m_grabFolder).filePath(label + QStringLiteral("-run.png")), png);
        }
        // The run's end is shown too: its last frames belong to it.
        waitUntil([&] { return false; }, 500);
        for (const Frame &frame : takeFrames(window, { { "op", "frames" }, { "record", false } })) {
            const double ms = msBetween(frame.begun, frame.swapped);
            frames.milliseconds.append(ms);
            if (frame.rendering && frame.rendered)
                render.milliseconds.append(msBetween(frame.rendering, frame.rendered));
            for (const auto &span : qAsConst(spans)) {
                if (frame.begun >= span.first && frame.begun <= span.second) {
                    near.milliseconds.append(ms);
                    break;
                }
            }
        }
        const auto over = std::count_if(frames.milliseconds.cbegin(), frames.milliseconds.cend(),
            [](double ms) { return ms > 1000.0 / 60; });
        frames.note = QStringLiteral("max %1 ms, %2 over 16.7 ms")
                          .arg(frames.milliseconds.isEmpty() ? 0.0 : *std::max_element(frames.milliseconds.cbegin(), frames.milliseconds.cend()), 0, 'f', 1)
                          .arg(over);
        return { drawn, changed, frames, near, render };
    }

    //! The pushed results: each tightening of the nutrunner, pushed once the station enabled it.
    QList<Row> pushed(int count, QString *why)
    {
        if (!launch(QStringLiteral("PUSH"), c_nutrunnerName, StationTest::c_stanleyNutrunnerPluginId, count, why))
            return {};
        int enabled = 0;
        return timeResults(QStringLiteral("pushed"), count, [&](int i) -> qint64 {
            // Each action enables the tool (MID 0043) and listens to the results (0060 without a 0063 after it).
            if (!waitUntil([&] {
                    return m_nutrunner.framesOf(43).size() > enabled
                        && m_nutrunner.framesOf(60).size() > m_nutrunner.framesOf(63).size();
                }, 2 * StationTest::c_eventuallyMs))
                return -1;
            enabled = m_nutrunner.framesOf(43).size();
            QByteArray result = OpenProtocolController::lastResultFixture();
            result.replace(result.size() - 10, 10, QByteArray::number(20000 + i).rightJustified(10, '0'));
            const qint64 written = nowNs();
            m_nutrunner.push(result);
            return written;
        });
    }

    //! The polled results: each tightening of the screwdriver, once the station freed it and read its baseline.
    QList<Row> polled(int count, QString *why)
    {
        if (!launch(QStringLiteral("POLL"), QuendoStation::c_toolName, QuendoStation::c_toolPluginId, count, why))
            return {};
        int seen = 0;
        return timeResults(QStringLiteral("polled"), count, [&](int i) -> qint64 {
            int next = -1;
            if (!waitUntil([&] { return (next = m_quendo.readyToTighten(seen, 1)) >= 0; }, 2 * StationTest::c_eventuallyMs))
                return -1;
            seen = next;
            if (i == 0) {
                // The station reads the result block while the screwdriver is free: its period, over two seconds.
                const QPair<qint64, int> start { nowNs(), m_quendo.eventBlockReads() };
                waitUntil([] { return false; }, 2000);
                const int reads = m_quendo.eventBlockReads() - start.second;
                m_pollPeriodMs = reads > 0 ? msBetween(start.first, nowNs()) / reads : std::nan("");
            }
            const qint64 written = nowNs();
            return m_quendo.tighten({ 10.0 + i * 0.01, 180, true, 0 }) >= 0 ? written : -1;
        });
    }

    //! The station's period of reading the result block while the screwdriver is free, measured in the polled run.
    double pollPeriodMs() const { return m_pollPeriodMs; }

    bool stop() { return m_station.terminate(); }
    //! Keeps, in \a folder, a picture of the page just after each run's last verdict was drawn.
    void grabInto(const QString &folder) { m_grabFolder = folder; }

private:
    StationTest::XServer m_screen;
    QuendoController m_quendo;
    OpenProtocolController m_nutrunner;
    ProcessStation m_station;
    double m_pollPeriodMs = std::nan("");
    QString m_grabFolder;
};

// --- the idle demo station ------------------------------------------------

//! What /proc tells of one process: CPU time, context switches of all its threads, memory.
struct ProcessSample
{
    qint64 at = 0;
    double cpuSeconds = 0;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    double residentMiB = 0;
    double proportionalMiB = 0;
    //! Context switches per thread name, to tell which thread wakes.
    QMap<QString, qint64> switchesByThread;
};

QByteArray procFile(qint64 pid, const QString &name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! The value of \a key in a /proc status-like text ("Key:  value kB").
double statusValue(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

ProcessSample sampleProcess(qint64 pid)
{
    ProcessSample sample;
    sample.at = nowNs();
    // utime and stime: the 14th and 15th fields, after the name in parentheses.
    const QByteArray stat = procFile(pid, QStringLiteral("stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    sample.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
    const QByteArray status = procFile(pid, QStringLiteral("status"));
    sample.residentMiB = statusValue(status, "VmRSS") / 1024.0;
    sample.proportionalMiB = statusValue(procFile(pid, QStringLiteral("smaps_rollup")), "Pss") / 1024.0;
    const QStringList threads = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        const QByteArray threadStatus = procFile(pid, QStringLiteral("task/%1/status").arg(thread));
        const qint64 voluntary = qint64(statusValue(threadStatus, "voluntary_ctxt_switches"));
        const qint64 involuntary = qint64(statusValue(threadStatus, "nonvoluntary_ctxt_switches"));
        sample.voluntary += voluntary;
        sample.involuntary += involuntary;
        const QString name = QString::fromUtf8(procFile(pid, QStringLiteral("task/%1/comm").arg(thread)).trimmed());
        sample.switchesByThread[name] += voluntary + involuntary;
    }
    return sample;
}

//! The process ids of \a pid's children named \a name.
qint64 childNamed(qint64 pid, const QString &name)
{
    for (const QString &thread : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QByteArray &child : procFile(pid, QStringLiteral("task/%1/children").arg(thread)).simplified().split(' ')) {
            if (!child.isEmpty() && procFile(child.toLongLong(), QStringLiteral("comm")).trimmed() == name.toUtf8())
                return child.toLongLong();
        }
    }
    return 0;
}

//! "1 min" or "20 s".
QString duration(int seconds)
{
    return seconds % 60 == 0 ? QStringLiteral("%1 min").arg(seconds / 60) : QStringLiteral("%1 s").arg(seconds);
}

/*
 * The demo station as "./run.sh demo" starts it (station_demo: the
 * simulated controller and the station on the demo's workspace), on a
 * virtual screen, left alone on its login panel for \a seconds. The
 * station's process is counted after one minute (half the time, when
 * shorter) and at the end.
 */
QList<Row> idleDemo(int seconds, QList<Comparison> *comparisons)
{
    const int firstSeconds = std::min(60, seconds / 2);
    const QString span = duration(firstSeconds) + QStringLiteral(" to ") + duration(seconds);
    Row cpu { QStringLiteral("idle demo station: CPU, %1 (ms per second)").arg(span), {}, {} };
    Row wakes { QStringLiteral("idle demo station: context switches per second, %1").arg(span), {}, {} };
    Row memory { QStringLiteral("idle demo station: resident memory growth, %1 (%)").arg(span), {}, {} };
    Row whole { QStringLiteral("idle demo station: resident memory with its window (MiB)"), {}, {} };
    QTemporaryDir folder;
    QTemporaryDir sockets;
    StationTest::XServer screen;
    const quint16 port = StationTest::freeStationPort();
    if (!folder.isValid() || !sockets.isValid() || !screen.start() || port == 0) {
        cpu.note = QStringLiteral("no folder, screen or port");
        return { cpu };
    }
    QFile::setPermissions(sockets.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString commands = sockets.filePath(QStringLiteral("bin"));
    StationTest::writeSucceedingCommand(commands, QStringLiteral("timedatectl"));
    QProcessEnvironment environment = StationTest::stationProgramEnvironment(
        QProcessEnvironment::systemEnvironment(), commands, sockets.filePath(QStringLiteral("weston.ini")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    const QString socket = sockets.filePath(QStringLiteral("ui.sock"));
    demo.start(StationTest::buildPath(QStringLiteral(STATION_DEMO_FILE)),
        { QStringLiteral("--folder"), folder.path(), QStringLiteral("--port"), QString::number(port),
            QStringLiteral("--uiAutomationSocket=") + socket });
    WindowDriver window;
    const bool up = window.connectTo(socket, 3 * StationTest::c_eventuallyMs)
        && window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
            2 * StationTest::c_eventuallyMs);
    // Nothing but the station itself from here on: the test's end of the channel goes.
    window.disconnect();
    const qint64 station = up ? childNamed(demo.processId(), QStringLiteral("stationapp")) : 0;
    if (!station) {
        cpu.note = QStringLiteral("the demo did not come up: ") + QString::fromUtf8(demo.readAll().right(2000));
        demo.kill();
        demo.waitForFinished(5000);
        return { cpu };
    }
    const auto waitSeconds = [&demo](int until, qint64 since) {
        return waitUntil([&] { return demo.state() == QProcess::NotRunning || msBetween(since, nowNs()) >= until * 1000.0; },
            until * 1000 + 60000);
    };
    const qint64 started = nowNs();
    waitSeconds(firstSeconds, started);
    const ProcessSample first = sampleProcess(station);
    waitSeconds(seconds, started);
    const ProcessSample last = sampleProcess(station);
    const bool stillThere = demo.state() == QProcess::Running;
    ::kill(pid_t(demo.processId()), SIGTERM);
    demo.waitForFinished(30000);
    if (!stillThere || last.at == first.at) {
        cpu.note = QStringLiteral("the demo ended before its time");
        return { cpu };
    }
    const double counted = msBetween(first.at, last.at) / 1000.0;
    cpu.milliseconds = { 1000.0 * (last.cpuSeconds - first.cpuSeconds) / counted };
    cpu.note = QStringLiteral("%1 s of CPU in %2 s").arg(last.cpuSeconds - first.cpuSeconds, 0, 'f', 2).arg(counted, 0, 'f', 0);
    wakes.milliseconds = { double(last.voluntary + last.involuntary - first.voluntary - first.involuntary) / counted };
    QStringList byThread;
    for (auto it = last.switchesByThread.cbegin(); it != last.switchesByThread.cend(); ++it) {
        const double rate = double(it.value() - first.switchesByThread.value(it.key())) / counted;
        if (rate >= 0.05)
            byThread << QStringLiteral("%1 %2/s").arg(it.key()).arg(rate, 0, 'f', 1);
    }
    wakes.note = QStringLiteral("voluntary %1, involuntary %2; by thread: %3")
                     .arg(last.voluntary - first.voluntary)
                     .arg(last.involuntary - first.involuntary)
                     .arg(byThread.join(QStringLiteral(", ")));
    memory.milliseconds = { 100.0 * (last.residentMiB - first.residentMiB) / first.residentMiB };
    memory.note = QStringLiteral("%1 MiB after %2, %3 MiB after %4")
                      .arg(first.residentMiB, 0, 'f', 1).arg(duration(firstSeconds))
                      .arg(last.residentMiB, 0, 'f', 1).arg(duration(seconds));
    whole.milliseconds = { last.residentMiB };
    whole.note = QStringLiteral("proportional set %1 MiB").arg(last.proportionalMiB, 0, 'f', 1);
    // One core's 1 %: 10 ms of CPU per second.
    comparisons->append({ QStringLiteral("idle demo station: CPU (ms per s) / 1 % of one core"), cpu.milliseconds.value(0),
        10.0, QStringLiteral("<= 1") });
    comparisons->append({ QStringLiteral("idle demo station: resident memory growth (%) / 2 %"), memory.milliseconds.value(0),
        2.0, QStringLiteral("<= 1") });
    return { cpu, wakes, memory, whole };
}

int optionValue(const QStringList &arguments, const QString &option, int fallback)
{
    const int index = arguments.indexOf(option);
    bool ok = false;
    const int value = index >= 0 ? arguments.value(index + 1).toInt(&ok) : 0;
    return ok && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!Bench::useHomeOfItsOwn(home))
        return 1;
    QCoreApplication application(argc, argv);
    if (!qEnvironmentVariableIsSet("STATION_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList arguments = application.arguments();
    const int results = optionValue(arguments, QStringLiteral("--results"), 100);
    // "--idle-seconds" for a short look, the smoke test's.
    const int idleSeconds = optionValue(arguments, QStringLiteral("--idle-seconds"),
        60 * optionValue(arguments, QStringLiteral("--idle-minutes"), 10));

    QList<Row> rows;
    QList<Comparison> comparisons;
    int status = 0;
    if (results > 0) {
        ScreenBench bench;
        const int grab = arguments.indexOf(QStringLiteral("--grab"));
        if (grab >= 0)
            bench.grabInto(arguments.value(grab + 1));
        QString why;
        if (!bench.start(&why)) {
            rows.append({ QStringLiteral("result to its verdict drawn"), {}, why });
            status = 1;
        } else {
            const QList<Row> pushed = bench.pushed(results, &why);
            const QList<Row> polled = pushed.isEmpty() ? QList<Row>() : bench.polled(results, &why);
            if (pushed.isEmpty() || polled.isEmpty()) {
                rows.append({ QStringLiteral("result to its verdict drawn"), {}, why });
                status = 1;
            }
            rows << pushed << polled;
            // A verdict that was not drawn ends the rows early: their note says where.
            for (const QList<Row> *run : { &pushed, &polled }) {
                if (!run->isEmpty() && run->first().milliseconds.size() < results)
                    status = 1;
            }
            if (!pushed.isEmpty()) {
                comparisons.append({ QStringLiteral("pushed result to its verdict drawn, p99 / 50 ms"), Bench::p99(pushed.at(0)),
                    50.0, QStringLiteral("<= 1") });
                comparisons.append({ QStringLiteral("frame of the page, pushed run, p99 / 16.7 ms"), Bench::p99(pushed.at(2)),
                    1000.0 / 60, QStringLiteral("<= 1") });
            }
            if (!polled.isEmpty()) {
                const double poll = bench.pollPeriodMs();
                rows.append({ QStringLiteral("the station's poll period of the Quendo result block"), { poll }, {} });
                comparisons.append({ QStringLiteral("polled result to its verdict drawn, p99 / (poll period + 50 ms)"),
                    Bench::p99(polled.at(0)), poll + 50.0, QStringLiteral("<= 1") });
                comparisons.append({ QStringLiteral("frame of the page, polled run, p99 / 16.7 ms"), Bench::p99(polled.at(2)),
                    1000.0 / 60, QStringLiteral("<= 1") });
            }
            if (!bench.stop())
                rows.append({ QStringLiteral("station stop"), {}, QStringLiteral("did not end well") });
        }
    }
    if (idleSeconds > 0) {
        const QList<Row> idle = idleDemo(idleSeconds, &comparisons);
        // A single row is the note of a demo that did not come up or stay.
        if (idle.size() == 1)
            status = 1;
        rows << idle;
    }
    Bench::printTable(rows);
    Bench::printComparisons(comparisons);
    QTextStream(stdout) << "\nRenderer: Qt Quick's software back-end (QT_QUICK_BACKEND=software, its render loop on the "
                           "GUI thread) on Xvfb, 1920x1080x24.\n";
    return status;
}
