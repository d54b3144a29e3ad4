#pragma once

#include <sync/d_sync_manager.h>
#include "sync_test_fixture.h"
#include "sync_worker_hold.h"
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace SyncTest {

/*!
 * One station's synchronisation for one test function: a temporary folder
 * with "local/", "distant/" (the share), "trash/" and "sync_tracker.db", and
 * a manager on them with real threads and an interval long enough that the
 * periodic timer never interferes. The manager reaches its database under a
 * fixed connection name, so each test function builds and destroys its own.
 */
class ManagerFixture
{
public:
    ManagerFixture()
        : local(folder(QStringLiteral("local")))
        , distant(folder(QStringLiteral("distant")))
        , trash(m_root.filePath(QStringLiteral("trash")))
        , database(m_root.filePath(QStringLiteral("sync_tracker.db")))
    {
    }

    /*!
     * Builds the manager and, unless \a alias is empty, registers local/ and
     * distant/ under it. The default interval never lets the periodic timer
     * interfere.
     */
    DSyncManager *start(const QString &alias = QStringLiteral("res"), int intervalMs = 600000)
    {
        manager = std::make_unique<DSyncManager>(database, trash, intervalMs,
            QStringList { QStringLiteral("*-journal"), QStringLiteral("*-shm"), QStringLiteral("*-wal") });
        errors = std::make_unique<QSignalSpy>(manager.get(), &DSyncManager::errorOccurred);
        started = std::make_unique<QSignalSpy>(manager.get(), &DSyncManager::syncStarted);
        completed = std::make_unique<QSignalSpy>(manager.get(), &DSyncManager::syncCompleted);
        if (!alias.isEmpty() && !manager->addDirectory(alias, local, distant))
            qWarning("the directory %s could not be registered", qPrintable(alias));
        return manager.get();
    }

    /*!
     * Writes local/\a fileName, builds the manager with "res" and waits until
     * the first pass has synchronised the file and nothing is in flight; the
     * spies start empty then.
     */
    bool startSynchronised(const QString &fileName, const QByteArray &contents, int intervalMs = 600000)
    {
        write(local + QLatin1Char('/') + fileName, contents);
        start(QStringLiteral("res"), intervalMs);
        if (!waitForRow(fileName, QStringLiteral("17|0"))
            || !StationTest::waitUntil([this] { return manager->isIdle(); }))
            return false;
        started->clear();
        completed->clear();
        errors->clear();
        return true;
    }

    //! Destroys the manager (its threads stop) while the folders stay for inspection.
    void stop()
    {
        errors.reset();
        started.reset();
        completed.reset();
        manager.reset();
    }

    QString folder(const QString &relative) const
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    QString path(const QString &relative) const { return m_root.filePath(relative); }

    //! Writes \a contents to \a filePath (absolute), replacing what was there.
    static void write(const QString &filePath, const QByteArray &contents) { writeFile(filePath, contents); }
    //! The contents of \a filePath, or an empty array when it cannot be read (or is missing).
    static QByteArray read(const QString &filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void setModified(const QString &filePath, const QDateTime &time)
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
            qWarning("cannot set the time of %s", qPrintable(filePath));
    }

    //! Runs \a statement on the tracking database; one line per row, columns joined with "|".
    QStringList sql(const QString &statement) const
    {
        return SyncTest::sql(database, statement).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    //! The "status|error_code" of the row of \a fileName, or an empty text when there is none.
    QString row(const QString &fileName) const
    {
        const QStringList rows = sql(QStringLiteral("SELECT status, error_code FROM file_tracking WHERE file_name = '")
            + fileName + QStringLiteral("'"));
        return rows.value(0);
    }
    //! Waits until the row of \a fileName reads \a expected ("status|error_code").
    bool waitForRow(const QString &fileName, const QString &expected, int timeoutMs = StationTest::c_eventuallyMs) const
    {
        return StationTest::waitUntil([&] { return row(fileName) == expected; }, timeoutMs);
    }

    QStringList errorTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : *errors)
            texts << arguments.at(0).toString();
        return texts;
    }
    //! Every recorded emission of \a spy, its arguments as texts joined with "|" ("true", "false").
    static QStringList emissions(const QSignalSpy &spy)
    {
        QStringList result;
        for (const QList<QVariant> &arguments : spy) {
            QStringList texts;
            for (const QVariant &argument : arguments)
                texts << argument.toString();
            result << texts.join(QLatin1Char('|'));
        }
        return result;
    }
    //! The first argument of every recorded emission of \a spy.
    static QStringList paths(const QSignalSpy &spy)
    {
        QStringList result;
        for (const QList<QVariant> &arguments : spy)
            result << arguments.at(0).toString();
        return result;
    }

    QTemporaryDir m_root;
    const QString local;
    const QString distant;
    const QString trash;
    const QString database;
    std::unique_ptr<DSyncManager> manager;
    std::unique_ptr<QSignalSpy> errors;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> completed;
};

} // namespace SyncTest
