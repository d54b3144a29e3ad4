// Default serial numbers over a real sequence history file in a temporary
// station folder; a "restart" is a new manager on the same file.
#include <station/common/d_internal_serial_number_manager.h>

#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSharedPointer>
#include <QTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Relative to the station folder: the station's writeFile() and readFile() take it as it stands,
// while the manager gets the joined path from historyPath().
const QString c_historyName = QStringLiteral("config/sequence_history.json");

// Byte for byte the layout the manager writes, indents and final line end included, because the
// tests compare whole files with it. The number goes in without JSON escaping, so a quote or
// backslash in it would give broken JSON.
QByteArray historyOf(const QString &serialNumber)
{
    return "[\n    {\n        \"last_sequence_serialNumber\": \"" + serialNumber.toUtf8() + "\"\n    }\n]\n";
}

} // namespace

// QtTest pairs a slot with the slot of the same name plus _data and runs it once per row. Rows
// share no history, since the station folder is replaced before every run.
class TestInternalSerialNumberManager : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every data row.
    void init();

    void numbering_data();
    void numbering();
    void foreignTextsChangeNothing_data();
    void foreignTextsChangeNothing();
    void recognition_data();
    void recognition();
    void unreadableHistory_data();
    void unreadableHistory();
    void missingHistoryIsCreatedEmpty();
    void beforeInitNothingIsOwn();
    void unwritableHistoryKeepsTheNumberInMemory();
    void fullDiskKeepsTheHistory();

private:
    // An empty configuration becomes a null document, with which the manager falls back to the
    // prefix "SN" and a length of 12.
    std::unique_ptr<DInternalSerialNumberManager> startManager(const QByteArray &configuration = QByteArray()) const;
    QString historyPath() const { return m_station->filePath(c_historyName); }

    std::unique_ptr<TemporaryStation> m_station;
};

void TestInternalSerialNumberManager::init()
{
    // The new folder is set up before the assignment destroys the old one, so a path kept from an
    // earlier run never points into the current station.
    m_station = std::make_unique<TemporaryStation>();
    QVERIFY(m_station->isValid());
    m_station->makeFolder(QStringLiteral("config"));
}

std::unique_ptr<DInternalSerialNumberManager> TestInternalSerialNumberManager::startManager(
    const QByteArray &configuration) const
{
    // The constructor only gets the path; configuration and history take effect in init(), so a
    // manager returned from here is ready to number.
    auto manager = std::make_unique<DInternalSerialNumberManager>(historyPath());
    QSharedPointer<QJsonObject> document;
    if (!configuration.isEmpty())
        document.reset(new QJsonObject(QJsonDocument::fromJson(configuration).object()));
    manager->init(document);
    return manager;
}

// The length counts the whole text, prefix included: "AB-" with length 8 leaves five digits, hence
// AB-00001. Zeros fill up the digits, but a longer counter is never cut.
void TestInternalSerialNumberManager::numbering_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("afterRestart");

    // A null array, not just an empty one: numbering() takes null as "write no history file". An
    // existing but empty file is another case, covered in unreadableHistory_data().
    const QByteArray none;
    QTest::newRow("no history") << none << none << "SN0000000001"
                                << "SN0000000002";
    QTest::newRow("history 99") << none << historyOf("SN0000000099") << "SN0000000100"
                                << "SN0000000101";
    // Ten digits fit beside "SN" in length 12. 9999999999 + 1 needs eleven, so the text grows to
    // 13 characters instead of wrapping round.
    QTest::newRow("counter outgrows the length") << none << historyOf("SN9999999999") << "SN10000000000"
                                                 << "SN10000000001";
    QTest::newRow("prefix AB- length 8") << QByteArray(R"({"defaultSerialNumber": {"prefix": "AB-", "length": 8}})")
                                         << none << "AB-00001"
                                         << "AB-00002";
    // Length 2 minus the two characters of "SN" leaves no digits to pad, so the bare counter
    // follows the prefix.
    QTest::newRow("prefix as long as the length")
        << QByteArray(R"({"defaultSerialNumber": {"prefix": "SN", "length": 2}})") << none << "SN1"
        << "SN2";
    // Here the padding width would come out as 1 - 2 = -1, which has to act like no padding. SN41
    // is also recognised although it does not have the configured length.
    QTest::newRow("length shorter than the prefix")
        << QByteArray(R"({"defaultSerialNumber": {"length": 1}})") << historyOf("SN41") << "SN42"
        << "SN43";
    QTest::newRow("prefix with a plus") << QByteArray(R"({"defaultSerialNumber": {"prefix": "A+"}})") << none
                                        << "A+0000000001"
                                        << "A+0000000002";
    // An unbalanced parenthesis would make an invalid regular expression if the prefix went into
    // one unescaped. Three prefix characters leave nine digits.
    QTest::newRow("prefix with a parenthesis")
        << QByteArray(R"({"defaultSerialNumber": {"prefix": "SN("}})") << historyOf("SN(000000007") << "SN(000000008"
        << "SN(000000009";
    QTest::newRow("prefix with brackets")
        << QByteArray(R"({"defaultSerialNumber": {"prefix": "[X]"}})") << none << "[X]000000001"
        << "[X]000000002";
    // Skipped are the foreign prefix, the bare string and the object without the key. The first
    // own entry is 5, so 6 follows, and neither the later 9 nor the 77 of the bare string counts.
    QTest::newRow("first own number of the history")
        << none
        << QByteArray(
               R"([{"last_sequence_serialNumber": "P000123"}, "SN0000000077", {"other": 1},)"
               R"( {"last_sequence_serialNumber": "SN0000000005"}, {"last_sequence_serialNumber": "SN0000000009"}])")
        << "SN0000000006"
        << "SN0000000007";
    // A quint64 holds at most 20 digits, so this text does not count as an own number and
    // numbering starts at 1.
    QTest::newRow("counter of 21 digits") << none << historyOf("SN123456789012345678901") << "SN0000000001"
                                          << "SN0000000002";
    // A string where an object is expected is ignored as a whole, and the default prefix and
    // length apply.
    QTest::newRow("section of another type") << QByteArray(R"({"defaultSerialNumber": "XY"})") << none << "SN0000000001"
                                             << "SN0000000002";
}

void TestInternalSerialNumberManager::numbering()
{
    QFETCH(QByteArray, configuration);
    QFETCH(QByteArray, history);
    QFETCH(QString, next);
    QFETCH(QString, afterRestart);

    // isNull() rather than isEmpty(), so that an empty array would still create a file.
    if (!history.isNull())
        m_station->writeFile(c_historyName, history);

    auto manager = startManager(configuration);
    QCOMPARE(manager->getNewDefaultSerialNumber(), next);
    // Asking is not using: the number moves only with a launch.
    QCOMPARE(manager->getNewDefaultSerialNumber(), next);

    manager->setLastSerialNumber(next);
    QCOMPARE(manager->getNewDefaultSerialNumber(), afterRestart);
    // Saving replaces the whole list: exactly one entry remains, even in the row that starts with
    // five.
    QCOMPARE(m_station->readFile(c_historyName), historyOf(next));

    // The first manager is gone before the next one starts, so the number after the restart can
    // come only from the file.
    manager.reset();
    QCOMPARE(startManager(configuration)->getNewDefaultSerialNumber(), afterRestart);
}

void TestInternalSerialNumberManager::foreignTextsChangeNothing_data()
{
    QTest::addColumn<QString>("serialNumber");

    QTest::newRow("other prefix") << "P12345";
    QTest::newRow("letters after the digits") << "SN12AB";
    QTest::newRow("empty") << "";
    QTest::newRow("prefix only") << "SN";
    QTest::newRow("blank inside") << "SN 12";
    // QString's number conversion accepts a leading plus sign, so converting the rest of the text
    // is not enough to tell an own number.
    QTest::newRow("signed counter") << "SN+12";
    QTest::newRow("lower-case prefix") << "sn0000000012";
    // In a regular expression "$" also matches before a final line end, so a pattern ending that
    // way would let this text through.
    QTest::newRow("line end after the digits") << "SN0000000012\n";
}

void TestInternalSerialNumberManager::foreignTextsChangeNothing()
{
    QFETCH(QString, serialNumber);

    // With 3 stored, an accepted text would show up twice: in the next number, which must stay 4,
    // and in the file, which must stay as it is.
    m_station->writeFile(c_historyName, historyOf("SN0000000003"));
    auto manager = startManager();
    manager->setLastSerialNumber(serialNumber);

    QCOMPARE(manager->getNewDefaultSerialNumber(), QStringLiteral("SN0000000004"));
    QCOMPARE(m_station->readFile(c_historyName), historyOf("SN0000000003"));
}

void TestInternalSerialNumberManager::recognition_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("own");
    QTest::addColumn<quint64>("counter");

    QTest::newRow("default") << "SN"
                             << "SN0000000042" << true << quint64(42);
    QTest::newRow("largest counter") << "SN"
                                     << "SN18446744073709551615" << true << quint64(18446744073709551615ULL);
    // One more than the largest quint64, 18446744073709551615. It has to be refused, not wrapped
    // round to 0.
    QTest::newRow("counter past 64 bits") << "SN"
                                          << "SN18446744073709551616" << false << quint64(0);
    // U+0661 and U+0662 are the Arabic-Indic digits one and two, which QChar::isDigit() accepts;
    // only 0 to 9 may count.
    QTest::newRow("non-ASCII digits") << "SN" << QString::fromUtf8("SN\u0661\u0662") << false << quint64(0);
    QTest::newRow("line end after the digits") << "SN"
                                               << "SN0000000042\n" << false << quint64(0);
    // The prefix is literal text: a dot matches a dot only.
    QTest::newRow("dot matches itself") << "AB."
                                        << "AB.00007" << true << quint64(7);
    QTest::newRow("dot is no wildcard") << "AB."
                                        << "ABX00007" << false << quint64(0);
    // Read as a pattern, "A+" would match both letters of "AA" and take this text for an own
    // number.
    QTest::newRow("plus is no repetition") << "A+"
                                           << "AA0000000001" << false << quint64(0);
    QTest::newRow("brackets are no class") << "[X]"
                                           << "X000000001" << false << quint64(0);
}

void TestInternalSerialNumberManager::recognition()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(bool, own);
    QFETCH(quint64, counter);

    // Only the prefix is set. AB.00007 has five digits where the default length would leave nine,
    // so recognition does not depend on the digit count.
    QJsonObject section { { QStringLiteral("prefix"), prefix } };
    DInternalSerialNumberManager manager(historyPath());
    manager.init(
        QSharedPointer<QJsonObject>::create(QJsonObject { { QStringLiteral("defaultSerialNumber"), section } }));

    // Starts at 0, the value expected for refused texts, so a refusal must not leave a half-read
    // counter behind.
    quint64 found = 0;
    QCOMPARE(manager.matchDefaultSerialNumber(text, &found), own);
    QCOMPARE(found, counter);
}

void TestInternalSerialNumberManager::unreadableHistory_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("logged");

    // Valid JSON, but the root must be an array. The 9 inside is not picked up: numbering starts
    // at 1.
    QTest::newRow("object, not array") << QByteArray(R"({"last_sequence_serialNumber": "SN0000000009"})")
                                       << "could not be read and was moved aside";
    QTest::newRow("not JSON") << QByteArray("[{\"last_sequence_serialNumber\": ") << "could not be read and was moved aside";
    QTest::newRow("empty file") << QByteArray("") << "could not be read and was moved aside";
}

void TestInternalSerialNumberManager::unreadableHistory()
{
    QFETCH(QByteArray, history);
    QFETCH(QString, logged);

    m_station->writeFile(c_historyName, history);
    // Has to exist before startManager(), because the message is logged while init() reads the
    // history.
    LogCapture log;
    auto manager = startManager();

    QCOMPARE(manager->getNewDefaultSerialNumber(), QStringLiteral("SN0000000001"));
    const QList<LogCapture::Line> lines = log.linesContaining(logged);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().text.contains(historyPath()));
    // The file is kept aside for someone to look at, never written over; the history starts anew.
    const QStringList kept = QDir(QFileInfo(historyPath()).absolutePath())
                                 .entryList({ QFileInfo(historyPath()).fileName() + QStringLiteral(".broken-*") }, QDir::Files);
    // The part after ".broken-" is not fixed here, hence the wildcard; exactly one copy may
    // appear.
    QCOMPARE(kept.size(), 1);
    QFile copy(QFileInfo(historyPath()).absoluteDir().filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), history);
    QCOMPARE(manager->loadSnHistoryFromFile(historyPath()), true);
}

void TestInternalSerialNumberManager::missingHistoryIsCreatedEmpty()
{
    auto manager = startManager();

    const QJsonDocument created = QJsonDocument::fromJson(m_station->readFile(c_historyName));
    QVERIFY(created.isArray());
    QVERIFY(created.array().isEmpty());
    QCOMPARE(manager->loadSnHistoryFromFile(historyPath()), true);
    QCOMPARE(manager->getNewDefaultSerialNumber(), QStringLiteral("SN0000000001"));
}

void TestInternalSerialNumberManager::beforeInitNothingIsOwn()
{
    m_station->writeFile(c_historyName, historyOf("SN0000000020"));
    DInternalSerialNumberManager manager(historyPath());

    // The number stands in the file and has the default form, yet it is refused, as no prefix is
    // set up before init().
    QVERIFY(!manager.matchDefaultSerialNumber(QStringLiteral("SN0000000020")));
    QCOMPARE(manager.getNewDefaultSerialNumber(), QStringLiteral("SN0000000001"));
    manager.setLastSerialNumber(QStringLiteral("SN0000000001"));
    // Before init() even a number the manager has just proposed is not saved, so the stored 20
    // survives.
    QCOMPARE(m_station->readFile(c_historyName), historyOf("SN0000000020"));

    // init() twice with the same configuration gives the same state.
    manager.init({});
    manager.init({});
    // 20 from the file plus 1: the second init() neither advances the counter nor brings back the
    // number refused earlier.
    QCOMPARE(manager.getNewDefaultSerialNumber(), QStringLiteral("SN0000000021"));
}

void TestInternalSerialNumberManager::unwritableHistoryKeepsTheNumberInMemory()
{
    // A regular file where the configuration folder should be: nothing can be created below it.
    m_station->writeFile(QStringLiteral("blocker"), "not a folder");
    const QString path = m_station->filePath(QStringLiteral("blocker/sequence_history.json"));

    LogCapture log;
    DInternalSerialNumberManager manager(path);
    manager.init({});
    QCOMPARE(log.count(QStringLiteral("ERROR: Cannot create sequence history file")), 1);

    manager.setLastSerialNumber(QStringLiteral("SN0000000001"));
    // The text differs from the one logged by init(), so each count covers one message: this one
    // comes from the attempt to save.
    QCOMPARE(log.count(QStringLiteral("ERROR: [-- WORKSPACE --] : Cannot create sequence history file")), 1);
    QCOMPARE(manager.getNewDefaultSerialNumber(), QStringLiteral("SN0000000002"));
}

void TestInternalSerialNumberManager::fullDiskKeepsTheHistory()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    // Without the small mount the loop below would fill a real disk, so the test is skipped when
    // the variable is unset.
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    const QString path = mountPoint + QStringLiteral("/sequence_history.json");
    {
        // The inner scope closes the file, which flushes it, before the manager reads it.
        QFile history(path);
        QVERIFY(history.open(QIODevice::WriteOnly));
        QVERIFY(history.write(historyOf("SN0000000007")) > 0);
    }
    DInternalSerialNumberManager manager(path);
    manager.init({});
    {
        // Fill the file system to the last byte.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered, so that a full disk shows in the result of write() at once instead of being
        // hidden by QFile's buffer.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Ends at the first short or failed write. The filler stays on the disk after closing and
        // keeps the space taken.
        while (filler.write(block) == block.size()) { }
    }

    LogCapture log;
    manager.setLastSerialNumber(QStringLiteral("SN0000000008"));
    QCOMPARE(log.count(QStringLiteral("ERROR: [-- WORKSPACE --] : Cannot write to sequence history file")), 1);
    // The failed save does not hold the counter back: 8 counts as used for as long as this manager
    // lives.
    QCOMPARE(manager.getNewDefaultSerialNumber(), QStringLiteral("SN0000000009"));
    QFile history(path);
    QVERIFY(history.open(QIODevice::ReadOnly));
    // The old content must survive whole; a save that emptied the file before writing would lose
    // the 7 here.
    QCOMPARE(history.readAll(), historyOf("SN0000000007"));
}

QTEST_GUILESS_MAIN(TestInternalSerialNumberManager)
#include "tst_d_internal_serial_number_manager.moc"
