// The API server's settings page over the real application and its
// information server, as a technician uses it while the plant reads the
// station: the live API keeps answering curl while the page is shown, the
// page's self-test borrows its port only while it runs, and a port edited
// on the page is where the live API answers once the page has saved it;
// on the station's own material the certificate the page names is the one
// openssl s_client meets, before and after "Make own certificates".
// Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <station/shell/application/application.h>
#include <station/shell/tests/application/application_station.h>
#include <station/configuration/services/be_api_server.h>
#include <test_support/free_ports.h>
#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using PanelTest::PanelStation;
using StationTest::waitUntil;

namespace {

const QUrl c_pageUrl(QStringLiteral("qrc:/view-configuration/service-items/ServiceApiServer.qml"));
//! Where the API listens unless the service is customised.
constexpr quint16 c_ownMaterialPort = 8080;

/*!
 * The HTTP status curl gets for GET /getStatus on 127.0.0.1:\a port; 0
 * when no connection was made (curl's "000").
 */
int statusOver(quint16 port)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"), QStringLiteral("--write-out"),
            QStringLiteral("%{http_code}"), QStringLiteral("--max-time"), QStringLiteral("10"),
            QStringLiteral("http://127.0.0.1:%1/getStatus").arg(port) });
    if (!curl.waitForFinished(15000)) {
        curl.kill();
        curl.waitForFinished(1000);
        return -1;
    }
    return curl.readAllStandardOutput().trimmed().toInt();
}

/*!
 * The SHA-256 fingerprint, in upper-case hexadecimal, of the certificate
 * openssl s_client meets on 127.0.0.1:\a port; empty when it meets none.
 */
QString fingerprintMetOn(quint16 port)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("openssl"),
        { QStringLiteral("s_client"), QStringLiteral("-connect"), QStringLiteral("127.0.0.1:%1").arg(port),
            QStringLiteral("-showcerts") });
    if (!client.waitForStarted())
        return QString();
    client.closeWriteChannel();
    // The server may answer on this thread: the events go on meanwhile.
    if (!waitUntil([&client] { return client.state() == QProcess::NotRunning; }, 15000)) {
        client.kill();
        client.waitForFinished(1000);
    }
    const QString said = QString::fromLocal8Bit(client.readAll());
    const int begin = said.indexOf(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    const QString end = QStringLiteral("-----END CERTIFICATE-----");
    const int endAt = said.indexOf(end, begin);
    if (begin < 0 || endAt < 0)
        return QString();
    const QSslCertificate met(said.mid(begin, endAt + end.size() - begin).toLatin1());
    if (met.isNull())
        return QString();
    return QString::fromLatin1(met.digest(QCryptographicHash::Sha256).toHex().toUpper());
}

} // namespace

class TestApiServerPage : public QObject
{
    Q_OBJECT

private slots:
    void liveApiServesWhileThePageIsShown();
    void editedPortServesOnceThePageSaved();
    void pageNamesWhatTheServerServesAcrossMakeOwnCertificates();

private:
    //! The station, its live API answering on its port, and the page shown.
    bool openPage();
    //! The station serving its own material over TLS, and the page shown.
    bool openPageOverOwnMaterial();
    //! The text of the page's label \a name.
    QString labelText(const QString &name) const
    {
        QQuickItem *label = item(name);
        return label ? label->property("text").toString() : QString();
    }
    //! The fingerprint the page shows, its colons left out.
    QString fingerprintShown() const { return labelText(QStringLiteral("servedFingerprintLabel")).remove(QLatin1Char(':')); }
    QQuickItem *item(const QString &name) const { return m_station->item(name); }
    quint16 livePort() const { return quint16(m_station->station().apiServerPort()); }

    std::unique_ptr<PanelStation> m_station;
};

bool TestApiServerPage::openPage()
{
    m_station = std::make_unique<PanelStation>();
    if (!m_station->isValid() || !m_station->login(QStringLiteral("C")))
        return false;
    if (!waitUntil([this] { return statusOver(livePort()) == 200; })) {
        qWarning("the live API does not answer on port %d", livePort());
        return false;
    }
    if (!m_station->loadPanel(c_pageUrl, {}, QSize(1280, 900))) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return false;
    }
    return qobject_cast<BeApiServer *>(m_station->panel()->property("backend").value<QObject *>()) != nullptr;
}

bool TestApiServerPage::openPageOverOwnMaterial()
{
    ApplicationTest::ApplicationStation::Options options;
    // As delivered: mutual TLS on the station's own material, on the API's fixed port.
    options.apiServerMembers
        = QJsonObject { { QStringLiteral("customizeService"), false }, { QStringLiteral("tlsMode"), 2 } };
    m_station = std::make_unique<PanelStation>(options);
    if (!m_station->isValid() || !m_station->login(QStringLiteral("C")))
        return false;
    Application *application = m_station->application();
    if (!waitUntil([&] {
            return !application->apiServerListenProblem().isEmpty() || !fingerprintMetOn(c_ownMaterialPort).isEmpty();
        })) {
        qWarning("the live API presents no certificate on port %d", c_ownMaterialPort);
        return false;
    }
    if (!m_station->loadPanel(c_pageUrl, {}, QSize(1280, 1400))) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return false;
    }
    return qobject_cast<BeApiServer *>(m_station->panel()->property("backend").value<QObject *>()) != nullptr;
}

// The page names the certificate a client meets: that of the station's
// material as it started, and once "Make own certificates" made new
// material, the new one the server presents from then on, without a
// restart. Never the material the station holds but does not serve.
void TestApiServerPage::pageNamesWhatTheServerServesAcrossMakeOwnCertificates()
{
    QVERIFY(openPageOverOwnMaterial());
    if (!m_station->application()->apiServerListenProblem().isEmpty())
        QSKIP("port 8080 is used by another program on this machine");
    const QString before = fingerprintMetOn(c_ownMaterialPort);
    QVERIFY(!before.isEmpty());
    QTRY_VERIFY2(fingerprintShown().contains(before), qPrintable(fingerprintShown() + QStringLiteral(" / ") + before));
    QVERIFY(item(QStringLiteral("servedFingerprintLabel"))->isVisible());
    QVERIFY2(labelText(QStringLiteral("servedCertificateLabel")).contains(QStringLiteral("ST-01")),
        qPrintable(labelText(QStringLiteral("servedCertificateLabel"))));
    QVERIFY(item(QStringLiteral("servedRenewalLabel"))->isVisible());

    QTemporaryDir exportFolder;
    QVERIFY(exportFolder.isValid());
    QQuickItem *section = item(QStringLiteral("ServiceStationCertificates"));
    QVERIFY(section);
    QVERIFY(m_station->typeText(StationTest::findVisualItem(section, QStringLiteral("exportFolderField")), exportFolder.path()));
    QVERIFY(m_station->typeText(StationTest::findVisualItem(section, QStringLiteral("exportPasswordField")),
        QStringLiteral("client-package-1")));
    QVERIFY(m_station->click(StationTest::findVisualItem(section, QStringLiteral("makeOwnCertificatesButton"))));
    QQuickItem *outcome = StationTest::findVisualItem(section, QStringLiteral("stationCertificatesOutcome"));
    QVERIFY(outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY2(outcome->property("isSuccess").toBool(), qPrintable(outcome->property("text").toString()));

    // The server takes the new material at once: the client meets it, and the page says so.
    QString after;
    QVERIFY(waitUntil([&] {
        after = fingerprintMetOn(c_ownMaterialPort);
        return !after.isEmpty() && after != before;
    }));
    QTRY_VERIFY2(fingerprintShown().contains(after), qPrintable(fingerprintShown() + QStringLiteral(" / ") + after));
    QVERIFY(!fingerprintShown().contains(before));
    QVERIFY(item(QStringLiteral("servedRenewalLabel"))->isVisible());
    // Still so a while later, with nothing in between: what the page says is what is served.
    QCOMPARE(fingerprintMetOn(c_ownMaterialPort), after);
    QVERIFY(fingerprintShown().contains(after));
}

// Shown, the page leaves the live API to the plant; its test takes the
// port for its own time only, passes, and the live API answers again.
void TestApiServerPage::liveApiServesWhileThePageIsShown()
{
    QVERIFY(openPage());
    QCOMPARE(statusOver(livePort()), 200);

    QSignalSpy notified(m_station->application(), &Application::notificationRequested);
    QQuickItem *testButton
        = StationTest::findVisualItem(item(QStringLiteral("ServiceCustomizeAndCheck")), QStringLiteral("testButton"));
    QVERIFY(m_station->click(testButton));
    QVERIFY(waitUntil([&] { return !notified.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(notified.first().at(0).toString(), QStringLiteral("success"));
    QVERIFY2(notified.first().at(1).toString().contains(QString::number(livePort())),
        qPrintable(notified.first().at(1).toString()));
    QVERIFY(waitUntil([this] { return statusOver(livePort()) == 200; }));
}

// A new port typed on the page is saved when the page goes, and the live
// API moves to it then: it answers there, and no longer on the old one.
void TestApiServerPage::editedPortServesOnceThePageSaved()
{
    QVERIFY(openPage());
    const quint16 newPort = StationTest::freeStationPort();
    QVERIFY(newPort != 0 && newPort != livePort());

    QQuickItem *editor
        = StationTest::findVisualItem(item(QStringLiteral("ServiceListenPort")), QStringLiteral("spinBoxEditor"));
    QVERIFY(editor && editor->isEnabled());
    QVERIFY(m_station->click(editor));
    m_station->key(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(m_station->typeText(editor, QString::number(newPort)));
    m_station->key(Qt::Key_Return);
    auto *backend = qobject_cast<BeApiServer *>(m_station->panel()->property("backend").value<QObject *>());
    QTRY_COMPARE(backend->port(), int(newPort));
    // Not saved yet: the live API stays where it is.
    QCOMPARE(statusOver(livePort()), 200);

    delete m_station->panel();
    QVERIFY2(waitUntil([&] { return statusOver(newPort) == 200; }), "the live API does not answer on the new port");
    QCOMPARE(statusOver(livePort()), 0);
}

QTEST_MAIN(TestApiServerPage)
#include "tst_api_server_page.moc"
