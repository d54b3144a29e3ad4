// A station process for the exit tests: it builds the application over a
// station folder of its own, asks it to restart the application at once and
// returns what its event loop returns. "blocked" hangs the clean-up (an
// event loop that nobody ends, as a tool that never disconnects would) under
// a shortened watchdog.
#include <station/shell/tests/application/application_station.h>

#include <station/shell/application/shutdown_sequence.h>
#include <station/common/system/system.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <optional>

namespace {

constexpr int c_shortWatchdogMs = 500;

} // namespace

int main(int argc, char *argv[])
{
    QApplication qtApplication(argc, argv);
    const bool blocked = argc > 1 && std::strcmp(argv[1], "blocked") == 0;

    ApplicationTest::ApplicationStation station;
    if (!station.isValid())
        return 2;
    Application *application = station.makeApplication();
    // Lives until the process returns, past the clean-up it bounds.
    std::optional<StationTimings::Override> shortWatchdog;
    if (blocked) {
        shortWatchdog.emplace(StationTimings::Override::Entries {
            { StationApplication::ShutdownSequence::WatchdogIntervalTiming, c_shortWatchdogMs } });
        StationApplication::ShutdownSequence::setCleanupHook([] {
            QEventLoop hung;
            hung.exec();
        });
    }
    QTimer::singleShot(0, application, [application] { application->quitApplication(System::CeCmSoftReboot); });
    return QApplication::exec();
}
