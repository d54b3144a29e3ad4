#include <wrench_tool/d_locking_timing.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace WrenchTool {

namespace {

constexpr int c_busyCheckIntervalMs = 500;
constexpr int c_busyCheckAttempts = 10;

// Read on the plug-in instances' threads, set on the test's.
std::atomic<int> s_busyCheckIntervalMs { c_busyCheckIntervalMs };
QMutex s_observerMutex;
DLockingTiming::CheckObserver s_observer;

} // namespace

int DLockingTiming::busyCheckIntervalMs()
{
    return s_busyCheckIntervalMs;
}

int DLockingTiming::busyCheckAttempts()
{
    return c_busyCheckAttempts;
}

void DLockingTiming::setBusyCheckIntervalMs(int ms)
{
    s_busyCheckIntervalMs = ms;
}

void DLockingTiming::setCheckObserver(const CheckObserver &observer)
{
    QMutexLocker locker(&s_observerMutex);
    s_observer = observer;
}

void DLockingTiming::observeCheck(DAbstractPlugin *tool, int attempt)
{
    CheckObserver observer;
    {
        QMutexLocker locker(&s_observerMutex);
        observer = s_observer;
    }
    if (observer)
        observer(tool, attempt);
}

void DLockingTiming::restoreDefaults()
{
    s_busyCheckIntervalMs = c_busyCheckIntervalMs;
    setCheckObserver(CheckObserver());
}

} // namespace WrenchTool
