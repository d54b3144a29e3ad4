/*
 * Runs whole backups against a scripted controller and checks the reads sent, the file written,
 * the reply and the log. init() puts the device with the default range in place before each test;
 * a test may then pick another through setConfiguration(), which also resets the driver and
 * scripts the identity answer. Read answers come next, since setConfiguration() erases them, and
 * only then does backup() send the command and outcome() wait for its reply. m_deviceObject and
 * m_driver belong together and are switched only by setConfiguration().
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using Exchange = StationTest::DeviceBench::Exchange;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errorMessage = QStringLiteral("errorMessage");
const QString c_filePath = QStringLiteral("filePath");
const QString c_configuration = QStringLiteral("QNgen2_config");
// The default holds 130 registers, which the backup reads as 60, 60 and 10. The preset1 entry is
// there to be passed over.
const QString c_defaultRange = QStringLiteral("\"backup_range\": [1-130]; \"preset1\": [21-40];");

//! The identification block of a second-generation controller (firmware 4.01.2, serial 0504030201).
const QByteArray c_secondGeneration = QByteArray::fromHex("000000010003" "0FAC" "0102030405");

struct Read
{
    int address;
    int size;
};

// The parameters expected of one read instruction. The maps are compared whole with the recorded
// ones, so an additional parameter in the plug-in's read would fail the comparison too.
QVariantMap read(int address, int size)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("dataSize"), size },
        { QStringLiteral("registerType"), QStringLiteral("holdingRegisters") } };
}

//! The register \a address of the controller.
quint16 registerValue(int address)
{
    // Each register gets a value of its own, so a shifted or repeated block shows up in the file.
    // The highest address used is 10001, giving 30003, which still fits 16 bits; from 21846 on the
    // product would wrap and values would repeat.
    return quint16(address * 3);
}

QVariantList registers(int first, int count)
{
    QVariantList values;
    for (int address = first; address < first + count; ++address)
        values.append(registerValue(address));
    return values;
}

QVariantMap answering(const QVariantMap &reply)
{
    return ScriptedDriver::replies({ reply });
}

} // namespace

/*
 * "backup" of the Quendo device plug-in, loaded from its built file by the
 * real manager over the real bus, with the scripted test driver below it:
 * the identity it asks its own instance for, the reads of the configured
 * range, the file it writes, and every way it fails.
 */
class TestQuendoBackup : public QObject
{
    Q_OBJECT

private:
    //! Answers every read of a range starting at \a first in steps of \a step with the controller's registers.
    void answerReads(int first, int last, int step = 60);
    //! Makes the device under test one whose parameter \a name is \a text, identified by \a identity.
    bool setConfiguration(const QString &text, const QString &name = c_configuration,
        const QByteArray &identity = c_secondGeneration);
    QSharedPointer<Exchange> backup(const QString &name, const QString &folder, int timeoutMs = -1);
    //! The outcome of a backup: its reply once the command ended.
    QVariantMap outcome(const QSharedPointer<Exchange> &exchange);
    QList<QVariantMap> reads() const;
    //! The file a backup named \a name into \a folder writes on \a date.
    QString fileOf(const QString &folder, const QString &name, const QDate &date) const;
    QStringList lines(const QString &path) const;

    // Declared before m_station and therefore destroyed after it, so the folder is still there
    // while the station is taken down.
    QTemporaryDir m_folder;
    StationTest::DeviceBench m_station;
    // Keyed by parameter name and text. The identity is no part of the key because the driver
    // answers it, not the configuration; one device can thus be asked again under another
    // identity.
    QHash<QString, QUuid> m_devices;
    QUuid m_deviceObject;
    // Refers to the driver of the current device, which is obtained from m_station and not owned
    // here. It is null until the first successful setConfiguration().
    ScriptedDriver *m_driver = nullptr;
    QString m_model;

private slots:
    void initTestCase();
    void init();

    void backupWritesTheConfiguredRange_data();
    void backupWritesTheConfiguredRange();
    void labelsGrowBeyondFourDigits();
    void aShortReadIsContinuedAfterItsLastValue();
    void aFailedReadIsRepeated();
    void anExistingBackupIsReplaced();
    void theIdentityChoosesTheConfiguration_data();
    void theIdentityChoosesTheConfiguration();

    void unusableRangesAreRefused_data();
    void unusableRangesAreRefused();
    void fiveFailedReadsEndTheBackup_data();
    void fiveFailedReadsEndTheBackup();
    void anUnansweredReadEndsTheBackup();
    void missingDeviceInformationIsRefused_data();
    void missingDeviceInformationIsRefused();
    void aFileThatCannotBeWrittenIsReported_data();
    void aFileThatCannotBeWrittenIsReported();
    void namesLeadingOutOfTheFolderAreRefused_data();
    void namesLeadingOutOfTheFolderAreRefused();
};

void TestQuendoBackup::initTestCase()
{
    // Run once more in a locale of other digits: the file's name and date must not take them.
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("ar_")))
        QCOMPARE(QLocale::system().toString(7), QStringLiteral("\u0667"));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")) }));
    // getInfo below is sent to m_deviceObject, so a device has to exist first.
    QVERIFY(setConfiguration(c_defaultRange));
    const QVariantList items = m_station.ask(m_deviceObject, QStringLiteral("getInfo"), {})
                                   .value(QStringLiteral("deviceInformation"))
                                   .toList();
    // The model name is part of the file name and of the header, so it is asked from the plug-in
    // instead of being written down here. An empty one would make the later comparisons
    // meaningless.
    m_model = items.value(0).toMap().value(QStringLiteral("value")).toString();
    QVERIFY(!m_model.isEmpty());
}

void TestQuendoBackup::init()
{
    // Also runs before each data row, so answers and records left by the row before are gone.
    // Tests that do not choose a configuration work with this one.
    QVERIFY(setConfiguration(c_defaultRange));
}

bool TestQuendoBackup::setConfiguration(const QString &text, const QString &name, const QByteArray &identity)
{
    // The element's configuration is fixed when it is made: one instance per configuration.
    const QString key = name + QLatin1Char('\n') + text;
    // The "1-30, one read" row and the "generation 1 is not generation 2" row use the same name
    // and text, and so the same device; only the identity answered below differs.
    if (!m_devices.contains(key)) {
        const QUuid object = QUuid::createUuid();
        if (!m_station.addDevice(
                c_deviceId, object, { { QStringLiteral("parameters"), QVariantMap { { name, text } } } }))
            return false;
        m_devices.insert(key, object);
    }
    m_deviceObject = m_devices.value(key);
    m_driver = &m_station.driver(m_deviceObject);
    // The wipe has to come before the identity is scripted, or it would remove that answer too. A
    // test that wants no identity must clear the answers again itself.
    m_driver->clearAnswers();
    m_driver->setAnswer(QStringLiteral("deviceInformation"),
        answering({ { QStringLiteral("deviceInformation"), QVariantMap { { QStringLiteral("info"), identity } } } }));
    m_driver->clearRecords();
    return true;
}

void TestQuendoBackup::answerReads(int first, int last, int step)
{
    // Scripts one answer per expected start address, with the last block cut to the end of the
    // range. For 1 to 130 these are 1 with 60 values, 61 with 60 and 121 with 10. A read starting
    // elsewhere, say at 51, finds no answer from here.
    for (int address = first; address <= last; address += step) {
        const int size = qMin(step, last - address + 1);
        m_driver->setAnswer(QStringLiteral("read"), address,
            answering({ { QStringLiteral("values"), registers(address, size) }, { c_doneOk, true } }));
    }
}

QSharedPointer<Exchange> TestQuendoBackup::backup(const QString &name, const QString &folder, int timeoutMs)
{
    // The command is sent without waiting for its end, so a test can change the driver's answers
    // while the backup runs.
    QVariantMap parameters { { QStringLiteral("backupName"), name }, { QStringLiteral("folderPath"), folder } };
    // With the default of -1 the parameter is left out, and the plug-in's own timeout applies.
    if (timeoutMs > 0)
        parameters.insert(QStringLiteral("replyTimeout"), timeoutMs);
    return m_station.send(m_deviceObject, QStringLiteral("backup"), parameters);
}

QVariantMap TestQuendoBackup::outcome(const QSharedPointer<Exchange> &exchange)
{
    // A timeout, or an error without a reply, yields an empty map. Callers need no check of their
    // own: comparing it with an expected reply fails.
    if (!StationTest::waitUntil(
            [&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    return exchange->replies.value(0);
}

QList<QVariantMap> TestQuendoBackup::reads() const
{
    QList<QVariantMap> parameters;
    for (const ScriptedDriver::Record &record : m_driver->records(QStringLiteral("read")))
        parameters.append(record.parameters);
    return parameters;
}

QString TestQuendoBackup::fileOf(const QString &folder, const QString &name, const QDate &date) const
{
    // The day and month keep their leading zeros here, so the fifth of March begins with 0503,
    // while the Date line inside the file is written without them. The C locale keeps the digits
    // plain whatever the system's locale is.
    return folder + QLatin1Char('/') + m_model + QLatin1Char('_') + name + QLatin1Char('_')
        + QLocale::c().toString(date, QStringLiteral("ddMMyyyy")) + QStringLiteral(".csv");
}

QStringList TestQuendoBackup::lines(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A file ending in a line break gives a last, empty entry, which the tests count as the + 1 in
    // their sizes. A file that cannot be opened gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Success ---------------------------------------------------------------------

void TestQuendoBackup::backupWritesTheConfiguredRange_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<QVariantMap>>("expectedReads");

    QTest::newRow("1-130, three reads") << "\"backup_range\": [1-130]; \"preset1\": [21-40];" << 1 << 130
                                        << QList<QVariantMap> { read(1, 60), read(61, 60), read(121, 10) };
    QTest::newRow("1-30, one read") << "\"backup_range\": [1-30];" << 1 << 30 << QList<QVariantMap> { read(1, 30) };
    // Only [1-200] counts: three reads of 60 reach register 180, and the fourth takes the
    // remaining 20.
    QTest::newRow("second interval ignored")
        << "\"backup_range\": [1-200], [600-700];" << 1 << 200
        << QList<QVariantMap> { read(1, 60), read(61, 60), read(121, 60), read(181, 20) };
    // The last entry has no closing semicolon and is still valid.
    QTest::newRow("the later valid entry holds")
        << "\"backup_range\": [1-10]; \"preset1\": [21-40]; \"backup_range\": [5-9]" << 5 << 9
        << QList<QVariantMap> { read(5, 5) };
    // [9-9] is invalid because a range needs at least two registers.
    QTest::newRow("an invalid later entry does not replace a valid one")
        << "\"backup_range\": [1-10]; \"backup_range\": [9-9];" << 1 << 10 << QList<QVariantMap> { read(1, 10) };
}

void TestQuendoBackup::backupWritesTheConfiguredRange()
{
    QFETCH(QString, configuration);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<QVariantMap>, expectedReads);
    QVERIFY(setConfiguration(configuration));
    answerReads(first, last);
    // Each row gets its own folder, so the listing at the end can demand exactly one file.
    const QString folder = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));

    // The backup may run over midnight. Taking the date on both sides lets the file carry either
    // day.
    const QDate before = QDate::currentDate();
    const QVariantMap result = outcome(backup(QStringLiteral("line3"), folder));
    const QDate after = QDate::currentDate();

    QCOMPARE(reads(), expectedReads);
    for (const ScriptedDriver::Record &record : m_driver->records(QStringLiteral("read")))
        QCOMPARE(record.replyTimeout, 3000);
    const QList<ScriptedDriver::Record> identity = m_driver->records(QStringLiteral("deviceInformation"));
    // The identity is asked for once in each backup, even on a device that has already been
    // identified in an earlier test.
    QCOMPARE(identity.size(), 1);

    const QString path = result.value(c_filePath).toString();
    QVERIFY2(path == fileOf(folder, QStringLiteral("line3"), before) || path == fileOf(folder, "line3", after),
        qPrintable(path));
    QCOMPARE(result, (QVariantMap { { c_doneOk, true }, { c_errorMessage, QString() }, { c_filePath, path } }));

    // The day is taken from the file's name, so the Date line inside must agree with it.
    const QDate date = path == fileOf(folder, QStringLiteral("line3"), before) ? before : after;
    // These five header lines are the 5 in the index and size sums of the other tests.
    QStringList expected { QStringLiteral("Driver Parameter data file,"), QStringLiteral("Driver model,") + m_model,
        QStringLiteral("Driver serial,0504030201"), QStringLiteral("Firmware version,4.01.2"),
        QStringLiteral("Date,") + QLocale::c().toString(date, QStringLiteral("M/d/yyyy")) };
    // The row label is the position in the range, not the register's address.
    for (int address = first; address <= last; ++address)
        expected.append(
            QStringLiteral("A%1,%2").arg(address - first + 1, 4, 10, QLatin1Char('0')).arg(registerValue(address)));
    expected.append(QString());
    // For the range 5 to 9 the first register line is A0001,15: position 1, and the value 5 * 3 of
    // register 5.
    QCOMPARE(lines(path), expected);
    // Hidden files are listed as well, so a temporary file left behind would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(path).fileName() });
}

void TestQuendoBackup::labelsGrowBeyondFourDigits()
{
    QVERIFY(setConfiguration(QStringLiteral("\"backup_range\": [1-10001];")));
    answerReads(1, 10001);
    const QVariantMap result = outcome(backup(QStringLiteral("big"), m_folder.path()));
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    // 166 full reads cover 9960 registers, and one more takes the last 41.
    QCOMPARE(reads().size(), 167);
    const QStringList written = lines(result.value(c_filePath).toString());
    QCOMPARE(written.size(), 5 + 10001 + 1);
    // The label for position n stands at index 5 + n - 1. Four digits are a minimum width, so
    // A9999 is followed by A10000 with nothing cut off.
    QCOMPARE(written.at(5 + 9998), QStringLiteral("A9999,%1").arg(registerValue(9999)));
    QCOMPARE(written.at(5 + 9999), QStringLiteral("A10000,%1").arg(registerValue(10000)));
    QCOMPARE(written.at(5 + 10000), QStringLiteral("A10001,%1").arg(registerValue(10001)));
}

void TestQuendoBackup::aShortReadIsContinuedAfterItsLastValue()
{
    // The answer holds 50 of the 60 values asked for and has no doneOk, yet it counts as a
    // success.
    m_driver->setAnswer(QStringLiteral("read"), 1, answering({ { QStringLiteral("values"), registers(1, 50) } }));
    answerReads(51, 130);
    const QVariantMap result = outcome(backup(QStringLiteral("short"), m_folder.path()));
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    // The next read starts at 51 and again asks for 60, so the blocks shift and the last one
    // covers 111 to 130.
    QCOMPARE(reads(), (QList<QVariantMap> { read(1, 60), read(51, 60), read(111, 20) }));
    const QStringList written = lines(result.value(c_filePath).toString());
    QCOMPARE(written.size(), 5 + 130 + 1);
    // Register 51 follows without a gap or a repeated line: its value is 153.
    QCOMPARE(written.at(5 + 50), QStringLiteral("A0051,%1").arg(registerValue(51)));
}

void TestQuendoBackup::aFailedReadIsRepeated()
{
    // Refused while the test looks, then answered: the same registers are read again.
    m_driver->setAnswer(
        QStringLiteral("read"), 61, ScriptedDriver::delayedReplies({ { { c_doneOk, false } } }, 200));
    m_driver->setAnswer(QStringLiteral("read"), 1, answering({ { QStringLiteral("values"), registers(1, 60) } }));
    m_driver->setAnswer(QStringLiteral("read"), 121, answering({ { QStringLiteral("values"), registers(121, 10) } }));
    LogCapture log;
    const auto exchange = backup(QStringLiteral("retry"), m_folder.path());
    // The second read is the first one at 61, so from here on its refusal is on the way. The
    // answer must be swapped before five refusals have come in, and their delay leaves the time
    // for it.
    QVERIFY(m_driver->waitForRecords(QStringLiteral("read"), 2));
    m_driver->setAnswer(QStringLiteral("read"), 61, answering({ { QStringLiteral("values"), registers(61, 60) } }));

    const QVariantMap result = outcome(exchange);
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    const QList<QVariantMap> sent = reads();
    // The least possible is one read at 1, a refused and a repeated one at 61, and one at 121.
    // More repeats are allowed, because a further read may go out before the new answer is set.
    QVERIFY(sent.size() >= 4);
    QCOMPARE(sent.first(), read(1, 60));
    for (int i = 1; i < sent.size() - 1; ++i)
        QCOMPARE(sent.at(i), read(61, 60));
    QCOMPARE(sent.last(), read(121, 10));
    // The index counts from the start of the range, so register 61 is index 60.
    QVERIFY(log.contains(QStringLiteral("ERROR: read preset data failed at index = 60 error number = 1")));
    QCOMPARE(lines(result.value(c_filePath).toString()).size(), 5 + 130 + 1);
}

void TestQuendoBackup::anExistingBackupIsReplaced()
{
    answerReads(1, 130);
    const QString folder = m_folder.filePath(QStringLiteral("replaced"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = fileOf(folder, QStringLiteral("line3"), QDate::currentDate());
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();

    const QVariantMap result = outcome(backup(QStringLiteral("line3"), folder));
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QCOMPARE(lines(path).value(0), QStringLiteral("Driver Parameter data file,"));
    QCOMPARE(lines(path).size(), 5 + 130 + 1);
}

void TestQuendoBackup::theIdentityChoosesTheConfiguration_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("usable");

    // Firmware numbers below 4000 are the first generation's.
    const QByteArray firstGenerationV1 = QByteArray::fromHex("000000010003" "0463" "0102030405");
    const QByteArray firstGeneration = QByteArray::fromHex("000000010003" "0BEB" "0102030405");
    // The two bytes after the first six hold the firmware number: 0463 is 1123, shown as 1.12.3,
    // and 0BEB below is 3051, shown as 3.05.1.
    QTest::newRow("generation 1, firmware 1.x") << firstGenerationV1 << "QNgen1V1" << "1.12.3" << true;
    QTest::newRow("generation 1, another firmware") << firstGeneration << "<model>" << "3.05.1" << true;
    QTest::newRow("generation 1 is not generation 2") << firstGeneration << "QNgen2" << "3.05.1" << false;
    // A controller of the second generation needs QNgen2_config and does not fall back on the
    // parameter named after the model.
    QTest::newRow("generation 2 is not the model's") << c_secondGeneration << "<model>" << "4.01.2" << false;
}

void TestQuendoBackup::theIdentityChoosesTheConfiguration()
{
    QFETCH(QByteArray, identity);
    QFETCH(QString, name);
    QFETCH(QString, firmware);
    QFETCH(bool, usable);
    // The rows write <model> where the parameter's name begins with the name the plug-in reported
    // in initTestCase().
    name.replace(QStringLiteral("<model>"), m_model);
    QVERIFY(setConfiguration(QStringLiteral("\"backup_range\": [1-30];"), name + QStringLiteral("_config"), identity));
    answerReads(1, 30);
    LogCapture log;

    const QVariantMap result = outcome(backup(QStringLiteral("generation"), m_folder.path()));

    // A configuration under another generation's name counts as none at all: the backup ends after
    // the identity, before the first read.
    if (!usable) {
        QCOMPARE(result.value(c_errorMessage),
            QVariant(QStringLiteral("DCmdBackup_deviceQuendo_config_cannot_be_loadded_error")));
        QVERIFY(log.contains(QStringLiteral("ERROR: registers configuration cannot be found")));
        QVERIFY(reads().isEmpty());
        return;
    }
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QCOMPARE(reads(), QList<QVariantMap> { read(1, 30) });
    const QStringList written = lines(result.value(c_filePath).toString());
    // Index 3 is the firmware line of the header. value() gives an empty text for a file that is
    // too short, so the comparison fails instead of the program stopping.
    QCOMPARE(written.value(3), QStringLiteral("Firmware version,") + firmware);
    QCOMPARE(written.size(), 5 + 30 + 1);
}

// Failures --------------------------------------------------------------------

void TestQuendoBackup::unusableRangesAreRefused_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("line");
    QTest::newRow("starts at 0") << "\"backup_range\": [0-100];" << "ERROR: backup registers configuration cannot be loaded";
    QTest::newRow("one register") << "\"backup_range\": [7-7];" << "ERROR: backup registers configuration cannot be loaded";
    QTest::newRow("backwards") << "\"backup_range\": [9-7];" << "ERROR: backup registers configuration cannot be loaded";
    QTest::newRow("beyond the registers")
        << "\"backup_range\": [1-65536];" << "ERROR: backup registers configuration cannot be loaded";
    QTest::newRow("no backup_range") << "\"preset1\": [21-40];" << "ERROR: backup registers configuration cannot be loaded";
    // The blank after the colon is part of the syntax; the same range with it is accepted in the
    // tests above.
    QTest::newRow("no blank after the colon") << "\"backup_range\":[1-30];" << "ERROR: backup registers configuration cannot be loaded";
    // The parameter exists, but an empty text is treated like a missing one, hence the different
    // line.
    QTest::newRow("empty") << "" << "ERROR: registers configuration cannot be found";
}

void TestQuendoBackup::unusableRangesAreRefused()
{
    QFETCH(QString, configuration);
    QFETCH(QString, line);
    QVERIFY(setConfiguration(configuration));
    // The reads would succeed, so the refusal can only come from the configuration.
    answerReads(1, 130);
    LogCapture log;

    const QVariantMap result = outcome(backup(QStringLiteral("line3"), m_folder.path()));

    QCOMPARE(result,
        (QVariantMap { { c_doneOk, false }, { c_errorMessage, "DCmdBackup_deviceQuendo_config_cannot_be_loadded_error" },
            { c_filePath, QString() } }));
    QVERIFY(reads().isEmpty());
    QVERIFY(log.contains(line));
    // The "empty" row must log both lines, the one about the missing configuration and this one.
    QVERIFY(log.contains(QStringLiteral("ERROR: backup registers configuration cannot be loaded")));
}

void TestQuendoBackup::fiveFailedReadsEndTheBackup_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("refused") << QVariantMap { { c_doneOk, false } };
    QTest::newRow("done without values") << QVariantMap { { c_doneOk, true } };
    QTest::newRow("empty values") << QVariantMap { { QStringLiteral("values"), QVariantList() }, { c_doneOk, true } };
    QTest::newRow("values no list") << QVariantMap { { QStringLiteral("values"), 7 } };
    // One bad value spoils the whole read: the 1 before it is not kept, and the repeat starts at
    // 61 again, not at 62.
    QTest::newRow("value beyond 16 bits") << QVariantMap { { QStringLiteral("values"), QVariantList { 1, 65536 } } };
}

void TestQuendoBackup::fiveFailedReadsEndTheBackup()
{
    QFETCH(QVariantMap, reply);
    answerReads(1, 130);
    // Has to follow answerReads(), which has just scripted a good answer for the same register.
    m_driver->setAnswer(QStringLiteral("read"), 61, answering(reply));
    const QString folder = m_folder.filePath(QStringLiteral("failed-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // An earlier backup of the same name survives a failed one.
    const QString earlier = fileOf(folder, QStringLiteral("line3"), QDate::currentDate());
    QFile old(earlier);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    old.close();
    LogCapture log;

    const QVariantMap result = outcome(backup(QStringLiteral("line3"), folder));

    QCOMPARE(result,
        (QVariantMap { { c_doneOk, false },
            { c_errorMessage, "DCmdBackup_deviceQuendo_dev_info_reading_registers_failed_error" },
            { c_filePath, QString() } }));
    // One good read and five attempts at 61. Register 121 is never asked for, although its answer
    // is ready.
    QCOMPARE(reads(), (QList<QVariantMap> { read(1, 60), read(61, 60), read(61, 60), read(61, 60), read(61, 60),
                          read(61, 60) }));
    QCOMPARE(log.count(QStringLiteral("ERROR: read preset data failed at index = 60 error number = ")), 5);
    // The old content is intact, so the file is not opened for writing before all the registers
    // have been read.
    QCOMPARE(lines(earlier), (QStringList { QStringLiteral("earlier"), QString() }));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestQuendoBackup::anUnansweredReadEndsTheBackup()
{
    m_driver->setAnswer(QStringLiteral("read"), 1, answering({ { QStringLiteral("values"), registers(1, 60) } }));
    const QVariantMap result = outcome(backup(QStringLiteral("silent"), m_folder.path(), 1000));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QCOMPARE(result.value(c_errorMessage),
        QVariant(QStringLiteral("DCmdBackup_deviceQuendo_dev_info_reading_registers_failed_error")));
    // A read without any answer is not repeated, unlike a refused one: the two are the good read
    // at 1 and the silent one at 61.
    QCOMPARE(reads().size(), 2);
}

void TestQuendoBackup::missingDeviceInformationIsRefused_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("refused by the driver") << true;
    // The identity never comes: the reply still says why the backup failed.
    QTest::newRow("never answered") << false;
}

void TestQuendoBackup::missingDeviceInformationIsRefused()
{
    QFETCH(bool, answered);
    // Removes the identity that init() scripted, so that the "never answered" row has none.
    m_driver->clearAnswers();
    if (answered)
        m_driver->setAnswer(QStringLiteral("deviceInformation"), answering({ { c_doneOk, false } }));
    answerReads(1, 130);
    LogCapture log;
    QVariantMap result = outcome(backup(QStringLiteral("line3"), m_folder.path(), answered ? -1 : 1000));
    // Unanswered, the reply tells why in the instruction's words too.
    QCOMPARE(result.take(QStringLiteral("errDetails")).toString(),
        answered ? QString() : QStringLiteral("No reply to \"deviceInformation\" within 810 ms"));
    QCOMPARE(result,
        (QVariantMap { { c_doneOk, false }, { c_errorMessage, "DCmdBackup_deviceQuendo_dev_info_data_incorrect_error" },
            { c_filePath, QString() } }));
    if (answered)
        QVERIFY(log.contains(QStringLiteral("ERROR: reply data doesn't contain key")));
    // The identity is asked for only once; the five attempts apply to the reads alone.
    QCOMPARE(m_driver->records(QStringLiteral("deviceInformation")).size(), 1);
    QVERIFY(reads().isEmpty());
}

void TestQuendoBackup::aFileThatCannotBeWrittenIsReported_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder is a regular file") << QStringLiteral("plain-file");
    QTest::newRow("folder does not exist") << QStringLiteral("missing/folder");
}

void TestQuendoBackup::aFileThatCannotBeWrittenIsReported()
{
    QFETCH(QString, folder);
    // The file is made in both rows, but only the first uses it as a folder. Nothing creates
    // missing/folder, and the backup must not create it either.
    QFile plain(m_folder.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    answerReads(1, 130);
    LogCapture log;

    const QString folderPath = m_folder.filePath(folder);
    const QDate before = QDate::currentDate();
    const QVariantMap result = outcome(backup(QStringLiteral("line3"), folderPath));
    const QDate after = QDate::currentDate();

    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QCOMPARE(result.value(c_errorMessage), QVariant(QStringLiteral("DCmdBackup_deviceQuendo_no_file_error")));
    // Unlike in the other failures, the reply names the path here, so the user can be told which
    // file could not be written.
    const QString tried = result.value(c_filePath).toString();
    QVERIFY2(tried == fileOf(folderPath, "line3", before) || tried == fileOf(folderPath, "line3", after),
        qPrintable(tried));
    // All three reads were made, so the folder's state is found out only when the file is saved.
    QCOMPARE(reads().size(), 3);
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot save backup data to file")));
}

void TestQuendoBackup::namesLeadingOutOfTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("parent folder") << "../x" << "inner";
    QTest::newRow("sub folder") << "sub/x" << "inner";
    // Refused on every platform, even where a back slash is an ordinary character in a file name.
    QTest::newRow("back slash") << "..\\x" << "inner";
    QTest::newRow("dot dot") << ".." << "inner";
    QTest::newRow("control character") << "line\n3" << "inner";
    // The name is usable here; the empty folder alone is the reason for the refusal.
    QTest::newRow("no folder") << "line3" << QString();
}

void TestQuendoBackup::namesLeadingOutOfTheFolderAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    answerReads(1, 130);
    // An empty folder has to stay empty: filePath() would turn it into a path in the temporary
    // folder.
    const QString folderPath = folder.isEmpty() ? QString() : m_folder.filePath(folder);
    if (!folderPath.isEmpty())
        QVERIFY(QDir().mkpath(folderPath));
    // Taken after the inner folder was made, so that folder belongs to the expected listing. A
    // file written one level up from it would appear as an addition.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QVariantMap result = outcome(backup(name, folderPath));

    // The errDetails entry tells this refusal at the start from a save that failed later, which
    // has the same errorMessage.
    QCOMPARE(result,
        (QVariantMap { { c_doneOk, false }, { c_errorMessage, "DCmdBackup_deviceQuendo_no_file_error" },
            { c_filePath, QString() }, { QStringLiteral("errDetails"), QStringLiteral("DOrder_Command_refused_to_start backup") } }));
    // Neither the controller nor the disk was touched.
    QVERIFY(m_driver->records().isEmpty());
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (!folderPath.isEmpty())
        QVERIFY(QDir(folderPath).isEmpty());
}

// The class is declared in this source file, so the moc output has to be included below it. The
// test runs without a GUI application.
QTEST_GUILESS_MAIN(TestQuendoBackup)
#include "tst_quendo_backup.moc"
