/*
 * Checks how BeUpdateLogs lists, filters and selects the log files of the update logs folder, and
 * which notices and log lines it gives. Before each test function or data row, init() makes a new
 * temporary station and points the pre-configuration's storage root into it; cleanup() takes both
 * away. A test writes its files first and then calls refresh() on a new BeUpdateLogs, whose filter
 * and selection work on the names found. The storage root is global state, so these tests cannot
 * share a process with other users of it at the same time.
 */
#include <station/maintenance/be_update_logs.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <memory>

// The update logs over the real update logs folder of the pre-configuration,
// rooted in a temporary station folder.
class TestBeUpdateLogs : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new folder for each run and cleanup() can delete
    // it; no logs carry over between tests.
    std::unique_ptr<StationTest::TemporaryStation> m_station;

    // Asked anew on each call, since the path follows the root that init() overrides.
    QString updatesFolder() const { return PreConfiguration::getUpdateLogsDirectoryPath(); }

    QString writeLog(const QString &name, const QByteArray &contents = QByteArrayLiteral("done\n")) const
    {
        QFile file(updatesFolder() + QLatin1Char('/') + name);
        // The lambda gives QVERIFY2 a void function to return from. The write is tried only if the
        // open succeeded, and a short write fails as well.
        [&] { QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size(), qPrintable(name)); }();
        return QFileInfo(file.fileName()).canonicalFilePath();
    }

    // The base names the filtered list shows, in its order.
    static QStringList shown(BeUpdateLogs &logs)
    {
        QStringList names;
        QSortFilterProxyModel *model = logs.filesModel();
        // A null model gives an empty list instead of a crash. Rows are read from the proxy model,
        // so filter and sort order both show in the result.
        for (int row = 0; model && row < model->rowCount(); ++row)
            names << model->index(row, 0).data(Qt::DisplayRole).toString();
        return names;
    }

    // Three logs in any letter case, and what is not a log.
    void writeStandardFolder() const
    {
        // Of the five entries written here, the list takes a.update.log and b.upgrade.LOG: the
        // suffix counts in either letter case. A file called just "log" has no suffix, and
        // d.folder.log is a directory.
        writeLog(QStringLiteral("a.update.log"));
        writeLog(QStringLiteral("b.upgrade.LOG"));
        writeLog(QStringLiteral("c.txt"));
        writeLog(QStringLiteral("log"));
        QVERIFY(QDir(updatesFolder()).mkpath(QStringLiteral("d.folder.log")));
    }

private Q_SLOTS:
    void init()
    {
        m_station = std::make_unique<StationTest::TemporaryStation>();
        QVERIFY(m_station->isValid());
        PreConfiguration::overrideDataStorageRootPath(m_station->filePath(QStringLiteral("media")));
        // Stops the test before it writes anything if the override did not take effect and the
        // folder lies outside the temporary station.
        QVERIFY(updatesFolder().startsWith(m_station->path()));
        // The folder must exist by now, because opening a file for writing in writeLog() does not
        // create missing directories.
        QVERIFY(QFileInfo(updatesFolder()).isDir());
    }

    void cleanup()
    {
        // The override is global and outlives the station, so it is replaced before the folder is
        // deleted and does not go on naming a removed path.
        PreConfiguration::overrideDataStorageRootPath(QString());
        m_station.reset();
    }

    void listsTheLogsByNameDescending()
    {
        writeStandardFolder();
        BeUpdateLogs logs;
        QSignalSpy filesChanged(&logs, &BeUpdateLogs::filesChanged);
        logs.refresh();

        // At least one, not exactly one, because the list may send a further notice of its own.
        QVERIFY(filesChanged.count() >= 1);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(shown(logs), (QStringList{QStringLiteral("b.upgrade"), QStringLiteral("a.update")}));
        QCOMPARE(logs.count(), 2);
        QVERIFY(!logs.isEmpty());

        QSortFilterProxyModel *model = logs.filesModel();
        const QHash<int, QByteArray> roles = model->roleNames();
        const QModelIndex first = model->index(0, 0);
        // roleNames() maps numbers to names, so key() looks up the number by name. The reference
        // is the name without its extension, while the file path keeps the extension in its own
        // letter case.
        QCOMPARE(first.data(roles.key("reference")).toString(), QStringLiteral("b.upgrade"));
        QCOMPARE(QFileInfo(first.data(roles.key("filePath")).toString()).fileName(), QStringLiteral("b.upgrade.LOG"));

        // A log written later is listed at the next refresh, and the page hears of it.
        writeLog(QStringLiteral("e.update.log"));
        filesChanged.clear();
        logs.refresh();
        QVERIFY(filesChanged.count() >= 1);
        QCOMPARE(shown(logs).first(), QStringLiteral("e.update"));
        QCOMPARE(logs.count(), 3);
    }

    void relistingNotifies()
    {
        // The list's own change notice, from the event loop, reaches the page too.
        writeLog(QStringLiteral("a.update.log"));
        BeUpdateLogs logs;
        QSignalSpy filesChanged(&logs, &BeUpdateLogs::filesChanged);
        logs.refresh();
        // One notice comes directly from refresh(), before any event loop has run.
        QCOMPARE(filesChanged.count(), 1);
        // wait() runs the event loop until one more notice arrives and returns false if none does
        // in time.
        QVERIFY(filesChanged.wait());
        QCOMPARE(logs.count(), 1);
    }

    void emptyFolder()
    {
        BeUpdateLogs logs;
        logs.refresh();
        QCOMPARE(logs.count(), 0);
        QVERIFY(logs.isEmpty());
        QVERIFY(shown(logs).isEmpty());
    }

    void filter_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("capitals") << "UPG" << QStringList{QStringLiteral("b.upgrade")};
        QTest::newRow("anywhere in the name") << "date" << QStringList{QStringLiteral("a.update")};
        QTest::newRow("common part") << "." << QStringList{QStringLiteral("b.upgrade"), QStringLiteral("a.update")};
        QTest::newRow("empty") << "" << QStringList{QStringLiteral("b.upgrade"), QStringLiteral("a.update")};
        QTest::newRow("no match") << "zzz" << QStringList();
        // Both files end in this extension, but the filter sees only the base names, and neither
        // contains "log".
        QTest::newRow("not the extension") << "log" << QStringList();
    }

    void filter()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, names);

        writeStandardFolder();
        BeUpdateLogs logs;
        logs.refresh();
        QSignalSpy filesChanged(&logs, &BeUpdateLogs::filesChanged);
        logs.setFilter(pattern);

        // Exactly one, also for the empty pattern. No event loop runs in this test, so a later
        // notice from refresh() cannot add to the count.
        QCOMPARE(filesChanged.count(), 1);
        QCOMPARE(shown(logs), names);
        // The count covers the logs found in the folder, whatever the filter hides: "zzz" shows no
        // rows and still leaves 2.
        QCOMPARE(logs.count(), 2);

        // An empty filter shows everything again.
        logs.setFilter(QString());
        QCOMPARE(shown(logs).size(), 2);
    }

    void selectFile()
    {
        writeStandardFolder();
        // The expected path is canonical, with symbolic links resolved; a plain path could differ
        // where the temporary folder is reached through a link.
        const QString path = QFileInfo(updatesFolder() + QStringLiteral("/a.update.log")).canonicalFilePath();
        BeUpdateLogs logs;
        logs.refresh();
        // The filter hides the log; it is chosen all the same.
        logs.setFilter(QStringLiteral("upg"));

        QSignalSpy currentChanged(&logs, &BeUpdateLogs::currentChanged);
        logs.selectFile(QStringLiteral("a.update"));
        QCOMPARE(currentChanged.count(), 1);
        QCOMPARE(logs.currentName(), QStringLiteral("a.update"));
        QCOMPARE(logs.currentPath(), path);

        logs.clearSelection();
        QCOMPARE(currentChanged.count(), 2);
        QVERIFY(logs.currentName().isEmpty());
        QVERIFY(logs.currentPath().isEmpty());
        // Clearing when nothing is selected changes nothing, so the count stays at 2.
        logs.clearSelection();
        QCOMPARE(currentChanged.count(), 2);
    }

    void selectionCleared_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("logged");

        // An empty name is a plain way to deselect, so it clears without a log line; the other
        // rows name something that is not found.
        QTest::newRow("empty name") << QString() << false;
        QTest::newRow("not listed") << QStringLiteral("nope") << true;
        // Names are matched exactly, unlike the filter, which ignores letter case.
        QTest::newRow("other letter case") << QStringLiteral("A.UPDATE") << true;
        QTest::newRow("with its extension") << QStringLiteral("a.update.log") << true;
        QTest::newRow("not a log") << QStringLiteral("c") << true;
    }

    void selectionCleared()
    {
        QFETCH(QString, name);
        QFETCH(bool, logged);

        writeStandardFolder();
        BeUpdateLogs logs;
        logs.refresh();
        // A selection has to exist first: clearing an empty one sends no notice, and the test
        // could not see that the failed choice dropped it.
        logs.selectFile(QStringLiteral("b.upgrade"));
        QCOMPARE(logs.currentName(), QStringLiteral("b.upgrade"));

        StationTest::LogCapture log;
        QSignalSpy currentChanged(&logs, &BeUpdateLogs::currentChanged);
        logs.selectFile(name);

        QCOMPARE(currentChanged.count(), 1);
        QVERIFY(logs.currentName().isEmpty());
        QVERIFY(logs.currentPath().isEmpty());
        const auto lines = log.linesContaining(QStringLiteral("BeUpdateLogs: no update log file matching"));
        QCOMPARE(lines.size(), logged ? 1 : 0);
        if (logged) {
            QVERIFY(lines.first().type == QtCriticalMsg);
            // The message ends with the name exactly as asked for, for example "A.UPDATE" in its
            // capitals.
            QCOMPARE(lines.first().message(), QStringLiteral("BeUpdateLogs: no update log file matching ") + name);
        }
    }
};

QTEST_GUILESS_MAIN(TestBeUpdateLogs)
#include "tst_be_update_logs.moc"
