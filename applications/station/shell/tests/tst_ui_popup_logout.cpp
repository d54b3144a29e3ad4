/*
 * Logs in a user with automatic logout, loads a QML window of differently configured popups and
 * checks whether the logout timer is paused as they open and close. initTestCase builds the
 * manager and the window that the tests share, and init sets the timer running again before each
 * test. The static open and close wait out a popup's transitions, so that a test reads the timer
 * in a settled state.
 */
#include <station/shell/tests/logout_test_user.h>
#include "logout_timer.h"
#include <station/shell/station_qml_types.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

// The widget library's popups over the real access-control manager: a
// logged user whose group is logged out automatically, so that the
// library's logout timer shows whether an open popup holds it.
class TestUiPopupLogout : public QObject
{
    Q_OBJECT

private:
    AccessControlManager *m_manager = nullptr;
    QQmlEngine m_engine;
    // Created from m_engine, so it must go before the engine: cleanupTestCase resets it, and the
    // member order would also destroy it first.
    std::unique_ptr<QObject> m_window;

    const LogoutTimer *timer() const { return m_manager->logoutTimer(); }

    QObject *popup(const char *name) const
    {
        return m_window->property(name).value<QObject *>();
    }

    static bool isOpen(QObject *popup) { return popup->property("opened").toBool(); }

    // The call only starts the enter transition, so the helper waits for "opened" to turn true. A
    // failed check returns from this helper, not from the test that called it.
    static void open(QObject *popup)
    {
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(isOpen(popup));
    }

    static void close(QObject *popup)
    {
        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        // "opened" drops as soon as the exit transition begins; waiting for "visible" makes sure
        // that the popup has finished closing.
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        m_manager = StationTest::logInAutomaticallyLoggedOutUser(QStringLiteral("300"));
        QVERIFY(m_manager);

        registerStationQmlTypes();
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick 2.15
            import QtQuick.Controls 2.15
            import QtQuick.Window 2.15
            import "qrc:/widgets"
            Window {
                width: 1280; height: 900; visible: true
                property QtObject modalPopup: UiPopup {}
                property QtObject escapablePopup: UiPopup { closePolicy: Popup.CloseOnEscape }
                property QtObject modelessPopup: UiPopup { modal: false }
                property QtObject dialog: UiDialog {}
                property QtObject blockingDialog: UiDialog { modal: true; closePolicy: Popup.NoAutoClose }
                function makePopup() {
                    return Qt.createComponent("qrc:/widgets/UiPopup.qml").createObject(contentItem)
                }
            }
        )", QUrl(QStringLiteral("qrc:/tst_ui_popup_logout.qml")));
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
    }

    void init()
    {
        // dismissablePopupLeavesAPauseOfOthers ends with the timer paused; without this the next
        // test would start from that pause.
        m_manager->resumeLogoutTimer();
        QVERIFY(!timer()->isPaused());
    }

    void popupHoldsTheTimerOnlyWhenItCannotBeDismissed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("holds");
        // modalPopup sets nothing itself, so this row pins the defaults of UiPopup; the plain
        // UiDialog row expects the opposite of its own defaults.
        QTest::newRow("modal popup") << "modalPopup" << true;
        QTest::newRow("popup closed by Escape") << "escapablePopup" << false;
        QTest::newRow("non-modal popup") << "modelessPopup" << false;
        QTest::newRow("dialog") << "dialog" << false;
        QTest::newRow("modal dialog without auto-close") << "blockingDialog" << true;
    }

    void popupHoldsTheTimerOnlyWhenItCannotBeDismissed()
    {
        QFETCH(QString, name);
        QFETCH(bool, holds);
        QObject *shown = popup(qPrintable(name));
        QVERIFY(shown);
        open(shown);
        QCOMPARE(timer()->isPaused(), holds);
        close(shown);
        QVERIFY(!timer()->isPaused());
    }

    // A dismissable popup owes no resume: a pause of the page under it
    // stays when it closes.
    void dismissablePopupLeavesAPauseOfOthers()
    {
        QObject *dialog = popup("dialog");
        m_manager->pauseLogoutTimer();
        open(dialog);
        close(dialog);
        QVERIFY(timer()->isPaused());
    }

    void popupDestroyedOpenGivesTheTimerBack()
    {
        QVariant made;
        // A popup made for this test alone can be deleted while open without touching those the
        // window declares.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "makePopup", Q_RETURN_ARG(QVariant, made)));
        QObject *shown = made.value<QObject *>();
        QVERIFY(shown);
        open(shown);
        QVERIFY(timer()->isPaused());
        delete shown;
        QVERIFY(!timer()->isPaused());
    }

    void cleanupTestCase()
    {
        m_window.reset();
    }
};

QTEST_MAIN(TestUiPopupLogout)
#include "tst_ui_popup_logout.moc"
