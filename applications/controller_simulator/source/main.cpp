// controller_simulator: a Quendo screwdriver controller in software, on
// Modbus TCP at 127.0.0.1, with the operator's hand on the trigger. The
// demo station runs its tool chain against it.
//
//   controller_simulator [--port <n>] [--nok-file <path>] [--trigger-delay <ms>] [--exit-with-parent]
//
// Ends cleanly on SIGINT and SIGTERM (status 0); status 1 when the port
// cannot be listened on, 2 on a wrong command line.
#include "automatic_trigger.h"

#include <utilities/logging/d_utilities_log.h>
#include <controller_simulation/quendo_controller.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using ControllerSimulation::QuendoController;
using ControllerSimulator::AutomaticTrigger;

// Above 1023, so an ordinary user may listen on it, unlike the standard Modbus port 502.
constexpr quint16 c_defaultPort = 5020;

// The presets of the demo: program, target torque in N·m, target angle.
struct DemoPreset
{
    int program;
    double torque;
    // Degrees. With 0 or less, AutomaticTrigger::tighten() would take 180° instead.
    int angle;
};
// Program 1, for example, gives OK results from 4.41 to 4.59 N·m and from 170° up to 190°. While
// the NOK file exists it gives 2.61 to 2.79 N·m and 90°.
constexpr DemoPreset c_presets[] = { { 1, 4.5, 180 }, { 2, 6.0, 210 }, { 3, 2.5, 120 }, { 4, 8.0, 240 } };

/*!
 * SIGINT and SIGTERM as a readable file descriptor: blocked in every
 * thread (the mask is set before any thread starts), read in the event
 * loop. -1 when it cannot be set up.
 */
int quitSignalsDescriptor()
{
    sigset_t quitSet;
    sigemptyset(&quitSet);
    sigaddset(&quitSet, SIGINT);
    sigaddset(&quitSet, SIGTERM);
    // A blocked signal stays pending until it is read from the descriptor. Unblocked, its default
    // action would end the process before main() could stop the trigger and the controller.
    if (pthread_sigmask(SIG_BLOCK, &quitSet, nullptr) != 0)
        return -1;
    // Non-blocking, because the reader in main() reads until nothing is left and must not hang in
    // the event loop. Closed on exec, so that a program started from here does not inherit it.
    return signalfd(-1, &quitSet, SFD_NONBLOCK | SFD_CLOEXEC);
}

QString lockText(bool free)
{
    return free ? QStringLiteral("free to fasten") : QStringLiteral("locked");
}

} // namespace

int main(int argc, char *argv[])
{
    // A new thread inherits the signal mask of the one that creates it, so this comes before Qt or
    // the controller can start any. A thread with the signals unblocked could take one with its
    // default action.
    const int quitSignals = quitSignalsDescriptor();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("controller_simulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A Quendo screwdriver controller in software, on Modbus TCP at 127.0.0.1: the station frees "
        "the screwdriver, the simulator tightens as an operator would."));
    parser.addHelpOption();
    // The value name "n" makes the option take a value. The default is returned by value() when
    // the option is absent, so one check below serves both cases.
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("The Modbus TCP port (default %1).").arg(c_defaultPort), QStringLiteral("n"),
        QString::number(c_defaultPort));
    const QCommandLineOption nokOption(QStringLiteral("nok-file"),
        QStringLiteral("While this file exists, every tightening is NOK."), QStringLiteral("path"));
    const QCommandLineOption delayOption(QStringLiteral("trigger-delay"),
        QStringLiteral("The operator's time between the screwdriver freed and the tightening (default %1 ms).")
            .arg(AutomaticTrigger::c_defaultTriggerDelayMs),
        QStringLiteral("ms"), QString::number(AutomaticTrigger::c_defaultTriggerDelayMs));
    const QCommandLineOption parentOption(QStringLiteral("exit-with-parent"),
        QStringLiteral("End when the program that started this one ends."));
    parser.addOptions({ portOption, nokOption, delayOption, parentOption });
    parser.process(application);

    bool portValid = false;
    const uint port = parser.value(portOption).toUInt(&portValid);
    bool delayValid = false;
    const int delay = parser.value(delayOption).toInt(&delayValid);
    // The range is checked on the wider type, before the cast to quint16 below: 70000 would
    // otherwise become port 4464. Text that is no number, or a negative port, fails in toUInt(). A
    // delay of 0 is allowed and tightens at the first look that finds the station listening.
    if (!portValid || port == 0 || port > 65535 || !delayValid || delay < 0) {
        D_PLAIN_LOG(critical) << "controller_simulator: wrong --port or --trigger-delay";
        return 2;
    }
    if (parser.isSet(parentOption)) {
        // Asked before the parent may have gone: a parent already gone ends us too.
        const pid_t parent = getppid();
        // The kernel sends SIGTERM only for a parent that ends after prctl(). If it ends between
        // the two getppid() calls, this process gets another parent and the ids differ, so it ends
        // here. A later SIGTERM arrives through the signal descriptor and ends the event loop as
        // usual.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            return 0;
    }

    // The presets are set before start(), so they are in place when the controller begins to
    // listen.
    QuendoController controller;
    for (const DemoPreset &preset : c_presets)
        controller.setPreset(preset.program, preset.torque, preset.angle);
    if (!controller.start(quint16(port))) {
        D_PLAIN_LOG(critical) << qUtf8Printable(
            QStringLiteral("controller_simulator: cannot listen on 127.0.0.1:%1 (is the port taken?)").arg(port));
        return 1;
    }

    // The trigger keeps a reference to the controller. Declared after it, it is destroyed first.
    AutomaticTrigger trigger(controller);
    trigger.setTriggerDelayMs(delay);
    // Empty when the option is absent, and then no file is looked for. Otherwise the file is
    // checked at each tightening, so creating or removing it changes the verdict while the
    // simulator runs.
    trigger.setNokFile(parser.value(nokOption));
    QObject::connect(&trigger, &AutomaticTrigger::programSelected, [](int program) {
        D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral("controller_simulator: program %1 selected").arg(program));
    });
    // The trigger starts out as locked, so a screwdriver locked from the start is not reported.
    // The first line of this kind says that it is free.
    QObject::connect(&trigger, &AutomaticTrigger::lockChanged, [](bool free) {
        D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral("controller_simulator: screwdriver %1").arg(lockText(free)));
    });
    // Two decimals show the torque in full, since the trigger has already rounded it to whole
    // hundredths of a newton-metre.
    QObject::connect(&trigger, &AutomaticTrigger::tightened, [](int counter, bool ok, double torque, int angle) {
        D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral("controller_simulator: tightening %1 %2: %3 N·m, %4°")
                                                .arg(counter)
                                                .arg(ok ? QStringLiteral("OK") : QStringLiteral("NOK"))
                                                .arg(torque, 0, 'f', 2)
                                                .arg(angle));
    });
    // The timer needs the event loop, so the first look comes only once exec() runs.
    trigger.start();

    std::unique_ptr<QSocketNotifier> quitNotifier;
    if (quitSignals >= 0) {
        quitNotifier = std::make_unique<QSocketNotifier>(quitSignals, QSocketNotifier::Read);
        QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, [quitSignals] {
            signalfd_siginfo received {};
            // Each read takes one whole signal record. The loop empties the descriptor, which
            // would otherwise stay readable and activate the notifier again; it ends when the
            // non-blocking read finds nothing more.
            while (::read(quitSignals, &received, sizeof received) == sizeof received) {
            }
            QCoreApplication::quit();
        });
    }

    // The port is filled in first and the path last, so a path that itself contains %1 or %2 is
    // printed as it stands.
    D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral(
        "controller_simulator: a Quendo controller listens on 127.0.0.1:%1; tightenings are %2")
                                            .arg(port)
                                            .arg(parser.value(nokOption).isEmpty()
                                                    ? QStringLiteral("OK")
                                                    : QStringLiteral("NOK while %1 exists").arg(parser.value(nokOption))));
    // Returns 0 after quit(), which becomes the exit status. The trigger then stops before the
    // controller it looks at.
    const int result = application.exec();
    trigger.stop();
    controller.stop();
    D_PLAIN_LOG(info) << "controller_simulator: stopped";
    return result;
}
