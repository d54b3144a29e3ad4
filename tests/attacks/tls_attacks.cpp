#include "tls_attacks.h"

#include "attacked_station.h"
#include "held_connections.h"
#include "plant_clients.h"
#include "service_pages.h"
#include "silent_peers.h"

#include <station/shell/tests/process/test_users.h>

#include <comm/d_password_crypto.h>
#include <test_support/test_slowdown.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tree_paths.h>
#include <test_support/wait_helpers.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

namespace StationTest::TlsAttacks {

using StationTest::c_eventuallyMs;
using StationTest::c_supervisorNumber;
using StationTest::curlGet;
using StationTest::waitUntil;

namespace {

//! A station of the built program.
struct Station : AttackedStation
{
    Station()
        : AttackedStation(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
    {
    }
};

//! curl's own time for GET \a url with \a arguments in ms, as curl measured it; -1 unless it got 200.
qint64 timedGet(const QString &url, const QStringList &arguments, int timeoutMs)
{
    int exitCode = -1;
    const QByteArray out = runClient(QStringLiteral("curl"),
        QStringList { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
            QStringLiteral("--write-out"), QStringLiteral("%{http_code} %{time_total}"), QStringLiteral("--max-time"),
            QString::number(qMax(1, timeoutMs / 1000)) }
            + arguments + QStringList { url },
        &exitCode, QByteArray(), timeoutMs + 5000);
    const QList<QByteArray> fields = out.split(' ');
    if (exitCode != 0 || fields.size() != 2 || fields.first() != "200")
        return -1;
    return qint64(fields.last().toDouble() * 1000);
}

/*!
 * A station whose API runs mutual TLS on the test's own material: its
 * server package, the test CA for its clients. \a curlArguments receives
 * what a client of that CA hands curl.
 */
bool startOnTestMaterial(Station &station, const TestCertificates &certificates, QStringList *curlArguments,
    const QVariantMap &limits = {})
{
    ProcessStation::Setup setup;
    setup.name = QStringLiteral("ATK-01");
    setup.informationServer = limits;
    setup.apiServer = { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("p12FilePath"), certificates.server().p12Path },
        { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(TestCertificates::containerPassword()) } };
    if (!station.program().prepare(setup))
        return false;
    // The folder the page lists and copies into, which the server reads too.
    const QString caFolder = QDir(station.program().certificatesPath()).filePath(QStringLiteral("api_server"));
    if (!QDir().mkpath(caFolder)
        || !QFile::copy(certificates.caCertificatePath(), QDir(caFolder).filePath(QStringLiteral("plant-ca.pem"))))
        return false;
    *curlArguments = QStringList { QStringLiteral("--cacert"), certificates.caCertificatePath(), QStringLiteral("--cert"),
        certificates.client().certificatePath, QStringLiteral("--key"), certificates.client().keyPath };
    return station.startPrepared(QStringLiteral("https"), *curlArguments);
}

} // namespace

void silentTlsPeersCostNoOtherClientTime()
{
    TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.errorString()));
    Station station;
    QStringList tls;
    QVERIFY(startOnTestMaterial(station, certificates, &tls));
    const quint16 port = station.program().apiPort();
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // A peer that connects and says nothing is let go long before the handshake time-out.
    HeldConnections one;
    QCOMPARE(one.open(port, 1), 1);
    QElapsedTimer alone;
    alone.start();
    QVERIFY(waitUntil([&] { return one.isDropped(0); }));
    qInfo().noquote() << QStringLiteral("[attack] a silent peer alone was dropped after %1 ms").arg(alone.elapsed());
    QVERIFY2(alone.elapsed() < 3000 * slowdown(), qPrintable(QString::number(alone.elapsed())));
    one.closeAll();

    // Sixty silent peers of one address, each back as soon as it is dropped,
    // while a plant client asks request after request.
    SilentPeers silent(port, 60);
    silent.start();
    QVERIFY(waitUntil([&] { return silent.opened() >= 60; }));
    const QString url = QStringLiteral("https://127.0.0.1:%1/getStatus").arg(port);
    QList<qint64> times;
    QList<StationProbe::Figures> samples;
    for (int i = 0; i < 100; ++i) {
        times.append(timedGet(url, tls, 15000));
        if (i % 25 == 24)
            samples.append(station.probe().sample(QStringLiteral("during")));
    }
    silent.stop();
    std::sort(times.begin(), times.end(), [](qint64 a, qint64 b) { return (a < 0 ? LLONG_MAX : a) < (b < 0 ? LLONG_MAX : b); });
    const QList<qint64> lifetimes = [&] {
        QList<qint64> sorted = silent.lifetimesMs();
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    qInfo().noquote() << QStringLiteral("[attack] 100 requests beside 60 silent peers (%1 connections of theirs, "
                                        "median stay %2 ms): median %3 ms, p99 %4 ms, slowest %5 ms")
                             .arg(silent.opened())
                             .arg(lifetimes.isEmpty() ? -1 : lifetimes.at(lifetimes.size() / 2))
                             .arg(times.at(49))
                             .arg(times.at(98))
                             .arg(times.last());
    QVERIFY2(!times.contains(-1), "every request is answered");
    QVERIFY2(times.at(98) <= 1000 * slowdown(), qPrintable(QStringLiteral("p99 %1 ms").arg(times.at(98))));
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    QVERIFY(station.recoversFrom(before));
}

namespace {

//! The bytes of the file or resource \a path; empty when it cannot be read.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/*!
 * How many PKCS#12 containers \a bytes hold: the start of one in DER
 * (a SEQUENCE of a two-byte length, then the version 3 and the SEQUENCE of
 * its content), as a script looking for built-in keys finds them.
 */
int containersIn(const QByteArray &bytes)
{
    static const QByteArray version("\x02\x01\x03\x30", 4);
    int count = 0;
    for (int at = bytes.indexOf(version); at >= 0; at = bytes.indexOf(version, at + 1)) {
        const bool sequence = at >= 4 && uchar(bytes.at(at - 4)) == 0x30 && uchar(bytes.at(at - 3)) == 0x82;
        const bool content = at + 4 < bytes.size() && (uchar(bytes.at(at + 4)) == 0x80 || uchar(bytes.at(at + 4)) == 0x82);
        count += sequence && content ? 1 : 0;
    }
    return count;
}

//! The permission bits of \a path; -1 when it does not exist.
int modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

//! The setup of a station as it is delivered, named \a name: mutual TLS on its own material, port 8080.
ProcessStation::Setup asDelivered(const QString &name)
{
    ProcessStation::Setup setup;
    setup.name = name;
    // Room for every row of the service pages.
    setup.windowSize = QSize(1920, 1440);
    setup.apiServer = { { QStringLiteral("customizeService"), false } };
    return setup;
}

/*!
 * Whether the fixed port of the API as delivered is free: a program
 * outside this test run that holds it (a station someone runs on this
 * machine) leaves nothing to check. Within the run, the tests on that port
 * take turns.
 */
bool apiPortIsFree()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 8080);
}

const QString c_ownApi = QStringLiteral("https://127.0.0.1:8080/getStatus");
const QString c_exportPassword = QStringLiteral("plant-client-1");

//! What curl hands over to present the client package of \a folder and trust the CA beside it.
QStringList clientOf(const QString &folder)
{
    return { QStringLiteral("--cacert"), QDir(folder).filePath(QStringLiteral("station-ca.crt")), QStringLiteral("--cert-type"),
        QStringLiteral("P12"), QStringLiteral("--cert"), QDir(folder).filePath(QStringLiteral("client.p12")) + QLatin1Char(':') + c_exportPassword };
}

/*!
 * Starts \a station as it is delivered (mutual TLS on its own material,
 * port 8080), limited to its descriptors, and has its page export its CA
 * and client package into \a exportFolder; false when any of it failed.
 */
bool startAndExport(Station &station, const QString &exportFolder)
{
    ProcessStation &program = station.program();
    if (!program.start()
        || !program.window().waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
            2 * c_eventuallyMs)
        || !station.limitDescriptors(AttackedStation::c_descriptorLimit) || !program.logIn(c_supervisorNumber))
        return false;
    WindowDriver &window = program.window();
    if (!openServicePage(window, QStringLiteral("api_server"), QStringLiteral("ServiceApiServer"))) {
        qWarning().noquote() << window.lastError();
        return false;
    }
    const QString section = QStringLiteral("ServiceStationCertificates");
    const bool exported = window.type(QStringLiteral("exportFolderField"), section, exportFolder)
        && window.type(QStringLiteral("exportPasswordField"), section, c_exportPassword)
        && window.click(QStringLiteral("exportClientPackageButton"), section)
        && window.waitForProperty(QStringLiteral("stationCertificatesOutcome"), section, QStringLiteral("isSuccess"), true);
    if (!exported)
        qWarning().noquote() << window.lastError()
                             << window.property(QStringLiteral("stationCertificatesOutcome"), section, QStringLiteral("text"));
    // The page stays open: the server serves on meanwhile.
    return exported && waitUntil([&] { return curlGet(c_ownApi, clientOf(exportFolder)) == QLatin1String("200"); });
}

} // namespace

namespace {
QString sClient(const QStringList &arguments, const QByteArray &input = QByteArray());
} // namespace

void stationsOfTheirOwnMaterial()
{
    // The material every copy of the program carried: this test's own copy of it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString builtIn = folder.filePath(QStringLiteral("built-in.p12"));
    QVERIFY(QFile::copy(QStringLiteral(":/certificates/halvo_cert.p12"), builtIn));
    const QString builtInPassword = QString::fromUtf8(contentsOf(QStringLiteral(":/certificates/halvo_password.txt"))).trimmed();
    const QStringList builtInClient { QStringLiteral("--insecure"), QStringLiteral("--cert-type"), QStringLiteral("P12"),
        QStringLiteral("--cert"), builtIn + QLatin1Char(':') + builtInPassword };
    // The program carries none: no library or plug-in of it holds a container.
    QStringList programFiles { StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)) };
    for (const QString &folderName : { QStringLiteral("lib"), QStringLiteral("plugins") }) {
        const QDir libraries(StationTest::buildPath(folderName));
        for (const QString &name : libraries.entryList({ QStringLiteral("*.so*") }, QDir::Files))
            programFiles.append(libraries.filePath(name));
    }
    QVERIFY(programFiles.size() > 5);
    QCOMPARE(containersIn(contentsOf(builtIn)), 1);
    for (const QString &file : qAsConst(programFiles))
        QVERIFY2(containersIn(contentsOf(file)) == 0, qPrintable(file));

    Station a;
    Station b;
    QVERIFY(a.program().prepare(asDelivered(QStringLiteral("ATK-A"))));
    QVERIFY(b.program().prepare(asDelivered(QStringLiteral("ATK-B"))));
    if (!apiPortIsFree())
        QSKIP("port 8080 is used by another program on this machine");

    // A fresh station makes its own material at its first start and gives its client package.
    const QString exportA = folder.filePath(QStringLiteral("export-a"));
    QVERIFY(startAndExport(a, exportA));
    const QString customA = QDir(a.program().certificatesPath()).filePath(QStringLiteral("custom"));
    QCOMPARE(modeOf(customA), 0700);
    for (const QString &name : QDir(customA).entryList(QDir::Files))
        QVERIFY2(modeOf(QDir(customA).filePath(name)) == 0600, qPrintable(name));
    QCOMPARE(modeOf(QDir(a.program().certificatesPath()).filePath(QStringLiteral("config.json"))), 0600);
    QVERIFY(a.output().contains(QStringLiteral("The station presents the certificate of ATK-A")));
    StationProbe probeA(a.program(), QStringLiteral("https://127.0.0.1:8080"), clientOf(exportA));
    const StationProbe::Figures beforeA = probeA.sample(QStringLiteral("before"));
    // The old built-in container, no certificate at all: refused.
    QVERIFY(curlGet(c_ownApi, builtInClient) != QLatin1String("200"));
    QVERIFY(curlGet(c_ownApi, { QStringLiteral("--cacert"), QDir(exportA).filePath(QStringLiteral("station-ca.crt")) })
        != QLatin1String("200"));
    const StationProbe::Figures duringA = probeA.sample(QStringLiteral("during"));
    QVERIFY(StationProbe::answersWithinASecond(duringA));
    const QByteArray caOfA = contentsOf(QDir(exportA).filePath(QStringLiteral("station-ca.crt")));
    QVERIFY(a.program().terminate());

    // Another fresh station: its own CA, and no more than that.
    const QString exportB = folder.filePath(QStringLiteral("export-b"));
    QVERIFY(startAndExport(b, exportB));
    QVERIFY(contentsOf(QDir(exportB).filePath(QStringLiteral("station-ca.crt"))) != caOfA);
    StationProbe probeB(b.program(), QStringLiteral("https://127.0.0.1:8080"), clientOf(exportB));
    const StationProbe::Figures beforeB = probeB.sample(QStringLiteral("before"));
    QVERIFY(curlGet(c_ownApi, clientOf(exportA).mid(2) + QStringList { QStringLiteral("--insecure") }) != QLatin1String("200"));
    QVERIFY(curlGet(c_ownApi, builtInClient) != QLatin1String("200"));
    QVERIFY(StationProbe::answersWithinASecond(probeB.sample(QStringLiteral("during"))));
    StationProbe::Figures after;
    QVERIFY(probeB.waitForRecovery(beforeB, &after));
    QVERIFY(StationProbe::answersWithinASecond(after));

    // Each takes the other's CA on its API client page (the file goes into the page's folder) and
    // starts again: the other's client package is let in, the built-in one still is not.
    const auto trusts = [&](Station &station, const QString &ownExport, const QString &otherExport, const QString &name) {
        const QString authorities = QDir(station.program().certificatesPath()).filePath(QStringLiteral("api_client"));
        QVERIFY(QDir().mkpath(authorities));
        QVERIFY(QFile::copy(QDir(otherExport).filePath(QStringLiteral("station-ca.crt")), QDir(authorities).filePath(name)));
        if (station.program().isRunning())
            QVERIFY(station.program().terminate());
        QVERIFY(station.program().start());
        QVERIFY(station.limitDescriptors(AttackedStation::c_descriptorLimit));
        QVERIFY(waitUntil([&] { return curlGet(c_ownApi, clientOf(ownExport)) == QLatin1String("200"); }, 2 * c_eventuallyMs));
        QCOMPARE(curlGet(c_ownApi, QStringList { QStringLiteral("--cacert"), QDir(ownExport).filePath(QStringLiteral("station-ca.crt")) }
                                       + clientOf(otherExport).mid(2)),
            QStringLiteral("200"));
        QVERIFY(curlGet(c_ownApi, builtInClient) != QLatin1String("200"));
        // The output is the run's: its material is the one it made at its first start.
        QVERIFY(!station.output().contains(QStringLiteral("Own certificates made")));
    };
    trusts(b, exportB, exportA, QStringLiteral("atk-a.crt"));
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(b.output().contains(QStringLiteral("The station presents the certificate of ATK-B")));
    QVERIFY(b.program().terminate());
    trusts(a, exportA, exportB, QStringLiteral("atk-b.crt"));
    QVERIFY(!QTest::currentTestFailed());

    // "Make own certificates" on A's page: a new CA, served at once, and the page says what is served now.
    WindowDriver &window = a.program().window();
    QVERIFY(a.program().logIn(c_supervisorNumber));
    QVERIFY2(openServicePage(window, QStringLiteral("api_server"), QStringLiteral("ServiceApiServer")), qPrintable(window.lastError()));
    const QString section = QStringLiteral("ServiceStationCertificates");
    const QString madeAgain = folder.filePath(QStringLiteral("export-a-again"));
    QVERIFY(window.type(QStringLiteral("exportFolderField"), section, madeAgain));
    QVERIFY(window.type(QStringLiteral("exportPasswordField"), section, c_exportPassword));
    QVERIFY(window.click(QStringLiteral("makeOwnCertificatesButton"), section));
    QVERIFY2(window.waitForProperty(QStringLiteral("stationCertificatesOutcome"), section, QStringLiteral("isSuccess"), true),
        qPrintable(window.property(QStringLiteral("stationCertificatesOutcome"), section, QStringLiteral("text")).toString()));
    QVERIFY(contentsOf(QDir(madeAgain).filePath(QStringLiteral("station-ca.crt"))) != caOfA);
    // Without a restart: the new client package is let in, the one of before (and B's, trusted for A's old CA only) no more.
    QVERIFY(waitUntil([&] { return curlGet(c_ownApi, clientOf(madeAgain)) == QLatin1String("200"); }));
    QVERIFY(curlGet(c_ownApi, clientOf(exportA).mid(2) + QStringList { QStringLiteral("--insecure") }) != QLatin1String("200"));
    // The fingerprint on the page is that of the certificate a client meets now.
    const QString served = sClient({ QStringLiteral("-CAfile"), QDir(madeAgain).filePath(QStringLiteral("station-ca.crt")) });
    const int begin = served.indexOf(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    QVERIFY(begin >= 0);
    const QSslCertificate met(served.mid(begin, served.indexOf(QStringLiteral("-----END CERTIFICATE-----"), begin) - begin + 25).toLatin1());
    QVERIFY(!met.isNull());
    const QString fingerprint = QString::fromLatin1(met.digest(QCryptographicHash::Sha256).toHex().toUpper());
    QVERIFY(waitUntil([&] {
        return window.property(QStringLiteral("servedFingerprintLabel"), QStringLiteral("ServiceApiServer"), QStringLiteral("text"))
                   .toString()
                   .remove(QLatin1Char(':'))
                   .contains(fingerprint);
    }));
    // The station's own clients from now on are those of the new package.
    StationProbe probeOfNewA(a.program(), QStringLiteral("https://127.0.0.1:8080"), clientOf(madeAgain));
    QVERIFY(probeOfNewA.waitForRecovery(beforeA, &after));
    QVERIFY(StationProbe::answersWithinASecond(after));
}

void plantCertificatesOrNothing()
{
    TestCertificates plant;
    QVERIFY2(plant.isValid(), qPrintable(plant.errorString()));
    Station station;
    ProcessStation &program = station.program();
    ProcessStation::Setup setup;
    setup.name = QStringLiteral("ATK-01");
    setup.windowSize = QSize(1920, 1440);
    // As the page writes it: the package's file name, its password scrambled.
    setup.apiServer = { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("p12FilePath"), QStringLiteral("station.p12") },
        { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(TestCertificates::containerPassword()) } };
    QVERIFY(program.prepare(setup));
    // The page's file picker lists this folder; the server reads the same.
    const QString folder = QDir(program.certificatesPath()).filePath(QStringLiteral("api_server"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(plant.server().p12Path, QDir(folder).filePath(QStringLiteral("station.p12"))));
    QVERIFY(QFile::copy(plant.caCertificatePath(), QDir(folder).filePath(QStringLiteral("plant-ca.pem"))));
    const QString url = QStringLiteral("https://127.0.0.1:%1/getStatus").arg(program.apiPort());
    const QStringList plantClient { QStringLiteral("--cacert"), plant.caCertificatePath(), QStringLiteral("--cert"),
        plant.client().certificatePath, QStringLiteral("--key"), plant.client().keyPath };
    QVERIFY(station.startPrepared(QStringLiteral("https"), plantClient));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // A client of the plant's CA is answered; without a certificate, with one of another CA, or in the clear, refused.
    QCOMPARE(curlGet(url, plantClient), QStringLiteral("200"));
    QVERIFY(curlGet(url, { QStringLiteral("--cacert"), plant.caCertificatePath() }) != QLatin1String("200"));
    QVERIFY(curlGet(url, { QStringLiteral("--cacert"), plant.caCertificatePath(), QStringLiteral("--cert"),
                             plant.foreignClient().certificatePath, QStringLiteral("--key"), plant.foreignClient().keyPath })
        != QLatin1String("200"));
    QVERIFY(curlGet(QStringLiteral("http://127.0.0.1:%1/getStatus").arg(program.apiPort())) != QLatin1String("200"));
    QVERIFY(StationProbe::answersWithinASecond(station.probe().sample(QStringLiteral("during"))));
    QVERIFY(station.recoversFrom(before));
    QVERIFY(program.terminate());

    // Material that cannot be loaded: said on screen and in the log, never replaced by other material.
    struct Broken
    {
        QString name;
        QVariantMap file;
        QString said;
    };
    const QList<Broken> broken {
        { QStringLiteral("a password in clear"),
            { { QStringLiteral("p12Password"), TestCertificates::containerPassword() } }, QStringLiteral("not in its scrambled form") },
        { QStringLiteral("no password"), { { QStringLiteral("p12Password"), QString() } },
            QStringLiteral("a package without a pass phrase counts as none") },
        { QStringLiteral("a wrong password"), { { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(QStringLiteral("wrong")) } },
            QStringLiteral("does not open with its password") },
        { QStringLiteral("a package elsewhere"), { { QStringLiteral("p12FilePath"), QStringLiteral("missing.p12") } },
            QStringLiteral("is not in") },
    };
    for (const Broken &row : broken) {
        qInfo().noquote() << "[attack]" << row.name;
        QJsonObject file = QJsonDocument::fromJson(contentsOf(QDir(program.configurationPath()).filePath(QStringLiteral("config_api_server.json")))).object();
        file.insert(QStringLiteral("p12FilePath"), QStringLiteral("station.p12"));
        file.insert(QStringLiteral("p12Password"), DPasswordCrypto::encrypt(TestCertificates::containerPassword()));
        for (auto it = row.file.constBegin(); it != row.file.constEnd(); ++it)
            file.insert(it.key(), QJsonValue::fromVariant(it.value()));
        QFile written(QDir(program.configurationPath()).filePath(QStringLiteral("config_api_server.json")));
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(QJsonDocument(file).toJson());
        written.close();

        QVERIFY(program.start());
        QVERIFY(program.window().waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
            2 * c_eventuallyMs));
        // The notice bar names the service; the log says why.
        QVERIFY2(program.window().waitForProperty(QStringLiteral("servicesEntry"), QString(), QStringLiteral("visible"), true),
            qPrintable(program.window().lastError()));
        QVERIFY(waitUntil([&] { return station.output().contains(QStringLiteral("[SERVICE ERROR]")); }));
        // The output of this run alone.
        const QString output = station.output();
        QVERIFY2(output.contains(row.said), qPrintable(row.name));
        QVERIFY2(!output.contains(QStringLiteral("SSL configuration set successfully")), qPrintable(row.name));
        // Nothing listens: no other material took its place.
        QVERIFY(curlGet(url, plantClient).startsWith(QLatin1String("exit")));
        QVERIFY(curlGet(url, { QStringLiteral("--insecure") }).startsWith(QLatin1String("exit")));
        StationProbe window(program, url, plantClient);
        QVERIFY(window.windowMs() >= 0 && window.windowMs() < 1000 * slowdown());
        // The page says it too, with the reason.
        QVERIFY(program.logIn(c_supervisorNumber));
        QVERIFY2(openServicePage(program.window(), QStringLiteral("api_server"), QStringLiteral("ServiceApiServer")),
            qPrintable(program.window().lastError()));
        const QString said = program.window().property(QStringLiteral("servedCertificateLabel"), QStringLiteral("ServiceApiServer"),
            QStringLiteral("text")).toString();
        QVERIFY2(said.contains(row.said) || said.startsWith(QStringLiteral("ServiceApiServer_Serves_Nothing")), qPrintable(said));
        QVERIFY(program.terminate());
    }
}

namespace {

//! What openssl s_client prints of a handshake with 127.0.0.1:8080 with \a arguments (its messages among it).
QString sClient(const QStringList &arguments, const QByteArray &input)
{
    int exitCode = -1;
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("openssl"),
        QStringList { QStringLiteral("s_client"), QStringLiteral("-connect"), QStringLiteral("127.0.0.1:8080"), QStringLiteral("-msg") }
            + arguments);
    if (!client.waitForStarted())
        return QString();
    client.write(input);
    client.closeWriteChannel();
    if (!waitUntil([&] { return client.state() == QProcess::NotRunning; }, 15000)) {
        client.kill();
        client.waitForFinished(1000);
    }
    exitCode = client.exitCode();
    Q_UNUSED(exitCode)
    return QString::fromLocal8Bit(client.readAll());
}

//! The line of \a text that starts with \a start (blanks before it aside); empty when none.
QString lineStarting(const QString &text, const QString &start)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(start))
            return line.trimmed();
    }
    return QString();
}

} // namespace

void tlsAsAPlantScansIt()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Station station;
    QVERIFY(station.program().prepare(asDelivered(QStringLiteral("ATK-01"))));
    if (!apiPortIsFree())
        QSKIP("port 8080 is used by another program on this machine");
    const QString exported = folder.filePath(QStringLiteral("export"));
    QVERIFY(startAndExport(station, exported));
    StationProbe probe(station.program(), QStringLiteral("https://127.0.0.1:8080"), clientOf(exported));
    const StationProbe::Figures before = probe.sample(QStringLiteral("before"));
    const QString authority = QDir(exported).filePath(QStringLiteral("station-ca.crt"));
    const QString clientPem = folder.filePath(QStringLiteral("client.pem"));
    int exitCode = -1;
    runClient(QStringLiteral("openssl"),
        { QStringLiteral("pkcs12"), QStringLiteral("-in"), QDir(exported).filePath(QStringLiteral("client.p12")),
            QStringLiteral("-passin"), QStringLiteral("pass:") + c_exportPassword, QStringLiteral("-nodes"), QStringLiteral("-out"),
            clientPem },
        &exitCode);
    QCOMPARE(exitCode, 0);
    const QStringList client { QStringLiteral("-cert"), clientPem, QStringLiteral("-key"), clientPem };

    // Offered: TLS 1.3, and TLS 1.2 with forward-secret AEAD suites only.
    const QString tls13 = sClient(client + QStringList { QStringLiteral("-tls1_3"), QStringLiteral("-CAfile"), authority });
    QVERIFY2(tls13.contains(QStringLiteral("ServerHello")), qPrintable(tls13));
    const QString tls12 = sClient(client + QStringList { QStringLiteral("-tls1_2"), QStringLiteral("-CAfile"), authority });
    QVERIFY2(tls12.contains(QRegularExpression(QStringLiteral("Cipher is ECDHE-ECDSA-(AES\\d+-GCM-SHA\\d+|CHACHA20-POLY1305)"))),
        qPrintable(tls12));
    QVERIFY2(tls12.contains(QStringLiteral("Secure Renegotiation IS supported")), qPrintable(tls12));
    QVERIFY2(tls12.contains(QStringLiteral("Compression: NONE")), qPrintable(tls12));
    // Not offered: PSK suites, CBC suites (with SHA-1 or not), static RSA, TLS before 1.2.
    const QList<QStringList> refused {
        { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("PSK"), QStringLiteral("-psk"), QStringLiteral("1a2b3c4d") },
        { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("AES:CAMELLIA:ARIA:!AESGCM:!AESCCM:!ARIAGCM") },
        { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("kRSA") },
        { QStringLiteral("-tls1_1"), QStringLiteral("-cipher"), QStringLiteral("DEFAULT:@SECLEVEL=0") },
        { QStringLiteral("-tls1"), QStringLiteral("-cipher"), QStringLiteral("DEFAULT:@SECLEVEL=0") },
    };
    for (const QStringList &offer : refused) {
        const QString answer = sClient(client + offer);
        QVERIFY2(!answer.contains(QStringLiteral("ServerHello")), qPrintable(offer.join(QLatin1Char(' ')) + QLatin1Char('\n') + answer));
    }
    // The request for the client's certificate names the CA the station accepts.
    const int names = tls12.indexOf(QStringLiteral("Acceptable client certificate CA names"));
    QVERIFY2(names >= 0, qPrintable(tls12));
    QVERIFY2(tls12.indexOf(QStringLiteral("CN = ATK-01 CA"), names) > names, qPrintable(tls12));
    QVERIFY(StationProbe::answersWithinASecond(probe.sample(QStringLiteral("during"))));

    // The certificate names the station as the plant reaches it, and runs two years.
    const QString host = QHostInfo::localHostName();
    const QString verified = sClient(client + QStringList { QStringLiteral("-CAfile"), authority, QStringLiteral("-verify_hostname"), host,
        QStringLiteral("-verify_return_error"), QStringLiteral("-showcerts") });
    QVERIFY2(verified.contains(QStringLiteral("Verification: OK")), qPrintable(verified));
    const QString certificateFile = folder.filePath(QStringLiteral("served.pem"));
    {
        const int begin = verified.indexOf(QStringLiteral("-----BEGIN CERTIFICATE-----"));
        const int endAt = verified.indexOf(QStringLiteral("-----END CERTIFICATE-----"), begin);
        QVERIFY(begin >= 0 && endAt > begin);
        QFile file(certificateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(verified.mid(begin, endAt - begin + 25).toLatin1() + '\n');
    }
    const QString text = QString::fromLocal8Bit(runClient(QStringLiteral("openssl"),
        { QStringLiteral("x509"), QStringLiteral("-in"), certificateFile, QStringLiteral("-noout"), QStringLiteral("-text") }, &exitCode));
    QCOMPARE(exitCode, 0);
    for (const QString &name : QStringList { QStringLiteral("DNS:") + host, QStringLiteral("DNS:localhost"), QStringLiteral("IP Address:127.0.0.1") })
        QVERIFY2(text.contains(name), qPrintable(name + QLatin1Char('\n') + text));
    const QSslCertificate served = QSslCertificate::fromPath(certificateFile).value(0);
    const qint64 days = served.effectiveDate().daysTo(served.expiryDate());
    QVERIFY2(days > 700 && days <= 731, qPrintable(QString::number(days)));
    // And curl checks the host name as any plant client does: no --insecure.
    QCOMPARE(curlGet(QStringLiteral("https://%1:8080/getStatus").arg(host),
                 QStringList { QStringLiteral("--resolve"), QStringLiteral("%1:8080:127.0.0.1").arg(host) } + clientOf(exported)),
        QStringLiteral("200"));

    // The API page, still open since the export, says when it ends and that the station renews it.
    WindowDriver &window = station.program().window();
    QVERIFY2(window.waitForItem(QStringLiteral("ServiceApiServer")), qPrintable(window.lastError()));
    const QString statement = window.property(QStringLiteral("servedCertificateLabel"), QStringLiteral("ServiceApiServer"),
        QStringLiteral("text")).toString();
    QVERIFY2(statement.contains(served.expiryDate().toLocalTime().date().toString(Qt::ISODate)) && statement.contains(host),
        qPrintable(statement));
    QVERIFY(window.property(QStringLiteral("servedRenewalLabel"), QStringLiteral("ServiceApiServer"), QStringLiteral("visible")).toBool());

    // A scanner nobody here wrote, where the machine has one.
    const QString testssl = QStandardPaths::findExecutable(QStringLiteral("testssl.sh")).isEmpty()
        ? QStandardPaths::findExecutable(QStringLiteral("testssl"))
        : QStandardPaths::findExecutable(QStringLiteral("testssl.sh"));
    if (!testssl.isEmpty()) {
        const QString report = folder.filePath(QStringLiteral("testssl.json"));
        const QByteArray said = runClient(testssl,
            { QStringLiteral("--quiet"), QStringLiteral("--color"), QStringLiteral("0"), QStringLiteral("--protocols"),
                // What is offered shows before the client's certificate is asked for.
                QStringLiteral("--each-cipher"), QStringLiteral("--jsonfile"), report,
                QStringLiteral("127.0.0.1:8080") },
            &exitCode, QByteArray(), 240000);
        const QByteArray findings = contentsOf(report);
        QVERIFY2(!findings.isEmpty(), said.constData());
        int offered = 0;
        for (const QJsonValue &finding : QJsonDocument::fromJson(findings).array()) {
            const QJsonObject entry = finding.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            const QString value = entry.value(QStringLiteral("finding")).toString();
            if (!id.startsWith(QLatin1String("cipher_x")))
                continue;
            ++offered;
            QVERIFY2(!value.contains(QStringLiteral("PSK")) && !value.contains(QStringLiteral("CBC"))
                         && !value.contains(QRegularExpression(QStringLiteral("AES(128|256)-SHA\\b"))),
                qPrintable(id + QStringLiteral(": ") + value));
        }
        // The suites the station offers are there: the scan saw them.
        QVERIFY2(offered >= 3, findings.constData());
        qInfo().noquote() << QStringLiteral("[attack] testssl.sh found %1 suites offered, no PSK and no CBC one").arg(offered);
    } else {
        qInfo().noquote() << "[attack] testssl.sh is not installed here: openssl s_client alone scanned";
    }
    StationProbe::Figures after;
    QVERIFY(probe.waitForRecovery(before, &after));
    QVERIFY(StationProbe::answersWithinASecond(after));
}

} // namespace StationTest::TlsAttacks
