#include <wrench_tool/d_locking_timing.h>

#include <QMutex>
#include <QMutexLocker>

namespace WrenchTool {

namespace {

// Set on the test's thread, run on the plug-in instances'.
QMutex s_observerMutex;
DLockingTiming::CheckObserver s_observer;

} // namespace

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

} // namespace WrenchTool
