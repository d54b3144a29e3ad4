/*
 * Checks the list of users as a whole: loading and saving, login by number, badge or scan,
 * selection, edition and deletion, with the messages, signals and log entries they leave. init()
 * gives each test a new list and the usual settings, while the groups are loaded once and shared.
 * An edition starts with editUser() on the selected row or with addUser(), which hand out a
 * working record through sigEditingUser. endUserEdition() then takes the changes in or refuses
 * them. Rows are kept in name order, so an index holds until the next change to the list.
 */
#include "access_fixture.h"
#include <access_management/d_groups.h>
#include <access_management/d_users.h>
#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace AccessFixture;

class TestDUsers : public QObject
{
    Q_OBJECT

private:
    // The list of users is given the address of the groups. Declared first, the groups are
    // destroyed last.
    DGroups m_groups;
    std::unique_ptr<DUsers> m_users;

    // The result is false for an empty list even if the default administrator was then added, so
    // it does not tell whether the list ended up with users.
    bool load(const QJsonArray &entries)
    {
        return m_users->loadUsers(&m_groups, QJsonObject { { "users", entries } }, dateToString(), stringToDate());
    }

    // Follows the order of the rows, so a comparison with the result checks the sorting as well as
    // the content.
    QStringList names() const
    {
        QStringList list;
        for (const QSharedPointer<DUser> &user : m_users->getUsersModel()->m_items)
            list.append(user->getName());
        return list;
    }

    // Looks the row up again at each call, because additions, editions and deletions move rows. An
    // unknown name gives -1, which must not be passed on to at().
    int indexOf(const QString &name) const { return names().indexOf(name); }

    // The message the user interface reads on each sigErrorMessage().
    QStringList shownMessages(const std::function<void()> &action)
    {
        // The message is read while the signal is being delivered, because the next one replaces
        // it. An action that reports twice gives two entries here, whereas getErrorMessage() would
        // show just the last afterwards.
        QStringList shown;
        const QMetaObject::Connection connection = connect(
            m_users.get(), &DUsers::sigErrorMessage, this, [&] { shown.append(m_users->getErrorMessage()); });
        action();
        // The lambda refers to the local list, so it must be disconnected before that list goes
        // out of scope.
        disconnect(connection);
        return shown;
    }

    static void verifyNoReservedName(const StationTest::LogCapture &log)
    {
        // A failed check marks the test as failed but returns from this helper, not from the test
        // that called it.
        for (const StationTest::LogCapture::Line &line : log.lines())
            QVERIFY2(!line.text.contains(c_reservedName, Qt::CaseInsensitive), qPrintable(line.text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_groups.loadGroups(configuration({})));
    }

    void init()
    {
        // Runs before each test and each data row, so a test can change the settings or leave a
        // user logged in without affecting the next.
        useStation();
        m_users = std::make_unique<DUsers>();
    }

    void emptyListRestoresTheDefaultAdministrator()
    {
        StationTest::LogCapture log;
        QSignalSpy messages(m_users.get(), &DUsers::sigErrorMessage);
        QVERIFY(!load({}));
        QCOMPARE(names(), QStringList { c_reservedName });
        QCOMPARE(messages.count(), 1);
        QCOMPARE(m_users->getErrorMessage(), QStringLiteral("FeatureCode_Default_administrator_restored"));
        // Restoring the account does not log it in.
        QVERIFY(m_users->loggedUser().isNull());
        verifyNoReservedName(log);
    }

    void nonObjectIsSkipped()
    {
        StationTest::LogCapture log;
        QVERIFY(load({ 7, user("Fred", "1", "F") }));
        // Fred has full access, so no default administrator is added beside him.
        QCOMPARE(names(), QStringList { "Fred" });
        const auto lines = log.linesContaining("users array contains non-object at index");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtWarningMsg);
    }

    void corruptedAdministratorIsReplaced()
    {
        StationTest::LogCapture log;
        // The first entry has the reserved name but the number 999 and the roles O. It is dropped
        // for a new one whose number is the reserved name again and which counts as a valid
        // administrator.
        load({ user(c_reservedName.toLower(), "999", "O"), user("Alice", "100", "O") });
        QCOMPARE(names(), (QStringList { "Alice", c_reservedName }));
        const QSharedPointer<DUser> admin = m_users->getUsersModel()->m_items.last();
        QCOMPARE(admin->getMatricule(), c_reservedName);
        QVERIFY(admin->isValidAdmin());
        QVERIFY(log.contains("Corrupted default administrator entry"));
        verifyNoReservedName(log);
    }

    void withoutTheSettingNoDefaultAdministratorAppears()
    {
        useStation(AccessControlSettings::DefaultGroupSet, QString());
        StationTest::LogCapture log;
        QVERIFY(!load({}));
        QCOMPARE(names(), QStringList());
        QVERIFY(!m_users->restoreDefaultAdmin());
        QVERIFY(log.contains("accessControl/defaultAdminName is missing: no default administrator is created or restored"));

        load({ user("Alice", "100", "O") });
        // Alice has no full access, yet no administrator is added and no message is left, unlike a
        // load with the setting in place.
        QCOMPARE(names(), QStringList { "Alice" });
        QCOMPARE(m_users->getErrorMessage(), QString());
    }

    void loginByNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("exact") << "AB12" << true << "";
        // Numbers are compared with their case: ab12 does not find AB12.
        QTest::newRow("other letter case") << "ab12" << false << "FeatureCode_Unknown_user";
        QTest::newRow("unknown") << "999" << false << "FeatureCode_Unknown_user";
        // A known user whose last day has passed gets a message different from that of an unknown
        // number.
        QTest::newRow("expired") << "300" << false << "FeatureCode_User_access_expired";
        // Nina has a badge and no number, so a login without a number must not find her.
        QTest::newRow("no number at all") << "" << false << "FeatureCode_Unknown_user";
    }

    void loginByNumber()
    {
        QFETCH(QString, number);
        QFETCH(bool, loggedIn);
        load({ user("Fred", "1", "F"), user("Alice", "AB12", "O"), user("Nina", QString(), "O", "n1"),
            user("Bob", "300", "O", QString(), QDate::currentDate().addDays(-1)) });
        // Fred logs in first: an accepted number must replace him, and a refused one must leave
        // him logged in.
        QVERIFY(m_users->loginFromId("1"));
        QCOMPARE(m_users->loginFromId(number), loggedIn);
        QCOMPARE(m_users->loggedUser()->getName(), loggedIn ? QStringLiteral("Alice") : QStringLiteral("Fred"));
        QTEST(m_users->getErrorMessage(), "message");
    }

    void securityEvents()
    {
        load({ user("Fred", "1", "F"), user("Alice", "100", "O", "77") });
        const QString id = m_users->getUsersModel()->m_items.at(indexOf("Alice"))->getId();
        QSignalSpy changed(m_users.get(), &DUsers::loggedUserChanged);
        StationTest::LogCapture log;

        QVERIFY(m_users->loginFromId("100"));
        // 77 is Alice's badge and she is already logged in, so this scan logs her out and still
        // returns true. The same badge then logs her in again.
        QVERIFY(m_users->loginFromNfc("77"));
        QVERIFY(!m_users->loggedUser());
        QVERIFY(m_users->loginFromNfc("77"));
        QVERIFY(m_users->logout());

        const QList<StationTest::LogCapture::Line> events = log.linesContaining("[SECURITY]");
        // Login by number, logout by badge, login by badge and the explicit logout make four
        // events.
        QCOMPARE(events.size(), 4);
        const QStringList texts = {
            "Logged user changed to Alice(ID=" + id + ", Group=Group O) by ID.",
            "Current user Alice(" + id + ") logout.",
            "Logged user changed to Alice(ID=" + id + ", Group=Group O) by NFC.",
            "Current user Alice(" + id + ") logout.",
        };
        for (int i = 0; i < events.size(); ++i) {
            QCOMPARE(events.at(i).type, QtDebugMsg);
            // Each event is one debug line of four separate items, so the texts cannot be merged
            // with the prefix or the event name without failing here.
            QCOMPARE(events.at(i).items(), (QStringList { "[SECURITY]", "5", "USER_CHANGED", texts.at(i) }));
        }
        QCOMPARE(changed.count(), 4);
        // The signal carries the name of the new user, and an empty text after a logout.
        QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("Alice"));
        QCOMPARE(changed.at(3).at(0).toString(), QString());
    }

    void refusedLoginsInARowMakeTheNextOnesWait()
    {
        load({ user("Fred", "1", "F"), user("Alice", "100", "O", "77") });
        // The throttle reads its time from this variable, so the wait is passed by changing the
        // number and not by sleeping. The variable is captured by reference and has to live as
        // long as logins are tried here.
        qint64 now = 1000;
        m_users->loginThrottle() = LoginThrottle([&now] { return now; });
        StationTest::LogCapture log;

        // Wrong identifiers and badges at machine speed: the first few are tried and refused...
        for (int i = 0; i < 100; ++i)
            QVERIFY(i % 2 ? !m_users->loginFromId(QString::number(900 + i)) : !m_users->loginFromNfc(QString::number(i)));
        // Even turns scan the badges 0 to 98 and odd turns try the numbers 901 to 999, so neither
        // Alice's badge 77 nor her number comes up. Attempts made during the wait are not logged
        // as refusals, which is why the count stops at c_freeRefusals instead of 100.
        QCOMPARE(log.count(QStringLiteral("LOGIN_REFUSED")), LoginThrottle::c_freeRefusals);
        // ... the security log says once that logins wait, and the right one straight after is not tried.
        QCOMPARE(log.count(QStringLiteral("LOGIN_THROTTLED")), 1);
        // value(0) gives an empty text if no message was shown, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(shownMessages([&] { QVERIFY(!m_users->loginFromId("100")); }).value(0).startsWith(QStringLiteral("FeatureCode_Wait_before_login")));
        QVERIFY(!m_users->loginFromNfc("77"));
        QVERIFY(m_users->isLoginWaiting());
        QVERIFY(!m_users->loggedUser());
        // A scanned code that would go on as text is not tried meanwhile either, nor counted.
        QVERIFY(!m_users->loginFromScan("100"));

        // Once the wait is over, the right one logs in and the series ends.
        now += LoginThrottle::c_firstWaitMs;
        // The clock moved by exactly c_firstWaitMs, so the login must be open again at the very
        // end of the wait, not one step later.
        QVERIFY(m_users->loginFromId("100"));
        QCOMPARE(m_users->loggedUser()->getName(), QStringLiteral("Alice"));
        QVERIFY(!m_users->isLoginWaiting());
        // A successful login sets the count back to zero, so later mistakes do not add to this
        // series.
        QCOMPARE(m_users->loginThrottle().refusalsInARow(), 0);
    }

    void scannedCodesAreNeverCountedNorWaitedFor()
    {
        load({ user("Fred", "1", "F"), user("Alice", "100", "O") });
        qint64 now = 1000;
        m_users->loginThrottle() = LoginThrottle([&now] { return now; });
        // Codes of nobody, scanned at a scanner's pace or faster: they go on as text, none is counted.
        for (int i = 0; i < 50; ++i)
            QVERIFY(!m_users->loginFromScan(QStringLiteral("AB%1").arg(1000 + i)));
        // Fifty unknown codes with the clock standing still leave the count at zero, so Alice's
        // code is tried at once.
        QCOMPARE(m_users->loginThrottle().refusalsInARow(), 0);
        QVERIFY(!m_users->isLoginWaiting());
        QVERIFY(m_users->loginFromScan("100"));
        QCOMPARE(m_users->loggedUser()->getName(), QStringLiteral("Alice"));
    }

    void logoutOfNobodyWritesNoEvent()
    {
        load({ user("Fred", "1", "F") });
        QSignalSpy changed(m_users.get(), &DUsers::loggedUserChanged);
        StationTest::LogCapture log;
        QVERIFY(m_users->logout());
        // With nobody logged in, the logout still succeeds and announces an empty name. As no user
        // changed, nothing goes into the security log.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QString());
        QVERIFY(!log.contains("[SECURITY]"));
    }

    void defaultAdministratorIsNeverNamedInLogs()
    {
        StationTest::LogCapture log;
        // Alice has the roles O, and the second entry has a name but neither number nor badge. No
        // administrator comes out of the two, so the default one is added, and the next line
        // counts on finding it.
        load({ user("Alice", "100", "O"), QJsonObject { { "name", "Broken" } } });
        const QString id = m_users->getUsersModel()->m_items.at(indexOf(c_reservedName))->getId();
        QVERIFY(m_users->loginFromId(c_reservedName));
        QCOMPARE(m_users->loggedUser()->getName(), c_reservedName);
        QVERIFY(m_users->logout());
        // A label replaces the name in both entries; the id and the group are still given, so the
        // account can be told apart.
        QVERIFY(log.contains("Logged user changed to default administrator(ID=" + id + ", Group=Group F) by ID."));
        QVERIFY(log.contains("Current user default administrator(" + id + ") logout."));

        // Entries that carry the name elsewhere are refused without repeating it.
        QJsonObject impostor = user("Mallory", c_reservedName.toUpper(), "O");
        impostor.insert("id", QJsonValue());
        load({ impostor, user(c_reservedName, "555", "F") });
        QVERIFY(log.contains("invalid user"));
        // Covers everything captured since the start of the test, the login and logout above
        // included.
        verifyNoReservedName(log);
    }

    void ownEntryAndDefaultAdministratorAreNotEditable()
    {
        load({ user("Carl", "10", "C"), user("Fred", "1", "F"), user(c_reservedName, c_reservedName, "F") });
        QVERIFY(m_users->loginFromId("10"));
        // Carl selects his own row. Edition is refused with a message made for this case, removal
        // with the general one.
        QVERIFY(m_users->selectUser(indexOf("Carl")));
        QCOMPARE(shownMessages([this] { QVERIFY(!m_users->editUser()); }),
            QStringList { "FeatureCode_Cannot_edit_own_account" });
        QVERIFY(!m_users->removeUser());
        QCOMPARE(m_users->getErrorMessage(), QStringLiteral("FeatureCode_Invalid_data"));

        QVERIFY(m_users->loginFromId("1"));
        QVERIFY(m_users->selectUser(indexOf(c_reservedName)));
        // Fred has full access, and even he cannot open the default administrator's entry for
        // edition.
        QVERIFY(!m_users->allowEdition());
        QVERIFY(!m_users->editUser());
        QCOMPARE(m_users->getErrorMessage(), QStringLiteral("FeatureCode_Invalid_data"));
        // It can be deleted while another user able to manage users remains.
        QVERIFY(m_users->allowDeletion());
    }

    void editionCannotTakeTheDeletedAdministratorsNumber()
    {
        load({ user("Bob", QString(), "O", "77"), user("Fred", "1", "F"),
            user(c_reservedName, c_reservedName, "F") });
        QVERIFY(m_users->loginFromId("1"));
        QVERIFY(m_users->selectUser(indexOf(c_reservedName)));
        QVERIFY(m_users->removeUser());
        // Fred still has full access, so the deleted administrator does not come back by itself.
        QCOMPARE(names(), (QStringList { "Bob", "Fred" }));

        QVERIFY(m_users->selectUser(indexOf("Bob")));
        QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
        QVERIFY(m_users->editUser());
        DUser *copy = editing.first().first().value<DUser *>();
        QVERIFY(copy);
        // At this point no entry in the list uses the number. The refusal therefore has to come
        // from the reserved name, not from the test for used numbers.
        QVERIFY(!copy->setValue("number", c_reservedName));
        QCOMPARE(copy->getErrorMessage(), QStringLiteral("FeatureCode_Reserved_name"));
        bool ok = true;
        // The two results differ: the call returns true because the edition is over, while ok
        // becomes false because nothing was changed, the refused number having left the copy as it
        // was.
        QVERIFY(m_users->endUserEdition(&ok));
        QVERIFY(!ok);
        QVERIFY(m_users->getUsersModel()->m_items.at(indexOf("Bob"))->getMatricule().isEmpty());

        // The recovery login can still be brought back.
        QVERIFY(m_users->restoreDefaultAdmin());
        QCOMPARE(names(), (QStringList { "Bob", "Fred", c_reservedName }));
        QVERIFY(m_users->loginFromId(c_reservedName));
        QCOMPARE(m_users->loggedUser()->getName(), c_reservedName);
    }

    void editionGivingFullAccessIsRefused()
    {
        load({ user("Carl", "10", "C"), user("Dora", "11", "C"), user("Fred", "1", "F") });
        QVERIFY(m_users->loginFromId("10"));
        QVERIFY(m_users->selectUser(indexOf("Dora")));
        QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
        QVERIFY(m_users->editUser());
        DUser *copy = editing.first().first().value<DUser *>();
        QVERIFY(copy);
        // The copy accepts the group. Carl, who has the roles C, is refused when the edition ends,
        // because g-F would give Dora full access.
        QVERIFY(copy->setGroupId("g-F"));
        bool ok = true;
        QCOMPARE(shownMessages([&] { QVERIFY(!m_users->endUserEdition(&ok)); }),
            QStringList { "FeatureCode_Invalid_data" });
        QVERIFY(!ok);
        // This refusal also closes the edition: the last signal carries a null pointer. A used
        // number, in additionWithUsedIdentifiers(), leaves the edition open instead.
        QCOMPARE(editing.last().first().value<DUser *>(), nullptr);
        QCOMPARE(m_users->getUsersModel()->m_items.at(indexOf("Dora"))->getRoles(), QStringLiteral("C"));
    }

    void additionWithUsedIdentifiers()
    {
        load({ user("Fred", "1", "F", "55"), user("Carl", "10", "C") });
        QVERIFY(m_users->loginFromId("1"));

        // Without the list's uniqueness test, only the list's own check refuses them.
        const auto unchecked = [this](const QString &number, const QString &badge) {
            const QVariantMap values { { "name", "Eve" }, { "permanent", true }, { "number", number } };
            const QSharedPointer<DUser> eve = DUser::createFromVariant(values, dateToString(), stringToDate(),
                [](const QString &, const QVariant &, const QString &) { return true; }, &m_groups);
            eve->setValue("badge", badge);
            return eve;
        };
        // 10 is Carl's number and 55 is Fred's badge. The second pair has a free number, so its
        // badge alone must be enough for the refusal.
        const QList<QPair<QString, QString>> used = { { "10", QString() }, { "20", "55" } };
        for (const auto &identifiers : used) {
            const QSharedPointer<DUser> eve = unchecked(identifiers.first, identifiers.second);
            // Taken by itself the record is valid, so the refusal below comes from the list.
            QVERIFY(eve->isValidUser());
            // Clears the message, so that the one from the previous pass cannot satisfy the check.
            m_users->resetMessage();
            QCOMPARE(m_users->addUser(eve), false);
            QCOMPARE(m_users->getErrorMessage(), QStringLiteral("FeatureCode_Already_existing_user"));
        }
        QCOMPARE(names(), (QStringList { "Carl", "Fred" }));

        // A creation that reaches the list with a used number: both messages
        // are shown, and the edition goes on.
        {
            QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
            QVERIFY(m_users->editUser(unchecked("10", QString())));
            m_users->resetMessage();
            bool ok = true;
            QCOMPARE(shownMessages([&] { QVERIFY(!m_users->endUserEdition(&ok)); }),
                (QStringList { "FeatureCode_Already_existing_user", "FeatureCode_Invalid_data" }));
            QVERIFY(!ok);
            QCOMPARE(editing.count(), 1);
            // A null pointer in place of the flag abandons the edition: the call succeeds although
            // the number 10 is still used, and the list at the end of the test holds a single Eve.
            QVERIFY(m_users->endUserEdition(nullptr));
        }

        QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
        QVERIFY(m_users->addUser());
        DUser *created = editing.first().first().value<DUser *>();
        QVERIFY(created->setValue("name", "Eve"));
        QVERIFY(created->updateValidityDate(QDate(), true));
        // In a record created by the list the uniqueness test is in place, so the used number is
        // refused as soon as it is set, before the edition ends.
        QVERIFY(!created->setValue("number", "10"));
        QCOMPARE(created->getErrorMessage(), QStringLiteral("User__1___2__already_used"));
        bool ok = true;
        QVERIFY(!m_users->endUserEdition(&ok));
        QVERIFY(!ok);
        QCOMPARE(m_users->getErrorMessage(), QStringLiteral("FeatureCode_Invalid_data"));
        // No second signal came, so the edition is still open and the same record can be corrected
        // and ended again.
        QCOMPARE(editing.count(), 1);

        QVERIFY(created->setValue("number", "30"));
        QVERIFY(m_users->endUserEdition(&ok));
        QVERIFY(ok);
        QCOMPARE(created->getId().size(), 38);
        QVERIFY(m_users->selectEditedUser());
        // The selection is on Fred and not on the new Eve. Her arrival has moved him from row 1 to
        // row 2, so the index has to follow him.
        QCOMPARE(m_users->selectedUser()->getName(), QStringLiteral("Fred"));
        QCOMPARE(names(), (QStringList { "Carl", "Eve", "Fred" }));
    }

    // Rows that move when the list re-sorts itself are announced to views,
    // so that a row shown never stands for another user than its index.
    void reSortIsAnnouncedToViews()
    {
        load({ user("Carl", "10", "C"), user("Fred", "1", "F") });
        QVERIFY(m_users->loginFromId("1"));
        OLM_DUser *model = m_users->getUsersModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);

        QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
        QVERIFY(m_users->addUser());
        DUser *created = editing.first().first().value<DUser *>();
        QVERIFY(created->setValue("name", "Abe"));
        QVERIFY(created->updateValidityDate(QDate(), true));
        QVERIFY(created->setValue("number", "30"));
        bool ok = false;
        QVERIFY(m_users->endUserEdition(&ok));
        QVERIFY(ok);
        QCOMPARE(names(), (QStringList { "Abe", "Carl", "Fred" }));
        // Abe goes to the front and moves both other rows, which one reset announces.
        QCOMPARE(resets.count(), 1);

        QVERIFY(m_users->selectUser(indexOf("Carl")));
        QVERIFY(m_users->editUser());
        DUser *copy = editing.last().first().value<DUser *>();
        QVERIFY(copy);
        QVERIFY(copy->setValue("name", "Zed"));
        QVERIFY(m_users->endUserEdition(&ok));
        QVERIFY(ok);
        QCOMPARE(names(), (QStringList { "Abe", "Fred", "Zed" }));
        // Carl, renamed Zed, leaves the middle row for the last, and Fred moves up; that is the
        // second reset.
        QCOMPARE(resets.count(), 2);

        // An edition that moves no row resets nothing.
        QVERIFY(m_users->selectUser(indexOf("Zed")));
        QVERIFY(m_users->editUser());
        // Each edition hands out a record of its own, so the pointer is taken again from the
        // latest signal.
        copy = editing.last().first().value<DUser *>();
        QVERIFY(copy->setValue("name", "Zoe"));
        QVERIFY(m_users->endUserEdition(&ok));
        // Zoe still comes after Fred, so the order is the same as before and the count stays at 2.
        QCOMPARE(resets.count(), 2);
    }

    void lastUserManagerCannotBeDeleted()
    {
        load({ user("Fred", "1", "F"), user("Gina", "2", "F", QString(), QDate::currentDate().addDays(30)) });
        QVERIFY(m_users->loginFromId("2"));
        QVERIFY(m_users->selectUser(indexOf("Fred")));
        QVERIFY(m_users->allowEdition());
        // Gina has full access too, but with an end date 30 days ahead. She does not count as a
        // replacement, because nobody could manage users after that day. Fred can still be edited.
        QVERIFY(!m_users->allowDeletion());

        load({ user("Fred", "1", "F"), user("Gina", "2", "F", QString(), QDate::currentDate().addDays(30)),
            user("Carl", "10", "C") });
        QVERIFY(m_users->loginFromId("2"));
        QVERIFY(m_users->selectUser(indexOf("Fred")));
        // Carl has the roles C and no end date. He can go on managing users, so Fred may now be
        // deleted.
        QVERIFY(m_users->allowDeletion());
        QVERIFY(m_users->removeUser());
        QCOMPARE(names(), (QStringList { "Carl", "Gina" }));
    }

    void deletionMovesTheLoggedIndex()
    {
        load({ user("Anna", "1", "F"), user("Bert", "2", "O", "b2"), user("Cleo", "3", "O", "c3"),
            user("Dirk", "4", "O") });
        QVERIFY(m_users->loginFromId("4"));
        QCOMPARE(m_users->getLoggedIndex(), 3);
        QSignalSpy changed(m_users.get(), &DUsers::loggedUserChanged);
        // delUser() takes a row and does not ask for the rights that removeUser() needs: Dirk has
        // the roles O, and Anna was the one user with full access.
        QVERIFY(m_users->delUser(0));
        QCOMPARE(names(), (QStringList { "Bert", "Cleo", "Dirk" }));
        // Dirk was at row 3 and the deleted row was above him, so the logged index drops to 2. The
        // same user stays logged in, hence no signal.
        QCOMPARE(m_users->getLoggedIndex(), 2);
        QCOMPARE(m_users->loggedUser()->getName(), QStringLiteral("Dirk"));
        QCOMPARE(changed.count(), 0);
        // Badge and number must lead to the rows as they are after the deletion: c3 is now at row
        // 1 and number 2 at row 0.
        QVERIFY(m_users->loginFromNfc("c3"));
        QCOMPARE(m_users->loggedUser()->getName(), QStringLiteral("Cleo"));
        QVERIFY(m_users->loginFromId("2"));
        QCOMPARE(m_users->loggedUser()->getName(), QStringLiteral("Bert"));

        QVERIFY(m_users->delUser(0));
        // Bert was logged in at row 0, so deleting that row ends his login and announces an empty
        // name.
        QCOMPARE(changed.last().first().toString(), QString());
        QVERIFY(!m_users->loggedUser());
    }

    void invalidSelectionClearsTheSelection_data()
    {
        QTest::addColumn<int>("index");
        // -1 stands for no selection, so -2 is the first invalid index below it. With two users,
        // the rows are 0 and 1 and 2 is the first past the end.
        QTest::newRow("below -1") << -2;
        QTest::newRow("past the end") << 2;
    }

    void invalidSelectionClearsTheSelection()
    {
        QFETCH(int, index);
        load({ user("Fred", "1", "F"), user("Carl", "10", "C") });
        QVERIFY(m_users->loginFromId("1"));
        QVERIFY(m_users->selectUser(indexOf("Carl")));
        QSignalSpy selected(m_users.get(), &DUsers::selectedUserChanged);
        QSignalSpy editing(m_users.get(), &DUsers::sigEditingUser);
        QVERIFY(m_users->selectUser(indexOf("Carl")));
        // Selecting the row that is already selected announces nothing.
        QCOMPARE(selected.count(), 0);

        QVERIFY(!m_users->selectUser(index));
        // A refused index does not keep the earlier selection: it is cleared and announced once.
        // With no edition open, sigEditingUser stays silent.
        QCOMPARE(m_users->getSelectedIndex(), -1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(editing.count(), 0);

        QVERIFY(m_users->selectUser(indexOf("Carl")));
        QVERIFY(m_users->editUser());
        QVERIFY(!m_users->selectUser(index));
        // With an edition open, the refused index closes it as well: the first signal gave the
        // copy, the second a null pointer.
        QCOMPARE(editing.count(), 2);
        QCOMPARE(editing.last().first().value<DUser *>(), nullptr);
    }

    void badgeOnlyUsersCanAllBeDeleted()
    {
        load({ user("Fred", "1", "F"), user("Nina", QString(), "O", "n1"), user("Otto", QString(), "O", "o1") });
        // Otto and Nina both have no number, so a deletion cannot use the number to tell one from
        // the other.
        QVERIFY(m_users->delUser(indexOf("Otto")));
        QVERIFY(m_users->delUser(indexOf("Nina")));
        QCOMPARE(names(), QStringList { "Fred" });
    }

    void saveAndReload()
    {
        load({ user("Fred", "1", "F"), user("Alice", "100", "O") });
        QJsonObject settings { { "users", "previous" } };
        QVERIFY(m_users->saveUsers(settings));
        const QJsonArray saved = settings.value("users").toArray();
        QCOMPARE(saved.size(), 2);
        // Fred was loaded first, but the list is saved in name order, in place of the earlier
        // content of "users".
        QCOMPARE(saved.first().toObject().value("name").toString(), QStringLiteral("Alice"));

        DUsers empty;
        QJsonObject untouched { { "users", "previous" } };
        // An empty list is not saved and the member keeps its content, so a list that was never
        // loaded cannot wipe the stored users.
        QVERIFY(!empty.saveUsers(untouched));
        QCOMPARE(untouched.value("users").toString(), QStringLiteral("previous"));
    }
};

QTEST_GUILESS_MAIN(TestDUsers)
#include "tst_d_users.moc"
