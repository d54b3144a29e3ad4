// DConfigurationFile on real files of a temporary folder: a good file and
// its last good version, broken files moved aside and replaced, files with
// no good version, missing and unreadable ones, and what is told of each.
#include <utilities/io/d_configuration_file.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QByteArray c_good = "{\"general\": {\"workplace_name\": \"ST-1\"}}";

} // namespace

class TestConfigurationFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void aGoodFileIsReadAndKeptAsItsLastGoodVersion();
    void writingKeepsTheLastGoodVersionBeside();
    void aBrokenFileIsMovedAsideAndReplaced_data();
    void aBrokenFileIsMovedAsideAndReplaced();
    void aBrokenFileWithoutAGoodVersionIsKeptAside();
    void aMissingFileIsRestoredOnlyWhenAsked();
    void anUnreadableFileIsLeftAsItIs();
    void writtenSecretsStayTheOwners();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("config_system.json")); }
    QStringList brokenCopies() const
    {
        return QDir(m_folder->path()).entryList({ QStringLiteral("config_system.json.broken-*") }, QDir::Files);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestConfigurationFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestConfigurationFile::aGoodFileIsReadAndKeptAsItsLastGoodVersion()
{
    // A file the station never wrote, as an upgraded station has.
    QVERIFY(writeRaw(path(), c_good));
    QVERIFY(!DConfigurationFile::hasKeptVersions(path()));
    const DConfigurationFile::Reading reading = DConfigurationFile::read(path());
    QCOMPARE(reading.outcome, DConfigurationFile::Outcome::Read);
    QCOMPARE(reading.contents, c_good);
    QCOMPARE(readRaw(DConfigurationFile::lastGoodPath(path())), c_good);
    QVERIFY(DConfigurationFile::hasKeptVersions(path()));
}

void TestConfigurationFile::writingKeepsTheLastGoodVersionBeside()
{
    QVERIFY(DConfigurationFile::write(path(), c_good));
    QCOMPARE(readRaw(path()), c_good);
    QCOMPARE(readRaw(path() + QStringLiteral(".last-good")), c_good);
    // No temporary file is left beside them.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral("config_system.json"), QStringLiteral("config_system.json.last-good") }));
    // No folder is no place to write.
    QVERIFY(!DConfigurationFile::write(QString(), c_good));
}

void TestConfigurationFile::aBrokenFileIsMovedAsideAndReplaced_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::newRow("cut short") << c_good.left(c_good.size() / 2);
    QTest::newRow("random bytes") << QByteArray::fromHex("8f3a00ff17e2c49c9c9c");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an array") << QByteArray("[1, 2]");
}

void TestConfigurationFile::aBrokenFileIsMovedAsideAndReplaced()
{
    QFETCH(QByteArray, broken);
    QVERIFY(DConfigurationFile::write(path(), c_good));
    QVERIFY(writeRaw(path(), broken));
    QSignalSpy recovered(DConfigurationRecoveries::instance(), &DConfigurationRecoveries::recovered);
    const int before = DConfigurationFile::recoveries().size();
    StationTest::LogCapture log;

    const DConfigurationFile::Reading reading = DConfigurationFile::read(path());
    QCOMPARE(reading.outcome, DConfigurationFile::Outcome::RestoredLastGood);
    QCOMPARE(reading.contents, c_good);
    // The last good version is in place; the broken one kept aside, with the time in its name.
    QCOMPARE(readRaw(path()), c_good);
    QCOMPARE(brokenCopies().size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^config_system\\.json\\.broken-\\d{8}-\\d{6}$")).match(brokenCopies().first()).hasMatch());
    QCOMPARE(readRaw(m_folder->filePath(brokenCopies().first())), broken);
    // Said once, and kept for the screen.
    QCOMPARE(recovered.count(), 1);
    QCOMPARE(recovered.first().at(0).toString(), path());
    QCOMPARE(recovered.first().at(1).toInt(), int(DConfigurationFile::Outcome::RestoredLastGood));
    QCOMPARE(DConfigurationFile::recoveries().size(), before + 1);
    QCOMPARE(DConfigurationFile::recoveries().last().movedTo, m_folder->filePath(brokenCopies().first()));
    QVERIFY(DConfigurationFile::recoveries().last().lastGoodTime.isValid());
    QCOMPARE(log.count(QStringLiteral("CRITICAL: Configuration file")), 1);
    // Read again: good, nothing more to say.
    QCOMPARE(DConfigurationFile::read(path()).outcome, DConfigurationFile::Outcome::Read);
    QCOMPARE(recovered.count(), 1);

    // Broken again within the same second: a second copy, none overwritten.
    QVERIFY(writeRaw(path(), broken + "x"));
    QCOMPARE(DConfigurationFile::read(path()).outcome, DConfigurationFile::Outcome::RestoredLastGood);
    QCOMPARE(brokenCopies().size(), 2);
}

void TestConfigurationFile::aBrokenFileWithoutAGoodVersionIsKeptAside()
{
    QVERIFY(writeRaw(path(), "{\"cut\": "));
    DConfigurationFile::Outcome outcome = DConfigurationFile::Outcome::Read;
    QCOMPARE(DConfigurationFile::readObject(path(), &outcome), QJsonObject());
    QCOMPARE(outcome, DConfigurationFile::Outcome::NoGoodVersion);
    // The caller's default takes its place; the broken file names the folder as the station's still.
    QVERIFY(!QFileInfo::exists(path()));
    QCOMPARE(brokenCopies().size(), 1);
    QVERIFY(DConfigurationFile::hasKeptVersions(path()));
    QCOMPARE(DConfigurationFile::recoveries().last().outcome, DConfigurationFile::Outcome::NoGoodVersion);
}

void TestConfigurationFile::aMissingFileIsRestoredOnlyWhenAsked()
{
    QVERIFY(DConfigurationFile::write(path(), c_good));
    QVERIFY(QFile::remove(path()));
    QCOMPARE(DConfigurationFile::read(path()).outcome, DConfigurationFile::Outcome::Missing);
    QVERIFY(!QFileInfo::exists(path()));
    const DConfigurationFile::Reading restored = DConfigurationFile::read(path(), DConfigurationFile::isJsonObject, true);
    QCOMPARE(restored.outcome, DConfigurationFile::Outcome::RestoredLastGood);
    QCOMPARE(readRaw(path()), c_good);
    QVERIFY(DConfigurationFile::recoveries().last().movedTo.isEmpty());
    QCOMPARE(brokenCopies().size(), 0);
    // Without a last good version, missing stays missing.
    QCOMPARE(DConfigurationFile::read(m_folder->filePath(QStringLiteral("none.json")), DConfigurationFile::isJsonObject, true).outcome,
        DConfigurationFile::Outcome::Missing);
}

void TestConfigurationFile::anUnreadableFileIsLeftAsItIs()
{
    // A folder where the file should be: nothing can read it, nothing moves it.
    QVERIFY(QDir().mkpath(path()));
    QCOMPARE(DConfigurationFile::read(path()).outcome, DConfigurationFile::Outcome::Missing);
    QVERIFY(QFileInfo(path()).isDir());
    QCOMPARE(brokenCopies().size(), 0);
}

void TestConfigurationFile::writtenSecretsStayTheOwners()
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(DConfigurationFile::write(path(), c_good, owner));
    for (const QString &file : { path(), DConfigurationFile::lastGoodPath(path()) })
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(TestConfigurationFile)
#include "tst_d_configuration_file.moc"
