/*
 * Watches one folder through a Directory object and emits mountStateChanged() when the mounted
 * state differs from the last one reported; setMountDir() replaces that object for each new
 * folder.
 */
#include <utilities/storage/d_mounted_directory_watcher.h>

#include <utilities/storage/directory.h>

DMountedDirectoryWatcher::DMountedDirectoryWatcher(QObject *parent)
    : QObject(parent)
{
}

DMountedDirectoryWatcher::DMountedDirectoryWatcher(const QString &mountDir, QObject *parent)
    : QObject(parent)
{
    setMountDir(mountDir);
}

DMountedDirectoryWatcher::~DMountedDirectoryWatcher()
{
    if (m_directory)
        m_directory->deleteLater();
}

void DMountedDirectoryWatcher::setMountDir(const QString &mountDir)
{
    if (mountDir == m_mountDir)
        return;
    if (m_directory) {
        // Its last results must not reach this watcher under the new folder's name.
        m_directory->disconnect(this);
        m_directory->deleteLater();
        m_directory.clear();
    }
    m_mountDir = mountDir;
    if (mountDir.isEmpty())
        return;

    // Created without a parent, so this class has to delete it.
    m_directory = new Directory(CheckIntervalMs, QString());
    connect(
        m_directory.data(), &Directory::directoryMountingChanged, this, &DMountedDirectoryWatcher::sltDirectoryChanged);
    // Set after the connection, so that a change signalled while the path is being set is not
    // lost.
    m_directory->setPath(mountDir);
}

void DMountedDirectoryWatcher::sltDirectoryChanged(bool isMounted)
{
    if (isMounted == m_mountingState)
        return;
    m_mountingState = isMounted;
    emit mountStateChanged(isMounted, m_mountDir);
}
