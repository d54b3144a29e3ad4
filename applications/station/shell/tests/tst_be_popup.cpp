/*
 * Opens and closes BePopup objects and reads the access manager's logout timer after each step to
 * see whether the popup paused or resumed it. One manager, with a logged user, is set up once and
 * shared by the cases, so the timer's state carries over until init resumes it. Where a running
 * timer would look the same whether the popup resumed it or did nothing, the test first pauses it
 * directly through the manager. Later cases destroy a popup while open, destroy the manager a
 * popup was given, and create the popup from QML.
 */
#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include <station/shell/be_popup.h>
#include "logout_timer.h"
#include <station/common/tests/meta_interface.h>
#include <station/shell/station_qml_types.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// The popups' back-end over the process-wide access-control manager, with
// a logged user whose group may be logged out automatically: the logout
// timer of the access library shows whether a popup paused it.
class TestBePopup : public QObject
{
    Q_OBJECT

private:
    AccessControlManager *m_manager = nullptr;

    const LogoutTimer *timer() const { return m_manager->logoutTimer(); }

private Q_SLOTS:
    void initTestCase()
    {
        AccessControlSettings::overrideStation(
            AccessControlSettings(AccessControlSettings::DefaultGroupSet, QStringLiteral("Sup3rv1s")));
        m_manager = AccessControlManager::getInstance(QString());
        // The user's groupId has to equal the group's id, here "g-OL", to tie Leo to the Operators
        // group.
        const QJsonObject configuration {
            { "userGroups",
                QJsonArray { QJsonObject { { "id", "g-OL" }, { "name", "Operators" }, { "roles", "OL" } } } },
            { "users",
                QJsonArray { QJsonObject { { "id", "{5a0f1e3c-2b7d-4c55-9a61-0d1f1b2a3c4d}" }, { "name", "Leo" },
                    { "number", "200" }, { "groupId", "g-OL" }, { "roles", "OL" }, { "permanent", true } } } },
        };
        // The two converters are inverses over the ISO format, so a date written by the first is
        // read back by the second.
        m_manager->loadUsers(
            configuration, [](const QDate &date) { return date.toString(Qt::ISODate); },
            [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
        // The text passed is the user's number, "200", not the braced id in the configuration.
        QVERIFY(m_manager->setUserFromId(QStringLiteral("200")));
        m_manager->setLogoutTimer(5);
    }

    // Some cases end with the timer paused on purpose. Without this resume the next one would
    // start paused and its checks would be wrong; if the check here fails, Qt Test skips that
    // case.
    void init()
    {
        m_manager->resumeLogoutTimer();
        QVERIFY(!timer()->isPaused());
    }

    // What the popups call from QML.
    void metaObjectInterface()
    {
        const QMetaObject &meta = BePopup::staticMetaObject;
        QCOMPARE(StationTest::ownProperties(meta), QStringList());
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Signal), QStringList());
        // Whole lists are compared, so an extra slot or a changed signature fails here as well as
        // a missing one.
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Slot),
            (QStringList { "openPopup(bool)", "openPopup()", "closePopup()" }));
    }

    void blockingPopupPausesUntilClosed()
    {
        BePopup popup;
        popup.openPopup(true);
        QVERIFY(timer()->isPaused());
        QVERIFY(popup.isPaused());
        popup.closePopup();
        QVERIFY(!timer()->isPaused());
        QVERIFY(!popup.isPaused());
    }

    void dismissablePopupLeavesTheTimer_data()
    {
        QTest::addColumn<bool>("withArgument");
        QTest::newRow("openPopup(false)") << true;
        QTest::newRow("openPopup()") << false;
    }

    // A popup that does not pause owes no resume: closing it leaves a
    // pause made by someone else in place.
    void dismissablePopupLeavesTheTimer()
    {
        QFETCH(bool, withArgument);
        BePopup popup;
        // The column cannot express a missing argument, so the flag chooses between the two call
        // forms.
        if (withArgument)
            popup.openPopup(false);
        else
            popup.openPopup();
        QVERIFY(!timer()->isPaused());
        QVERIFY(!popup.isPaused());

        // The pause stands for someone else's. A stray resume in closePopup would set the timer
        // running and be caught below.
        m_manager->pauseLogoutTimer();
        popup.closePopup();
        QVERIFY(timer()->isPaused());
    }

    // Opening twice is not counted: one close resumes the timer. The second close then has nothing
    // left to give back and must leave a foreign pause alone.
    void secondOpenOwesOneResume()
    {
        BePopup popup;
        popup.openPopup(true);
        popup.openPopup(true);
        popup.closePopup();
        QVERIFY(!timer()->isPaused());

        m_manager->pauseLogoutTimer();
        popup.closePopup();
        QVERIFY(timer()->isPaused());
    }

    // The manager does not count pauses: the first blocking popup to close
    // resumes the count even while the other is still open.
    void stackedPopupsResumeOnFirstClose()
    {
        BePopup lower;
        BePopup upper;
        lower.openPopup(true);
        upper.openPopup(true);
        upper.closePopup();
        QVERIFY(!timer()->isPaused());
        // isPaused() reports the popup's own pending resume, not the timer's state, so it stays
        // true here while the timer already runs.
        QVERIFY(lower.isPaused());
        lower.closePopup();
        QVERIFY(!timer()->isPaused());
    }

    void destroyedOpenPopupResumes()
    {
        auto popup = std::make_unique<BePopup>();
        popup->openPopup(true);
        QVERIFY(timer()->isPaused());
        // Destroying the popup while open has the effect of closing it; otherwise the timer would
        // stay paused with nobody left to resume it.
        popup.reset();
        QVERIFY(!timer()->isPaused());
    }

    // A popup that outlives its manager does nothing, even when destroyed open.
    void goneManagerIsLeftAlone()
    {
        // The popup gets a manager of its own that can be destroyed early. The check after opening
        // expects a pause made through it to show on the timer read through m_manager.
        auto manager = std::make_unique<AccessControlManager>(QString());
        auto popup = std::make_unique<BePopup>(manager.get());
        popup->openPopup(true);
        QVERIFY(timer()->isPaused());
        m_manager->resumeLogoutTimer();
        // The manager goes while the popup still owes it a resume, so the close below must cope
        // with that.
        manager.reset();

        m_manager->pauseLogoutTimer();
        popup->closePopup();
        QVERIFY(timer()->isPaused());
        m_manager->resumeLogoutTimer();
        popup->openPopup(true);
        QVERIFY(!timer()->isPaused());
        popup.reset();
        QVERIFY(!timer()->isPaused());
    }

    // The screens create the back-end in QML and call both overloads.
    void createdFromQml()
    {
        // The types must be registered before the component is created, or the import of App 1.0
        // fails.
        registerStationQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport App 1.0\n"
                          "BePopup { function open(blocking) { if (blocking) openPopup(true); else openPopup() } }",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<BePopup *>(object.get()));

        // A QML function without parameter types takes QVariant arguments, hence the wrapping of
        // the boolean.
        QMetaObject::invokeMethod(object.get(), "open", Q_ARG(QVariant, false));
        QVERIFY(!timer()->isPaused());
        QMetaObject::invokeMethod(object.get(), "open", Q_ARG(QVariant, true));
        QVERIFY(timer()->isPaused());
        QMetaObject::invokeMethod(object.get(), "closePopup");
        QVERIFY(!timer()->isPaused());
    }
};

QTEST_MAIN(TestBePopup)
#include "tst_be_popup.moc"
