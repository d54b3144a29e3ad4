// The built stationapp on an X server of the test's own: its main window
// comes up, and the screen grabbed once it is mapped is not blank.
#include <station/shell/tests/process/station_folder.h>
#include <station/shell/tests/process/x_server.h>

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

using StationTest::ProgramOutput;
using StationTest::StationFolder;
using StationTest::XServer;

namespace {

const QString c_eventLoopStarted = QStringLiteral("------- All preparation done : start event loop -------");

//! The distinct colours among \a columns × \a rows pixels spread evenly over \a image.
int distinctColours(const QImage &image, int columns, int rows)
{
    QSet<QRgb> colours;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x = (2 * column + 1) * image.width() / (2 * columns);
            const int y = (2 * row + 1) * image.height() / (2 * rows);
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

} // namespace

class TestStationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowIsUpAndNotBlank();

private:
    XServer m_server;
};

void TestStationWindow::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errors()));
}

void TestStationWindow::mainWindowIsUpAndNotBlank()
{
    StationFolder station(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)));
    QVERIFY(station.isValid());
    station.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    station.setEnvironment(QStringLiteral("DISPLAY"), m_server.display());
    const auto program = station.start({});
    const auto stopProgram = qScopeGuard([&program] {
        program->kill();
        program->waitForFinished(5000);
    });
    ProgramOutput output(*program);
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));

    // Kept beside the test's build for a look when the verdict is "blank".
    const QString picture = QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER)))
                                .filePath(QStringLiteral("station_window.png"));
    QFile::remove(picture);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_server.display());

    // The window is mapped before its first frame is drawn: grab until the
    // content is there, within the common bound.
    int colours = 0;
    QString grabOutput;
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        QProcess grab;
        grab.setProcessEnvironment(environment);
        grab.setProcessChannelMode(QProcess::MergedChannels);
        grab.start(StationTest::buildPath(QStringLiteral(SCREEN_GRAB_FILE)),
            { picture, QString::number(qMax(1000, StationTest::c_eventuallyMs - int(elapsed.elapsed()))) });
        QVERIFY(grab.waitForFinished(StationTest::c_eventuallyMs + 10000));
        grabOutput = QString::fromLocal8Bit(grab.readAll());
        QVERIFY2(grab.exitCode() != 2, "no window was mapped on the screen");
        QCOMPARE(grab.exitCode(), 0);
        const QImage image(picture);
        QVERIFY(!image.isNull());
        colours = distinctColours(image, 24, 16);
    } while (colours < 3 && elapsed.elapsed() < StationTest::c_eventuallyMs);

    QVERIFY2(grabOutput.contains(QStringLiteral("mapped window:")), qPrintable(grabOutput));
    QVERIFY2(colours >= 3,
        qPrintable(QStringLiteral("the window shows %1 colour(s) over 384 samples; see %2").arg(colours).arg(picture)));
    QVERIFY2(program->state() == QProcess::Running, qPrintable(output.text()));

    program->terminate();
    QVERIFY2(output.waitForEnd(), qPrintable(output.text()));
    QCOMPARE(program->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestStationWindow)
#include "tst_station_window.moc"
