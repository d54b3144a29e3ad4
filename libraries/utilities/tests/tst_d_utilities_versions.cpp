#include <utilities/d_utilities.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

constexpr quint64 c_major = Q_UINT64_C(1) << 48;
constexpr quint64 c_minor = Q_UINT64_C(1) << 32;
constexpr quint64 c_patch = Q_UINT64_C(1) << 16;

} // namespace

class TestVersions : public QObject
{
    Q_OBJECT

private slots:
    void versionFromString_data();
    void versionFromString();
    void versionToString_data();
    void versionToString();
    void increaseVersionNumber_data();
    void increaseVersionNumber();
    void getNextId_data();
    void getNextId();
    void getListId_data();
    void getListId();
    void pathSeparators_data();
    void pathSeparators();
    void toUuid_data();
    void toUuid();
    void newIds();
    void uidText_data();
    void uidText();
    void uidRoundTrip();
    void replaceTagsInText_data();
    void replaceTagsInText();
    void associatedDirectory();
    void backupFileMovesAside();
    void backupFileFailure();
    void readBracketedIndex_data();
    void readBracketedIndex();
};

void TestVersions::versionFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("expected");
    QTest::addColumn<bool>("ok");

    QTest::newRow("major.minor") << "1.0" << c_major << true;
    QTest::newRow("major only") << "1" << c_major << true;
    QTest::newRow("four parts") << "1.2.3.4" << quint64(281483566841860ULL) << true;
    QTest::newRow("2.5.1.7") << "2.5.1.7" << quint64(562971428323335ULL) << true;
    QTest::newRow("largest") << "65535.65535.65535.65535" << quint64(~Q_UINT64_C(0)) << true;
    QTest::newRow("part too large") << "65536" << quint64(0) << false;
    QTest::newRow("negative part") << "-1" << quint64(0) << false;
    QTest::newRow("bad part keeps earlier parts") << "1.x" << c_major << false;
    QTest::newRow("empty text") << "" << quint64(0) << false;
    QTest::newRow("empty part") << "1..2" << c_major << false;
    QTest::newRow("trailing separator") << "1.2." << c_major + 2 * c_minor << false;
    // A fifth part has no field: it fails instead of folding into the others.
    QTest::newRow("fifth part") << "1.2.3.4.5" << quint64(281483566841860ULL) << false;
}

void TestVersions::versionFromString()
{
    QFETCH(QString, text);
    QFETCH(quint64, expected);
    QFETCH(bool, ok);

    bool isOk = !ok;
    QCOMPARE(::versionFromString(text, &isOk, QLatin1Char('.')), expected);
    QCOMPARE(isOk, ok);
    // The flag is optional.
    QCOMPARE(::versionFromString(text, nullptr, QLatin1Char('.')), expected);
}

void TestVersions::versionToString_data()
{
    QTest::addColumn<quint64>("version");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");

    const quint64 full = c_major + 2 * c_minor + 3 * c_patch + 4;
    QTest::newRow("patch level") << full << int(CeVlPatch) << "1.2.3";
    QTest::newRow("build level") << full << int(CeVlBuild) << "1.2.3.4";
    QTest::newRow("minor level") << full << int(CeVlMinor) << "1.2";
    QTest::newRow("major level") << full << int(CeVlMajor) << "1";
    QTest::newRow("1.0 at patch level") << c_major << int(CeVlPatch) << "1.0.0";
    QTest::newRow("1.0 at build level") << c_major << int(CeVlBuild) << "1.0.0.0";
    QTest::newRow("negative level") << c_major << -1 << "";
    QTest::newRow("largest parts") << quint64(~Q_UINT64_C(0)) << int(CeVlBuild) << "65535.65535.65535.65535";
}

void TestVersions::versionToString()
{
    QFETCH(quint64, version);
    QFETCH(int, level);
    QFETCH(QString, expected);
    QCOMPARE(::versionToString(version, _enVersionLevel(level), QLatin1Char('.')), expected);
}

void TestVersions::increaseVersionNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "1.2.3"
                           << "1.2.4";
    QTest::newRow("leading zeros") << "01.02.09"
                                   << "1.2.10";
    QTest::newRow("two parts") << "1.2"
                               << "1.2";
    QTest::newRow("suffix") << "1.2.3-beta"
                            << "1.2.3-beta";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("oversized patch counts as 0") << "1.2.99999999999"
                                                 << "1.2.1";
    QTest::newRow("largest patch does not overflow") << "1.2.2147483647"
                                                     << "1.2.2147483648";
}

void TestVersions::increaseVersionNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::increaseVersionNumber(text), expected);
}

void TestVersions::getNextId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("expected");

    QTest::newRow("above current") << "step012" << 13;
    QTest::newRow("below current") << "step003" << 5;
    QTest::newRow("other prefix") << "node7" << 5;
    QTest::newRow("no number") << "stepX" << 5;
    QTest::newRow("prefix alone") << "step" << 5;
}

void TestVersions::getNextId()
{
    QFETCH(QString, id);
    QFETCH(int, expected);
    QCOMPARE(::getNextId(id, QStringLiteral("step"), 5), expected);
}

void TestVersions::getListId_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded") << 7 << "step007";
    QTest::newRow("three digits") << 123 << "step123";
    QTest::newRow("four digits") << 1234 << "step1234";
}

void TestVersions::getListId()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(::getListId(QStringLiteral("step"), number), expected);
}

void TestVersions::pathSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("removed");

    QTest::newRow("none") << "/data"
                          << "/data/"
                          << "/data";
    QTest::newRow("one") << "/data/"
                         << "/data/"
                         << "/data";
    QTest::newRow("two") << "/data//"
                         << "/data//"
                         << "/data/";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("backslash is no separator") << "C:\\data\\"
                                               << "C:\\data\\/"
                                               << "C:\\data\\";
}

void TestVersions::pathSeparators()
{
    QFETCH(QString, path);
    QFETCH(QString, added);
    QFETCH(QString, removed);
    QCOMPARE(addLastPathSepIfNeeded(path), added);
    QCOMPARE(delLastPathSepIfPresent(path), removed);
}

void TestVersions::toUuid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUuid>("expected");

    const QUuid uuid(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
    QTest::newRow("braces") << "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}" << uuid;
    QTest::newRow("no braces") << "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9" << uuid;
    QTest::newRow("upper case") << "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}" << uuid;
    QTest::newRow("no uuid") << "sensor" << QUuid();
    QTest::newRow("empty") << "" << QUuid();
    QTest::newRow("non Latin-1") << QString::fromUtf8("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f\xe2\x82\xac}") << QUuid();
}

void TestVersions::toUuid()
{
    QFETCH(QString, text);
    QFETCH(QUuid, expected);
    QCOMPARE(::toUuid(text), expected);
}

void TestVersions::newIds()
{
    const QUuid first = newUuid();
    QVERIFY(!first.isNull());
    QVERIFY(first != newUuid());

    const quint64 nowNanoseconds = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000000ULL;
    const quint64 uid = newUid();
    const quint64 next = newUid();
    QVERIFY(next >= uid);
    // Close to the time in nanoseconds since the epoch.
    const quint64 drift = uid > nowNanoseconds ? uid - nowNanoseconds : nowNanoseconds - uid;
    QVERIFY2(drift < 5000ULL * 1000000ULL, qPrintable(QString::number(drift)));
}

void TestVersions::uidText_data()
{
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << quint64(0) << "";
    QTest::newRow("nine") << quint64(9) << "9";
    QTest::newRow("ten") << quint64(10) << "A";
    QTest::newRow("sixty-two") << quint64(62) << ".";
    QTest::newRow("sixty-three") << quint64(63) << "+";
    QTest::newRow("sixty-four") << quint64(64) << "10";
    QTest::newRow("largest") << quint64(~Q_UINT64_C(0)) << "F++++++++++";
}

void TestVersions::uidText()
{
    QFETCH(quint64, uid);
    QFETCH(QString, text);
    QCOMPARE(uidToString(uid), text);
    QCOMPARE(uidFromString(text), uid);
}

void TestVersions::uidRoundTrip()
{
    for (quint64 uid : { quint64(1), quint64(4095), quint64(4096), newUid(), Q_UINT64_C(0x8000000000000000) })
        QCOMPARE(uidFromString(uidToString(uid)), uid);

    // A character outside the alphabet gives no id rather than a wrong one.
    QCOMPARE(uidFromString(QStringLiteral("1-")), quint64(0));
    QCOMPARE(uidFromString(QStringLiteral("A B")), quint64(0));
}

void TestVersions::replaceTagsInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("expected");

    const QVariantMap part { { "sn", "A12" }, { "result", true } };
    QTest::newRow("example") << "Part {{sn}}: {{result}} {{x}}" << part << "Part A12: OK {{x}}";
    QTest::newRow("tag twice") << "{{sn}}/{{sn}}" << part << "A12/A12";
    QTest::newRow("false") << "{{result}}" << QVariantMap { { "result", false } } << "NOK";
    QTest::newRow("number") << "n={{n}}" << QVariantMap { { "n", 42 } } << "n=42";
    QTest::newRow("list has no text") << "[{{l}}]" << QVariantMap { { "l", QVariantList { 1, 2 } } } << "[]";
    QTest::newRow("case-sensitive") << "{{SN}}" << part << "{{SN}}";
    QTest::newRow("empty map") << "Part {{sn}}" << QVariantMap() << "Part {{sn}}";
    QTest::newRow("empty text") << "" << part << "";
    QTest::newRow("no tag across lines") << "{{s\nn}}" << QVariantMap { { "s\nn", "x" } } << "{{s\nn}}";
    QTest::newRow("shortest tag") << "{{sn}}}}" << part << "A12}}";
}

void TestVersions::replaceTagsInText()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, values);
    QFETCH(QString, expected);
    QCOMPARE(::replaceTagsInText(text, values), expected);
}

void TestVersions::associatedDirectory()
{
    TemporaryStation station;
    const QString file = station.writeFile(QStringLiteral("seq/line1.rev.seq"), "{}");
    QCOMPARE(getAssociatedDirectoryPath(file), QString());

    const QString folder = station.makeFolder(QStringLiteral("seq/line1.rev"));
    QCOMPARE(getAssociatedDirectoryPath(file), folder);

    // A relative path is resolved against the working folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(station.filePath(QStringLiteral("seq"))));
    QCOMPARE(getAssociatedDirectoryPath(QStringLiteral("line1.rev.seq")), QFileInfo(folder).absoluteFilePath());
    QDir::setCurrent(previous);

    // A regular file of that name is no folder.
    const QString other = station.writeFile(QStringLiteral("seq/line2.seq"), "{}");
    station.writeFile(QStringLiteral("seq/line2"), "not a folder");
    QCOMPARE(getAssociatedDirectoryPath(other), QString());
}

void TestVersions::backupFileMovesAside()
{
    TemporaryStation station;
    LogCapture capture;

    const QString missing = station.filePath(QStringLiteral("missing.json"));
    QVERIFY(backupFile(missing, QStringLiteral(".bak")));
    QVERIFY(!QFile::exists(missing + QStringLiteral(".bak")));

    const QString path = station.writeFile(QStringLiteral("config.json"), "new");
    station.writeFile(QStringLiteral("config.json.bak"), "older backup");
    QVERIFY(backupFile(path, QStringLiteral(".bak")));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(station.readFile(QStringLiteral("config.json.bak")), QByteArray("new"));
    QCOMPARE(capture.lines().size(), 0);
}

void TestVersions::backupFileFailure()
{
    TemporaryStation station;
    const QString path = station.writeFile(QStringLiteral("config.json"), "current");
    // A non-empty folder in the backup's place can neither be removed nor replaced.
    station.writeFile(QStringLiteral("config.json.bak/keep"), "x");

    LogCapture capture;
    QVERIFY(!backupFile(path, QStringLiteral(".bak")));
    QCOMPARE(station.readFile(QStringLiteral("config.json")), QByteArray("current"));

    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: Failed to save file:"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    const QStringList items = lines.first().items();
    QCOMPARE(items.value(2), QStringLiteral("static"));
    QVERIFY(items.value(5).contains(path));
}

void TestVersions::readBracketedIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("status");

    QTest::newRow("in bounds") << "[7]" << 7 << 0;
    QTest::newRow("lower bound") << "[0]" << 0 << 0;
    QTest::newRow("upper bound") << "[10]" << 10 << 0;
    QTest::newRow("above") << "[12]" << 0 << 1;
    QTest::newRow("below") << "[-1]" << 0 << 1;
    QTest::newRow("no number") << "[a]" << 0 << 3;
    QTest::newRow("not bracketed") << "7" << 0 << 4;
    QTest::newRow("empty brackets") << "[]" << 0 << 4;
    QTest::newRow("open only") << "[7" << 0 << 4;
    QTest::newRow("empty") << "" << 0 << 4;
}

void TestVersions::readBracketedIndex()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(int, status);

    int readStatus = -1;
    QCOMPARE(::readBracketedIndex(text, &readStatus, 0, 10), expected);
    QCOMPARE(readStatus, status);
    QCOMPARE(::readBracketedIndex(text, nullptr, 0, 10), expected);
}

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_d_utilities_versions.moc"
