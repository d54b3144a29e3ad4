/*
 * Exercises the access control manager through its public calls: what a login may do, how groups
 * and users are loaded, seeded and saved, what QML can reach, and how logins, logouts and activity
 * move the logout timer. Many tests build their own manager over the fixture's groups with
 * managerWith() or managerWithUserOf(). Two things outlive such a manager: the station settings
 * that initTestCase() overrides, and the library's LogoutTimer, which cleanup() puts back to
 * disabled and paused. Timer tests emit the timer's signals by name instead of waiting for minutes
 * to pass.
 */
#include <access_management/access_control_manager.h>
#include "access_fixture.h"
#include <access_management/app_rights.h>
#include <access_management/d_groups.h>
#include <test_support/log_capture.h>
#include "logout_timer.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace AccessFixture;

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once for each row. initTestCase() runs once before them,
// and cleanup() after each test or row.
class TestAccessControlManager : public QObject
{
    Q_OBJECT

private:
    // A manager over the fixture's groups and the given users.
    std::unique_ptr<AccessControlManager> managerWith(const QJsonArray &users)
    {
        // The users go in together with the groups "g-F", "g-ORTQ" and so on, so a user made by
        // user() finds its group by id. Nobody is logged in yet.
        auto manager = std::make_unique<AccessControlManager>(QString());
        manager->loadUsers(configuration(users), dateToString(), stringToDate());
        return manager;
    }

    // Logs in Alice, number 100, as the one stored user. The result is null when the login is
    // refused, so callers check the pointer before using it. A roles string that groups() lacks
    // would give her a group id that no loaded group has.
    std::unique_ptr<AccessControlManager> managerWithUserOf(const QString &roles)
    {
        auto manager = managerWith({ user(QStringLiteral("Alice"), QStringLiteral("100"), roles) });
        if (!manager->setUserFromId(QStringLiteral("100")))
            return nullptr;
        return manager;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Selects the default group set and the reserved administrator name for the whole run; a
        // test that overrides the station must put this back itself.
        useStation();
    }

    void cleanup()
    {
        // The library's one logout timer outlives each test's manager.
        AccessControlManager manager { QString() };
        // Interval 0 and paused is the state of a newly built LogoutTimer. A fresh manager does
        // the reset because the test's own is already destroyed, and because one in editor mode
        // would not pause the timer.
        manager.setLogoutTimer(0);
        manager.pauseLogoutTimer();
    }

    void rightsTest_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("allowed");
        // The letters of a request are alternatives: "WCPT" is granted to "ORTQ" through the T
        // they share, while "MJ" shares none. An empty request therefore matches nothing, except
        // for F, which grants whatever is asked.
        QTest::newRow("one letter of ORTQ") << "ORTQ" << "T" << true;
        QTest::newRow("alternatives WCPT") << "ORTQ" << "WCPT" << true;
        QTest::newRow("none of MJ") << "ORTQ" << "MJ" << false;
        QTest::newRow("empty request") << "ORTQ" << "" << false;
        QTest::newRow("F, empty request") << "F" << "" << true;
        QTest::newRow("F grants Z") << "F" << "Z" << true;
        // The group "g-o" really holds the small letter, so this row shows that letters are
        // compared with their case.
        QTest::newRow("lower case is no right") << "o" << "O" << false;
        QTest::newRow("dash only with dash or F") << "ORTQ" << "-" << false;
    }

    void rightsTest()
    {
        QFETCH(QString, roles);
        QFETCH(QString, request);
        auto manager = managerWithUserOf(roles);
        QVERIFY(manager);
        // Confirms that the group was loaded with the row's letters, so that a refusal below comes
        // from the rights rule and not from a missing group.
        QCOMPARE(manager->getUserGroups()->getRolesById(QStringLiteral("g-") + roles), roles);
        QTEST(manager->isLoggedUserAllowed(request), "allowed");
    }

    void nobodyLoggedInIsRefused()
    {
        // Alice is stored with full access but never logged in: rights follow the login, not the
        // users that happen to be loaded.
        auto manager = managerWith({ user(QStringLiteral("Alice"), QStringLiteral("100"), QStringLiteral("F")) });
        QVERIFY(!manager->isLoggedUserAllowed(QStringLiteral("O")));
        QVERIFY(!manager->isLoggedUserAllowed(QStringLiteral("F")));
        QCOMPARE(manager->getUserName(), QString());
        QCOMPARE(manager->sequenceStatusFilter(), QStringList { "V" });
    }

    // The default administrator's name is its login identifier and holds
    // every right: what the manager hands the screens, the results, the
    // sequence files and the plant names its role instead.
    void theDefaultAdministratorIsNamedByItsRole()
    {
        auto manager = managerWith({ user(QStringLiteral("Alice"), QStringLiteral("100"), QStringLiteral("ORTQ")) });
        QSignalSpy changed(manager.get(), &AccessControlManager::sigCurrentLoggedUserChanged);
        // The loaded list names only Alice; the reserved name is accepted as an identifier beside
        // it.
        QVERIFY(manager->setUserFromId(c_reservedName));
        QCOMPARE(manager->getUserName(), QStringLiteral("default administrator"));
        QVERIFY(manager->isDefaultAdminLogged());
        // Reads the same state through the property system, by the name under which QML finds it.
        QCOMPARE(manager->property("defaultAdminLogged").toBool(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("default administrator"));

        // There is no logout in between: a second login simply takes the place of the first, and
        // both the name and the administrator state must follow.
        QVERIFY(manager->setUserFromId(QStringLiteral("100")));
        QCOMPARE(manager->getUserName(), QStringLiteral("Alice"));
        QVERIFY(!manager->isDefaultAdminLogged());
        QCOMPARE(changed.last().first().toString(), QStringLiteral("Alice"));
    }

    void expiredUserKeepsNoRight_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::newRow("ORTQ") << "ORTQ";
        // F needs its own row because it normally grants even the empty request; expiry has to be
        // decided before that rule applies.
        QTest::newRow("full access") << "F";
    }

    // The periodic check logs an expired user out only while the logout
    // timer runs; until then the account must not keep its rights.
    void expiredUserKeepsNoRight()
    {
        QFETCH(QString, roles);
        auto manager = managerWithUserOf(roles);
        QVERIFY(manager);
        QVERIFY(manager->isLoggedUserAllowed(QStringLiteral("T")));
        // The date moves to yesterday only after the login, so the account expires while it is in
        // use. The check above has shown that T was granted until then.
        QVERIFY(manager->users()->loggedUser()->updateValidityDate(QDate::currentDate().addDays(-1), false));
        for (const char *request : { "", "T", "O", "F", "WCPT" })
            QVERIFY2(!manager->isLoggedUserAllowed(request), qPrintable(request));
        // Expiry takes the rights but does not end the login by itself: the name stays until a
        // validity check or a logout.
        QCOMPARE(manager->getUserName(), QStringLiteral("Alice"));
        // Nor what follows from them: the controller's statuses, the administrator groups.
        QCOMPARE(manager->sequenceStatusFilter(), QStringList { "V" });
        const QVariantList assignable = manager->getAssignableGroups();
        QVERIFY(std::none_of(assignable.cbegin(), assignable.cend(),
            [](const QVariant &group) { return group.toMap().value("isAdmin").toBool(); }));
        QVERIFY(assignable.size() < manager->getGroups().size());
    }

    // Losing its rights must not keep an expired account from being logged
    // out: the timer still counts for it after a pause.
    void expiredUserIsLoggedOutAfterAPause()
    {
        auto manager = managerWithUserOf(QStringLiteral("OL"));
        QVERIFY(manager);
        const LogoutTimer *timer = manager->logoutTimer();
        // At the login the interval was still 0, so the count did not start then. It must be set
        // before updateLogoutTimer(), which could start nothing otherwise.
        manager->setLogoutTimer(5);
        manager->pauseLogoutTimer();
        // Expiry falls between the pause and the resume on purpose. Resuming depends on the user,
        // as forceFlagResumesForEveryUser() shows for "O", and here it must still work for "OL"
        // although every rights request is now refused.
        manager->users()->loggedUser()->updateValidityDate(QDate::currentDate().addDays(-1), false);
        manager->resumeLogoutTimer();
        manager->updateLogoutTimer();
        QVERIFY(!timer->isPaused());
        QVERIFY(timer->isValidityCheckRunning());
        // Invoking a signal by name emits it, here in place of the validity timer's time-out.
        // Timer and manager live on the test's thread, so the slots have run when the call
        // returns.
        QMetaObject::invokeMethod(manager->logoutTimer(), "sigValidityCheck");
        QCOMPARE(manager->getUserName(), QString());
        QVERIFY(!timer->isRunning());
    }

    void sequenceStatusFilter_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QStringList>("statuses");
        // "ORTQ" is the controller's letters in the default group set, which initTestCase()
        // selected. The controller sees "C" alone, not the operator's "V" with more added.
        QTest::newRow("controller of the default set") << "ORTQ" << QStringList { "C" };
        // QStringList compares in order, so these rows fix the sequence V, T, C as well as the
        // contents.
        QTest::newRow("full access") << "F" << QStringList { "V", "T", "C" };
        QTest::newRow("methods") << "ORMJWSNZTQ" << QStringList { "V", "T", "C" };
        QTest::newRow("operator") << "O" << QStringList { "V" };
    }

    void sequenceStatusFilter()
    {
        QFETCH(QString, roles);
        auto manager = managerWithUserOf(roles);
        QVERIFY(manager);
        QTEST(manager->sequenceStatusFilter(), "statuses");
    }

    void stepTypes_data()
    {
        QTest::addColumn<QString>("stepType");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("longSkipNotAvailable");
        // Step types are matched exactly: a capital T in "Tightening" or the lost space in
        // "linkin" makes the type unknown to both questions, and both then answer false.
        QTest::newRow("tightening") << "tightening" << true << false;
        QTest::newRow("Tightening") << "Tightening" << false << false;
        QTest::newRow("switch") << "switch" << false << true;
        QTest::newRow("link in") << "link in" << false << true;
        QTest::newRow("linkin") << "linkin" << false << false;
    }

    void stepTypes()
    {
        QFETCH(QString, stepType);
        // Nothing is loaded and nobody is logged in: the answers depend on the step type alone.
        AccessControlManager manager { QString() };
        QTEST(manager.skipAvailable(stepType), "skip");
        QTEST(manager.longSkipNotAvailable(stepType), "longSkipNotAvailable");
    }

    void badgeIsLookedUpAsDecimalText_data()
    {
        QTest::addColumn<quint64>("badge");
        QTest::addColumn<QString>("text");
        // Badge 0 is a real badge with the text "0", distinct from a user without one, whose badge
        // the fixture stores as JSON null.
        QTest::newRow("zero") << quint64(0) << "0";
        // 2^64 - 1 has twenty digits. A detour through a signed 64-bit integer or a double would
        // change it, and the lookup would miss.
        QTest::newRow("largest") << std::numeric_limits<quint64>::max() << "18446744073709551615";
    }

    void badgeIsLookedUpAsDecimalText()
    {
        QFETCH(quint64, badge);
        QFETCH(QString, text);
        auto manager = managerWith({ user(QStringLiteral("Alice"), QStringLiteral("100"), QStringLiteral("O"), text),
            user(QStringLiteral("Bob"), QStringLiteral("101"), QStringLiteral("O"), QStringLiteral("42")) });
        QVERIFY(manager->setUserFromNfc(badge));
        QCOMPARE(manager->getUserName(), QStringLiteral("Alice"));
    }

    void loadSeedsTheSelectedSetWithoutGroups_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("controllerRoles");
        // Each row gives the set to select, the line the log must open with, and the letters of
        // the controller group that this set seeds.
        QTest::newRow("default") << int(AccessControlSettings::DefaultGroupSet)
                                 << "Using default user groups definition" << "ORTQ";
        QTest::newRow("Ravik") << int(AccessControlSettings::RavikGroupSet) << "Using RAVIK user groups definition"
                               << "ORTSZQ";
        QTest::newRow("Brenmor") << int(AccessControlSettings::BrenmorGroupSet)
                                 << "Using Brenmor user groups definition" << "RLQ";
    }

    void loadSeedsTheSelectedSetWithoutGroups()
    {
        QFETCH(int, set);
        QFETCH(QString, controllerRoles);
        useStation(AccessControlSettings::GroupSet(set));
        // Capturing starts before the manager is built because the line naming the group set is
        // expected to be the very first one.
        StationTest::LogCapture log;
        AccessControlManager manager { QString() };
        QSignalSpy groupsChanged(&manager, &AccessControlManager::sigGroupsChanged);
        // The "users" list is present but empty and "userGroups" is absent altogether, which is
        // what makes the load seed its groups.
        manager.loadUsers(QJsonObject { { "users", QJsonArray() } }, dateToString(), stringToDate());
        // Restored before the first check, since a failing check leaves the function at once and
        // would hand this row's set to the tests that follow. The checks below thus see what the
        // load has kept, not the current override.
        useStation();
        QTEST(log.lines().first().message(), "logLine");
        QVERIFY(log.contains("No user groups section in configuration, seeding from built-in"));
        QCOMPARE(groupsChanged.count(), 1);
        QCOMPARE(manager.getGroups().size(), 6);
        QVERIFY(manager.getUserGroups()->isControllerGroup(controllerRoles));
        // Nobody is logged in: the administrator group cannot be handed out.
        QCOMPARE(manager.getAssignableGroups().size(), 5);
        // The configuration had no users, so this single entry was added by the load itself. For
        // the same reason other tests count one more than they put in.
        QCOMPARE(manager.users()->getUsersModel()->length(), 1);
        QVERIFY(manager.setUserFromId(c_reservedName));
        // The default administrator may hand out the sixth group too, the one held back while
        // nobody was logged in.
        QCOMPARE(manager.getAssignableGroups().size(), 6);
    }

    void seedingLineGivesTheReason_data()
    {
        QTest::addColumn<QJsonObject>("configuration");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no section") << QJsonObject() << "()";
        QTest::newRow("empty section") << QJsonObject { { "userGroups", QJsonArray() } } << "()";
        // Neither entry can be used: 7 is not an object and the other group has an empty id. The
        // section then counts as missing, and the brackets say why; in the two rows above they
        // stay empty.
        QTest::newRow("no valid group")
            << QJsonObject { { "userGroups", QJsonArray { 7, group(QString(), QStringLiteral("Nameless id"), "O") } } }
            << "(No valid group in configuration)";
    }

    void seedingLineGivesTheReason()
    {
        QFETCH(QJsonObject, configuration);
        // Olga's record names the group "g-O", which no row defines. She still has to land in the
        // seeded operator group, found through her roles "O".
        configuration.insert("users", QJsonArray { user(QStringLiteral("Olga"), QStringLiteral("1"), "O") });
        StationTest::LogCapture log;
        AccessControlManager manager { QString() };
        manager.loadUsers(configuration, dateToString(), stringToDate());
        const auto lines = log.linesContaining("No user groups section in configuration, seeding from built-in");
        // One line for each load: a second one would mean that the groups were seeded twice.
        QCOMPARE(lines.size(), 1);
        QFETCH(QString, reason);
        QCOMPARE(lines.first().message(),
            QStringLiteral("No user groups section in configuration, seeding from built-in ") + reason);
        QCOMPARE(manager.getGroups().size(), 6);
        QVERIFY(manager.setUserFromId(QStringLiteral("1")));
        QCOMPARE(manager.getUserGroup(), QStringLiteral("DAppData_Operator"));
    }

    void defaultGroupMembership()
    {
        AccessControlManager manager { QString() };
        QJsonArray users { user(QStringLiteral("Olga"), QStringLiteral("1"), QStringLiteral("O")) };
        QJsonObject configuration { { "users", users } };
        manager.loadUsers(configuration, dateToString(), stringToDate());
        QVERIFY(manager.setUserFromId(QStringLiteral("1")));
        QCOMPARE(manager.getUserGroup(), QStringLiteral("DAppData_Operator"));
        QVERIFY(manager.isCurrentUserInDefaultGroup());

        // Seeding chose the ids, so the test finds the operator group by its letters.
        const QString operatorId = manager.getUserGroups()->getGroupIdFromRoles(QStringLiteral("O"));
        // Only the case of the name changes, while Olga stays logged in. Default membership must
        // survive that, and both the default group's name and her own group name must show the new
        // spelling without another login.
        QVERIFY(manager.getUserGroups()->updateGroup(operatorId, QStringLiteral("dappdata_operator"),
            QStringLiteral("O")));
        QCOMPARE(manager.getUserGroups()->getDefaultGroupName(), QStringLiteral("dappdata_operator"));
        QCOMPARE(manager.getUserGroup(), QStringLiteral("dappdata_operator"));
        QVERIFY(manager.isCurrentUserInDefaultGroup());
    }

    void laterLoadWithoutUsersKeepsTheirGroups()
    {
        auto manager = managerWith({ user(QStringLiteral("Fred"), QStringLiteral("1"), QStringLiteral("F")) });
        // Remembered for comparison after the second load. The spy below is made after the first
        // load, so it counts the second one alone.
        const DGroups *groups = manager->getUserGroups();
        QSignalSpy groupsChanged(manager.get(), &AccessControlManager::sigGroupsChanged);
        manager->loadUsers(QJsonObject { { "userGroups", AccessFixture::groups() } }, dateToString(), stringToDate());
        // Objects released with deleteLater() go only when their event is delivered, and a test
        // function does not return to the event loop by itself. Delivering the events here means
        // that a user still pointing to a replaced group would be caught below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(groupsChanged.count(), 1);
        QVERIFY(manager->setUserFromId(QStringLiteral("1")));
        QCOMPARE(manager->getUserGroup(), QStringLiteral("Group F"));
        QVERIFY(manager->users()->loggedUser()->isValidAdmin());
        // The group list is refilled in place, so a pointer taken before the load stays good.
        QCOMPARE(manager->getUserGroups(), groups);
    }

    void savedConfigurationReadsBackUnchanged()
    {
        // A date a year ahead makes Alice a user with limited validity who is not expired, so a
        // real date has to survive the round trip.
        const QDate validity = QDate::currentDate().addYears(1);
        QJsonObject legacyAlice = user(QStringLiteral("Alice"), QStringLiteral("100"), QStringLiteral("ORTQ"),
            QStringLiteral("4711"), validity);
        // Without a group id, Alice's group has to be worked out from her roles "ORTQ".
        legacyAlice.remove(QStringLiteral("groupId"));
        // Bob can be found by badge only: his number is an empty string, which must come back as
        // such and not as null.
        const QJsonObject badgeOnly = user(QStringLiteral("Bob"), QString(), QStringLiteral("O"), QStringLiteral("77"));
        QJsonObject first { { "users", QJsonArray { legacyAlice, badgeOnly } } };
        AccessControlManager seeding { QString() };
        seeding.loadUsers(first, dateToString(), stringToDate());
        // Overwrites the hand-made input with the saved form. The comparison below is therefore
        // between two saved results, and what the first load adds or fills in does not count as a
        // difference.
        QVERIFY(seeding.saveUsers(first));

        AccessControlManager reading { QString() };
        reading.loadUsers(first, dateToString(), stringToDate());
        // Starts without groups or users, so what it holds of them afterwards comes from the
        // second manager. "general" stands for a section of others that saving must leave as it
        // is.
        QJsonObject second { { "general", 3 } };
        QVERIFY(reading.saveUsers(second));
        QCOMPARE(second.value("general"), QJsonValue(3));
        for (const char *key : { "userGroups", "users" }) {
            const QJsonArray before = first.value(key).toArray();
            const QJsonArray after = second.value(key).toArray();
            QCOMPARE(after.size(), before.size());
            for (int i = 0; i < before.size(); ++i) {
                const QJsonObject was = before.at(i).toObject();
                const QJsonObject is = after.at(i).toObject();
                // QJsonObject keeps its keys sorted, so equal lists mean the same members, none
                // lost and none added.
                QCOMPARE(is.keys(), was.keys());
                for (const QString &member : was.keys()) {
                    // Names the differing member in the failure message, for example
                    // "users[0].validity".
                    const QString where = QStringLiteral("%1[%2].%3").arg(key).arg(i).arg(member);
                    QVERIFY2(is.value(member) == was.value(member), qPrintable(where));
                }
            }
        }
        const QJsonArray users = second.value("users").toArray();
        // Alice and Bob, plus the entry that the load adds, which comes last.
        QCOMPARE(users.size(), 3);
        QCOMPARE(users.at(0).toObject().value("validity").toString(), validity.toString(Qt::ISODate));
        QCOMPARE(users.at(1).toObject().value("number"), QJsonValue(QString()));
        // A UUID written without braces has 32 digits and 4 hyphens, 36 characters; with braces it
        // would be 38.
        QCOMPARE(users.at(2).toObject().value("id").toString().size(), 36);
    }

    void instanceIsMadeOnce()
    {
        AccessControlManager *first = AccessControlManager::getInstance(QStringLiteral("x"));
        // The argument differs from the first call's, yet the existing instance comes back: only
        // the first call can have an effect through it.
        QCOMPARE(AccessControlManager::getInstance(QString()), first);
        // The QML tests below register again in the same process, so repeated registration has to
        // be harmless.
        AccessControlManager::registerClass();
    }

    void qmlSeesRightsAndUncreatableUser()
    {
        AccessControlManager::registerClass();
        QQmlEngine engine;
        QQmlComponent rights(&engine);
        rights.setData("import QtQml 2.15\nimport App 1.0\nQtObject {\n"
                       "    property string noRestriction: AppRights.C_usNoRestriction\n"
                       "    property string doneKo: AppRights.C_sequenceProdStatusDoneKo\n"
                       "    property string fullAccess: AppRights.C_usFullAccess\n}\n",
            QUrl());
        std::unique_ptr<QObject> object(rights.create());
        // create() returns null when the QML does not compile or load, and errorString() then
        // tells why; reading properties without this check would use a null pointer.
        QVERIFY2(object, qPrintable(rights.errorString()));
        QCOMPARE(object->property("noRestriction").toString(), QStringLiteral("-"));
        QCOMPARE(object->property("doneKo").toString(), QStringLiteral("K"));
        QCOMPARE(object->property("fullAccess").toString(), QStringLiteral("F"));

        QQmlComponent user(&engine);
        user.setData("import App 1.0\nDUser {}\n", QUrl());
        QVERIFY(user.isError());
        // Looks for the reason in the text, so that an unrelated error, such as a failed import,
        // does not pass for the refusal to create a DUser.
        QVERIFY2(user.errorString().contains(QStringLiteral("interface")), qPrintable(user.errorString()));
    }

    // What the pages bind: the manager as the context property, the user
    // editor's list model and the records it hands out.
    void qmlReachesTheManagerAndItsUsers()
    {
        AccessControlManager::registerClass();
        auto manager = managerWithUserOf(QStringLiteral("ORTQ"));
        QVERIFY(manager);
        // Declared after the manager and so destroyed before it: a context property does not own
        // its object, and bindings must not outlive what they read.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("accessControlManager"), manager.get());
        engine.rootContext()->setContextProperty(
            QStringLiteral("usersModel"), manager->users()->getUsersModel());
        QQmlComponent page(&engine);
        page.setData("import QtQml 2.15\nimport App 1.0\nQtObject {\n"
                     "    property string userName: accessControlManager.userName\n"
                     "    property bool mayTune: accessControlManager.isLoggedUserAllowed(AppRights.C_usToolsConfig)\n"
                     "    property bool mayManage: accessControlManager.isLoggedUserAllowed(\"MJ\")\n"
                     "    property bool skip: accessControlManager.skipAvailable(\"tightening\")\n"
                     "    property OLM_DUser users: usersModel\n"
                     "    property int count: users.length\n"
                     "    property DUser first: users.item(0)\n"
                     "    property string firstName: first ? first.name : \"\"\n"
                     "    property string firstRoles: first ? first.roles : \"\"\n"
                     "    property bool firstActive: first ? first.isActive : false\n}\n",
            QUrl());
        std::unique_ptr<QObject> object(page.create());
        QVERIFY2(object, qPrintable(page.errorString()));
        QCOMPARE(object->property("userName").toString(), QStringLiteral("Alice"));
        // C_usToolsConfig is the T of "ORTQ", hence true, while "MJ" shares no letter with it,
        // hence false.
        QCOMPARE(object->property("mayTune").toBool(), true);
        QCOMPARE(object->property("mayManage").toBool(), false);
        QCOMPARE(object->property("skip").toBool(), true);
        // Alice and the entry added by the load; Alice, from the configuration, comes first.
        QCOMPARE(object->property("count").toInt(), 2);
        QCOMPARE(object->property("firstName").toString(), QStringLiteral("Alice"));
        QCOMPARE(object->property("firstRoles").toString(), QStringLiteral("ORTQ"));
        QCOMPARE(object->property("firstActive").toBool(), true);

        manager->logout();
        // Nothing reads the name from the manager again here: the empty text arrives only if the
        // logout notifies the binding.
        QCOMPARE(object->property("userName").toString(), QString());

        QQmlComponent model(&engine);
        model.setData("import App 1.0\nOLM_DUser {}\n", QUrl());
        QVERIFY(model.isError());
        QVERIFY2(model.errorString().contains(QStringLiteral("interface")), qPrintable(model.errorString()));
    }

    void groupRights()
    {
        QCOMPARE(AppRights::groupRights({}), QString());
        QCOMPARE(AppRights::groupRights({ AppRights::C_usAccessOperation, AppRights::C_usAccessResults,
                     AppRights::C_usToolsConfig, AppRights::C_usQuitApplication }),
            QStringLiteral("ORTQ"));
        // Letters are joined in the order given and duplicates are kept: "O" twice gives "OO".
        QCOMPARE(AppRights::groupRights({ "O", "O" }), QStringLiteral("OO"));
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("groupSet");
        QTest::addColumn<QString>("reservedName");
        // "Brenmor" here and "ravik" below show that the set's name is taken in either case; an
        // unknown name or none at all falls back to the default set.
        QTest::newRow("Brenmor with a name")
            << QByteArray("[accessControl]\nuserGroupSet=Brenmor\ndefaultAdminName=Sup3rv1s\n")
            << int(AccessControlSettings::BrenmorGroupSet) << "Sup3rv1s";
        QTest::newRow("ravik without a name") << QByteArray("[accessControl]\nuserGroupSet=ravik\n")
                                              << int(AccessControlSettings::RavikGroupSet) << "";
        QTest::newRow("unknown set") << QByteArray("[accessControl]\nuserGroupSet=other\n")
                                     << int(AccessControlSettings::DefaultGroupSet) << "";
        QTest::newRow("empty file") << QByteArray() << int(AccessControlSettings::DefaultGroupSet) << "";
    }

    void settingsFile()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("access_control.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is still buffered; readFile() opens the path anew and could
        // otherwise find the file empty.
        file.close();
        const AccessControlSettings settings = AccessControlSettings::readFile(file.fileName());
        QTEST(int(settings.groupSet()), "groupSet");
        QTEST(settings.defaultAdminName(), "reservedName");
        // A missing file is no error: it gives settings without an administrator name.
        QCOMPARE(AccessControlSettings::readFile(folder.filePath(QStringLiteral("none.ini"))).hasDefaultAdminName(),
            false);
        QVERIFY2(AccessControlSettings::fileName().endsWith(QStringLiteral("/station/access_control.ini")),
            qPrintable(AccessControlSettings::fileName()));
    }

    void timerFollowsLoginOfUsersWhoMayLogOut()
    {
        auto manager = managerWith({ user(QStringLiteral("Alice"), QStringLiteral("100"), QStringLiteral("O")),
            user(QStringLiteral("Leo"), QStringLiteral("200"), QStringLiteral("OL")) });
        const LogoutTimer *timer = manager->logoutTimer();
        manager->setLogoutTimer(1);
        // 1 minute is 60000 ms, and 30 minutes below are 30 * 60000 = 1800000 ms. Both timers have
        // to take the same value.
        QCOMPARE(timer->inactivityInterval(), 60000);
        QCOMPARE(timer->validityInterval(), 60000);
        manager->setLogoutTimer(30);
        QCOMPARE(timer->inactivityInterval(), 1800000);

        QVERIFY(manager->setUserFromId(QStringLiteral("100")));
        // Alice's "O" lacks the L that Leo's "OL" has, so her login leaves the timer at rest.
        QVERIFY(!timer->isRunning());
        QVERIFY(manager->setUserFromId(QStringLiteral("200")));
        // The timer is still paused at this point, as nothing has resumed it: a login starts the
        // count regardless.
        QVERIFY(timer->isRunning());
        QVERIFY(timer->isValidityCheckRunning());
        manager->logout();
        QVERIFY(!timer->isRunning());
        QVERIFY(!timer->isValidityCheckRunning());
    }

    // Activity after a logout may set the timer going with nobody logged
    // in; when it runs out, nobody is logged out and no change is announced.
    void automaticLogoutOfNobodyAnnouncesNothing()
    {
        auto manager = managerWith({ user(QStringLiteral("Leo"), QStringLiteral("200"), QStringLiteral("OL")) });
        LogoutTimer *timer = manager->logoutTimer();
        manager->setLogoutTimer(5);
        QVERIFY(manager->setUserFromId(QStringLiteral("200")));
        // Lifted while Leo is still logged in, because updateLogoutTimer() below counts only when
        // the timer is not paused.
        manager->resumeLogoutTimer();
        manager->logout();
        manager->updateLogoutTimer();
        QVERIFY(timer->isRunning());

        // Capture and spy begin after Leo's own login and logout, so the zeros below speak of the
        // automatic logout alone.
        StationTest::LogCapture log;
        QSignalSpy changed(manager.get(), &AccessControlManager::sigCurrentLoggedUserChanged);
        // Emits the signal directly and passes by onInactivityTimeout(), which would have stopped
        // the timers first.
        QMetaObject::invokeMethod(timer, "logout");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager->getUserName(), QString());
        QCOMPARE(log.count("[SECURITY]"), 0);
    }

    void listenersHearEachChangeOnceBeforeTheTimerMoves()
    {
        auto manager = managerWith({ user(QStringLiteral("Leo"), QStringLiteral("200"), QStringLiteral("OL")),
            user(QStringLiteral("Lea"), QStringLiteral("201"), QStringLiteral("OL"), QStringLiteral("42")) });
        const LogoutTimer *timer = manager->logoutTimer();
        manager->setLogoutTimer(5);
        QStringList heard;
        connect(manager.get(), &AccessControlManager::sigCurrentLoggedUserChanged, this,
            [&](const QString &userName) {
                // Records the timer's state at the moment of the signal, next to the name, so that
                // one list shows both the order and the number of changes.
                heard.append(userName + (timer->isRunning() ? QStringLiteral(":running") : QStringLiteral(":idle")));
            });

        QVERIFY(manager->setUserFromId(QStringLiteral("200")));
        QVERIFY(timer->isRunning());
        manager->logout();
        QVERIFY(!timer->isRunning());
        QVERIFY(manager->setUserFromNfc(42));
        // Presenting the badge of the logged user again logs Lea out, and the call still reports
        // success.
        QVERIFY(manager->setUserFromNfc(42));
        // A login is heard while the timer is idle, a logout while it is still running: the signal
        // goes out before the timer is started or stopped. A logout carries an empty name.
        QCOMPARE(heard,
            (QStringList { QStringLiteral("Leo:idle"), QStringLiteral(":running"), QStringLiteral("Lea:idle"),
                QStringLiteral(":running") }));
    }

    void forceFlagResumesForEveryUser()
    {
        auto manager = managerWithUserOf(QStringLiteral("O"));
        QVERIFY(manager);
        const LogoutTimer *timer = manager->logoutTimer();
        manager->setLogoutTimer(5);
        manager->resumeLogoutTimer();
        manager->updateLogoutTimer();
        // Resuming is ignored for a user without L, so the activity reported after it starts
        // nothing.
        QVERIFY(timer->isPaused());
        QVERIFY(!timer->isRunning());

        manager->setForceAutoLogoutForAllUsers(true);
        // Setting the flag does not lift the pause by itself; the resume has to be asked for
        // again.
        manager->resumeLogoutTimer();
        QVERIFY(!timer->isPaused());
        manager->updateLogoutTimer();
        QVERIFY(timer->isRunning());
        manager->pauseLogoutTimer();
        QVERIFY(timer->isPaused());
        QVERIFY(!timer->isRunning());
    }

    void editorModeLeavesTheTimerAlone()
    {
        AccessControlManager manager { QString() };
        manager.loadUsers(configuration({ user(QStringLiteral("Leo"), QStringLiteral("200"), QStringLiteral("OL")) }),
            dateToString(), stringToDate());
        const LogoutTimer *timer = manager.logoutTimer();
        manager.setLogoutTimer(5);
        QVERIFY(manager.setUserFromId(QStringLiteral("200")));
        // The login has started the count despite the pause; lifting the pause as well gives the
        // calls below a state they could visibly change.
        manager.resumeLogoutTimer();
        QVERIFY(timer->isRunning());
        QVERIFY(!timer->isPaused());

        manager.setEditorMode(QStringLiteral("editor"));
        QCOMPARE(manager.getUserName(), QStringLiteral("editor"));
        manager.setLogoutTimer(6);
        // The time-out can still be set in editor mode: 6 * 60000 = 360000 ms. A running QTimer
        // keeps running when its interval changes.
        QCOMPARE(timer->inactivityInterval(), 360000);

        // Each call below would start, stop or pause the count outside
        // editor mode; a second manager puts the library's timer in the
        // state that shows it.
        manager.pauseLogoutTimer();
        QVERIFY(timer->isRunning());
        QVERIFY(!timer->isPaused());
        manager.logout();
        QVERIFY(timer->isRunning());

        AccessControlManager driver { QString() };
        // This manager is not in editor mode, so its logout stops the shared timer although nobody
        // is logged in to it.
        driver.logout();
        QVERIFY(!timer->isRunning());
        manager.updateLogoutTimer();
        // The interval is set and the pause is off, so only editor mode can have kept the
        // activity, and the login after it, from starting the count.
        QVERIFY(!timer->isRunning());
        QVERIFY(manager.setUserFromId(QStringLiteral("200")));
        QVERIFY(!timer->isRunning());

        driver.pauseLogoutTimer();
        // With the flag set, resuming would work for any user; the pause that remains is thus due
        // to editor mode and not to Leo's roles.
        manager.setForceAutoLogoutForAllUsers(true);
        manager.resumeLogoutTimer();
        QVERIFY(timer->isPaused());

        manager.users()->loggedUser()->updateValidityDate(QDate::currentDate().addDays(-1), false);
        QMetaObject::invokeMethod(manager.logoutTimer(), "sigValidityCheck");
        // The same signal logs an expired user out in validityCheckLogsOutAnExpiredUser(); here
        // Leo stays.
        QCOMPARE(manager.getUserName(), QStringLiteral("Leo"));
    }

    void validityCheckLogsOutAnExpiredUser()
    {
        auto manager = managerWithUserOf(QStringLiteral("OL"));
        QVERIFY(manager);
        QSignalSpy changed(manager.get(), &AccessControlManager::sigCurrentLoggedUserChanged);
        // The first check finds a valid user and must change nothing. Only the second one, after
        // the date has moved to yesterday, logs Alice out, which is announced once with an empty
        // name.
        QMetaObject::invokeMethod(manager->logoutTimer(), "sigValidityCheck");
        QCOMPARE(changed.count(), 0);
        manager->users()->loggedUser()->updateValidityDate(QDate::currentDate().addDays(-1), false);
        QMetaObject::invokeMethod(manager->logoutTimer(), "sigValidityCheck");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString());
    }
};

// Supplies main() with the application object that timers and the QML engine need. As the class is
// defined in a source file, moc's output for it has to be included after it.
QTEST_MAIN(TestAccessControlManager)
#include "tst_access_control_manager.moc"
