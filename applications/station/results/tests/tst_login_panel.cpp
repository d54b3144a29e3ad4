// The login panel of the root page's login popup as an operator uses it,
// over the real application and access control: a typed or scanned
// identifier, a refused one, the logout and the cancel. Each case runs in
// a process of its own.
#include <station/production/tests/panel_station.h>

#include <access_management/access_control_manager.h>
#include <station/shell/application/application.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using PanelTest::PanelStation;

namespace {

const QUrl c_panelUrl(QStringLiteral("qrc:/login/SelectUser.qml"));

AccessControlManager *accessControl()
{
    return AccessControlManager::getInstance(QString());
}

} // namespace

class TestLoginPanel : public QObject
{
    Q_OBJECT

private slots:
    void unknownIdentifierKeepsThePanelOpen();
    void loginThenLogout();
    void logoutNeedsTheRight();
    void cancelByButtonOrScan();

private:
    //! A station whose users "OL" and "O" exist, nobody logged in, and the panel shown.
    bool openPanel();
    QQuickItem *item(const QString &name) const { return m_station->item(name); }
    QString fieldText() const { return item(QStringLiteral("userField"))->property("text").toString(); }
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }

    std::unique_ptr<PanelStation> m_station;
    QPointer<QQuickItem> m_panel;
};

bool TestLoginPanel::openPanel()
{
    m_station = std::make_unique<PanelStation>();
    if (!m_station->isValid() || !m_station->login(QStringLiteral("O")) || !m_station->login(QStringLiteral("OL")))
        return false;
    m_station->logout();
    m_panel = m_station->loadPanel(c_panelUrl, {}, QSize(800, 400));
    if (!m_panel) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return false;
    }
    // Shown, the panel puts the focus in the identifier field.
    return StationTest::waitUntil([this] { return item(QStringLiteral("userField"))->hasActiveFocus(); });
}

// An identifier of nobody: the panel stays, the field is emptied, and the
// access control's message shows for the error duration, then is cleared.
void TestLoginPanel::unknownIdentifierKeepsThePanelOpen()
{
    QVERIFY(openPanel());
    QCOMPARE(m_panel->property("errorMessageDuration").toInt(), 5000);
    QSignalSpy done(m_panel, SIGNAL(panelOkClicked()));

    QVERIFY(m_station->typeText(item(QStringLiteral("userField")), QStringLiteral("424242")));
    QVERIFY(item(QStringLiteral("loginButton"))->isEnabled());
    m_station->key(Qt::Key_Return);

    QTRY_VERIFY(shows(QStringLiteral("loginErrorText")));
    const QString message = item(QStringLiteral("loginErrorText"))->property("text").toString();
    QVERIFY(!message.isEmpty());
    QCOMPARE(message, accessControl()->loginErrorMessage());
    QCOMPARE(fieldText(), QString());
    QCOMPARE(accessControl()->getUserName(), QString());
    QCOMPARE(done.count(), 0);
    QVERIFY(!item(QStringLiteral("loginButton"))->isEnabled());

    // The message stays for the whole duration: the timer runs on it. Its
    // end is brought forward here (a new duration restarts the running
    // timer) rather than waited for.
    QObject *timer = m_panel->findChild<QObject *>(QStringLiteral("loginErrorTimer"));
    QVERIFY(timer);
    QVERIFY(timer->property("running").toBool());
    QCOMPARE(timer->property("interval").toInt(), 5000);
    QVERIFY(shows(QStringLiteral("loginErrorText")));
    m_panel->setProperty("errorMessageDuration", 1);

    // The message goes once its time is over, in the panel and at its source.
    QTRY_VERIFY(!shows(QStringLiteral("loginErrorText")));
    QCOMPARE(accessControl()->loginErrorMessage(), QString());
    QCOMPARE(done.count(), 0);
}

// A scanned identifier logs in and the panel is done; shown again, the
// empty field offers the logout, which logs the user out.
void TestLoginPanel::loginThenLogout()
{
    QVERIFY(openPanel());
    QSignalSpy done(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(shows(QStringLiteral("loginButton")));
    QVERIFY(!shows(QStringLiteral("logoutButton")));
    QVERIFY(!item(QStringLiteral("loginButton"))->isEnabled());
    // The identifier is masked.
    QCOMPARE(item(QStringLiteral("userField"))->property("echoMode").toInt(), 2);

    m_station->scanBarcode(PanelStation::userNumber(QStringLiteral("OL")), true);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(accessControl()->getUserName(), QStringLiteral("User OL"));
    QCOMPARE(m_panel->property("currentUserName").toString(), QStringLiteral("User OL"));
    QCOMPARE(fieldText(), QString());

    QTRY_VERIFY(shows(QStringLiteral("logoutButton")));
    QVERIFY(!shows(QStringLiteral("loginButton")));
    // A typed identifier brings the login button back in its place.
    QVERIFY(m_station->typeText(item(QStringLiteral("userField")), QStringLiteral("1")));
    QTRY_VERIFY(shows(QStringLiteral("loginButton")));
    QVERIFY(!shows(QStringLiteral("logoutButton")));
    item(QStringLiteral("userField"))->setProperty("text", QString());

    QTRY_VERIFY(shows(QStringLiteral("logoutButton")));
    QVERIFY(m_station->click(item(QStringLiteral("logoutButton"))));
    QTRY_COMPARE(accessControl()->getUserName(), QString());
    QVERIFY(shows(QStringLiteral("loginButton")));
    QCOMPARE(done.count(), 1);
}

// A user without the logout right is offered no logout.
void TestLoginPanel::logoutNeedsTheRight()
{
    QVERIFY(openPanel());
    QSignalSpy done(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(m_station->typeText(item(QStringLiteral("userField")), PanelStation::userNumber(QStringLiteral("O"))));
    QVERIFY(m_station->click(item(QStringLiteral("loginButton"))));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(accessControl()->getUserName(), QStringLiteral("User O"));
    QCOMPARE(fieldText(), QString());
    QVERIFY(shows(QStringLiteral("loginButton")));
    QVERIFY(!shows(QStringLiteral("logoutButton")));
}

// Without a logged user there is no cancel button, but a scanned "CANCEL"
// still leaves while the panel shows; the button, once allowed, leaves too
// and drops what was typed.
void TestLoginPanel::cancelByButtonOrScan()
{
    QVERIFY(openPanel());
    QSignalSpy done(m_panel, SIGNAL(panelOkClicked()));
    QVERIFY(!shows(QStringLiteral("cancelButton")));

    m_panel->setProperty("isActive", false);
    Q_EMIT m_station->application()->sigClickButtonByBarcode(QStringLiteral("CANCEL"));
    QCOMPARE(done.count(), 0);
    m_panel->setProperty("isActive", true);
    Q_EMIT m_station->application()->sigClickButtonByBarcode(QStringLiteral("OK"));
    QCOMPARE(done.count(), 0);
    Q_EMIT m_station->application()->sigClickButtonByBarcode(QStringLiteral("CANCEL"));
    QCOMPARE(done.count(), 1);

    m_panel->setProperty("cancelAllowed", true);
    QTRY_VERIFY(item(QStringLiteral("userField"))->hasActiveFocus());
    QVERIFY(m_station->typeText(item(QStringLiteral("userField")), QStringLiteral("12")));
    QTRY_VERIFY(shows(QStringLiteral("cancelButton")));
    QVERIFY(m_station->click(item(QStringLiteral("cancelButton"))));
    QCOMPARE(done.count(), 2);
    QCOMPARE(fieldText(), QString());
    QCOMPARE(accessControl()->getUserName(), QString());
}

QTEST_MAIN(TestLoginPanel)
#include "tst_login_panel.moc"
