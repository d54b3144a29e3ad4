/*
 * Simulates a share manager for tests: state changes are triggered by the test or by the chosen
 * behaviour and reach Folder through the usual signals. The factory hooks itself into Folder and
 * tracks the managers through QPointers, which turn null when a manager is destroyed.
 */
#include "fake_share_manager.h"

#include <QDir>
#include <QTimer>

namespace SysconfigTest {

FakeShareManager::FakeShareManager(const Settings &settings, Behaviour behaviour, QObject *parent)
    : IShareManager(parent)
    , m_settings(settings)
    , m_behaviour(behaviour)
{
}

FakeShareManager::~FakeShareManager() = default;

void FakeShareManager::mount()
{
    QDir().mkpath(m_settings.mountPoint);
    // The directory and the flag must both be in place before the signal, since Folder checks them
    // while handling it.
    m_mounted = true;
    emit connectionChanged(m_settings.mountPoint, true);
}

void FakeShareManager::mountWithoutDirectory()
{
    m_mounted = true;
    emit connectionChanged(m_settings.mountPoint, true);
}

void FakeShareManager::drop()
{
    m_mounted = false;
    emit connectionChanged(m_settings.mountPoint, false);
}

void FakeShareManager::failPermanently(const QString &reason)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        emit mountAttemptStarted(attempt, 3);
        emit mountAttemptFailed(attempt, 3, reason);
    }
    emit permanentMountFailure(reason);
}

void FakeShareManager::start()
{
    ++m_startCount;
    switch (m_behaviour) {
    case Behaviour::Silent:
        break;
    case Behaviour::MountOnStart:
        // The zero timer lets start() return before any signal is emitted. With this as context,
        // nothing fires once the manager is destroyed.
        QTimer::singleShot(0, this, [this] {
            emit serverDetectionStarted();
            emit serverResponded();
            emit mountAttemptStarted(1, 3);
            mount();
        });
        break;
    case Behaviour::FailOnStart:
        QTimer::singleShot(0, this, [this] { failPermanently(QStringLiteral("access denied")); });
        break;
    }
}

// Emits nothing. rmdir() removes only an empty directory, so one with files in it survives and can
// still be renamed by Folder.
void FakeShareManager::umountShare()
{
    m_mounted = false;
    QDir().rmdir(m_settings.mountPoint);
}

void FakeShareManager::retryConnection()
{
    ++m_retryCount;
    emit serverDetectionStarted();
}

FakeShareManagerFactory::FakeShareManagerFactory(FakeShareManager::Behaviour behaviour)
    : m_behaviour(behaviour)
{
    // The lambda captures this, so the factory object must stay alive while installed; its
    // destructor uninstalls it.
    Folder::setShareManagerFactory([this](const IShareManager::Settings &settings, QObject *parent) {
        auto *manager = new FakeShareManager(settings, m_behaviour, parent);
        m_managers.append(manager);
        return manager;
    });
}

FakeShareManagerFactory::~FakeShareManagerFactory()
{
    Folder::setShareManagerFactory({});
}

FakeShareManager *FakeShareManagerFactory::latestFor(const QString &aliasName) const
{
    // Searches from the newest to the oldest and skips destroyed managers. The alias compared is
    // the one given at creation.
    for (auto manager = m_managers.crbegin(); manager != m_managers.crend(); ++manager) {
        if (*manager && (*manager)->settings().aliasName == aliasName)
            return *manager;
    }
    return nullptr;
}

// Folder releases managers with deleteLater(), so the count rises only after the event loop has
// handled the deletion.
int FakeShareManagerFactory::destroyedCount() const
{
    int count = 0;
    for (const QPointer<FakeShareManager> &manager : m_managers) {
        if (!manager)
            ++count;
    }
    return count;
}

} // namespace SysconfigTest
