/*
 * Lets Folder drive a WindowsShareManager through the IShareManager interface. Calls are passed
 * down to the wrapped manager and its signals are passed up unchanged, while the mounted state is
 * recorded on the way. Constructing the adapter only wires the two together; start() sets the
 * manager going.
 */
#include "windows_share_manager_adapter.h"

#include <utilities/network/windows_share_manager.h>

WindowsShareManagerAdapter::WindowsShareManagerAdapter(const Settings &settings, QObject *parent)
    : IShareManager(parent)
    , m_manager(new WindowsShareManager(settings.address, settings.domain, settings.identifier, settings.password,
          settings.sharePath, settings.mountPoint, settings.aliasName, settings.pollingIntervalMs, this))
{
    connect(m_manager, &WindowsShareManager::connectionChanged, this,
        [this](const QString &mountPoint, bool connected) {
            // Set before the signal goes out, because Folder's slot asks isMounted() while
            // handling it. In the reverse order a fresh mount would be taken for unmounted.
            m_mounted = connected;
            emit connectionChanged(mountPoint, connected);
        });
    connect(m_manager, &WindowsShareManager::serverDetectionStarted, this, &IShareManager::serverDetectionStarted);
    connect(m_manager, &WindowsShareManager::serverDetectionRetrying, this, &IShareManager::serverDetectionRetrying);
    connect(m_manager, &WindowsShareManager::serverResponded, this, &IShareManager::serverResponded);
    connect(m_manager, &WindowsShareManager::mountAttemptStarted, this, &IShareManager::mountAttemptStarted);
    connect(m_manager, &WindowsShareManager::mountAttemptFailed, this, &IShareManager::mountAttemptFailed);
    connect(m_manager, &WindowsShareManager::permanentMountFailure, this, &IShareManager::permanentMountFailure);
}

WindowsShareManagerAdapter::~WindowsShareManagerAdapter()
{
    // Deleted first and explicitly, so that its unmount runs while this
    // object is still whole and no late signal reaches a half-destroyed one.
    delete m_manager;
}

void WindowsShareManagerAdapter::start()
{
    m_manager->start();
}

// Does not touch m_mounted, which changes only when the manager emits connectionChanged.
void WindowsShareManagerAdapter::umountShare()
{
    m_manager->umountWindowsShare();
}

void WindowsShareManagerAdapter::retryConnection()
{
    m_manager->retryConnection();
}
