/*
 * Feeds settings maps to DTraceSettings::apply() and compares the resulting fields or the summary
 * text with a table row; no trace is written. Refused values do not all end alike: a number out of
 * range keeps the value before it, while unknown levels or a host name lead back to the default.
 * The base name cases also redirect the data storage root for the time of one apply() call.
 */
#include <trace/d_trace_settings.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The trace configuration as the log configuration file gives it: what is
// taken, what is ignored, and the summary the start-up writes.
class TestTraceSettings : public QObject
{
    Q_OBJECT

private slots:
    void applyTakesOnlyAcceptedValues_data();
    void applyTakesOnlyAcceptedValues();
    void summary_data();
    void summary();
    void totalSizeOfTheFiles_data();
    void totalSizeOfTheFiles();
    void baseNameInTheLogsFolder_data();
    void baseNameInTheLogsFolder();
};

namespace {

// Text that does not parse gives an empty map and not an error, so a typing mistake in a row would
// act like {}. Rows must hold one JSON object.
QVariantMap fromJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

} // namespace

// Each row gives two maps, applied one after the other to the same object, then the expected state
// of all six fields. Where the first map sets a value other than the default, keeping that value
// and falling back to the default can be told apart; with {} first, both look the same.
void TestTraceSettings::applyTakesOnlyAcceptedValues_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("timeLimit");
    QTest::addColumn<int>("numberLimit");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("maxCount");

    const QStringList defaults { "INFO", "USER", "FATAL", "CRITICAL" };
    const QString broadcast = "255.255.255.255";
    QTest::newRow("nothing") << QByteArray("{}") << QByteArray("{}") << 86400 << 1000 << defaults << 23456
                             << broadcast << 20;
    // The accepted range is 5 to 86400 seconds, both ends included; the four rows from here try
    // the values on and next to the ends.
    QTest::newRow("time 4 ignored") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayTimeLimit": 4})")
                                    << 86400 << 1000 << defaults << 23456 << broadcast << 20;
    // 60 is set first and must survive: 86401 is dropped, not cut to 86400.
    QTest::newRow("time 86401 ignored") << QByteArray(R"({"tracePrmDisplayTimeLimit": 60})")
                                        << QByteArray(R"({"tracePrmDisplayTimeLimit": 86401})") << 60 << 1000
                                        << defaults << 23456 << broadcast << 20;
    QTest::newRow("time 5") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayTimeLimit": 5})") << 5 << 1000
                            << defaults << 23456 << broadcast << 20;
    QTest::newRow("time 86400") << QByteArray(R"({"tracePrmDisplayTimeLimit": 60})")
                                << QByteArray(R"({"tracePrmDisplayTimeLimit": 86400})") << 86400 << 1000
                                << defaults << 23456 << broadcast << 20;
    // A number written as a JSON string is converted; text that is no number, as in the next row,
    // is ignored.
    QTest::newRow("time \"60\"") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayTimeLimit": "60"})") << 60
                                 << 1000 << defaults << 23456 << broadcast << 20;
    QTest::newRow("time text ignored") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayTimeLimit": "soon"})")
                                       << 86400 << 1000 << defaults << 23456 << broadcast << 20;
    // 1 is the lowest count taken; 1001 in the next row leaves the earlier 7 in place.
    QTest::newRow("number 0 ignored") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayNumberLimit": 0})")
                                      << 86400 << 1000 << defaults << 23456 << broadcast << 20;
    QTest::newRow("number 1001 ignored") << QByteArray(R"({"tracePrmDisplayNumberLimit": 7})")
                                         << QByteArray(R"({"tracePrmDisplayNumberLimit": 1001})") << 86400 << 7
                                         << defaults << 23456 << broadcast << 20;
    QTest::newRow("number 1") << QByteArray("{}") << QByteArray(R"({"tracePrmDisplayNumberLimit": 1})") << 86400
                              << 1 << defaults << 23456 << broadcast << 20;
    // Ports run from 1024 to 49151 inclusive; one step outside either end, the default 23456
    // stays.
    QTest::newRow("port 1023 ignored") << QByteArray("{}") << QByteArray(R"({"tracePrmUdpDestinationPort": 1023})")
                                       << 86400 << 1000 << defaults << 23456 << broadcast << 20;
    QTest::newRow("port 49152 ignored") << QByteArray("{}")
                                        << QByteArray(R"({"tracePrmUdpDestinationPort": 49152})") << 86400 << 1000
                                        << defaults << 23456 << broadcast << 20;
    QTest::newRow("port 1024") << QByteArray("{}") << QByteArray(R"({"tracePrmUdpDestinationPort": 1024})")
                               << 86400 << 1000 << defaults << 1024 << broadcast << 20;
    QTest::newRow("port 49151") << QByteArray("{}") << QByteArray(R"({"tracePrmUdpDestinationPort": "49151"})")
                                << 86400 << 1000 << defaults << 49151 << broadcast << 20;
    // Case does not matter, and the order given is kept, which the QStringList comparison checks
    // too.
    QTest::newRow("levels upper-cased") << QByteArray("{}")
                                        << QByteArray(R"({"tracePrmDisplayLevels": ["warning", "Error"]})")
                                        << 86400 << 1000 << QStringList { "WARNING", "ERROR" } << 23456
                                        << broadcast << 20;
    // A list with no known level leads back to the default levels, not to the DEBUG set before. An
    // empty list, in the next row, changes nothing and DEBUG stays.
    QTest::newRow("levels none known") << QByteArray(R"({"tracePrmDisplayLevels": ["DEBUG"]})")
                                       << QByteArray(R"({"tracePrmDisplayLevels": ["foo"]})") << 86400 << 1000
                                       << defaults << 23456 << broadcast << 20;
    QTest::newRow("levels empty unchanged") << QByteArray(R"({"tracePrmDisplayLevels": ["DEBUG"]})")
                                            << QByteArray(R"({"tracePrmDisplayLevels": []})") << 86400 << 1000
                                            << QStringList { "DEBUG" } << 23456 << broadcast << 20;
    QTest::newRow("host address") << QByteArray("{}")
                                  << QByteArray(R"({"tracePrmUdpDestinationHost": "127.0.0.1"})") << 86400 << 1000
                                  << defaults << 23456 << QString("127.0.0.1") << 20;
    // The setting takes numeric addresses only. A host name is not looked up; it replaces the
    // earlier address with the broadcast default.
    QTest::newRow("host name is no address") << QByteArray(R"({"tracePrmUdpDestinationHost": "127.0.0.1"})")
                                             << QByteArray(R"({"tracePrmUdpDestinationHost": "localhost"})")
                                             << 86400 << 1000 << defaults << 23456 << broadcast << 20;
    QTest::newRow("file count 0 ignored") << QByteArray("{}")
                                          << QByteArray(R"({"tracePrmLogFileMaxCount": 0})") << 86400 << 1000
                                          << defaults << 23456 << broadcast << 20;
    QTest::newRow("file count 3") << QByteArray("{}") << QByteArray(R"({"tracePrmLogFileMaxCount": 3})") << 86400
                                  << 1000 << defaults << 23456 << broadcast << 3;
}

void TestTraceSettings::applyTakesOnlyAcceptedValues()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, settings);

    DTraceSettings traceSettings;
    traceSettings.apply(fromJson(before.constData()));
    traceSettings.apply(fromJson(settings.constData()));

    QTEST(traceSettings.displayTimeLimit, "timeLimit");
    QTEST(traceSettings.displayNumberLimit, "numberLimit");
    QTEST(traceSettings.displayLevels, "levels");
    QTEST(traceSettings.udpDestinationPort, "port");
    QTEST(traceSettings.udpDestinationHost.toString(), "host");
    QTEST(traceSettings.logFileMaxCount, "maxCount");
}

void TestTraceSettings::summary_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("summary");

    QTest::newRow("defaults") << QByteArray("{}")
                              << "Display (< 86400 s | < 1000 items), Std active, UDP (255.255.255.255:23456), File "
                                 "inactive";
    // The %1 in the base name must come out unchanged; it would be swallowed if the name went into
    // a text on which arg() is called again. The size "x" is no number and shows as 0 Bytes,
    // unlike a time limit given as text, which is ignored. The IPv6 address is followed by its
    // port without brackets.
    QTest::newRow("file and udp")
        << QByteArray(R"({"tracePrmActiveOutputStd": false, "tracePrmLogFileBaseName": "/tmp/%1trace",
                          "tracePrmLogFileMaxSize": "x", "tracePrmUdpDestinationHost": "::1",
                          "tracePrmUdpDestinationPort": 2000, "tracePrmDisplayTimeLimit": 60})")
        << "Display (< 60 s | < 1000 items), Std inactive, UDP (::1:2000), File /tmp/%1trace*.log (< 0 Bytes)";
}

void TestTraceSettings::summary()
{
    QFETCH(QByteArray, settings);
    DTraceSettings traceSettings;
    traceSettings.apply(fromJson(settings.constData()));
    QTEST(traceSettings.summary(), "summary");
}

void TestTraceSettings::totalSizeOfTheFiles_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<qint64>("maxTotalSize");
    // The cast gives the value the type of its column; Qt Test refuses a plain int for a qint64
    // column.
    QTest::newRow("default: twenty files of 4 MiB") << QByteArray("{}") << qint64(20) * 4194304;
    QTest::newRow("bytes") << QByteArray(R"({"tracePrmLogFileMaxTotalSize": 1048576})") << qint64(1048576);
    // 10 GiB does not fit in a 32-bit int, so the field and the conversion from text both have to
    // work in 64 bits.
    QTest::newRow("above 2 GiB") << QByteArray(R"({"tracePrmLogFileMaxTotalSize": "10737418240"})")
                                 << qint64(10737418240);
    // 0 and text both leave the default of 20 * 4194304 = 83886080 bytes.
    QTest::newRow("0 ignored") << QByteArray(R"({"tracePrmLogFileMaxTotalSize": 0})") << qint64(20) * 4194304;
    QTest::newRow("text ignored") << QByteArray(R"({"tracePrmLogFileMaxTotalSize": "lots"})")
                                  << qint64(20) * 4194304;
}

void TestTraceSettings::totalSizeOfTheFiles()
{
    QFETCH(QByteArray, settings);
    DTraceSettings traceSettings;
    traceSettings.apply(fromJson(settings.constData()));
    QTEST(traceSettings.logFileMaxTotalSize, "maxTotalSize");
}

void TestTraceSettings::baseNameInTheLogsFolder_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("inLogs"); // the rest after the logs folder; empty: taken as given
    QTest::newRow("the logs folder") << "{{LOGS_FOLDER}}/trace" << "/trace";
    QTest::newRow("a folder below it") << "{{LOGS_FOLDER}}/traces/station" << "/traces/station";
    QTest::newRow("a path of its own") << "/var/log/station/trace" << QString();
    // The placeholder counts only at the very start; here it stays in the name as it is.
    QTest::newRow("placeholder not first") << "/var/{{LOGS_FOLDER}}/trace" << QString();
    QTest::newRow("relative") << "trace" << QString();
}

void TestTraceSettings::baseNameInTheLogsFolder()
{
    QFETCH(QString, given);
    QFETCH(QString, inLogs);
    QTemporaryDir storage;
    QVERIFY(storage.isValid());
    // Has to be in place before apply(), whose result already holds the full path instead of the
    // placeholder.
    PreConfiguration::overrideDataStorageRootPath(storage.path());
    DTraceSettings traceSettings;
    traceSettings.apply({ { QStringLiteral("tracePrmLogFileBaseName"), given } });
    // Called before the first check: a failing QCOMPARE leaves the slot at once, and the root
    // would then still point to a folder that is deleted with storage.
    PreConfiguration::overrideDataStorageRootPath(QString());
    if (inLogs.isEmpty()) {
        QCOMPARE(traceSettings.logFileBaseName, given);
        return;
    }
    // With storage at /tmp/s, the name {{LOGS_FOLDER}}/traces/station becomes
    // /tmp/s/internal_storage/logs/traces/station. Only the logs folder is checked for below, not
    // traces.
    const QString logs = QDir(storage.path()).filePath(QStringLiteral("internal_storage/logs"));
    QCOMPARE(traceSettings.logFileBaseName, logs + inLogs);
    // The folder is there for the first line.
    QVERIFY(QFileInfo(logs).isDir());
}

QTEST_GUILESS_MAIN(TestTraceSettings)
#include "tst_trace_settings.moc"
