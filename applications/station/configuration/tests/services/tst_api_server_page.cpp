// The API server's settings page over the real application and its
// information server, as a technician uses it while the plant reads the
// station: the live API keeps answering curl while the page is shown, the
// page's self-test borrows its port only while it runs, and a port edited
// on the page is where the live API answers once the page has saved it.
// Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <station/shell/application/application.h>
#include <station/shell/tests/application/application_station.h>
#include <station/configuration/services/be_api_server.h>
#include <test_support/free_ports.h>
#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using PanelTest::PanelStation;
using StationTest::waitUntil;

namespace {

const QUrl c_pageUrl(QStringLiteral("qrc:/view-configuration/service-items/ServiceApiServer.qml"));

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

} // namespace

class TestApiServerPage : public QObject
{
    Q_OBJECT

private slots:
    void liveApiServesWhileThePageIsShown();
    void editedPortServesOnceThePageSaved();

private:
    //! The station, its live API answering on its port, and the page shown.
    bool openPage();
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
