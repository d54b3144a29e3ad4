// The station installed as a Debian program is: `cmake --install` into a
// temporary prefix (and with DESTDIR) lays out the programs, libraries,
// plug-ins and data, and the installed program, started offscreen, loads
// its installed plug-ins with its installed libraries and brings its
// window up; `cpack -G DEB` packages that tree with its dependencies.
#include <station/shell/tests/process/station_folder.h>
#include "window_driver.h"

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::ProgramOutput;
using StationTest::WindowDriver;

namespace {

constexpr int c_commandMs = 240000;

//! Runs \a program with \a arguments (and \a environment) to its end; its output, or a failure's.
bool run(const QString &program, const QStringList &arguments, QString *output,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(c_commandMs);
    *output = QString::fromLocal8Bit(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList namesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files, QDir::Name);
}

} // namespace

class TestStationInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedLayout_data();
    void installedLayout();
    void installedProgramComesUp();
    void debianPackage();
    void debianPackageHasNoLintianError();

private:
    //! Installs the build into \a prefix below \a destination (DESTDIR when not empty).
    bool install(const QString &prefix, const QString &destination, QString *output);

    QTemporaryDir m_folder;
    QStringList m_shippedPlugins;
    QString m_package;
};

void TestStationInstall::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_shippedPlugins
        = namesIn(StationTest::buildPath(QStringLiteral(STATION_PLUGIN_FOLDER)), QStringLiteral("plgn_*.so"));
    QVERIFY(m_shippedPlugins.size() > 40);
}

bool TestStationInstall::install(const QString &prefix, const QString &destination, QString *output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    if (!destination.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), destination);
    return run(QStringLiteral(CMAKE_COMMAND_PATH),
        { QStringLiteral("--install"), StationTest::buildTree(), QStringLiteral("--prefix"), prefix }, output,
        environment);
}

void TestStationInstall::installedLayout_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("root");
    const QString plain = m_folder.filePath(QStringLiteral("plain"));
    const QString staged = m_folder.filePath(QStringLiteral("staged"));
    QTest::newRow("prefix") << plain << QString() << plain;
    // A package build: the tree below DESTDIR, for the prefix it is meant for.
    QTest::newRow("DESTDIR") << QStringLiteral("/opt/station") << staged << staged + QStringLiteral("/opt/station");
}

void TestStationInstall::installedLayout()
{
    QFETCH(QString, prefix);
    QFETCH(QString, destination);
    QFETCH(QString, root);
    QString output;
    QVERIFY2(install(prefix, destination, &output), qPrintable(output));

    const QDir tree(root);
    for (const QString &program : { QStringLiteral("bin/stationapp"), QStringLiteral("bin/station_demo"),
             QStringLiteral("bin/controller_simulator"), QStringLiteral("bin/station_scramble_password") })
        QVERIFY2(QFileInfo(tree.filePath(program)).isExecutable(), qPrintable(program));
    // The shipped plug-ins all, and none of those only tests load.
    QCOMPARE(namesIn(tree.filePath(QStringLiteral("lib/stationapp/plugins")), QStringLiteral("plgn_*")), m_shippedPlugins);
    const QStringList libraries = namesIn(tree.filePath(QStringLiteral("lib/stationapp")), QStringLiteral("lib*.so*"));
    for (const QString &library : { QStringLiteral("libutilslib.so.1"), QStringLiteral("libpluginframework.so.1"),
             QStringLiteral("libsequencerlib.so.1") })
        QVERIFY2(libraries.contains(library), qPrintable(libraries.join(QLatin1Char(' '))));
    for (const QString &library : libraries)
        QVERIFY2(!library.contains(QStringLiteral("test")), qPrintable(library));
    for (const QString &data : { QStringLiteral("languages.json"), QStringLiteral("config_logs.json") })
        QVERIFY2(QFileInfo::exists(tree.filePath(QStringLiteral("share/stationapp/") + data)), qPrintable(data));
    // Nothing but the program beside the programs: no development file, no test program.
    for (const QString &file : namesIn(tree.filePath(QStringLiteral("bin")), QStringLiteral("*")))
        QVERIFY2(!file.startsWith(QLatin1String("tst_")) && !file.startsWith(QLatin1Char('_')), qPrintable(file));

    // The user service unit starts the program of this prefix, supervised, and starts it again on its restarts.
    const QByteArray unit = StationTest::fileContents(tree.filePath(QStringLiteral("lib/systemd/user/stationapp.service")));
    QVERIFY2(unit.contains("\nExecStart=" + QFile::encodeName(prefix) + "/bin/stationapp --supervised\n"), unit.constData());
    QVERIFY(unit.contains("\nRestartForceExitStatus=75\n"));
    QVERIFY(unit.contains("\nSuccessExitStatus=75\n"));
    QVERIFY(unit.contains("\nRestartPreventExitStatus=3\n"));
    // The documents a Debian package carries.
    QVERIFY(QFileInfo::exists(tree.filePath(QStringLiteral("share/doc/stationapp/copyright"))));
    QVERIFY(QFileInfo::exists(tree.filePath(QStringLiteral("share/doc/stationapp/changelog.gz"))));
}

void TestStationInstall::installedProgramComesUp()
{
    // The DESTDIR tree, moved out of the place it was meant for, still finds its parts.
    const QString root = m_folder.filePath(QStringLiteral("staged/opt/station"));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/bin/stationapp")));
    QVERIFY(StationTest::writeSucceedingCommand(m_folder.filePath(QStringLiteral("fake")), QStringLiteral("timedatectl")));

    QProcess program;
    QProcessEnvironment environment = StationTest::stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        m_folder.filePath(QStringLiteral("fake")), m_folder.filePath(QStringLiteral("weston.ini")));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QString socket = m_folder.filePath(QStringLiteral("ui.sock"));
    program.start(root + QStringLiteral("/bin/stationapp"), { QStringLiteral("--uiAutomationSocket=") + socket });
    ProgramOutput output(program);
    WindowDriver window;
    QVERIFY2(window.connectTo(socket, 3 * StationTest::c_eventuallyMs), qPrintable(output.text()));

    QVERIFY2(output.waitFor(QStringLiteral("%1 plug-ins loaded from %2/lib/stationapp/plugins")
                                .arg(m_shippedPlugins.size())
                                .arg(root),
                 3 * StationTest::c_eventuallyMs),
        qPrintable(output.text()));
    QVERIFY2(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(output.text()));
    // Its own libraries are the installed ones, not the build's.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    QVERIFY(mapped.contains(root + QStringLiteral("/lib/stationapp/libutilslib.so")));
    QVERIFY(!mapped.contains(StationTest::buildPath(QStringLiteral("lib/"))));
    // Its language list came from the installed data folder: without it the start ends at once.
    QVERIFY(!output.contains(QStringLiteral("Failure to find language configuration file")));

    QVERIFY(::kill(pid_t(program.processId()), SIGTERM) == 0);
    QVERIFY2(output.waitForEnd(2 * StationTest::c_eventuallyMs), qPrintable(output.text().right(3000)));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(output.contains(QStringLiteral("Stop event loop")));
    // Its log file, by the installed log configuration, in the account's logs folder.
    const QDir logs(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Velmar/stationapp/media/internal_storage/logs"));
    const QStringList traces = logs.entryList({ QStringLiteral("trace_*.log") }, QDir::Files);
    QCOMPARE(traces.size(), 1);
    QVERIFY(StationTest::fileContents(logs.filePath(traces.first())).contains("Stop event loop"));
}

void TestStationInstall::debianPackage()
{
    const QString packages = m_folder.filePath(QStringLiteral("packages"));
    QString output;
    QVERIFY2(run(QStringLiteral(CPACK_COMMAND_PATH),
                 { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                     StationTest::buildPath(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"), packages },
                 &output),
        qPrintable(output));
    const QStringList debs = namesIn(packages, QStringLiteral("stationapp_*.deb"));
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(packages).filePath(debs.first());

    QString depends;
    QVERIFY2(run(QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), deb, QStringLiteral("Depends") }, &depends),
        qPrintable(depends));
    // The libraries it links, found by dpkg-shlibdeps, and what it loads by name.
    for (const QString &package : { QStringLiteral("libqt5core5a"), QStringLiteral("libqt5quick5"), QStringLiteral("libmodbus5"),
             QStringLiteral("qml-module-qtquick-controls2"), QStringLiteral("libqt5sql5-sqlite") })
        QVERIFY2(depends.contains(package), qPrintable(depends));
    QString contents;
    QVERIFY2(run(QStringLiteral("dpkg-deb"), { QStringLiteral("--contents"), deb }, &contents), qPrintable(contents));
    for (const QString &file : { QStringLiteral("./usr/bin/stationapp"), QStringLiteral("./usr/bin/station_demo"),
             QStringLiteral("./usr/bin/station_scramble_password"),
             QStringLiteral("./usr/lib/stationapp/plugins/plgn_driver_modbus.so"),
             QStringLiteral("./usr/share/stationapp/languages.json"), QStringLiteral("./usr/share/stationapp/config_logs.json"),
             QStringLiteral("./usr/lib/systemd/user/stationapp.service"),
             QStringLiteral("./usr/share/doc/stationapp/copyright"), QStringLiteral("./usr/share/doc/stationapp/changelog.gz") })
        QVERIFY2(contents.contains(file), qPrintable(file));

    // It recommends the packages of the commands it runs everywhere, and no more.
    QString recommends;
    QVERIFY(run(QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), deb, QStringLiteral("Recommends") }, &recommends));
    QCOMPARE(recommends.trimmed(), QStringLiteral("cups-client, poppler-utils, systemd"));
    QString suggests;
    QVERIFY(run(QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), deb, QStringLiteral("Suggests") }, &suggests));
    QCOMPARE(suggests.trimmed(), QStringLiteral("network-manager, bluez"));

    // The unit as packaged, and the changelog of the package's version.
    QString unit;
    QVERIFY2(run(QStringLiteral("sh"),
                 { QStringLiteral("-c"), QStringLiteral("dpkg-deb --fsys-tarfile \"$0\" | tar -xO ./usr/lib/systemd/user/stationapp.service"), deb },
                 &unit),
        qPrintable(unit));
    QVERIFY2(unit.contains(QStringLiteral("\nExecStart=/usr/bin/stationapp --supervised\n")), qPrintable(unit));
    QString version;
    QVERIFY(run(QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), deb, QStringLiteral("Version") }, &version));
    QString changelog;
    QVERIFY2(run(QStringLiteral("sh"),
                 { QStringLiteral("-c"),
                     QStringLiteral("dpkg-deb --fsys-tarfile \"$0\" | tar -xO ./usr/share/doc/stationapp/changelog.gz | gunzip"), deb },
                 &changelog),
        qPrintable(changelog));
    QVERIFY2(changelog.startsWith(QStringLiteral("stationapp (%1) ").arg(version.trimmed())), qPrintable(changelog));

    // The machine's package manager takes it, its dependencies known, without
    // pulling a network manager's stack in.
    QString simulated;
    QVERIFY2(run(QStringLiteral("apt-get"),
                 { QStringLiteral("install"), QStringLiteral("--simulate"), QStringLiteral("-o"),
                     QStringLiteral("APT::Install-Recommends=true"), deb },
                 &simulated),
        qPrintable(simulated));
    QVERIFY2(simulated.contains(QStringLiteral("Inst stationapp ")), qPrintable(simulated));
    for (const QString &stack : { QStringLiteral("network-manager"), QStringLiteral("modemmanager"), QStringLiteral("ppp"),
             QStringLiteral("wpasupplicant") })
        QVERIFY2(!simulated.contains(QStringLiteral("Inst %1 ").arg(stack)), qPrintable(simulated));
    m_package = deb;
}

void TestStationInstall::debianPackageHasNoLintianError()
{
    if (m_package.isEmpty())
        QSKIP("the package was not made (debianPackage failed)");
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (scripts/install-deps installs it)");
    QString output;
    const bool clean = run(QStringLiteral("lintian"), { QStringLiteral("--fail-on"), QStringLiteral("error"), m_package }, &output);
    QVERIFY2(clean, qPrintable(output));
    for (const QString &line : output.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QLatin1String("E: ")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestStationInstall)
#include "tst_station_install.moc"
