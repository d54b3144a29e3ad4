/*
 * Drives the storage panel through clicks and keys and checks what the operator sees against the
 * files on disk. A typical test starts on the page shown by init(), ticks kinds with tickOnly(),
 * presses a column's button, confirms where a popup asks, and waits for the outcome with
 * waitFinished(). The station object supplies the folders and a synchronisation step that can be
 * held or made to fail, which stops a run at a known point. What the page asks of the program is
 * read back from application->calls.
 */
#include <station/maintenance/tests/storage_page_fixture.h>
#include <utilities/io/zip_archive.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::waitUntil;

namespace {

// Writes the package \a name on the removable storage root: a system
// configuration naming \a workplace and, unless \a serial is null, a
// descriptor of that station made at \a createdAt.
bool writePackage(const QString &usb, const QString &name, const QString &workplace, const QString &serial,
    const QString &createdAt)
{
    // The archive takes its members from files on disk, so they are first written here. The folder
    // disappears on return, after the archive has been closed.
    QTemporaryDir staging;
    const QJsonObject configuration { { "general", QJsonObject { { "workplace_name", workplace } } } };
    const QString configurationPath = StorageTestStation::write(
        staging.path(), QStringLiteral("config_system.json"), QJsonDocument(configuration).toJson());
    Zip zip;
    // The second argument of AddFile() is the name inside the package, so the temporary path does
    // not end up in it.
    if (configurationPath.isEmpty() || !zip.CreateInMemory(QDir(usb).filePath(name).toStdString())
        || !zip.AddFile(configurationPath.toStdString(), "config_system.json"))
        return false;
    // Null and empty differ here: an empty serial number still gets a descriptor, a null one gets
    // none. "plain.cfg" in restoreListsThisStationsPackagesFirst() is made with a null one, and
    // its date and version then show as "-".
    if (!serial.isNull()) {
        const QJsonObject descriptor { { "formatVersion", 1 }, { "createdAt", createdAt },
            { "source", QJsonObject { { "serialNumber", serial }, { "appVersion", "9.1" } } } };
        const QString descriptorPath = StorageTestStation::write(
            staging.path(), QStringLiteral("backup_info.json"), QJsonDocument(descriptor).toJson());
        if (!zip.AddFile(descriptorPath.toStdString(), "backup_info.json"))
            return false;
    }
    // Closed before success is reported, so that the caller finds a finished archive.
    zip.Close();
    return true;
}

// Writes "old.seq" in \a folder, last changed on 2020-01-01; its path, or
// an empty text on failure.
QString writeOldSequence(const QString &folder)
{
    // The time can only be set on an open file. ReadWrite keeps the content, where WriteOnly alone
    // would truncate it to nothing.
    const QString path = StorageTestStation::write(folder, QStringLiteral("old.seq"), "old\n");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime))
        return QString();
    return path;
}

// Removes what the folder holds, hidden entries included, but keeps the folder itself, since the
// station goes on using its path. The names are listed before the first removal, so deleting does
// not disturb the loop.
void emptyFolder(const QString &path)
{
    QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString entry = folder.filePath(name);
        if (QFileInfo(entry).isDir())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
}

} // namespace

/*!
 * The storage panel of the maintenance screen, as the operator uses it:
 * the operation columns, the deletion and progression popups and the
 * memory bar, over the real storage back-end and its worker thread.
 */
class TestMaintenanceStoragePages : public StoragePageTest::StoragePageFixture
{
    Q_OBJECT

private Q_SLOTS:
    // The program is started once for all the tests, while init() and cleanup() run around each
    // test function and each of its data rows, also when one fails.
    void initTestCase() { startProgram(); }
    void init();
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopProgram(); }

    void backupRunShowsProgressAndOutcome();
    void cancelDuringARunWaitsForItsEnd_data();
    void cancelDuringARunWaitsForItsEnd();
    void restoreListsThisStationsPackagesFirst();
    void restoreWithoutPackageCannotBeConfirmed();
    void escapeCancelsARestoreConfirmation();
    void deletionShowsItsOutcome();
    void refusedDeletionDeletesNothing();
    void deletingTheConfigurationResetsIt();
    void deletionOlderThanADateKeepsRecentFiles();
    void deletionUsesTheChosenDate_data();
    void deletionUsesTheChosenDate();
    void memoryLegendListsEveryShare();
    void refusedResultsFolderGivesWayToTheOneInUse();
    void unpluggedStorageDisablesBackupAndRestore();

private:
    //! How often "sync" ran since the test began.
    int syncCalls() const { return station->syncCalls() - m_syncCallsBefore; }
    // Unticks every kind of the column \a column but \a keep.
    void tickOnly(const QString &column, const QList<int> &keep);
    // Only the end of the heading is compared, because the operation's name stands before it.
    // "Finished" also shows after a run that failed or was cancelled, so a caller that cares for
    // the outcome has to check isSuccess or isError as well.
    bool waitFinished() const
    {
        return waitUntil(
            [this] { return text("progressionHeading").endsWith("MaintenanceStorageProgressionPopup_Finished"); });
    }

    // The station's counter at the start of the test. syncCalls() subtracts it, so a test can
    // expect exactly 0 or 1 whatever ran before it.
    int m_syncCallsBefore = 0;
};

void TestMaintenanceStoragePages::init()
{
    // Released first: a test that failed while it held the synchronisation, or had made it fail,
    // would otherwise pass that state on to the next one.
    station->setSyncHeld(false);
    station->setSyncExitCode(0);
    // Emptied before the page is shown, so that it opens on known folders. The configuration,
    // media and database folders are not emptied here; a test that needs them in a given state
    // sees to it itself.
    emptyFolder(station->usb);
    emptyFolder(station->sequences);
    m_syncCallsBefore = station->syncCalls();
    QVERIFY(showPage());
    QVERIFY(backEnd());
}

void TestMaintenanceStoragePages::tickOnly(const QString &column, const QList<int> &keep)
{
    // Any name but the first two selects the deletion model. The same name starts the object names
    // clicked below, so column and model have to belong together.
    DMaintenanceOperationModel *model = column == QLatin1String("backupOperation") ? backEnd()->backupModel()
        : column == QLatin1String("restoreOperation")                               ? backEnd()->restoreModel()
                                                                                     : backEnd()->deleteModel();
    // A copy taken before any click. The row number is both the position in the model and the
    // suffix of the item's name; in these tests 0 is the configuration and 1 the sequences.
    const QList<DMaintenanceOperationModel::stModelItem> items = model->items();
    for (int i = 0; i < items.size(); ++i) {
        // A click toggles, so a row already in the wanted state is left alone. With rows 0, 1 and
        // 2 ticked and keep = { 1 }, rows 0 and 2 are clicked. A row in keep that is not ticked is
        // clicked too, and so becomes ticked.
        if (items.at(i).selected == keep.contains(i))
            continue;
        const QString name = QStringLiteral("%1_item_%2").arg(column).arg(i);
        QVERIFY2(click(name), qPrintable(name));
        // The model is read again, as the copy in items still has the old state.
        QTRY_VERIFY2(model->items().at(i).selected == keep.contains(i), qPrintable(name));
    }
}

void TestMaintenanceStoragePages::backupRunShowsProgressAndOutcome()
{
    // Placed in a subfolder, so that the check on the storage also shows that the folder tree is
    // kept.
    StorageTestStation::write(station->sequences, QStringLiteral("a/b.seq"), "sequence\n");
    // Held before the click; otherwise the run could end before the checks on its running state.
    station->setSyncHeld(true);
    // The column's initial ticks are used. The checks below show that they include the logs, the
    // configuration and the sequences.
    QVERIFY(click("backupOperation_button"));

    QVERIFY(isOpen("progressionPopup"));
    QCOMPARE(text("progressionHeading"),
        QStringLiteral("BeMaintenanceStorage_Backup: MaintenanceStorageProgressionPopup_Running___"));
    // Every job is done when the synchronisation runs; it is held there.
    QVERIFY(waitUntil([this] { return syncCalls() == 1; }));
    // The run is now parked, so these checks look at a steady state and cannot race with the
    // worker.
    QVERIFY(backEnd()->systemBusy());
    QVERIFY(item("progressionBar")->isVisible());
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("MaintenanceStorageProgressionPopup_Cancel"));
    QVERIFY(!item("backupOperation_button")->isEnabled());
    QVERIFY(!item("deleteOperation_button")->isEnabled());
    QVERIFY(text("progressionMessage").contains("BeMaintenanceStorage_Start_treatment_of___1 BeMaintenanceStorage_Logs"));

    station->setSyncHeld(false);
    QVERIFY(waitFinished());
    QCOMPARE(text("progressionHeading"),
        QStringLiteral("BeMaintenanceStorage_Backup: MaintenanceStorageProgressionPopup_Finished"));
    // The heading says only that the run has ended; this tells how.
    QVERIFY(item("progressionMessage")->property("isSuccess").toBool());
    QVERIFY(text("progressionMessage").endsWith("DStorageManagement_DONE"));
    QVERIFY(!item("progressionBar")->isVisible());
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("MaintenanceStorageProgressionPopup_OK"));
    // The package is named after the station's serial number. "A/7 b", the serial number that the
    // restore test recognises as this station's, becomes "A-7-b": the slash and the space are each
    // replaced by a hyphen.
    QVERIFY(QFile::exists(station->usb + "/config_A-7-b.cfg"));
    QCOMPARE(StorageTestStation::read(station->usb + "/SEQUENCES/a/b.seq"), QByteArray("sequence\n"));
    QCOMPARE(syncCalls(), 1);

    // Closing acknowledges: the message is cleared and the columns are back.
    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
    QCOMPARE(backEnd()->returnMessage(), QString());
    // -1 means that no operation is pending; deletionShowsItsOutcome() sees 2 for a deletion.
    QCOMPARE(pageProperty("pendingIndex"), QVariant(-1));
    QVERIFY(item("backupOperation_button")->isEnabled());
    QVERIFY(application->calls.isEmpty());
}

void TestMaintenanceStoragePages::cancelDuringARunWaitsForItsEnd_data()
{
    QTest::addColumn<bool>("byKey");
    // Both rows go through the same checks, since the button and the key must have the same
    // effect.
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TestMaintenanceStoragePages::cancelDuringARunWaitsForItsEnd()
{
    QFETCH(bool, byKey);
    // A synchronisation that fails makes the run fail: the outcome is
    // shown as an error, and only after the run has really ended.
    tickOnly("backupOperation", { 1 });
    station->setSyncHeld(true);
    // Set before the click, with the hold, so that the run meets both when it reaches its
    // synchronisation.
    station->setSyncExitCode(1);
    QVERIFY(click("backupOperation_button"));
    // The cancel has to arrive in the middle of the run, so it waits until the run stands in the
    // synchronisation.
    QVERIFY(waitUntil([this] { return syncCalls() == 1; }));

    if (byKey)
        pressKey(Qt::Key_Escape);
    else
        QVERIFY(click("progressionMainButton"));
    // Cancelling is only a request: the popup stays open, still shown as running, until the worker
    // is done.
    QVERIFY(isOpen("progressionPopup"));
    QVERIFY(text("progressionHeading").endsWith("MaintenanceStorageProgressionPopup_Running___"));
    // Asking again changes nothing while the run ends.
    pressKey(Qt::Key_Escape);
    QVERIFY(isOpen("progressionPopup"));

    station->setSyncHeld(false);
    QVERIFY(waitFinished());
    QVERIFY(item("progressionMessage")->property("isError").toBool());
    QVERIFY(item("progressionMessage")->property("font").value<QFont>().bold());
    // The message has several lines and the outcome is on the last; section() with -1 takes that
    // one.
    QVERIFY2(text("progressionMessage").section('\n', -1).endsWith("DStorageManagement_CANCELED"),
        qPrintable(text("progressionMessage")));
    QCOMPARE(syncCalls(), 1);

    // The next run is not touched by the cancel.
    pressKey(Qt::Key_Return);
    QVERIFY(waitOpen("progressionPopup", false));
    // Only the exit code needs a reset, as the hold was lifted above. With a synchronisation that
    // succeeds, an error here could only come from a cancel request left over from the first run.
    station->setSyncExitCode(0);
    QVERIFY(click("backupOperation_button"));
    QVERIFY(waitFinished());
    QVERIFY(item("progressionMessage")->property("isSuccess").toBool());
}

void TestMaintenanceStoragePages::restoreListsThisStationsPackagesFirst()
{
    // Among this station's packages the dates rise from 2025-01 to 2026-02, and among the others
    // they fall from 2026-06 to 2026-01, so the expected list cannot be the result of sorting by
    // date.
    QVERIFY(writePackage(station->usb, "other_old.cfg", "old one", "S-OLD", "2026-01-01T08:00:00"));
    QVERIFY(writePackage(station->usb, "mine_2.cfg", "mine two", "A/7 b", "2026-02-01T08:00:00"));
    QVERIFY(writePackage(station->usb, "plain.cfg", "plain", QString(), QString()));
    QVERIFY(writePackage(station->usb, "mine_1.cfg", "", "A/7 b", "2025-01-01T08:00:00"));
    QVERIFY(writePackage(station->usb, "other_new.cfg", "new one", "S-NEW", "2026-06-01T08:30:59"));
    // Packages in subfolders are not offered. This one carries the station's own serial number, so
    // it would show up as a sixth row if the search went deeper.
    QDir(station->usb).mkpath("sub");
    QVERIFY(writePackage(station->usb + "/sub", "x.cfg", "hidden", "A/7 b", "2026-07-01T08:00:00"));

    // Kind 0, the configuration, is what makes the popup ask for a package;
    // escapeCancelsARestoreConfirmation() shows the popup without it.
    tickOnly("restoreOperation", { 0 });
    QVERIFY(click("restoreOperation_button"));
    QVERIFY(waitOpen("progressionPopup"));
    QCOMPARE(text("progressionHeading"), QStringLiteral("BeMaintenanceStorage_Restore"));
    QVERIFY(item("restoreConfigurationWarning")->isVisible());
    QVERIFY(item("backupList")->isVisible());

    // Three parallel lists, indexed by row. An empty workplace name shows as "-", still followed
    // by the mark of this station. Seconds are cut, not rounded: 08:30:59 shows as 08:30. Without
    // a descriptor the name is still known, from the configuration inside the package, but date
    // and version are "-".
    const QStringList files { "mine_1.cfg", "mine_2.cfg", "other_new.cfg", "other_old.cfg", "plain.cfg" };
    const QStringList names { "- MaintenanceStorageProgressionPopup_This_workstation",
        "mine two MaintenanceStorageProgressionPopup_This_workstation", "new one", "old one", "plain" };
    const QStringList dates { "2025-01-01 08:00", "2026-02-01 08:00", "2026-06-01 08:30", "2026-01-01 08:00", "-" };
    // The rows may appear a little after the popup, hence the retry. Once row 4 is there, the
    // absence of row 5 means that the list is complete.
    QTRY_VERIFY(item("backupRow_4"));
    QVERIFY(!item("backupRow_5"));
    for (int row = 0; row < files.size(); ++row) {
        const QString prefix = QStringLiteral("backupRow_%1_cell_").arg(row);
        QCOMPARE(text(prefix + "0"), names.at(row));
        QCOMPARE(text(prefix + "1"), files.at(row));
        QCOMPARE(text(prefix + "2"), dates.at(row));
        QCOMPARE(text(prefix + "3"), row == 4 ? QStringLiteral("-") : QStringLiteral("9.1"));
    }
    // This station's first package is chosen, whatever the dates.
    QCOMPARE(popup("progressionPopup")->property("selectedBackupIndex").toInt(), 0);
    QVERIFY(item("progressionConfirmButton")->isEnabled());

    // Picks another row than the preselected one. The first package has an empty workplace name,
    // so finding "mine two" after the restore proves that the choice was followed.
    QVERIFY(click("backupRow_1"));
    QCOMPARE(popup("progressionPopup")->property("selectedBackupIndex").toInt(), 1);
    QVERIFY(click("progressionConfirmButton"));
    QVERIFY(waitFinished());
    QCOMPARE(text("progressionHeading"),
        QStringLiteral("BeMaintenanceStorage_Restore: MaintenanceStorageProgressionPopup_Finished"));
    QVERIFY2(item("progressionMessage")->property("isSuccess").toBool(), qPrintable(text("progressionMessage")));
    const QJsonObject restored
        = QJsonDocument::fromJson(StorageTestStation::read(station->config + "/config_system.json")).object();
    QCOMPARE(restored.value("general").toObject().value("workplace_name").toString(), QStringLiteral("mine two"));
    // The descriptor only describes the package and is not copied into the configuration folder.
    QVERIFY(!QFile::exists(station->config + "/backup_info.json"));

    // A restored configuration is applied by a restart.
    QCOMPARE(application->calls, QStringList { "setConfigChanged()" });
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("Configuration_Restart"));
    QCOMPARE(text("progressionMainButton", "iconName"), QStringLiteral("icon-off"));
    // The restart is only recorded in application->calls, so the test goes on, and the popup is
    // expected to stay open.
    QVERIFY(click("progressionMainButton"));
    QCOMPARE(application->calls.last(), QStringLiteral("doReboot()"));
    QVERIFY(isOpen("progressionPopup"));
    // Escape restarts too; the popup is not closed as if all were done.
    application->calls.clear();
    pressKey(Qt::Key_Escape);
    QCOMPARE(application->calls, QStringList { "doReboot()" });
    QVERIFY(isOpen("progressionPopup"));
}

void TestMaintenanceStoragePages::restoreWithoutPackageCannotBeConfirmed()
{
    // init() has emptied the removable storage, so there is no package to find.
    tickOnly("restoreOperation", { 0 });
    QVERIFY(click("restoreOperation_button"));
    QVERIFY(waitOpen("progressionPopup"));
    QVERIFY(item("noBackupLabel")->isVisible());
    QVERIFY(!item("backupList")->isVisible());
    QVERIFY(!item("progressionConfirmButton")->isEnabled());
    // The key must not get round the disabled button.
    pressKey(Qt::Key_Return);
    QVERIFY(isOpen("progressionPopup"));
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("MaintenanceStorageProgressionPopup_Cancel"));

    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
    // Cancelled before anything began: no run, no synchronisation and no call to the program.
    QVERIFY(!backEnd()->systemBusy());
    QCOMPARE(syncCalls(), 0);
    QVERIFY(application->calls.isEmpty());
}

void TestMaintenanceStoragePages::escapeCancelsARestoreConfirmation()
{
    // Without the configuration no package is asked for.
    StorageTestStation::write(station->usb, "SEQUENCES/s.seq", "from usb\n");
    // Kind 1, the sequences, are restored straight from their folder on the storage, so the popup
    // shows only the general warning.
    tickOnly("restoreOperation", { 1 });
    QVERIFY(click("restoreOperation_button"));
    QVERIFY(waitOpen("progressionPopup"));
    QVERIFY(item("restoreWarning")->isVisible());
    QVERIFY(!item("restoreConfigurationWarning")->isVisible());
    QVERIFY(!item("backupList")->isVisible());
    QVERIFY(!item("noBackupLabel")->isVisible());
    // Nothing runs yet, so Escape closes the popup at once, unlike during a run, where it stays
    // open until the end.
    pressKey(Qt::Key_Escape);
    QVERIFY(waitOpen("progressionPopup", false));
    QVERIFY(!QFile::exists(station->sequences + "/s.seq"));

    // Enter confirms.
    QVERIFY(click("restoreOperation_button"));
    QVERIFY(waitOpen("progressionPopup"));
    // Key_Enter is the key of the numeric pad; other tests press Key_Return.
    pressKey(Qt::Key_Enter);
    QVERIFY(waitFinished());
    QCOMPARE(StorageTestStation::read(station->sequences + "/s.seq"), QByteArray("from usb\n"));
    // A restart is offered only when the configuration was restored; here the popup just closes.
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("MaintenanceStorageProgressionPopup_OK"));
}

void TestMaintenanceStoragePages::deletionShowsItsOutcome()
{
    StorageTestStation::write(station->sequences, "old.seq", "old\n");
    // In a folder whose kind is not ticked, so it has to survive the deletion.
    StorageTestStation::write(station->media, "keep.png", "media\n");
    // A kind this column does not offer keeps its item and is only made transparent, so it is
    // still found by name.
    QVERIFY(item("deleteOperation_item_7")->opacity() == 0.0);
    tickOnly("deleteOperation", { 1 });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QCOMPARE(text("deleteConfirmationTitle"), QStringLiteral("BeMaintenanceStorage_Delete"));
    QCOMPARE(popup("deleteConfirmationPopup")->property("itemNames").toStringList(),
        QStringList { "BeMaintenanceStorage_Sequences" });

    // A deletion asks in a popup of its own. Confirming closes that one and opens the progression
    // popup, whereas a restore is confirmed inside the progression popup.
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitOpen("deleteConfirmationPopup", false));
    QVERIFY(isOpen("progressionPopup"));
    QCOMPARE(pageProperty("pendingIndex"), QVariant(2));
    QVERIFY(waitFinished());
    QCOMPARE(text("progressionHeading"),
        QStringLiteral("BeMaintenanceStorage_Delete: MaintenanceStorageProgressionPopup_Finished"));
    QVERIFY(item("progressionMessage")->property("isSuccess").toBool());
    QVERIFY(!QFile::exists(station->sequences + "/old.seq"));
    QVERIFY(QFile::exists(station->media + "/keep.png"));
    // A deletion ends with one synchronisation too, like a backup.
    QCOMPARE(syncCalls(), 1);

    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
    QCOMPARE(pageProperty("pendingIndex"), QVariant(-1));
    QCOMPARE(backEnd()->returnMessage(), QString());
}

void TestMaintenanceStoragePages::refusedDeletionDeletesNothing()
{
    StorageTestStation::write(station->sequences, "old.seq", "old\n");
    tickOnly("deleteOperation", { 1 });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QVERIFY(click("deleteConfirmationCancel"));
    QVERIFY(waitOpen("deleteConfirmationPopup", false));
    QVERIFY(!isOpen("progressionPopup"));
    // Refusing has to clear the pending operation as well as close the popup; otherwise the page
    // would still count a deletion as waiting.
    QCOMPARE(pageProperty("pendingIndex"), QVariant(-1));
    QVERIFY(QFile::exists(station->sequences + "/old.seq"));
    QCOMPARE(syncCalls(), 0);
    // The page asks again.
    QVERIFY(click("deleteOperation_button"));
    // The test ends with the popup open; cleanup() closes the page after it.
    QVERIFY(waitOpen("deleteConfirmationPopup"));
}

void TestMaintenanceStoragePages::deletingTheConfigurationResetsIt()
{
    // The station's own configuration goes back once the test is done.
    QTemporaryDir saved;
    const QString configuration = station->config + QStringLiteral("/config_system.json");
    const QString copy = saved.filePath(QStringLiteral("config_system.json"));
    QVERIFY(QFile::copy(configuration, copy));
    // Runs on every way out, including the early return of a failed check. The old file is removed
    // first because QFile::copy() does not overwrite. The temporary folder was declared earlier,
    // so it still exists when the guard copies from it.
    auto restore = qScopeGuard([&] {
        QFile::remove(configuration);
        QFile::copy(copy, configuration);
    });
    // Any other file in the configuration folder has to survive: the deletion takes the
    // configuration, not the folder.
    const QString kept = StorageTestStation::write(station->config, "notes.txt", "kept\n");

    tickOnly("deleteOperation", { 0 });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QCOMPARE(popup("deleteConfirmationPopup")->property("itemNames").toStringList(),
        QStringList { "BeMaintenanceStorage_Configuration" });
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitFinished());
    QVERIFY2(item("progressionMessage")->property("isSuccess").toBool(), qPrintable(text("progressionMessage")));
    QVERIFY(!QFile::exists(configuration));
    QVERIFY(QFile::exists(kept));
    QFile::remove(kept);
    // The program learns that its configuration is gone.
    QCOMPARE(application->calls, QStringList { "setConfigReseted()" });
    // No restart is asked for here, unlike after a restored configuration.
    QCOMPARE(text("progressionMainButton", "title"), QStringLiteral("MaintenanceStorageProgressionPopup_OK"));
    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
}

void TestMaintenanceStoragePages::deletionOlderThanADateKeepsRecentFiles()
{
    // One file dates from 2020, the other is written now, so today's date as the limit falls
    // between them.
    const QString old = writeOldSequence(station->sequences);
    QVERIFY(!old.isEmpty());
    StorageTestStation::write(station->sequences, "new.seq", "new\n");

    // The filter is offered with its date only once it is chosen.
    QCOMPARE(text("deleteOperation_filterDate"), QStringLiteral("BeMaintenanceStorage_Older_than"));
    QVERIFY(!item("deleteOperation_datePicker")->isVisible());
    // The restore column has the filter's item too, but transparent.
    QCOMPARE(item("restoreOperation_filter")->opacity(), 0.0);
    QVERIFY(click("deleteOperation_filterDate"));
    QVERIFY(item("deleteOperation_datePicker")->isVisible());
    // The date starts at today. The expected text is formatted by the program's own function, so
    // the test does not depend on the date format in use.
    QCOMPARE(text("deleteOperation_datePicker", "displayedValue"),
        DBeConfiguration::getInstance()->dateToString(QDate::currentDate()));

    tickOnly("deleteOperation", { 1 });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitFinished());
    // "Older than" leaves out the chosen day itself: with today as the limit the file of 2020
    // goes, and the one written today stays.
    QVERIFY(!QFile::exists(old));
    QCOMPARE(StorageTestStation::read(station->sequences + "/new.seq"), QByteArray("new\n"));

    // Back to all files.
    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
    // The ticks from the first deletion still stand, so only the filter changes and the recent
    // file goes as well.
    QVERIFY(click("deleteOperation_filterAll"));
    QVERIFY(!item("deleteOperation_datePicker")->isVisible());
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitFinished());
    QVERIFY(!QFile::exists(station->sequences + "/new.seq"));
}

void TestMaintenanceStoragePages::deletionUsesTheChosenDate_data()
{
    QTest::addColumn<QDate>("chosen");
    QTest::addColumn<bool>("oldKept");
    // The old file was last changed on 2020-01-01.
    QTest::newRow("before the old file") << QDate(2019, 6, 1) << true;
    QTest::newRow("after the old file") << QDate(2021, 1, 1) << false;
}

void TestMaintenanceStoragePages::deletionUsesTheChosenDate()
{
    QFETCH(QDate, chosen);
    QFETCH(bool, oldKept);
    const QString old = writeOldSequence(station->sequences);
    QVERIFY(!old.isEmpty());
    const QString recent = StorageTestStation::write(station->sequences, "new.seq", "new\n");

    QVERIFY(click("deleteOperation_filterDate"));
    QQuickItem *picker = item("deleteOperation_datePicker");
    QVERIFY(picker && picker->isVisible());
    // As the calendar does when the operator picks a day (at noon, so that
    // no time zone moves the day).
    QVERIFY(QMetaObject::invokeMethod(
        picker, "set", Q_ARG(QVariant, QVariant(QDateTime(chosen, QTime(12, 0))))));
    // Checked before the deletion, so that a wrong outcome later cannot be blamed on a date the
    // picker did not take.
    QCOMPARE(text("deleteOperation_datePicker", "displayedValue"),
        DBeConfiguration::getInstance()->dateToString(chosen));

    tickOnly("deleteOperation", { 1 });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitFinished());
    QVERIFY(item("progressionMessage")->property("isSuccess").toBool());
    QCOMPARE(QFile::exists(old), oldKept);
    // The file written today is later than both limits and stays in both rows.
    QCOMPARE(StorageTestStation::read(recent), QByteArray("new\n"));
}

void TestMaintenanceStoragePages::memoryLegendListsEveryShare()
{
    const QVariantList usage = backEnd()->memoryUsage();
    // The loop below would pass on an empty list without checking anything.
    QVERIFY(usage.size() >= 2);
    QVERIFY(click("memoryLegendButton"));
    QVERIFY(waitOpen("legendPopup"));
    for (int share = 0; share < usage.size(); ++share) {
        QCOMPARE(text(QStringLiteral("memoryLegendText_%1").arg(share)), backEnd()->formatMemoryLegend(share));
        // A negative portion counts as zero, since a width cannot be negative. In a bar 400 wide,
        // a portion of 0.25 gives 100 and one of -0.1 gives 0.
        const qreal portion = qMax(0.0, usage.at(share).toMap().value("portion").toDouble());
        QCOMPARE(item(QStringLiteral("memoryShare_%1").arg(share))->width(),
            item("memoryShare_0")->parentItem()->width() * portion);
    }
    // One past the last share: the legend has no entry without a share.
    QVERIFY(!item(QStringLiteral("memoryLegendText_%1").arg(usage.size())));
    QVERIFY(click("memoryLegendClose"));
    QVERIFY(waitOpen("legendPopup", false));
}

// A start-up setting that names a results folder outside the internal
// storage is refused and the station keeps its results in the default
// folder: the panel measures and deletes that folder, never the refused one.
void TestMaintenanceStoragePages::refusedResultsFolderGivesWayToTheOneInUse()
{
    const QString key = QStringLiteral("databaseReportsDirPath");
    const QString refused = station->station.makeFolder(QStringLiteral("elsewhere/database"));
    // The two files differ in size, 700 and 300 bytes, so the size shown tells which folder was
    // measured.
    const QString kept = StorageTestStation::write(refused, QStringLiteral("kept.sqlite"), QByteArray(700, 'k'));
    const QString inUse = StorageTestStation::write(station->databases, QStringLiteral("run.sqlite"), QByteArray(300, 'r'));
    PreConfiguration::updateData(key, refused);
    // Puts the setting back even when a check fails, so that later tests start from the default
    // folder again.
    const auto restore = qScopeGuard([this, key] { PreConfiguration::updateData(key, station->databases); });
    // init() showed the page before the setting changed, so it is shown again to be built with the
    // new one.
    QVERIFY(showPage());

    // The legend gives the size of the folder in use.
    const QString name = BeMaintenanceStorage::getFolderTypeName(DMaintenanceOperationModel::CeFtDatabaseResults);
    const QVariantList usage = backEnd()->memoryUsage();
    // The share is found by its name, so the test does not rely on the order of the list; -1
    // stands for not found.
    int share = -1;
    for (int i = 0; i < usage.size(); ++i)
        if (usage.at(i).toMap().value(QStringLiteral("name")).toString() == name)
            share = i;
    QVERIFY(share >= 0);
    // Exactly the 300 bytes of "run.sqlite", so no other file may lie in the folder in use.
    QCOMPARE(usage.at(share).toMap().value(QStringLiteral("bytesSize")).toLongLong(), 300);
    QVERIFY(click("memoryLegendButton"));
    QVERIFY(waitOpen("legendPopup"));
    // The space after 300 closes the number, so that a longer one such as 3000 does not match.
    QVERIFY2(text(QStringLiteral("memoryLegendText_%1").arg(share)).startsWith(name + QStringLiteral(" : 300 ")),
        qPrintable(text(QStringLiteral("memoryLegendText_%1").arg(share))));
    QVERIFY(click("memoryLegendClose"));
    QVERIFY(waitOpen("legendPopup", false));

    tickOnly("deleteOperation", { DMaintenanceOperationModel::CeFtDatabaseResults });
    QVERIFY(click("deleteOperation_button"));
    QVERIFY(waitOpen("deleteConfirmationPopup"));
    QVERIFY(click("deleteConfirmationOk"));
    QVERIFY(waitFinished());
    QVERIFY(item("progressionMessage")->property("isSuccess").toBool());
    QVERIFY(!QFile::exists(inUse));
    // The whole content is compared, so the refused folder's file must be unchanged and not merely
    // present.
    QCOMPARE(StorageTestStation::read(kept), QByteArray(700, 'k'));
    QVERIFY(click("progressionMainButton"));
    QVERIFY(waitOpen("progressionPopup", false));
}

void TestMaintenanceStoragePages::unpluggedStorageDisablesBackupAndRestore()
{
    Directories *directories = DBeConfiguration::getInstance()->directories();
    const QString unplugged = station->usb + QStringLiteral(".unplugged");
    // Renaming the folder stands for pulling the storage out: its path is gone, yet the content is
    // kept for the way back.
    QVERIFY(QDir().rename(station->usb, unplugged));
    // The change is noticed with some delay, so the buttons are checked only after the directories
    // report it.
    QVERIFY(waitUntil([directories] { return !directories->removableStorageAvailable(); }));
    QVERIFY(!item("backupOperation_button")->isEnabled());
    QVERIFY(!item("restoreOperation_button")->isEnabled());
    QVERIFY(!item("backupOperation_item_1")->isEnabled());
    // A deletion works on the station's own folders and needs no removable storage, so its column
    // stays usable.
    QVERIFY(item("deleteOperation_filterAll")->isEnabled());

    QVERIFY(QDir().rename(unplugged, station->usb));
    QVERIFY(waitUntil([directories] { return directories->removableStorageAvailable(); }));
    // The same page comes back to life by itself; it is not shown again.
    QVERIFY(item("backupOperation_button")->isEnabled());
    QVERIFY(item("restoreOperation_button")->isEnabled());
}

QTEST_MAIN(TestMaintenanceStoragePages)
#include "tst_maintenance_storage_pages.moc"
