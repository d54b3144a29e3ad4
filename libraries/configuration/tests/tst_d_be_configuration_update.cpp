/*
 * Runs DBeConfiguration::processConfigurationUpdate() on zip archives in a throwaway station and
 * checks the configuration files, the log and the archive afterwards. Before each test, init()
 * builds a new station with a system file, an "old" topology and an empty update folder; the test
 * then puts an archive at archivePath(), runs the update and reads the results through
 * configFile(). Files that may be rewritten are compared as parsed JSON, files that must stay
 * untouched as raw bytes. A LogCapture is created just before the call whose messages it judges,
 * so that messages of earlier calls do not count.
 */
#include <configuration/d_be_configuration.h>

#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/temporary_station.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// The tests rely on these four sections: an update of two of them must leave the other two as they
// are. "general" has two keys so that replacing the section can be told from merging it key by
// key.
const QByteArray c_configuration = R"({
    "general": {"workplace_name": "ST1", "inactivity_timeout": 5},
    "comments": {"skip_comments": ["Other"]},
    "regionalSettings": {"city": "Paris", "region": "Europe"},
    "sync": {"interval_ms": 30000}
})";

// Comparing objects ignores spacing and key order. Text that does not parse gives an empty object,
// so broken content such as "{ torn" is compared as bytes instead.
QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

/*
 * Update archives are made by python3's zipfile, as a station would get
 * them from outside; each test has its own configuration directory.
 */
class TestConfigurationUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void elementsReplaceTheTopology();
    void updateReplacesWholeSections();
    void updateLeftByAnEarlierRunIsMerged();
    void failedMergeKeepsTheUpdate();
    void badEntries_data();
    void badEntries();
    void archiveThatIsNoZipStays();
    void missingArchiveIsLogged();

private:
    //! Writes an archive of \a entries (name to content) at \a path with python3.
    void makeArchive(const QString &path, const QMap<QString, QByteArray> &entries);
    // Both paths are worked out from m_station at each call, so they follow the station of the
    // running test. The archive lies in a folder beside the configuration, which keeps it out of
    // the listings of the configuration directory.
    QString configurationPath() const { return m_station->filePath(QStringLiteral("config")); }
    QString archivePath() const { return m_station->filePath(QStringLiteral("update/config.cfg")); }
    QByteArray configFile(const QString &name) const { return m_station->readFile(QStringLiteral("config/") + name); }

    // Replaced by init() before each test; files of one test never reach the next.
    QScopedPointer<TemporaryStation> m_station;
};

void TestConfigurationUpdate::initTestCase()
{
    // Comes before the first init(), which already stores a setting with updateData().
    PreConfiguration::init(QCoreApplication::instance());
    // The tests spell these two names out in their archives and paths. Were the settings to use
    // other names, the entries would be handled as stray files, so this is settled before any test
    // runs.
    QCOMPARE(PreConfiguration::elementsConfigFileName(), QStringLiteral("elements.json"));
    QCOMPARE(PreConfiguration::configUpdateFileName(), QStringLiteral("config_update.json"));
    // makeArchive() starts exactly this path. A failure here keeps the tests from running, instead
    // of each one failing on its archive.
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/python3")));
}

void TestConfigurationUpdate::init()
{
    // Has to come first: configurationPath() and the writes below go through m_station.
    m_station.reset(new TemporaryStation);
    // The setting belongs to the process, not to the test, and would otherwise still name the
    // previous station's directory.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), configurationPath()));
    m_station->writeFile(QStringLiteral("config/config_system.json"), c_configuration);
    m_station->writeFile(QStringLiteral("config/elements.json"), R"({"elements": "old"})");
    // zipfile creates the archive but not the folder around it, so the folder must exist before
    // makeArchive() runs.
    m_station->makeFolder(QStringLiteral("update"));
}

void TestConfigurationUpdate::makeArchive(const QString &path, const QMap<QString, QByteArray> &entries)
{
    // With -c, sys.argv[0] is "-c" itself, so the path is argv[1] and the pairs start at 2. For a
    // single elements.json the loop runs once, with i = 2: argv[2] is the name, argv[3] the
    // content. Mode 'w' replaces a file already at that path.
    QStringList arguments { QStringLiteral("-c"),
        QStringLiteral("import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                       "    for i in range(2, len(sys.argv), 2):\n"
                       "        archive.writestr(sys.argv[i], sys.argv[i + 1])\n"),
        path };
    // The map hands its entries out sorted by name, so "../evil.json" is written before
    // "elements.json" whatever the order in the test. Contents travel as command line text and
    // therefore have to be UTF-8.
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        arguments << entry.key() << QString::fromUtf8(entry.value());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // False when python could not be started or takes longer than ten seconds; the exit code means
    // something only after this.
    QVERIFY(python.waitForFinished(10000));
    QCOMPARE(python.exitCode(), 0);
}

void TestConfigurationUpdate::elementsReplaceTheTopology()
{
    // There is no config_update.json in this archive, so the system file must come through byte
    // for byte.
    makeArchive(archivePath(), { { QStringLiteral("elements.json"), R"({"elements": "new"})" } });

    LogCapture capture;
    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());

    QCOMPARE(jsonObject(configFile(QStringLiteral("elements.json"))), jsonObject(R"({"elements": "new"})"));
    // The topology that was replaced stays beside the new one as a backup.
    QCOMPARE(jsonObject(configFile(QStringLiteral("elements.json.bak"))), jsonObject(R"({"elements": "old"})"));
    QCOMPARE(configFile(QStringLiteral("config_system.json")), c_configuration);
    QVERIFY(!QFile::exists(archivePath()));
    QVERIFY(!capture.contains(QStringLiteral("ERROR")));
}

void TestConfigurationUpdate::updateReplacesWholeSections()
{
    // The update leaves out inactivity_timeout and has rework_comments in place of skip_comments.
    // Merged key by key, "general" would keep the timeout of 5 and the comparison below would
    // fail.
    const QByteArray update = R"({"general": {"workplace_name": "ST9"}, "comments": {"rework_comments": ["X"]}})";
    makeArchive(archivePath(), { { QStringLiteral("config_update.json"), update } });

    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());

    const QJsonObject written = jsonObject(configFile(QStringLiteral("config_system.json")));
    const QJsonObject before = jsonObject(c_configuration);
    QCOMPARE(written.value(QStringLiteral("general")), jsonObject(update).value(QStringLiteral("general")));
    QCOMPARE(written.value(QStringLiteral("comments")), jsonObject(update).value(QStringLiteral("comments")));
    QCOMPARE(written.value(QStringLiteral("regionalSettings")), before.value(QStringLiteral("regionalSettings")));
    QCOMPARE(written.value(QStringLiteral("sync")), before.value(QStringLiteral("sync")));
    // Four sections before and four after: together with the comparisons above, nothing was lost
    // and nothing added.
    QCOMPARE(written.size(), before.size());
    // A file left here would be merged again by the next run, as the next test shows.
    QVERIFY(!QFile::exists(configurationPath() + QStringLiteral("/config_update.json")));
    QCOMPARE(jsonObject(configFile(QStringLiteral("elements.json"))), jsonObject(R"({"elements": "old"})"));
    QVERIFY(!QFile::exists(archivePath()));
}

void TestConfigurationUpdate::updateLeftByAnEarlierRunIsMerged()
{
    // The update lies in the configuration directory and the archive brings only a topology, so an
    // interval of 5000 instead of 30000 can come from nowhere but the file left behind.
    m_station->writeFile(QStringLiteral("config/config_update.json"), R"({"sync": {"interval_ms": 5000}})");
    makeArchive(archivePath(), { { QStringLiteral("elements.json"), R"({"elements": "new"})" } });

    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());

    // value() returns a QJsonValue and QCOMPARE wants the same type on both sides, hence the
    // wrapping.
    QCOMPARE(jsonObject(configFile(QStringLiteral("config_system.json"))).value(QStringLiteral("sync")),
        QJsonValue(jsonObject(R"({"interval_ms": 5000})")));
    QVERIFY(!QFile::exists(configurationPath() + QStringLiteral("/config_update.json")));
}

void TestConfigurationUpdate::failedMergeKeepsTheUpdate()
{
    // The station's file is unreadable: the update must wait for the next
    // start rather than vanish with the archive.
    m_station->writeFile(QStringLiteral("config/config_system.json"), "{ torn");
    const QByteArray update = R"({"general": {"workplace_name": "ST9"}})";
    makeArchive(archivePath(), { { QStringLiteral("config_update.json"), update } });

    LogCapture capture;
    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());

    QCOMPARE(configFile(QStringLiteral("config_system.json")), QByteArray("{ torn"));
    // The update now lies where updateLeftByAnEarlierRunIsMerged() shows that a later run picks it
    // up.
    QCOMPARE(jsonObject(configFile(QStringLiteral("config_update.json"))), jsonObject(update));
    QVERIFY(capture.contains(QStringLiteral("ERROR: configuration update kept for the next start:")));
    // The archive goes even though the merge failed, which leaves the extracted config_update.json
    // as the only copy of the update.
    QVERIFY(!QFile::exists(archivePath()));
}

void TestConfigurationUpdate::badEntries_data()
{
    // names and contents run in parallel: position i of both makes one entry, so they need the
    // same length. The other two columns hold pieces of log lines that must, or must not, appear.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QStringList>("unexpectedLines");

    // Neither entry may reach the configuration directory: without an elements.json in the row,
    // badEntries() expects its listing to be unchanged.
    QTest::newRow("invalid JSON and a stray file")
        << QStringList { QStringLiteral("config_update.json"), QStringLiteral("notes.txt") }
        << QStringList { QStringLiteral("{ not json"), QStringLiteral("hello") }
        << QStringList { QStringLiteral("ERROR: Cannot parse JSON file:"),
               QStringLiteral("WARNING: unexpected file ignored in configuration update: \"notes.txt\"") }
        << QStringList();
    // The entry is passed over without a word in the log. "sub/elements.json" is not equal to
    // "elements.json", so badEntries() takes the branch that expects no new file.
    QTest::newRow("entry inside a folder")
        << QStringList { QStringLiteral("sub/elements.json") } << QStringList { QStringLiteral("{}") } << QStringList()
        << QStringList { QStringLiteral("WARNING"), QStringLiteral("ERROR") };
    // One refused entry must not hold up the others: the elements.json beside it is still applied.
    QTest::newRow("entry climbing out")
        << QStringList { QStringLiteral("../evil.json"), QStringLiteral("elements.json") }
        << QStringList { QStringLiteral("{\"evil\": 1}"), QStringLiteral("{\"elements\": \"new\"}") }
        << QStringList { QStringLiteral("ERROR: unsafe entry skipped in configuration update: \"../evil.json\"") }
        << QStringList();
}

void TestConfigurationUpdate::badEntries()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, expectedLines);
    QFETCH(QStringList, unexpectedLines);

    QMap<QString, QByteArray> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.insert(names.at(i), contents.at(i).toUtf8());
    makeArchive(archivePath(), entries);
    // The listings are taken after the archive is made and before the update, so a difference can
    // be put down to the update. They hold names of the top level, not contents.
    const QStringList before = QDir(configurationPath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    const QStringList aroundBefore = QDir(m_station->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    LogCapture capture;
    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());

    for (const QString &line : expectedLines)
        QVERIFY2(capture.contains(line), qPrintable(line));
    for (const QString &line : unexpectedLines)
        QVERIFY2(!capture.contains(line), qPrintable(line));
    QVERIFY(!QFile::exists(archivePath()));
    QCOMPARE(configFile(QStringLiteral("config_system.json")), c_configuration);
    // Nothing lands beside the configuration or the temporary folder.
    QCOMPARE(QDir(m_station->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), aroundBefore);
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tempBefore);
    // A file there from an earlier run would be in both listings and go unnoticed, so the name is
    // checked by itself as well.
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/evil.json")));
    // An applied topology adds elements.json.bak, so the listing changes and the content is
    // checked instead.
    if (names.contains(QStringLiteral("elements.json")))
        QCOMPARE(jsonObject(configFile(QStringLiteral("elements.json"))), jsonObject(R"({"elements": "new"})"));
    else
        QCOMPARE(QDir(configurationPath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);
}

// Refused once, the archive stays, and the next starts leave it alone
// until another archive takes its place, which is tried.
void TestConfigurationUpdate::archiveThatIsNoZipStays()
{
    m_station->writeFile(QStringLiteral("update/config.cfg"), "plain text, no archive");
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // One of these two lines tells whether a start tried the archive or passed it over.
    const QString refused = QStringLiteral("ERROR: Cannot open update zip file:");
    const QString leftAlone = QStringLiteral("update archive left alone, refused at an earlier start");

    {
        // Each start gets a capture of its own; with a shared one, the first refusal would still
        // be found in the later starts.
        LogCapture capture;
        DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
        QVERIFY(capture.contains(refused));
        QVERIFY(!capture.contains(leftAlone));
    }
    // Two more starts show that the refusal is remembered for longer than the next one.
    for (int start = 0; start < 2; ++start) {
        LogCapture capture;
        DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
        QVERIFY(!capture.contains(refused));
        QVERIFY(capture.contains(leftAlone));
    }
    QVERIFY(QFile::exists(archivePath()));
    QCOMPARE(configFile(QStringLiteral("config_system.json")), c_configuration);
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tempBefore);

    // The same bytes written again are the same archive.
    QVERIFY(QFile::remove(archivePath()));
    // The file is new but its content is not, so being written again does not earn the archive
    // another try.
    m_station->writeFile(QStringLiteral("update/config.cfg"), "plain text, no archive");
    {
        LogCapture capture;
        DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
        QVERIFY(capture.contains(leftAlone));
    }
    // Another refused archive is tried, once.
    m_station->writeFile(QStringLiteral("update/config.cfg"), "other text, still no archive");
    // Start 0 must refuse the new content and start 1 must pass it over, so the newer refusal is
    // remembered as the first one was.
    for (int start = 0; start < 2; ++start) {
        LogCapture capture;
        DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
        QCOMPARE(capture.contains(refused), start == 0);
        QCOMPARE(capture.contains(leftAlone), start == 1);
    }
    // A good one is applied, and nothing of the refusals is left.
    QVERIFY(QFile::remove(archivePath()));
    makeArchive(archivePath(), { { QStringLiteral("elements.json"), R"({"elements": "new"})" } });
    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
    QVERIFY(!QFile::exists(archivePath()));
    QCOMPARE(jsonObject(configFile(QStringLiteral("elements.json"))), jsonObject(R"({"elements": "new"})"));
    // The folder lists no files at all: the archive is gone, and so is anything kept beside it
    // about the refusals.
    QCOMPARE(QDir(m_station->filePath(QStringLiteral("update"))).entryList(QDir::Files), QStringList());
}

void TestConfigurationUpdate::missingArchiveIsLogged()
{
    // init() made the update folder but no archive, so the call has to report that and leave the
    // configuration alone.
    LogCapture capture;
    DBeConfiguration::processConfigurationUpdate(archivePath(), configurationPath());
    QVERIFY(capture.contains(QStringLiteral("ERROR: Configuration file not found:")));
    QCOMPARE(configFile(QStringLiteral("config_system.json")), c_configuration);
}

// Creates a QCoreApplication without a display; it is the instance handed to
// PreConfiguration::init().
QTEST_GUILESS_MAIN(TestConfigurationUpdate)
#include "tst_d_be_configuration_update.moc"
