#pragma once

#include <configuration/directories.h>
#include "fake_share_manager.h"
#include <utilities/configuration/pre_configuration_management.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

/*!
 * The folders configuration of the file browser tests: a real Directories
 * loaded from \a folders (the "folders" and "foldersRoles" of a system
 * configuration) with the real synchronisation manager, its tracking
 * database in a folder of its own, and network shares that never mount.
 *
 * The storage roots must be set first (SysconfigTest::useStorageRoots()).
 */
class BrowserTestFolders
{
public:
    explicit BrowserTestFolders(const char *folders)
        : shares(SysconfigTest::FakeShareManager::Behaviour::Silent)
        , directories(sync.filePath("sync_tracker.db"), sync.filePath("trash"), QString(), 60000, QStringList())
    {
        QJsonValue configuration(QJsonDocument::fromJson(folders).object());
        directories.loadSettings(configuration);
    }

    QString trackingDatabasePath() const { return sync.filePath("sync_tracker.db"); }
    //! The root of the internal folder whose path is \a path.
    static QString internalRoot(const QString &path)
    {
        return PreConfiguration::getInternalStorageDirectoryPath() + '/' + path;
    }

    QTemporaryDir sync;
    SysconfigTest::FakeShareManagerFactory shares;
    Directories directories;
};
