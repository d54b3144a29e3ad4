#pragma once

#include <configuration/folder.h>
#include <configuration/i_share_manager.h>

#include <QList>
#include <QPointer>
#include <QString>

namespace SysconfigTest {

/*!
 * A share manager that mounts nothing: the test tells it what the share
 * does. mount() creates the mount-point directory and reports the share
 * mounted, as a real mount would; its destruction, which stands for the
 * unmount, is counted by the factory.
 */
class FakeShareManager : public IShareManager
{
    Q_OBJECT

public:
    //! What a manager does when it is started.
    enum class Behaviour {
        Silent, //!< nothing: the test drives it
        MountOnStart, //!< detects, answers and mounts on the next turn of the event loop
        FailOnStart, //!< three failed attempts, then the permanent failure
    };

    FakeShareManager(const Settings &settings, Behaviour behaviour, QObject *parent);
    ~FakeShareManager() override;

    bool isMounted() const override { return m_mounted; }
    const Settings &settings() const { return m_settings; }
    int startCount() const { return m_startCount; }
    int retryCount() const { return m_retryCount; }

    //! Creates the mount point and reports the share mounted.
    void mount();
    //! Reports the share mounted while its mount-point directory is missing.
    void mountWithoutDirectory();
    //! Reports the share gone; the directory stays.
    void drop();
    void failPermanently(const QString &reason);

public slots:
    void start() override;
    void umountShare() override;
    void retryConnection() override;

private:
    Settings m_settings;
    Behaviour m_behaviour;
    bool m_mounted = false;
    int m_startCount = 0;
    int m_retryCount = 0;
};

/*!
 * Installs itself as Folder's share-manager factory for its lifetime and
 * keeps every manager it made.
 */
class FakeShareManagerFactory
{
public:
    explicit FakeShareManagerFactory(FakeShareManager::Behaviour behaviour = FakeShareManager::Behaviour::Silent);
    ~FakeShareManagerFactory();

    void setBehaviour(FakeShareManager::Behaviour behaviour) { m_behaviour = behaviour; }
    //! Every manager made, in order; destroyed ones read as null.
    const QList<QPointer<FakeShareManager>> &managers() const { return m_managers; }
    //! The latest manager, null when none is alive.
    FakeShareManager *last() const { return m_managers.isEmpty() ? nullptr : m_managers.last().data(); }
    //! The latest live manager of the share named \a aliasName, null when none.
    FakeShareManager *latestFor(const QString &aliasName) const;
    int createdCount() const { return m_managers.size(); }
    int destroyedCount() const;

private:
    FakeShareManager::Behaviour m_behaviour;
    QList<QPointer<FakeShareManager>> m_managers;
};

} // namespace SysconfigTest
