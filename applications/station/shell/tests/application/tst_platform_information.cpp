// What the station tells about itself and its machine: the version and
// source revision the build wrote, the operating system's version read
// from release files written by the test, the printers.
#include <station/shell/application/platform_information.h>
#include <station/shell/application/source_revision.h>

#include <test_support/standard_output_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>

#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace PlatformInformation = StationApplication::PlatformInformation;

namespace {

// What a program prints, trimmed; empty when it fails.
QString commandOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started also ends here, as waitForFinished() then returns false.
    // The exit status is checked apart from the exit code, since the code means nothing after a
    // crash.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestPlatformInformation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void versionIsTheProjects();
    void gitHashNamesARevisionOfTheSources();
    void gitHashIsWhatTheProgramGave();
    void osVersionReadsTheReleaseFile_data();
    void osVersionReadsTheReleaseFile();
    void missingReleaseFileIsReportedOnStandardError();
    void releaseFileDefaultsToTheSystems();
    void printersStartWithTheDefault();

private:
    StationTest::TemporaryStation m_station;
};

void TestPlatformInformation::cleanup()
{
    // The path is shared by the whole process, so a test's file would otherwise stay in use for
    // the next one. Setting an empty path brings back /etc/os-release. QtTest calls cleanup()
    // after each test function and data row, failed ones too.
    PlatformInformation::setOsReleaseFilePath(QString());
}

void TestPlatformInformation::versionIsTheProjects()
{
    QCOMPARE(PlatformInformation::version(), QStringLiteral(STATION_PROJECT_VERSION));
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(PlatformInformation::version()).hasMatch());
}

void TestPlatformInformation::gitHashNamesARevisionOfTheSources()
{
    const QString hash = QString::fromLatin1(StationApplication::sourceRevision());
    // Eight lowercase hexadecimal digits, the short form of a revision. All zeros also pass here
    // and are dealt with next.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(hash).hasMatch(), qPrintable(hash));
    if (hash == QStringLiteral("00000000"))
        QSKIP("the sources were not a git checkout when the build was configured");
    // git itself, asked about the sources, knows that revision.
    const QString revision = commandOutput(QStringLiteral("git"),
        { QStringLiteral("-C"), StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER)),
            QStringLiteral("rev-parse"), QStringLiteral("--verify"), hash + QStringLiteral("^{commit}") });
    // With --verify git prints the one full commit name or fails, and ^{commit} refuses an object
    // that is not a commit. A failed call gives an empty string, which does not start with the
    // hash, so it fails here too.
    QVERIFY2(revision.startsWith(hash), qPrintable(revision));
}

// The program hands its revision in at its start; the library links none.
void TestPlatformInformation::gitHashIsWhatTheProgramGave()
{
    // Zeros are the value until a program calls setGitHash(), so this comparison has to come
    // before the call. The new value is not reset afterwards; no other test here reads gitHash().
    QCOMPARE(PlatformInformation::gitHash(), QStringLiteral("00000000"));
    const QString revision = QString::fromLatin1(StationApplication::sourceRevision());
    PlatformInformation::setGitHash(revision);
    QCOMPARE(PlatformInformation::gitHash(), revision);
}

void TestPlatformInformation::osVersionReadsTheReleaseFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("version");

    // The key must match whole: the VERSION line with its longer text is not taken for VERSION_ID,
    // and the quotes are dropped.
    QTest::newRow("quoted") << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                          "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n")
                            << "12";
    // Blanks on both sides of the value are removed.
    QTest::newRow("unquoted, with spaces") << QByteArray("VERSION_ID=  3.19.1 \n") << "3.19.1";
    // Quotes inside the value go as well as the outer ones: "1"2" becomes 12.
    QTest::newRow("quotes everywhere") << QByteArray("VERSION_ID=\"1\"2\"\n") << "12";
    QTest::newRow("first line wins") << QByteArray("VERSION_ID=11\nVERSION_ID=12\n") << "11";
    QTest::newRow("after the first equals sign") << QByteArray("VERSION_ID=a=b\n") << "a=b";
    QTest::newRow("other letter case") << QByteArray("version_id=12\n") << "";
    // The key has to start in the first column, so a single leading space is enough to miss it.
    QTest::newRow("indented") << QByteArray(" VERSION_ID=12\n") << "";
    QTest::newRow("no version line") << QByteArray("NAME=Debian\nID=debian\n") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    // The last line counts even when no line end follows it.
    QTest::newRow("no line end") << QByteArray("ID=x\nVERSION_ID=\"24.04\"") << "24.04";
}

void TestPlatformInformation::osVersionReadsTheReleaseFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, version);

    PlatformInformation::setOsReleaseFilePath(m_station.writeFile(QStringLiteral("os-release"), contents));
    QCOMPARE(PlatformInformation::osVersion(), version);
}

void TestPlatformInformation::missingReleaseFileIsReportedOnStandardError()
{
    // The folder is missing as well as the file, so opening it fails whatever the user's rights.
    const QString missing = m_station.filePath(QStringLiteral("missing/os-release"));
    PlatformInformation::setOsReleaseFilePath(missing);

    StationTest::StandardOutputCapture capture(
        m_station.filePath(QStringLiteral("stderr.txt")), StationTest::StandardOutputCapture::StandardError);
    const QString version = PlatformInformation::osVersion();
    // Released before the comparisons, so the capture covers the osVersion() call and not the
    // test's own messages.
    const QByteArray written = capture.release();

    QCOMPARE(version, QString());
    // Looks for the line within the output, so other text on standard error does no harm. The path
    // is compared in the file system's encoding.
    QVERIFY2(
        written.contains("Impossible d'ouvrir le fichier " + QFile::encodeName(missing) + ".\n"), written.constData());
}

void TestPlatformInformation::releaseFileDefaultsToTheSystems()
{
    QCOMPARE(PlatformInformation::osReleaseFilePath(), QStringLiteral("/etc/os-release"));
    PlatformInformation::setOsReleaseFilePath(m_station.filePath(QStringLiteral("elsewhere")));
    // An empty path is not used as a path: it undoes the one set just before.
    PlatformInformation::setOsReleaseFilePath(QString());
    QCOMPARE(PlatformInformation::osReleaseFilePath(), QStringLiteral("/etc/os-release"));
}

void TestPlatformInformation::printersStartWithTheDefault()
{
    const QStringList printers = PlatformInformation::printers();
    // value(0) gives an empty string for an empty list, so the comparison fails cleanly where
    // at(0) would assert.
    QCOMPARE(printers.value(0), QStringLiteral("default"));
    // The rest must match Qt's own list in content and order. On a machine without printers both
    // sides are empty and "default" stands alone.
    QCOMPARE(printers.mid(1), QPrinterInfo::availablePrinterNames());
}

QTEST_GUILESS_MAIN(TestPlatformInformation)
#include "tst_platform_information.moc"
