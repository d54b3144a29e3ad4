/*
 * Exercises BeMaintenanceStorage by starting backup, restore and delete runs on the folders a
 * StorageTestStation provides, then comparing the signals, the run's message, the files left on
 * disk and the number of synchronisations. A test that runs operations builds the station first,
 * then the storage object, and a PageRecorder that turns signals into short event strings. Backups
 * start at once, while restores and deletions first ask through a signal and go on only after a
 * confirmation call. Results come from a worker thread, so a test has to wait for the end of the
 * run before it compares. Texts are compared as untranslated identifiers, except where a TestTexts
 * object installs a translation.
 */
#include <station/maintenance/be_maintenance_storage.h>
#include <station/maintenance/be_maintenance_storage_memory.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/maintenance/tests/storage_test_station.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <utilities/io/zip_archive.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <unistd.h>

using StationTest::c_eventuallyMs;
using StationTest::LogCapture;

namespace {

// What the page sees of a run, in the order it sees it.
class PageRecorder : public QObject
{
public:
    // The recorder is the context object of each connection, so the connections end with it. It
    // needs no Q_OBJECT because the receivers are lambdas. One lambda keeps the raw storage
    // pointer, which is valid there because only a signal of that same storage calls it.
    explicit PageRecorder(BeMaintenanceStorage *storage)
    {
        connect(storage, &BeMaintenanceStorage::startOperation, this,
            [this](int index, const QString &title) { events << QStringLiteral("start %1 %2").arg(index).arg(title); });
        // The signal carries no value, so the state is read back when it arrives. The bool is
        // formatted as a number: "busy 1" when the run begins, "busy 0" when it ends.
        connect(storage, &BeMaintenanceStorage::systemBusyChanged, this,
            [this, storage] { events << QStringLiteral("busy %1").arg(storage->systemBusy()); });
        connect(storage, &BeMaintenanceStorage::operationDone, this,
            [this](int index, bool ok, const QString &message) {
                // Each finished run adds one event and one message, whether it succeeded or not.
                // The number of messages is therefore the number of ended runs, which waitDone
                // relies on.
                events << QStringLiteral("done %1 %2").arg(index).arg(ok);
                messages << message;
            });
        connect(storage, &BeMaintenanceStorage::configUpdated, this, [this] { events << QStringLiteral("updated"); });
        connect(storage, &BeMaintenanceStorage::configReseted, this, [this] { events << QStringLiteral("reseted"); });
    }

    //! Waits for the end of the next run.
    bool waitDone(int runs = 1) const
    {
        // The argument is the total since the recorder was built, not a number of further runs:
        // after one backup, waiting for the restore takes waitDone(2), and waitDone(1) would
        // return at once. A false result means the time ran out. "busy 0" and "updated" follow the
        // done signal, and tests that compare them straight away count on their arriving before
        // the wait returns.
        return StationTest::waitUntil([this, runs] { return messages.size() >= runs; }, c_eventuallyMs);
    }
    // Before the first run ends this is an empty string, which gives startedTreatments an empty
    // list instead of an access to a missing element.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    //! The references whose treatment started, in order, read from the run's message.
    QStringList startedTreatments() const
    {
        QStringList started;
        // The prefix is the untranslated text with its trailing space, so what remains of a line
        // is the job's name: "BeMaintenanceStorage_Start_treatment_of___1
        // BeMaintenanceStorage_Media" yields "BeMaintenanceStorage_Media". With a translation
        // installed no line matches, so startLinesNameTheirJob reads the lines itself.
        const QString prefix = QStringLiteral("BeMaintenanceStorage_Start_treatment_of___1 ");
        for (const QString &line : lastMessage().split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                started << line.mid(prefix.size());
        }
        return started;
    }

    // Tests clear the events between two phases to compare only the later one.
    QStringList events;
    // Not to be cleared along with the events: waitDone compares its size with the total number of
    // runs.
    QStringList messages;
};

// Gives 64 lowercase hexadecimal digits, computed here without the storage class, so that the
// digests in a package are checked against an independent result.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A package that cannot be opened yields a marker entry instead of an empty list, so a failing
// check on the expected names is not mistaken for an empty archive.
QStringList packageEntries(const QString &path)
{
    Zip zip;
    QStringList names;
    if (!zip.Open(path.toStdString(), true))
        return { QStringLiteral("<cannot open>") };
    for (const std::string &name : zip.ListFiles())
        names << QString::fromStdString(name);
    return names;
}

// The marker stands for both an unopenable package and an absent entry, and keeps either apart
// from an entry that exists but is empty. The package is opened anew for each entry asked for.
QByteArray packageEntry(const QString &path, const QString &entry)
{
    Zip zip;
    std::string content;
    if (!zip.Open(path.toStdString(), true) || !zip.GetFile(entry.toStdString(), content))
        return QByteArray("<missing>");
    return QByteArray::fromStdString(content);
}

// Sets the date on which the date filter decides. The file has to be open for setFileTime, and
// ReadWrite keeps its content. A failing QVERIFY leaves only this helper: the failure is recorded,
// but the calling test goes on.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Selects exactly \a kinds in \a model.
void selectOnly(DMaintenanceOperationModel *model, const QList<int> &kinds)
{
    // The list is a copy taken before the first click, so the loop decides on the original states
    // even though each click changes the model.
    const QList<DMaintenanceOperationModel::stModelItem> items = model->items();
    for (int i = 0; i < items.size(); ++i) {
        // A click toggles, so only items in the wrong state are clicked. With all eight kinds
        // selected and only kind 1 wanted, seven clicks follow and item 1 is left alone.
        // clickOnItem takes a position, not a kind; the tests that pass it a CeFt constant depend
        // on each kind sitting at the position of its own number.
        if (items.at(i).selected != kinds.contains(int(items.at(i).type)))
            model->clickOnItem(i);
    }
}

// The order matters: an entry's position is its kind's number, and the jobs of a run are expected
// in this same order. Number 7, the logs, comes last, so mid(0, 7) gives the kinds that a restore
// offers.
const QStringList c_allKinds { "BeMaintenanceStorage_Configuration", "BeMaintenanceStorage_Sequences",
    "BeMaintenanceStorage_PDF_Results", "BeMaintenanceStorage_Database_Results", "BeMaintenanceStorage_Media",
    "BeMaintenanceStorage_Scripts", "BeMaintenanceStorage_Tools_Backups", "BeMaintenanceStorage_Logs" };

// The station's configuration folder as a backup finds it.
void writeConfiguration(const StorageTestStation &station)
{
    // Each file holds its own name, so two entries swapped in a package would show up when the
    // contents are compared. config_api_server.json is not written, and the backup test expects no
    // entry for it.
    for (const char *name : { "config_system.json", "elements.json", "sequence_history.json",
             "config_api_client.json", "config_mqtt_client.json", "config_ravik.json" }) {
        StorageTestStation::write(station.config, QLatin1String(name),
            QByteArray("{\"file\": \"") + name + "\", \"general\": {\"workplace_name\": \"Bench 4\"}}\n");
    }
    // The tracker has its own rule: a backup packs it and a configuration deletion removes it, but
    // a restore leaves the station's present one in place. The next file, notes.txt, sits in the
    // same folder and has to be neither packed nor deleted.
    StorageTestStation::write(station.config, QStringLiteral("sync_tracker.db"), "tracker before");
    StorageTestStation::write(station.config, QStringLiteral("notes.txt"), "no configuration file");
    StorageTestStation::write(station.certificates, QStringLiteral("mqtt/ca.pem"), "station CA\n");
}

// The threads of this process, as the system counts them.
int threadCount()
{
    // Linux lists one directory per thread of the process under this path, so counting directories
    // counts threads. The count covers the whole process, so it is only meaningful against an
    // earlier one.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Installs the test texts of the storage page while it lives.
class TestTexts
{
public:
    // Installs the texts only when the file could be loaded. Tests check loaded() first, since
    // otherwise they would compare the expected wording with bare identifiers.
    explicit TestTexts(const char *name)
    {
        m_loaded = m_translator.load(
            StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/")) + QLatin1String(name));
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    // Puts the untranslated identifiers back for the tests that follow. Removing a translator that
    // was never installed has no effect, so a failed load needs no special case.
    ~TestTexts() { QCoreApplication::removeTranslator(&m_translator); }
    bool loaded() const { return m_loaded; }

private:
    // Qt does not take ownership of an installed translator, so it has to live as long as it is
    // installed; as a member it does.
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each test from the
// slot of the same name ending in _data, once per row. The class has no fields, so a test keeps
// its station and storage object to itself.
class TestMaintenanceStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void modelsOfferEveryKind_data();
    void modelsOfferEveryKind();
    void registeredForTheScreens();

    void backupRunsEveryJobThenOneSync();
    void restoreBringsTheConfigurationBack();
    void cancelledRestoreStillEndsItsRun();
    void refusedConfirmationsDoNothing();
    void restoreWithoutConfigurationListsNoPackage();
    void restoreRefusesANameOutsideTheRoot_data();
    void restoreRefusesANameOutsideTheRoot();
    void deletionByDateKeepsRecentFiles();
    void configurationDeletionResetsOnlyItsRun();
    void earlierFailureDoesNotLeak();
    void uncompletablePackageFailsItsJob();
    void destroyedDuringARunStopsItsWorker();
    void workerThatWillNotStopIsLeftToEnd();
    void runWithNothingChosenStillEnds();
    void requestsDuringARunDoNotReachIt();
    void startLinesNameTheirJob();

    void sizeTexts_data();
    void sizeTexts();
    void unitsWithoutSeparator();
    void legendTexts_data();
    void legendTexts();
    void memoryUsageMeasuresWithoutFollowingLinks();
    void unreadableStorageEmptiesMemoryUsage();
};

void TestMaintenanceStorage::initTestCase()
{
    // Runs once before the other tests, because they read and change the settings held by
    // PreConfiguration. The application object it needs already exists here, created by
    // QTEST_MAIN.
    PreConfiguration::init(QCoreApplication::instance());
}

void TestMaintenanceStorage::modelsOfferEveryKind_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QString>("filter");
    // The restore and delete models still contain the logs but hide them, which is why kind 7
    // stands in their hidden column and a restore starts with only seven kinds chosen.
    const QStringList withoutLogs = c_allKinds.mid(0, 7);
    QTest::newRow("backup") << int(BeMaintenanceStorage::CeOtBackup) << "BeMaintenanceStorage_Backup"
                            << "BeMaintenanceStorage_Backup_to_USB" << c_allKinds << QList<int>()
                            << "BeMaintenanceStorage_From_date";
    QTest::newRow("restore") << int(BeMaintenanceStorage::CeOtRestore) << "BeMaintenanceStorage_Restore"
                             << "BeMaintenanceStorage_Restore_from_USB" << withoutLogs << QList<int>({ 7 })
                             << QString();
    // Unlike the other two, a deletion starts with nothing chosen, so kinds are removed only after
    // someone selects them.
    QTest::newRow("delete") << int(BeMaintenanceStorage::CeOtDelete) << "BeMaintenanceStorage_Delete"
                            << "BeMaintenanceStorage_Delete" << QStringList() << QList<int>({ 7 })
                            << "BeMaintenanceStorage_Older_than";
}

void TestMaintenanceStorage::modelsOfferEveryKind()
{
    QFETCH(int, operation);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QStringList, chosen);
    QFETCH(QList<int>, hidden);
    QFETCH(QString, filter);
    StorageTestStation station;
    BeMaintenanceStorage storage;
    // The operation number is the index here, so the order has to follow the constants: 0 backup,
    // 1 restore, 2 delete.
    const char *properties[] = { "backupModel", "restoreModel", "deleteModel" };
    // Read as a property, the way QML reaches it. A wrong property name or type gives a null
    // pointer, and the next check stops the test before it is used.
    auto *model = storage.property(properties[operation]).value<DMaintenanceOperationModel *>();
    QVERIFY(model);
    QCOMPARE(model->index(), operation);
    QCOMPARE(model->title(), title);
    QCOMPARE(model->btText(), button);
    QCOMPARE(model->getChosenNames(), chosen);
    QList<int> hiddenKinds;
    QStringList names;
    for (const DMaintenanceOperationModel::stModelItem &item : model->items()) {
        // Names are collected from hidden items too. All three models have to hold the full list,
        // so that a position means the same kind in each of them.
        names << item.name;
        if (item.hidden)
            hiddenKinds << int(item.type);
    }
    QCOMPARE(names, c_allKinds);
    QCOMPARE(hiddenKinds, hidden);
    QCOMPARE(model->filterName(), filter);
    // A date filter is offered exactly when it has a name; the restore row has an empty one and so
    // no filter.
    QCOMPARE(model->filterAvailable(), !filter.isEmpty());

    // The kinds' table, and where each goes on the removable storage.
    QStringList extPaths;
    for (const QVariant &row : BeMaintenanceStorage::c_foldersModel) {
        // The configuration's path is empty because it has no folder of its own: it goes as one
        // package into the root of the removable storage.
        extPaths << row.toMap().value(QStringLiteral("extPath")).toString();
        QVERIFY(row.toMap().value(QStringLiteral("deletable")).toBool());
    }
    QCOMPARE(extPaths, QStringList({ "", "SEQUENCES", "PDF_REPORTS", "DB_REPORTS", "MEDIA", "SCRIPTS",
                           "TOOLS_BACKUPS", "LOGS" }));
    // Eight is one past the last kind and -1 one before the first. Both have to give an empty name
    // instead of reading outside the table.
    QCOMPARE(BeMaintenanceStorage::getFolderTypeName(8), QString());
    QCOMPARE(BeMaintenanceStorage::getFolderTypeName(-1), QString());
    // The path ends with a slash, so a file name can be appended to it directly.
    QCOMPARE(storage.removableStoragePath(), station.usb + QLatin1Char('/'));
}

void TestMaintenanceStorage::registeredForTheScreens()
{
    StorageTestStation station;
    BeMaintenanceStorage::registerMe();
    // The second call is intended: registering again has to leave the types as usable as before.
    BeMaintenanceStorage::registerMe();
    QQmlEngine engine;
    QQmlComponent page(&engine);
    // The small page uses each way a screen reaches this class: a property of a model, an
    // enumeration value of the model type, one of the storage type itself, and a constant exposed
    // as a property. A failing import or binding would show in one of the values compared below.
    page.setData("import App 1.0\n"
                 "BeMaintenanceStorage { property string backupTitle: backupModel.title;"
                 " property int restoreKind: DMaintenanceOperationModel.CeFtSequences;"
                 " property int deleteIndex: BeMaintenanceStorage.CeOtDelete;"
                 " property string portionKey: C_ModelKeyPortion }\n",
        QUrl());
    // create() hands the object to the caller, hence the unique_ptr. It is declared after the
    // engine and the component, so it is destroyed before them.
    std::unique_ptr<QObject> storage(page.create());
    QVERIFY2(storage, qPrintable(page.errorString()));
    QCOMPARE(storage->property("backupTitle").toString(), QStringLiteral("BeMaintenanceStorage_Backup"));
    QCOMPARE(storage->property("restoreKind").toInt(), 1);
    QCOMPARE(storage->property("deleteIndex").toInt(), 2);
    QCOMPARE(storage->property("portionKey").toString(), QStringLiteral("portion"));

    // These two types are registered so that QML can name them, but not create them. Creation has
    // to fail, and with the reason given at registration rather than with an unknown type error.
    for (const char *type : { "System", "DMaintenanceOperationModel" }) {
        QQmlComponent uncreatable(&engine);
        uncreatable.setData(QByteArray("import App 1.0\n") + type + " {}\n", QUrl());
        std::unique_ptr<QObject> object(uncreatable.create());
        QVERIFY(!object);
        QVERIFY2(uncreatable.errorString().contains(QLatin1String("interface")), qPrintable(uncreatable.errorString()));
    }
}

void TestMaintenanceStorage::backupRunsEveryJobThenOneSync()
{
    StorageTestStation station;
    writeConfiguration(station);
    StorageTestStation::write(station.sequences, QStringLiteral("a/b.seq"), "sequence a/b\n");
    BeMaintenanceStorage storage;
    // The slash and the space cannot stay in the file name: "A/7 b" becomes "A-7-b" in
    // config_A-7-b.cfg, while the descriptor inside keeps the number unchanged.
    storage.setHalvoSerialNumber(QStringLiteral("A/7 b"));
    // With the flag set, config_ravik.json is expected in the package. The deletion test does not
    // set it and finds that file left in place.
    storage.setHasRavikCustomizations(true);
    PageRecorder page(&storage);
    QList<double> progression;
    connect(&storage, &BeMaintenanceStorage::progressionChanged, this,
        [&] { progression << storage.progression(); });

    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate(2000, 1, 1));
    QVERIFY(page.waitDone());
    // Each job counts its own files from zero; the closing synchronisation announces none.
    QVERIFY(progression.contains(1.0));
    QVERIFY(std::all_of(progression.cbegin(), progression.cend(), [](double p) { return p >= 0.0 && p <= 1.0; }));
    // The value returns to zero for the closing job, and nothing raises it afterwards, so a
    // finished run ends at 0 and not at 1.
    QCOMPARE(progression.last(), 0.0);
    // The order is part of the contract with the page: the run is announced before the busy state,
    // and the result arrives while the system still counts as busy.
    QCOMPARE(page.events,
        QStringList({ "start 0 BeMaintenanceStorage_Backup", "busy 1", "done 0 1", "busy 0" }));
    // The eight kinds run in their own order and the synchronisation comes once, after all of
    // them, not after each one.
    QCOMPARE(page.startedTreatments(), c_allKinds + QStringList({ "BeMaintenanceStorage_Synchronize" }));
    QCOMPARE(station.syncCalls(), 1);
    QCOMPARE(storage.returnMessage(), page.lastMessage());

    // The configuration package, read back.
    QCOMPARE(storage.backupDestinationFileName(), QStringLiteral("config_A-7-b.cfg"));
    const QString package = station.usb + QStringLiteral("/config_A-7-b.cfg");
    const QStringList entries = packageEntries(package);
    const QStringList configurationFiles { "config_system.json", "elements.json", "sequence_history.json",
        "sync_tracker.db", "config_api_client.json", "config_mqtt_client.json", "config_ravik.json" };
    for (const QString &name : configurationFiles) {
        QVERIFY2(entries.contains(name), qPrintable(name));
        QCOMPARE(packageEntry(package, name), StorageTestStation::read(station.config + QLatin1Char('/') + name));
    }
    // A file the station does not have simply gets no entry and does not fail the run, and a file
    // that is not part of the configuration is passed over although it lies in the same folder.
    QVERIFY(!entries.contains(QStringLiteral("config_api_server.json")));
    QVERIFY(!entries.contains(QStringLiteral("notes.txt")));
    QCOMPARE(packageEntry(package, QStringLiteral("certificates/mqtt/ca.pem")), QByteArray("station CA\n"));

    // Text that is not valid JSON would give an empty object, whose formatVersion reads as 0, so
    // the comparison with 1 also catches an unreadable descriptor.
    const QJsonObject descriptor = QJsonDocument::fromJson(packageEntry(package, QStringLiteral("backup_info.json"))).object();
    QCOMPARE(descriptor.value(QStringLiteral("formatVersion")).toInt(), 1);
    QCOMPARE(descriptor.value(QStringLiteral("source")).toObject().value(QStringLiteral("serialNumber")).toString(),
        QStringLiteral("A/7 b"));
    const QJsonObject integrity = descriptor.value(QStringLiteral("integrity")).toObject();
    QCOMPARE(integrity.value(QStringLiteral("algorithm")).toString(), QStringLiteral("SHA-256"));
    const QJsonObject digests = integrity.value(QStringLiteral("files")).toObject();
    // Seven files and one certificate make eight digests. The descriptor itself is in the package
    // too but is not among them.
    QCOMPARE(digests.size(), configurationFiles.size() + 1);
    for (const QString &name : configurationFiles + QStringList({ "certificates/mqtt/ca.pem" })) {
        const QString digest = digests.value(name).toString();
        // A missing digest reads as an empty string and fails here, with the file's name as the
        // message. The digest is then compared with one taken from the packed bytes, so it
        // describes what a restore will read.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(digest).hasMatch(), qPrintable(name));
        QCOMPARE(digest, sha256(packageEntry(package, name)));
    }
    QCOMPARE(descriptor.value(QStringLiteral("content")).toObject().value(QStringLiteral("folders")).toArray(),
        QJsonArray({ "certificates" }));
    // The station's own descriptor, built again for the same files.
    const QJsonObject rebuilt = QJsonDocument::fromJson(
        storage.buildBackupDescriptor(station.config, { "elements.json", "absent.json" }, { "certificates" }))
                                    .object();
    const QJsonObject rebuiltDigests
        = rebuilt.value(QStringLiteral("integrity")).toObject().value(QStringLiteral("files")).toObject();
    // The absent file is skipped without an error. A QJsonObject keeps its keys sorted, so the
    // certificate comes first whatever the order of the arguments.
    QCOMPARE(rebuiltDigests.keys(), QStringList({ "certificates/mqtt/ca.pem", "elements.json" }));
    QCOMPARE(rebuiltDigests.value(QStringLiteral("elements.json")).toString(),
        BeMaintenanceStorage::fileSha256(station.config + QStringLiteral("/elements.json")));
    // The station's file has not changed since the backup, so both descriptors have to agree on
    // it.
    QCOMPARE(rebuiltDigests.value(QStringLiteral("elements.json")).toString(),
        digests.value(QStringLiteral("elements.json")).toString());

    // Every other kind is mirrored into its own folder.
    QCOMPARE(StorageTestStation::read(station.usb + QStringLiteral("/SEQUENCES/a/b.seq")), QByteArray("sequence a/b\n"));
    // This test writes no files of these six kinds, yet each one's folder is expected on the
    // removable storage.
    for (const char *folder : { "PDF_REPORTS", "DB_REPORTS", "MEDIA", "SCRIPTS", "TOOLS_BACKUPS", "LOGS" })
        QVERIFY2(QFileInfo(station.usb + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);

    // The page acknowledges: a fresh measure.
    QSignalSpy measured(&storage, &BeMaintenanceStorage::memoryUsageChanged);
    storage.operationAcknowledge();
    // There is no wait before this check: the new measure has to be announced within the call.
    QCOMPARE(measured.count(), 1);
    QVERIFY(!storage.systemBusy());
}

void TestMaintenanceStorage::restoreBringsTheConfigurationBack()
{
    StorageTestStation station;
    writeConfiguration(station);
    StorageTestStation::write(station.sequences, QStringLiteral("a/b.seq"), "sequence before\n");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    // Without a serial number the package takes the start-up settings' name.
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    // Start, busy, done: the result is the third event.
    QCOMPARE(page.events.at(2), QStringLiteral("done 0 1"));
    QVERIFY(QFileInfo::exists(station.usb + QStringLiteral("/config.cfg")));

    const QString systemFile = station.config + QStringLiteral("/config_system.json");
    const QByteArray systemBefore = StorageTestStation::read(systemFile);
    // Four changes prepare the checks below: one file is altered and one removed, and both have to
    // come back; the tracker is altered and has to stay so; the sequence is altered and has to
    // return to its saved content.
    StorageTestStation::write(station.config, QStringLiteral("config_system.json"), "{\"changed\": true}\n");
    QVERIFY(QFile::remove(station.config + QStringLiteral("/elements.json")));
    StorageTestStation::write(station.config, QStringLiteral("sync_tracker.db"), "tracker after");
    StorageTestStation::write(station.sequences, QStringLiteral("a/b.seq"), "sequence after\n");

    QSignalSpy asked(&storage, &BeMaintenanceStorage::wantedRestoreConfirmation);
    storage.runOperation(BeMaintenanceStorage::CeOtRestore, false, QDate());
    // A restore request only asks. The signal is sent within the call and carries the title, the
    // list of packages found and whether the configuration is among the chosen kinds.
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("BeMaintenanceStorage_Restore"));
    QCOMPARE(asked.at(0).at(2).toBool(), true);
    const QVariantList backups = asked.at(0).at(1).toList();
    QCOMPARE(backups.size(), 1);
    // The key is taken from the property the page uses, so the test holds no copy of its name.
    QCOMPARE(backups.at(0).toMap().value(storage.property("C_BackupKeyFileName").toString()).toString(),
        QStringLiteral("config.cfg"));
    QCOMPARE(backups.at(0).toMap().value(QStringLiteral("hasDescriptor")).toBool(), true);

    page.events.clear();
    // No package is named here, and the configuration still comes back from config.cfg, the only
    // package on the storage.
    storage.restoreConfirmation(true, QString());
    QVERIFY(page.waitDone(2));
    // "updated" comes after "busy 0", so the page learns of the new configuration once the run is
    // over.
    QCOMPARE(page.events,
        QStringList({ "start 1 BeMaintenanceStorage_Restore", "busy 1", "done 1 1", "busy 0", "updated" }));
    QCOMPARE(page.startedTreatments(), c_allKinds.mid(0, 7) + QStringList({ "BeMaintenanceStorage_Synchronize" }));
    QCOMPARE(StorageTestStation::read(systemFile), systemBefore);
    QVERIFY(QFileInfo::exists(station.config + QStringLiteral("/elements.json")));
    // The package holds a tracker saying "tracker before", but the restore must not put it over
    // the station's present one.
    QCOMPARE(StorageTestStation::read(station.config + QStringLiteral("/sync_tracker.db")), QByteArray("tracker after"));
    // The descriptor belongs to the package and must not be unpacked among the configuration
    // files.
    QVERIFY(!QFileInfo::exists(station.config + QStringLiteral("/backup_info.json")));
    QCOMPARE(StorageTestStation::read(station.sequences + QStringLiteral("/a/b.seq")), QByteArray("sequence before\n"));
    // One synchronisation for the backup and one for the restore.
    QCOMPARE(station.syncCalls(), 2);
}

void TestMaintenanceStorage::cancelledRestoreStillEndsItsRun()
{
    StorageTestStation station;
    writeConfiguration(station);
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence before\n");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence after\n");

    // The cancel comes while the configuration's job is the worker's: the
    // sequences' job never starts, and the synchronisation is refused.
    page.events.clear();
    selectOnly(storage.restoreModel(), { DMaintenanceOperationModel::CeFtConfiguration,
                                           DMaintenanceOperationModel::CeFtSequences });
    storage.restoreConfirmation(true, QStringLiteral("config.cfg"));
    // Called with no return to the event loop after the confirmation, so the main thread has
    // handled no report of the worker yet when the cancel is given.
    storage.cancelOperation();
    QVERIFY(page.waitDone(2));
    // Whether the worker reported the start before it saw the flag is its
    // own affair; the outcome and the order of the rest are not.
    QStringList outcome;
    for (const QString &event : qAsConst(page.events)) {
        if (!event.startsWith(QLatin1String("busy")))
            outcome << event;
    }
    // The run ends with result 0, yet "updated" still follows: the signal depends on the
    // configuration having been one of the run's kinds, not on success.
    QCOMPARE(outcome, QStringList({ "start 1 BeMaintenanceStorage_Restore", "done 1 0", "updated" }));
    QVERIFY(!storage.systemBusy());
    // section with -1 takes the last line of the message, so the cancellation has to be its final
    // word and not just appear somewhere in it.
    QVERIFY2(page.lastMessage().section(QLatin1Char('\n'), -1).endsWith(QLatin1String("DStorageManagement_CANCELED")),
        qPrintable(page.lastMessage()));
    QVERIFY(!page.startedTreatments().contains(QStringLiteral("BeMaintenanceStorage_Sequences")));
    // Each request to the worker ends with one closing line: the
    // configuration's and the synchronisation's, the sequences' never sent.
    QCOMPARE(page.lastMessage().count(QStringLiteral("==> ")), 2);
    // The removable storage still holds "sequence before" from the first backup. Finding "sequence
    // after" here shows that nothing was copied back.
    QCOMPARE(StorageTestStation::read(station.sequences + QStringLiteral("/a.seq")), QByteArray("sequence after\n"));
    // Still the single synchronisation of the backup; the cancelled run added none.
    QCOMPARE(station.syncCalls(), 1);

    // The flag is down again for the next run.
    selectOnly(storage.backupModel(), { DMaintenanceOperationModel::CeFtSequences });
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone(3));
    QCOMPARE(page.events.last(), QStringLiteral("busy 0"));
    // The list still holds the events of the cancelled run, so this looks for the one result
    // instead of comparing the whole list.
    QVERIFY(page.events.contains(QStringLiteral("done 0 1")));
    QCOMPARE(station.syncCalls(), 2);
}

void TestMaintenanceStorage::refusedConfirmationsDoNothing()
{
    StorageTestStation station;
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    QSignalSpy message(&storage, &BeMaintenanceStorage::returnMessageChanged);
    QSignalSpy asked(&storage, &BeMaintenanceStorage::wantedConfirmation);

    // _CeOtNbr and -1 lie just outside the range of operations on either side. Neither may be used
    // as an index of a model.
    storage.runOperation(BeMaintenanceStorage::_CeOtNbr, false, QDate());
    storage.runOperation(-1, false, QDate());
    storage.restoreConfirmation(false, QStringLiteral("config.cfg"));
    storage.operationConfirmation(BeMaintenanceStorage::CeOtDelete, false);
    // A backup never asks for confirmation, so a confirmation for it has to be ignored even when
    // the answer is yes.
    storage.operationConfirmation(BeMaintenanceStorage::CeOtBackup, true);
    // A run starts by clearing the message: none started.
    QCOMPARE(message.count(), 0);
    QCOMPARE(asked.count(), 0);
    QVERIFY(page.events.isEmpty());
    QVERIFY(!storage.systemBusy());

    storage.deleteModel()->clickOnItem(DMaintenanceOperationModel::CeFtMedia);
    // Now a valid request: it has to ask, with the operation's number, its title and the names of
    // the chosen kinds, and still start nothing. The message count therefore remains zero at the
    // end.
    storage.runOperation(BeMaintenanceStorage::CeOtDelete, false, QDate());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 2);
    QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("BeMaintenanceStorage_Delete"));
    QCOMPARE(asked.at(0).at(2).toStringList(), QStringList({ "BeMaintenanceStorage_Media" }));
    QCOMPARE(message.count(), 0);
}

void TestMaintenanceStorage::restoreWithoutConfigurationListsNoPackage()
{
    StorageTestStation station;
    StorageTestStation::write(station.usb, QStringLiteral("config.cfg"), "not listed");
    BeMaintenanceStorage storage;
    QSignalSpy asked(&storage, &BeMaintenanceStorage::wantedRestoreConfirmation);
    // The configuration is chosen from the start in the restore model, so this click takes it out.
    storage.restoreModel()->clickOnItem(DMaintenanceOperationModel::CeFtConfiguration);
    storage.runOperation(BeMaintenanceStorage::CeOtRestore, false, QDate());
    QCOMPARE(asked.count(), 1);
    // A package only matters to the configuration. Without it the request still asks, but with an
    // empty list and a false third argument, although config.cfg lies on the storage.
    QCOMPARE(asked.at(0).at(1).toList(), QVariantList());
    QCOMPARE(asked.at(0).at(2).toBool(), false);
}

void TestMaintenanceStorage::restoreRefusesANameOutsideTheRoot_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    // The refused names would lead out of the storage's root or into a folder of it. The backslash
    // is an ordinary character in a Linux file name and is refused all the same. The last row
    // passes the same steps with a plain name, which shows that the name alone decides.
    QTest::newRow("parent folder") << "../config.cfg" << false;
    QTest::newRow("absolute") << "/config.cfg" << false;
    QTest::newRow("sub-folder") << "sub/config.cfg" << false;
    QTest::newRow("backslash") << "sub\\config.cfg" << false;
    QTest::newRow("dot-dot") << ".." << false;
    QTest::newRow("a package of the root") << "config.cfg" << true;
}

void TestMaintenanceStorage::restoreRefusesANameOutsideTheRoot()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    StorageTestStation station;
    writeConfiguration(station);
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    // Packages one level above the removable storage, and in a folder of it.
    QVERIFY(QFile::copy(station.usb + QStringLiteral("/config.cfg"), station.usb + QStringLiteral("/../config.cfg")));
    // The folder has to exist first, since QFile::copy creates none. The copies are real packages,
    // so these names are refused for their form and not because no file is found there.
    QDir(station.usb).mkdir(QStringLiteral("sub"));
    QVERIFY(QFile::copy(station.usb + QStringLiteral("/config.cfg"), station.usb + QStringLiteral("/sub/config.cfg")));
    page.events.clear();

    selectOnly(storage.restoreModel(), { DMaintenanceOperationModel::CeFtConfiguration });
    // Capturing begins before the call, so that the refusal is caught.
    LogCapture log;
    storage.restoreConfirmation(true, fileName);
    // The log line has to appear for each refused name and must not appear for the accepted one.
    QCOMPARE(log.contains(QStringLiteral("BeMaintenanceStorage: refused backup file name")), !accepted);
    if (!accepted) {
        QVERIFY(page.events.isEmpty());
        QVERIFY(!storage.systemBusy());
        // A refused name starts no run, so there is no end to wait for.
        return;
    }
    QVERIFY(page.waitDone(2));
    QCOMPARE(page.events,
        QStringList({ "start 1 BeMaintenanceStorage_Restore", "busy 1", "done 1 1", "busy 0", "updated" }));
}

void TestMaintenanceStorage::deletionByDateKeepsRecentFiles()
{
    StorageTestStation station;
    const QDate day(2024, 5, 20);
    const QString old = StorageTestStation::write(station.pdf, QStringLiteral("old.pdf"), "old");
    const QString recent = StorageTestStation::write(station.pdf, QStringLiteral("recent.pdf"), "recent");
    const QString media = StorageTestStation::write(station.media, QStringLiteral("old.png"), "media");
    // The two reports lie only two hours apart, on either side of midnight: 19 May 23:00 and 20
    // May 01:00. With 20 May as the limit the first goes and the second stays, so files of the
    // chosen day itself are kept. The picture dates from 20 April and would be old enough, but its
    // kind is not chosen.
    setModified(old, QDateTime(day.addDays(-1), QTime(23, 0)));
    setModified(recent, QDateTime(day, QTime(1, 0)));
    setModified(media, QDateTime(day.addDays(-30), QTime(1, 0)));

    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    QSignalSpy asked(&storage, &BeMaintenanceStorage::wantedConfirmation);
    storage.deleteModel()->clickOnItem(DMaintenanceOperationModel::CeFtPdfResults);
    storage.runOperation(BeMaintenanceStorage::CeOtDelete, true, day);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(2).toStringList(), QStringList({ "BeMaintenanceStorage_PDF_Results" }));
    // The request has been made but not confirmed, so nothing may be gone yet.
    QVERIFY(QFileInfo::exists(old));

    // The confirmation carries no date. The filter given with the request has to be remembered
    // until now, or the recent report would be deleted as well.
    storage.operationConfirmation(BeMaintenanceStorage::CeOtDelete, true);
    QVERIFY(page.waitDone());
    // A deletion is confirmed, not started: the page opens its own popup.
    QCOMPARE(page.events, QStringList({ "busy 1", "done 2 1", "busy 0" }));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(recent));
    QVERIFY(QFileInfo::exists(media));
    QCOMPARE(page.startedTreatments(),
        QStringList({ "BeMaintenanceStorage_PDF_Results", "BeMaintenanceStorage_Synchronize" }));
}

void TestMaintenanceStorage::configurationDeletionResetsOnlyItsRun()
{
    StorageTestStation station;
    writeConfiguration(station);
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence\n");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    storage.deleteModel()->clickOnItem(DMaintenanceOperationModel::CeFtConfiguration);
    storage.runOperation(BeMaintenanceStorage::CeOtDelete, false, QDate());
    storage.operationConfirmation(BeMaintenanceStorage::CeOtDelete, true);
    QVERIFY(page.waitDone());
    // "reseted" comes last, after the system is free again, and takes the place of the "updated"
    // that ends a restore.
    QCOMPARE(page.events, QStringList({ "busy 1", "done 2 1", "busy 0", "reseted" }));
    // Only the configuration's own files go.
    QCOMPARE(QDir(station.config).entryList(QDir::Files), QStringList({ "config_ravik.json", "notes.txt" }));
    // Of the eight files written into the folder itself six are gone: five JSON files and the
    // tracker. The certificates below it are not touched.
    QVERIFY(QFileInfo::exists(station.certificates + QStringLiteral("/mqtt/ca.pem")));

    page.events.clear();
    selectOnly(storage.backupModel(), { DMaintenanceOperationModel::CeFtSequences });
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone(2));
    // The same object runs again without the configuration. A second "reseted" here would mean
    // that the mark of the earlier deletion had outlived its run.
    QCOMPARE(page.events, QStringList({ "start 0 BeMaintenanceStorage_Backup", "busy 1", "done 0 1", "busy 0" }));
}

void TestMaintenanceStorage::earlierFailureDoesNotLeak()
{
    StorageTestStation station;
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence\n");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    selectOnly(storage.backupModel(), { DMaintenanceOperationModel::CeFtSequences });

    // The synchronisation is made to fail while the copy itself has no obstacle: the failure of
    // the closing step alone has to turn the result of the run to 0.
    station.setSyncExitCode(1);
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    QVERIFY(page.events.contains(QStringLiteral("done 0 0")));
    QVERIFY(page.lastMessage().endsWith(QLatin1String("DStorageManagement_FAILED")));

    station.setSyncExitCode(0);
    storage.clearReturnMessage();
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone(2));
    // Events were not cleared between the runs, so the part from the last start onwards is taken
    // as the second run.
    QCOMPARE(page.events.mid(page.events.lastIndexOf(QStringLiteral("start 0 BeMaintenanceStorage_Backup"))),
        QStringList({ "start 0 BeMaintenanceStorage_Backup", "busy 1", "done 0 1", "busy 0" }));
    QVERIFY(!page.lastMessage().contains(QLatin1String("DStorageManagement_FAILED")));
    // The failed attempt counts too: one call for each run.
    QCOMPARE(station.syncCalls(), 2);
}

void TestMaintenanceStorage::uncompletablePackageFailsItsJob()
{
    StorageTestStation station;
    writeConfiguration(station);
    // Certificates kept outside the configuration folder could never come back.
    const QString outside = station.station.makeFolder(QStringLiteral("elsewhere/certificates"));
    StorageTestStation::write(outside, QStringLiteral("ca.pem"), "CA\n");
    // The setting is changed before the storage object is built, so the object finds the outside
    // folder from the beginning.
    PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), outside);
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence\n");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    selectOnly(storage.backupModel(), { DMaintenanceOperationModel::CeFtConfiguration,
                                          DMaintenanceOperationModel::CeFtSequences });
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    QVERIFY(page.events.contains(QStringLiteral("done 0 0")));
    // The message has to name the folder that made the package impossible, so the operator can
    // tell what to correct.
    QVERIFY2(page.lastMessage().contains(outside), qPrintable(page.lastMessage()));
    // No incomplete package may stay behind, since a later restore could list it.
    QVERIFY(!QFileInfo::exists(station.usb + QStringLiteral("/config.cfg")));
    // The other jobs still run, and the run ends as every run does.
    QCOMPARE(page.startedTreatments(),
        QStringList({ "BeMaintenanceStorage_Sequences", "BeMaintenanceStorage_Synchronize" }));
    // The configuration has no start line in the list above, as its job fails before its treatment
    // begins. The sequences are copied regardless, and the failure only shows in the result of the
    // whole run.
    QVERIFY(QFileInfo::exists(station.usb + QStringLiteral("/SEQUENCES/a.seq")));
    QCOMPARE(station.syncCalls(), 1);
}

void TestMaintenanceStorage::destroyedDuringARunStopsItsWorker()
{
    StorageTestStation station;
    // 200 files of 4096 bytes, about 800 kB, give the copy enough work to be still under way when
    // the object is destroyed.
    for (int i = 0; i < 200; ++i)
        StorageTestStation::write(station.sequences, QStringLiteral("s%1.seq").arg(i), QByteArray(4096, 's'));
    LogCapture log;
    auto storage = std::make_unique<BeMaintenanceStorage>();
    selectOnly(storage->backupModel(), { DMaintenanceOperationModel::CeFtSequences });
    QSignalSpy started(storage.get(), &BeMaintenanceStorage::systemBusyChanged);
    storage->runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    // The busy signal shows that the run has really begun. Destroying the object earlier would
    // test a worker with nothing to do.
    QVERIFY(started.wait(c_eventuallyMs));
    // The page goes while the copy runs: the job stops at its next file,
    // the synchronisation is never run, and the thread ends in time.
    storage.reset();
    QVERIFY(!log.contains(QStringLiteral("ERROR: Failure to stop the worker Thread")));
    // Zero calls: the closing job was still to come and had to be dropped with the rest of the
    // run.
    QCOMPARE(station.syncCalls(), 0);
}

void TestMaintenanceStorage::workerThatWillNotStopIsLeftToEnd()
{
    StorageTestStation station;
    // Counted before the storage object exists, so that its worker's thread is not part of the
    // reference.
    const int threadsBefore = threadCount();
    auto storage = std::make_unique<BeMaintenanceStorage>();
    // With nothing chosen the synchronisation is the only job, so the worker goes straight to the
    // step that is held. The hold has to be set before the run starts.
    selectOnly(storage->backupModel(), {});
    station.setSyncHeld(true);
    storage->runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    // The call is counted when the synchronisation begins, so at this point the worker is inside
    // it and cannot leave.
    QVERIFY(StationTest::waitUntil([&] { return station.syncCalls() == 1; }, c_eventuallyMs));

    // The synchronisation does not look at the stop flag: the page goes
    // without waiting for it to end.
    LogCapture log;
    storage.reset();
    // The destructor has returned although the worker is still held, and the log records that it
    // gave up waiting. In destroyedDuringARunStopsItsWorker the same line must be absent.
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to stop the worker Thread")));

    // Once it ends, its report finds nobody and the thread goes on its own.
    station.setSyncHeld(false);
    // "At most" instead of "equal", because a thread counted at the beginning may have ended
    // meanwhile too.
    QVERIFY(StationTest::waitUntil([&] { return threadCount() <= threadsBefore; }, c_eventuallyMs));
}

void TestMaintenanceStorage::runWithNothingChosenStillEnds()
{
    StorageTestStation station;
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    selectOnly(storage.backupModel(), {});
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    // No kinds is a valid choice: the run gives the same events as a full one and succeeds, with
    // the synchronisation as its only job.
    QCOMPARE(page.events, QStringList({ "start 0 BeMaintenanceStorage_Backup", "busy 1", "done 0 1", "busy 0" }));
    QCOMPARE(page.startedTreatments(), QStringList({ "BeMaintenanceStorage_Synchronize" }));
    QCOMPARE(station.syncCalls(), 1);
}

void TestMaintenanceStorage::requestsDuringARunDoNotReachIt()
{
    StorageTestStation station;
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), "sequence\n");
    const QString report = StorageTestStation::write(station.pdf, QStringLiteral("old.pdf"), "report");
    // The old date makes the report a probe for the filter: the first request has none and copies
    // it, while the second, with a limit in 2999, would leave it out.
    setModified(report, QDateTime(QDate(2020, 3, 1), QTime(12, 0)));
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    selectOnly(storage.backupModel(),
        { DMaintenanceOperationModel::CeFtSequences, DMaintenanceOperationModel::CeFtPdfResults });

    // The second press comes before the worker has reported the first
    // run's start: the run goes on with its own filter, once.
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    // Nothing returns to the event loop between the two calls, so the guard against a second run
    // cannot wait for the worker's first signal; it has to be set in the first call.
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, true, QDate(2999, 1, 1));
    QVERIFY(page.waitDone());
    QCOMPARE(StorageTestStation::read(station.usb + QStringLiteral("/PDF_REPORTS/old.pdf")), QByteArray("report"));
    // Each job appears once. A second run mixed into the first would repeat them.
    QCOMPARE(page.startedTreatments(),
        QStringList({ "BeMaintenanceStorage_Sequences", "BeMaintenanceStorage_PDF_Results",
            "BeMaintenanceStorage_Synchronize" }));

    // A later run is the next outcome the page sees: nothing of the ignored
    // press comes before it.
    selectOnly(storage.backupModel(), {});
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone(2));
    QCOMPARE(page.events.filter(QStringLiteral("done")), QStringList({ "done 0 1", "done 0 1" }));
    QCOMPARE(page.startedTreatments(), QStringList({ "BeMaintenanceStorage_Synchronize" }));
    // Three requests but two synchronisations: the ignored one left nothing queued.
    QCOMPARE(station.syncCalls(), 2);
}

void TestMaintenanceStorage::startLinesNameTheirJob()
{
    // Installed before the run, as the lines are looked for in their translated form. The job
    // names have no translation in this file and remain identifiers.
    TestTexts texts("maintenance_storage.qm");
    QVERIFY(texts.loaded());
    StorageTestStation station;
    StorageTestStation::write(station.media, QStringLiteral("m.png"), "media");
    BeMaintenanceStorage storage;
    PageRecorder page(&storage);
    selectOnly(storage.backupModel(), { DMaintenanceOperationModel::CeFtMedia });
    storage.runOperation(BeMaintenanceStorage::CeOtBackup, false, QDate());
    QVERIFY(page.waitDone());
    const QStringList lines = page.lastMessage().split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(QStringLiteral("Start of ")),
        QStringList({ "Start of BeMaintenanceStorage_Media", "Start of BeMaintenanceStorage_Synchronize" }));
    // The start line has to open the message, ahead of whatever the job itself reports.
    QCOMPARE(lines.first(), QStringLiteral("Start of BeMaintenanceStorage_Media"));
}

void TestMaintenanceStorage::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The rows fix the rule: divide by 1024 while the value is above 1024, then round to a whole
    // number, halves upwards. 1024 itself is not divided, 1536 / 1024 = 1.5 becomes 2 and 1535 /
    // 1024, just under 1.5, becomes 1. A negative size counts as zero.
    QTest::newRow("one byte") << qint64(1) << "1 B";
    QTest::newRow("1024 stays in bytes") << qint64(1024) << "1024 B";
    QTest::newRow("1025") << qint64(1025) << "1 kB";
    QTest::newRow("half up") << qint64(1536) << "2 kB";
    QTest::newRow("below half") << qint64(1535) << "1 kB";
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("negative") << qint64(-4096) << "0 B";
    // The first factor is a qint64, which makes the whole product 64 bits wide; 3 * 1024 * 1024 *
    // 1024 does not fit into an int.
    QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 + 1 << "3 GB";
    // TB is the last unit, so the division ends there and five times 1024 TB is written as 5120
    // TB.
    QTest::newRow("terabytes") << qint64(5) * 1024 * 1024 * 1024 * 1024 * 1024 << "5120 TB";
}

void TestMaintenanceStorage::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    TestTexts texts("maintenance_storage.qm");
    QVERIFY(texts.loaded());
    QCOMPARE(MaintenanceStorageMemory::bytesSizeToString(bytes), text);
}

void TestMaintenanceStorage::unitsWithoutSeparator()
{
    TestTexts texts("maintenance_storage_bytes_only.qm");
    QVERIFY(texts.loaded());
    // The units come from the translated text. Here it names a single unit without a separator, so
    // there is no larger one to move to and five million stays undivided.
    QCOMPARE(MaintenanceStorageMemory::bytesSizeToString(5000000), QStringLiteral("5000000 bytes"));
    QCOMPARE(MaintenanceStorageMemory::bytesSizeToString(-1), QStringLiteral("0 bytes"));
}

void TestMaintenanceStorage::legendTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // 1536 / 12288 is 12.5 %, which rounds up to 13, while 1000 / 8192 in the next row is about
    // 12.2 % and gives 12. Size and percentage are rounded separately.
    QTest::newRow("half a percent up") << qint64(1536) << qint64(12288) << "Share : 2 kB / 13 %";
    QTest::newRow("below half") << qint64(1000) << qint64(8192) << "Share : 1000 B / 12 %";
    QTest::newRow("whole storage") << qint64(4096) << qint64(4096) << "Share : 4 kB / 100 %";
    // The system share is negative when the folders and the free space exceed the total.
    QTest::newRow("negative share") << qint64(-100) << qint64(1000) << "Share : 0 B / -10 %";
    // A total of zero has to give 0 % instead of a division by zero.
    QTest::newRow("no storage") << qint64(10) << qint64(0) << "Share : 10 B / 0 %";
}

void TestMaintenanceStorage::legendTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    TestTexts texts("maintenance_storage.qm");
    QVERIFY(texts.loaded());
    // newMemoryItem works out the share of the total and formatLegend writes it, so each row
    // covers the two together.
    QCOMPARE(MaintenanceStorageMemory::formatLegend(
                 MaintenanceStorageMemory::newMemoryItem(QStringLiteral("Share"), bytes, total)),
        text);
}

void TestMaintenanceStorage::memoryUsageMeasuresWithoutFollowingLinks()
{
    TestTexts texts("maintenance_storage.qm");
    QVERIFY(texts.loaded());
    StorageTestStation station;
    StorageTestStation::write(station.sequences, QStringLiteral("a.seq"), QByteArray(100, 'a'));
    // Hidden files take up space too and have to be counted.
    StorageTestStation::write(station.sequences, QStringLiteral(".hidden"), QByteArray(10, 'h'));
    StorageTestStation::write(station.sequences, QStringLiteral("sub/b.seq"), QByteArray(50, 'b'));
    const QString big = station.station.writeFile(QStringLiteral("outside/big.bin"), QByteArray(300000, 'x'));
    // A cycle (the folder itself), a link to a file outside, a link to a folder above.
    QCOMPARE(::symlink(".", QFile::encodeName(station.sequences + QStringLiteral("/loop")).constData()), 0);
    QCOMPARE(::symlink(QFile::encodeName(big).constData(),
                 QFile::encodeName(station.sequences + QStringLiteral("/big")).constData()),
        0);
    QCOMPARE(::symlink("../..", QFile::encodeName(station.sequences + QStringLiteral("/sub/up")).constData()), 0);
    // A link counts with the length of its target text, which is the size Linux reports for the
    // link itself: 1 for ".", 5 for "../..", and the encoded path of big.bin in bytes. Following
    // the links would add 300000 bytes, or go round the cycle.
    const qint64 sequencesSize = 100 + 10 + 50 + 1 + QFile::encodeName(big).size() + 5;
    // A missing folder is left out of the measure (one of the internal
    // storage: a folder outside it would be refused for the default one).
    PreConfiguration::updateData(QStringLiteral("mediaDirPath"),
        station.station.filePath(QStringLiteral("data/internal_storage/no-media")));

    BeMaintenanceStorage storage;
    LogCapture log;
    QSignalSpy changed(&storage, &BeMaintenanceStorage::memoryUsageChanged);
    storage.updateMemoryUsage();
    QCOMPARE(changed.count(), 1);
    // The missing folder is reported in the log but does not stop the measure: the list below is
    // complete except for the media.
    QVERIFY(log.contains(QStringLiteral("ERROR: Folder")));
    QVERIFY(log.contains(QStringLiteral("does not exist.")));

    const QVariantList items = storage.memoryUsage();
    QStringList names;
    qint64 sum = 0;
    for (const QVariant &item : items) {
        names << item.toMap().value(QStringLiteral("name")).toString();
        sum += item.toMap().value(QStringLiteral("bytesSize")).toLongLong();
    }
    // The system's share comes first and the free space last, with the measured kinds between them
    // in their usual order. The configuration has no entry of its own, and the media drop out with
    // their folder.
    QCOMPARE(names,
        QStringList({ "BeMaintenanceStorage_System", "BeMaintenanceStorage_Sequences",
            "BeMaintenanceStorage_PDF_Results", "BeMaintenanceStorage_Database_Results",
            "BeMaintenanceStorage_Scripts", "BeMaintenanceStorage_Tools_Backups", "BeMaintenanceStorage_Logs",
            "BeMaintenanceStorage_Free_space" }));
    const QVariantMap sequences = items.at(1).toMap();
    QCOMPARE(sequences.value(QStringLiteral("bytesSize")).toLongLong(), sequencesSize);
    // The shares make up the whole storage.
    const qint64 total = sum;
    QVERIFY(total > 0);
    QCOMPARE(sequences.value(QStringLiteral("portion")).toDouble(), double(sequencesSize) / double(total));
    // Guards the next comparison, which expects the size in bytes: above 1024 the legend would
    // switch to kB. The fixed part is 166 bytes, which leaves 858 for the path of big.bin.
    QVERIFY(sequencesSize <= 1024);
    QCOMPARE(storage.formatMemoryLegend(1),
        QStringLiteral("BeMaintenanceStorage_Sequences : %1 B / 0 %").arg(sequencesSize));
    QCOMPARE(storage.formatMemoryLegend(2), QStringLiteral("BeMaintenanceStorage_PDF_Results : 0 B / 0 %"));
    // Both ends just outside the list have to give an empty text, since the index comes from the
    // caller.
    QCOMPARE(storage.formatMemoryLegend(-1), QString());
    QCOMPARE(storage.formatMemoryLegend(items.size()), QString());
}

void TestMaintenanceStorage::unreadableStorageEmptiesMemoryUsage()
{
    StorageTestStation station;
    BeMaintenanceStorage storage;
    // A successful measure first, so that there is a filled list for the failing one to empty.
    storage.updateMemoryUsage();
    QVERIFY(!storage.memoryUsage().isEmpty());

    // An internal storage that cannot exist: its root is a plain file.
    const QString file = station.station.writeFile(QStringLiteral("plain-file"), "x");
    PreConfiguration::overrideDataStorageRootPath(file);
    LogCapture log;
    QSignalSpy changed(&storage, &BeMaintenanceStorage::memoryUsageChanged);
    storage.updateMemoryUsage();
    QCOMPARE(changed.count(), 1);
    // The old figures must not survive a failed measure. The change is still announced, so that
    // the page drops them too, and index 0 is then already out of range for the legend.
    QVERIFY(storage.memoryUsage().isEmpty());
    QCOMPARE(storage.formatMemoryLegend(0), QString());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to get root storage info")));
}

// Creates the application object that initTestCase and the event loop need, then runs the slots.
// The test class is declared in a source file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestMaintenanceStorage)
#include "tst_be_maintenance_storage.moc"
