#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace StationQmlTest {

// A fake whose calls a test reads back: each call is one line of
// "calls", "function(argument)", in the order made.
class RecordingFake : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit RecordingFake(QObject *parent = nullptr);

    QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls();

Q_SIGNALS:
    void callsChanged();

protected:
    void record(const QString &function, const QString &argument);
    // Records the import of the file at path and answers its stored name,
    // as the real back-ends do; a file whose name begins with "unreadable"
    // is refused with an empty name.
    QString recordImport(const QString &function, const QString &path);

private:
    QStringList m_calls;
};

// Stands for the storage folders ("directories"). A file counts as an
// external one when it lies under networkRoot; the network location of a
// file is the map the test sets.
class FakeDirectories : public RecordingFake
{
    Q_OBJECT
    Q_PROPERTY(QString networkRoot MEMBER m_networkRoot)
    Q_PROPERTY(QVariantMap networkLocation MEMBER m_networkLocation)
    Q_PROPERTY(QString mountPath MEMBER m_mountPath)
    Q_PROPERTY(QString aliasName MEMBER m_aliasName)
    // How many external folders each role has, for the choosers that offer external files.
    Q_PROPERTY(int externalAliasesCount MEMBER m_externalAliasesCount)
    // The storages and the synchronisation the notification bar shows.
    Q_PROPERTY(int connectedNetworkStorageNbr MEMBER m_connectedNetwork NOTIFY storagesChanged)
    Q_PROPERTY(int configuredNetworkStorageNbr MEMBER m_configuredNetwork NOTIFY storagesChanged)
    Q_PROPERTY(int connectedRemovableStorageNbr MEMBER m_connectedRemovable NOTIFY storagesChanged)
    Q_PROPERTY(int configuredRemovableStorageNbr MEMBER m_configuredRemovable NOTIFY storagesChanged)
    Q_PROPERTY(bool removableStorageAvailable MEMBER m_removableAvailable NOTIFY storagesChanged)
    Q_PROPERTY(bool hasSynchronizedDistantFolder MEMBER m_hasSynchronized NOTIFY storagesChanged)
    Q_PROPERTY(QObject *syncManager MEMBER m_syncManager CONSTANT)

public:
    explicit FakeDirectories(QObject *parent = nullptr);

    Q_INVOKABLE void retryFolderConnection(const QString &aliasName);

    Q_INVOKABLE QString uriToPath(const QString &uri) const;
    Q_INVOKABLE bool isFileMatchingMode(const QString &filePath, bool isExternalMode) const;
    Q_INVOKABLE QVariantMap getWindowsNetworkPath(const QString &path);
    Q_INVOKABLE QString getAddressFromPath(const QString &path) const;
    Q_INVOKABLE QString getPathRelativeToItsAlias(const QString &path) const;
    Q_INVOKABLE QString getFolderPathFromAlias(const QString &alias);
    Q_INVOKABLE int externalAliasesCountForRole(const QString &role) const;

private:
    QString m_networkRoot = QStringLiteral("/net/share");
    QVariantMap m_networkLocation;
    QString m_mountPath = QStringLiteral("/data/media");
    QString m_aliasName = QStringLiteral("media");
    int m_externalAliasesCount = 0;
    int m_connectedNetwork = 0;
    int m_configuredNetwork = 0;
    int m_connectedRemovable = 0;
    int m_configuredRemovable = 0;
    bool m_removableAvailable = false;
    bool m_hasSynchronized = false;
    QObject *m_syncManager = nullptr;

Q_SIGNALS:
    void storagesChanged();
};

// Stands for the synchronisation manager behind "directories.syncManager":
// its four counts, set by the test.
class FakeSyncManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int inProgressCount MEMBER m_inProgress NOTIFY countsChanged)
    Q_PROPERTY(int pendingCount MEMBER m_pending NOTIFY countsChanged)
    Q_PROPERTY(int errorCount MEMBER m_error NOTIFY countsChanged)
    Q_PROPERTY(int doneCount MEMBER m_done NOTIFY countsChanged)

public:
    using QObject::QObject;

Q_SIGNALS:
    void countsChanged();

private:
    int m_inProgress = 0;
    int m_pending = 0;
    int m_error = 0;
    int m_done = 0;
};

// Stands for the sequence editor ("editor") and its external links.
class FakeEditor : public RecordingFake
{
    Q_OBJECT

public:
    using RecordingFake::RecordingFake;

    Q_INVOKABLE void addExternalLink(const QVariantMap &linkInfo);
    Q_INVOKABLE void deleteExternalLink(const QString &name);
    Q_INVOKABLE void checkProjectModified();
};

// Stands for the edited sequence ("sequence"): files taken into it answer
// their stored name.
class FakeSequence : public RecordingFake
{
    Q_OBJECT

public:
    using RecordingFake::RecordingFake;

    Q_INVOKABLE QString addScriptFile(const QString &path);
    Q_INVOKABLE QString addBackupFile(const QString &path);
    Q_INVOKABLE QString addMediaFile(const QString &path);
};

// Stands for the system configuration ("beConfig"): report templates and
// the company logo.
class FakeBeConfig : public RecordingFake
{
    Q_OBJECT
    Q_PROPERTY(QString appName MEMBER m_appName CONSTANT)
    Q_PROPERTY(bool displayDate MEMBER m_displayDate NOTIFY displayChanged)
    Q_PROPERTY(bool displaySeconds MEMBER m_displaySeconds NOTIFY displayChanged)

public:
    using RecordingFake::RecordingFake;

    Q_INVOKABLE QString addTemplateFile(const QString &path);
    Q_INVOKABLE QString addCompanyLogo(const QString &path);

Q_SIGNALS:
    void displayChanged();

private:
    QString m_appName = QStringLiteral("Station");
    bool m_displayDate = false;
    bool m_displaySeconds = false;
};

} // namespace StationQmlTest
