#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <test_support/tree_paths.h>

/*!
 * The fake mount, umount and ping programs of fake_share_programs/, copied
 * into a temporary bin folder put first on PATH for the life of the object.
 * Each fake appends its call to log(); the mount also records the
 * credentials file it was given into credentialsSeen(), and mount and
 * umount edit the fake mount table at mountTablePath(). FAKE_MOUNT_SLEEP
 * makes the mount hang for that many seconds; FAKE_MOUNT_DELAY makes it
 * wait that long before it ends as the other variables say.
 */
class FakeSharePrograms
{
public:
    static QStringList programs() { return { QStringLiteral("mount"), QStringLiteral("umount"), QStringLiteral("ping") }; }

    FakeSharePrograms()
        : m_previousPath(qgetenv("PATH"))
    {
        m_bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(m_bin);
        for (const QString &program : programs()) {
            const QString target = m_bin + QLatin1Char('/') + program;
            QFile::copy(
                StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/fake_share_programs/")) + program,
                target);
            QFile::setPermissions(target, QFile::Permissions(0x7755));
        }
        qputenv("PATH", QFile::encodeName(m_bin) + ':' + m_previousPath);
        qputenv("FAKE_LOG", QFile::encodeName(logPath()));
        qputenv("FAKE_CREDENTIALS", QFile::encodeName(credentialsPath()));
        qputenv("FAKE_MOUNT_TABLE", QFile::encodeName(mountTablePath()));
        qputenv("FAKE_MOUNT_PID", QFile::encodeName(mountPidPath()));
        reset();
    }

    ~FakeSharePrograms() { qputenv("PATH", m_previousPath); }

    FakeSharePrograms(const FakeSharePrograms &) = delete;
    FakeSharePrograms &operator=(const FakeSharePrograms &) = delete;

    //! Whether every program name now finds its fake, and nothing else.
    bool isActive() const
    {
        for (const QString &program : programs()) {
            if (QStandardPaths::findExecutable(program) != m_bin + QLatin1Char('/') + program)
                return false;
        }
        return true;
    }

    //! Empties the records and the mount table, and gives the fakes their default behaviour.
    void reset()
    {
        QFile::remove(mountPidPath());
        for (const QString &path : { logPath(), credentialsPath(), mountTablePath() }) {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        qputenv("FAKE_PING", "ok");
        qputenv("FAKE_MOUNT_EXIT", "0");
        qputenv("FAKE_UMOUNT_EXIT", "0");
        qunsetenv("FAKE_STDERR");
        qunsetenv("FAKE_UMOUNT_SLEEP");
        qunsetenv("FAKE_MOUNT_SLEEP");
        qunsetenv("FAKE_MOUNT_DELAY");
        qunsetenv("FAKE_MOUNT_LINGER");
    }

    QString bin() const { return m_bin; }
    QString folder() const { return m_dir.path(); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }
    QString credentialsPath() const { return m_dir.filePath(QStringLiteral("credentials.seen")); }
    QString mountTablePath() const { return m_dir.filePath(QStringLiteral("mounts")); }
    //! Where a mount made to hang (FAKE_MOUNT_SLEEP) writes its process id.
    QString mountPidPath() const { return m_dir.filePath(QStringLiteral("mount.pid")); }

    //! The recorded calls, one a line: "<program> [arg] [arg]…" (ping adds "LC_ALL=…").
    QStringList calls(const QString &program = QString()) const
    {
        QStringList result;
        const QStringList lines = QString::fromUtf8(read(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (program.isEmpty() || line.startsWith(program + QLatin1Char(' ')))
                result.append(line);
        }
        return result;
    }

    QStringList credentialsSeen() const
    {
        return QString::fromUtf8(read(credentialsPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QByteArray mountTable() const { return read(mountTablePath()); }

    //! The process id of the hanging mount, or 0.
    qint64 hangingMountPid() const { return read(mountPidPath()).trimmed().toLongLong(); }

private:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_bin;
    QByteArray m_previousPath;
};
