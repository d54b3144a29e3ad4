#include <utilities/storage/directory_checker.h>

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_probeMutex;
DirectoryChecker::Probe s_probe;

DirectoryChecker::Probe currentProbe()
{
    QMutexLocker locker(&s_probeMutex);
    return s_probe ? s_probe : DirectoryChecker::Probe(&DirectoryChecker::defaultProbe);
}

} // namespace

DirectoryChecker::DirectoryChecker(const QString &path)
    : m_path(path)
{
}

bool DirectoryChecker::defaultProbe(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return false;
    const QString canonical = info.canonicalFilePath();
    return !canonical.isEmpty() && QFileInfo::exists(canonical);
}

void DirectoryChecker::setProbe(Probe probe)
{
    QMutexLocker locker(&s_probeMutex);
    s_probe = std::move(probe);
}

void DirectoryChecker::checkMounting()
{
    // Copied out of the lock: the probe may block for as long as a hung
    // mount takes, and must not hold up a change of probe.
    const Probe probe = currentProbe();
    emit directoryChecked(probe(m_path));
}
