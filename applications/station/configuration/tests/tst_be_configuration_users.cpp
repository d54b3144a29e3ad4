// The users back-end over the real user list (additions, editions,
// refusals, the selection after a commit), and the validity date
// back-end over the real configuration's date format.
#include <station/configuration/tests/admin_access_fixture.h>
#include <station/configuration/administration/be_configuration_users.h>
#include <station/configuration/administration/be_validity_date_selector.h>
#include <station/configuration/tests/configuration_page_fixture.h>
#include <core/d_app_data.h>

#include <QSignalSpy>

using AdminTest::userNamed;

// Each test gets its own admin data, manager and back-end from init(), so users changed by one
// test are gone in the next. The station itself is started once and shared, which is why the
// validity date tests set the formats they need before they build a selector.
class TestBeConfigurationUsers : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void init();
    void cleanup();
    void cleanupTestCase() { stopStation(); }

    void addedUserIsSelected_data();
    void addedUserIsSelected();
    void editedUserStaysSelectedAfterRename();
    void abortChangesNothing();
    void refusedDeletion();
    void deletion();
    void withoutAccessControl();

    void validityDate_data();
    void validityDate();
    void validityDateWrites();

private:
    // Starts an addition and returns the user that sigEditUser carried, or nullptr when addUser()
    // emitted nothing. The spy lives only in this call, so the signal has to come before addUser()
    // returns. The result is a plain pointer that callers fill in and must not delete.
    DUser *startAddition()
    {
        QSignalSpy editing(m_users.get(), &BeConfigurationUsers::sigEditUser);
        m_users->addUser();
        return editing.isEmpty() ? nullptr : editing.last().at(0).value<DUser *>();
    }

    // Members are destroyed in reverse order, so the back-end goes before the manager it was built
    // on. Keep this order when adding one.
    std::unique_ptr<AdminTest::AdminStation> m_admin;
    std::unique_ptr<AccessControlManager> m_manager;
    std::unique_ptr<BeConfigurationUsers> m_users;
};

void TestBeConfigurationUsers::init()
{
    m_admin = std::make_unique<AdminTest::AdminStation>();
    m_manager = std::make_unique<AccessControlManager>(QString());
    QVERIFY(m_admin->loadInto(m_manager.get()));
    // refusedDeletion() relies on this login: "admin" is the one user it expects to be protected.
    QVERIFY(m_manager->setUserFromId("admin"));
    m_users = std::make_unique<BeConfigurationUsers>(m_manager.get());
    QCOMPARE(m_users->currentIndex(), -1);
}

void TestBeConfigurationUsers::cleanup()
{
    // The back-end is built on the manager's raw pointer, so it has to go first.
    m_users.reset();
    m_manager.reset();
    m_admin.reset();
}

// The list is in name order: the new user is found again wherever it lands.
void TestBeConfigurationUsers::addedUserIsSelected_data()
{
    QTest::addColumn<QString>("name");

    // With "zoe" the rows of the other users stay as they were; with "aaron" they all move down by
    // one, so a row remembered from before the commit would point at the wrong user.
    QTest::newRow("sorts last") << "zoe";
    QTest::newRow("sorts first") << "aaron";
}

void TestBeConfigurationUsers::addedUserIsSelected()
{
    QFETCH(QString, name);

    DUser *user = startAddition();
    QVERIFY(user);
    // A user still being added has no id yet.
    QVERIFY(user->getId().isEmpty());
    QVERIFY(user->setValue(DAppData::C_ModelKeyName, name));
    QVERIFY(user->setValue(DAppData::C_ModelKeyNumber, QString(name + QStringLiteral("-7"))));
    QVERIFY(user->setGroupId("g-ort"));
    // What the popup's validity field reports as it opens.
    QVERIFY(user->updateValidityDate(QDate::currentDate(), true));
    QVERIFY(user->isValidUser());
    // Both spies start after the fields are filled in, so they count what the commit emits and
    // nothing from the preparation.
    QSignalSpy done(m_users.get(), &BeConfigurationUsers::sigEditionDone);
    QSignalSpy current(m_users.get(), &BeConfigurationUsers::currentUserChanged);

    m_users->validEdition();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    // Only a lower bound: the selection may be announced more than once while the list changes.
    QVERIFY(current.count() >= 1);
    QVERIFY(m_users->currentIndex() >= 0);
    QCOMPARE(m_manager->users()->selectedUser()->getName(), name);
    QVERIFY(m_users->isCurrentUserEditable());

    // Saves and reads the stored record back, so the check covers what is written and not just the
    // list in memory.
    QVERIFY(m_admin->saveFrom(m_manager.get()));
    QCOMPARE(m_admin->storedUser(name).value("groupId").toString(), QStringLiteral("g-ort"));
}

void TestBeConfigurationUsers::editedUserStaysSelectedAfterRename()
{
    // This is a reference to the model's own list, so it follows later changes without being
    // fetched again.
    const QList<QSharedPointer<DUser>> &users = m_manager->users()->getUsersModel()->m_items;
    const int row = users.indexOf(userNamed(m_manager.get(), "op1"));
    m_users->selectUser(row);
    QCOMPARE(m_users->currentIndex(), row);
    QSignalSpy editing(m_users.get(), &BeConfigurationUsers::sigEditUser);
    m_users->editUser();
    QCOMPARE(editing.count(), 1);
    // The edit goes into the object the signal carries; validEdition() then brings it into the
    // list.
    DUser *copy = editing.first().at(0).value<DUser *>();
    QVERIFY(copy);
    QVERIFY(copy->setValue(DAppData::C_ModelKeyName, QStringLiteral("aaa operator")));

    m_users->validEdition();
    // "aaa operator" sorts ahead of "op1", so the user may have left its former row. The check
    // therefore goes by the selected user's name and not by row.
    QCOMPARE(m_manager->users()->selectedUser()->getName(), QStringLiteral("aaa operator"));
}

void TestBeConfigurationUsers::abortChangesNothing()
{
    DUser *user = startAddition();
    QVERIFY(user);
    QVERIFY(user->setValue(DAppData::C_ModelKeyName, QStringLiteral("ghost")));
    // Counted while the addition is still open: an equal length after the abort shows that the
    // pending user was never counted in the list.
    const int count = m_manager->users()->getUsersModel()->length();
    QSignalSpy done(m_users.get(), &BeConfigurationUsers::sigEditionDone);

    m_users->abortEdition();
    QCOMPARE(done.count(), 1);
    // The signal's argument separates the outcomes: true after a commit, false after an abort or a
    // refusal.
    QCOMPARE(done.first().at(0).toBool(), false);
    QCOMPARE(m_manager->users()->getUsersModel()->length(), count);
    QVERIFY(!userNamed(m_manager.get(), "ghost"));
}

void TestBeConfigurationUsers::refusedDeletion()
{
    // Nobody deletes the logged-in user.
    const QList<QSharedPointer<DUser>> &users = m_manager->users()->getUsersModel()->m_items;
    m_users->selectUser(users.indexOf(userNamed(m_manager.get(), "admin")));
    QVERIFY(!m_users->isCurrentUserDeletable());
    // Has to be a copied number, since users is the live list and would change along with a
    // deletion.
    const int count = users.size();
    QSignalSpy error(m_users.get(), &BeConfigurationUsers::sigErrorMessage);
    QSignalSpy done(m_users.get(), &BeConfigurationUsers::sigEditionDone);

    m_users->deleteUser();
    // A refused deletion still ends with sigEditionDone, carrying false, and reports its reason
    // separately through sigErrorMessage and errorMessage().
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toBool(), false);
    QCOMPARE(error.count(), 1);
    QCOMPARE(m_users->errorMessage(), QStringLiteral("FeatureCode_Invalid_data"));
    QCOMPARE(users.size(), count);
}

void TestBeConfigurationUsers::deletion()
{
    const QList<QSharedPointer<DUser>> &users = m_manager->users()->getUsersModel()->m_items;
    m_users->selectUser(users.indexOf(userNamed(m_manager.get(), "op3")));
    QVERIFY(m_users->isCurrentUserDeletable());
    QSignalSpy done(m_users.get(), &BeConfigurationUsers::sigEditionDone);
    m_users->deleteUser();
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(!userNamed(m_manager.get(), "op3"));
    // After a deletion nothing is selected; the selection does not pass to a neighbouring row.
    QCOMPARE(m_users->currentIndex(), -1);
}

void TestBeConfigurationUsers::withoutAccessControl()
{
    // The cast gives the null pointer its type, so the choice of constructor does not depend on
    // what other pointers one might accept.
    BeConfigurationUsers users(static_cast<AccessControlManager *>(nullptr));
    QSignalSpy done(&users, &BeConfigurationUsers::sigEditionDone);
    users.addUser();
    users.validEdition();
    users.deleteUser();
    // Without a manager the three actions return silently: not even a false sigEditionDone is
    // emitted, so a caller must not wait for one.
    QCOMPARE(done.count(), 0);
    QCOMPARE(users.usersModel(), nullptr);
    QCOMPARE(users.currentIndex(), -1);
    QVERIFY(!users.isCurrentUserEditable());
    QVERIFY(users.errorMessage().isEmpty());
}

void TestBeConfigurationUsers::validityDate_data()
{
    // "writes" holds the texts given to setDate() in order; the other columns, apart from the
    // format, are the state expected after the last one.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<bool>("permanent");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QDate>("validityDate");
    QTest::addColumn<QString>("displayedDate");

    // validityDate() answers today until a valid date has been written.
    const QDate today = QDate::currentDate();
    QTest::newRow("new") << QStringList() << "DD/MM/YYYY" << true << "" << today << "BeValidityDateSelector_Permanent";
    QTest::newRow("valid date") << QStringList { "2031-02-28" } << "DD/MM/YYYY" << false << "2031-02-28"
                                << QDate(2031, 2, 28) << "28/02/2031";
    // Same date as the row above: the format changes the displayed text only, while date() stays
    // in year-month-day form.
    QTest::newRow("other format") << QStringList { "2031-02-28" } << "YYYY-MM-DD" << false << "2031-02-28"
                                  << QDate(2031, 2, 28) << "2031-02-28";
    // February 2031 has 28 days, so the 30th does not parse and the selector stays permanent with
    // an empty date().
    QTest::newRow("no such day") << QStringList { "2031-02-30" } << "DD/MM/YYYY" << true << "" << today
                                 << "BeValidityDateSelector_Permanent";
    // The bad second write makes the selector permanent and empties date(), yet validityDate()
    // still gives 28 February, the last valid day.
    QTest::newRow("valid, then no such day") << QStringList { "2031-02-28", "2031-02-30" } << "DD/MM/YYYY" << true << ""
                                             << QDate(2031, 2, 28) << "BeValidityDateSelector_Permanent";
    QTest::newRow("valid, then empty") << QStringList { "2031-02-28", "" } << "DD/MM/YYYY" << true << ""
                                       << QDate(2031, 2, 28) << "BeValidityDateSelector_Permanent";
}

void TestBeConfigurationUsers::validityDate()
{
    QFETCH(QStringList, writes);
    QFETCH(QString, dateFormat);
    QFETCH(bool, permanent);
    QFETCH(QString, date);
    QFETCH(QDate, validityDate);
    QFETCH(QString, displayedDate);

    configuration()->setFormats(QStringLiteral("24 h"), dateFormat);
    BeValidityDateSelector selector;
    QSignalSpy changed(&selector, &BeValidityDateSelector::dateChanged);
    for (const QString &text : writes)
        selector.setDate(text);
    // Each write here is announced once, even one that is not a date: two writes give two signals,
    // and the "new" row gives none.
    QCOMPARE(changed.count(), writes.size());
    QCOMPARE(selector.isPermanent(), permanent);
    QCOMPARE(selector.date(), date);
    QCOMPARE(selector.validityDate(), validityDate);
    QCOMPARE(selector.displayedDate(), displayedDate);
}

void TestBeConfigurationUsers::validityDateWrites()
{
    configuration()->setFormats(QStringLiteral("24 h"), QStringLiteral("DD/MM/YYYY"));
    BeValidityDateSelector selector;
    QSignalSpy changed(&selector, &BeValidityDateSelector::dateChanged);

    // An invalid day keeps the former text for a later switch back.
    selector.setDate(QStringLiteral("2031-02-28"));
    selector.setDate(QStringLiteral("2031-02-30"));
    // Leaving permanent brings back the text that the invalid write had hidden. This is the third
    // signal, after the two setDate() calls.
    selector.setPermanent(false);
    QCOMPARE(selector.date(), QStringLiteral("2031-02-28"));
    QCOMPARE(changed.count(), 3);
    // The same text again does nothing; the same date again is announced.
    selector.setDate(QStringLiteral("2031-02-28"));
    QCOMPARE(changed.count(), 3);
    selector.setValidityDate(QDate(2031, 2, 28));
    QCOMPARE(changed.count(), 4);
    // A null date is ignored: no signal, and the date already set stays.
    selector.setValidityDate(QDate());
    QCOMPARE(changed.count(), 4);
    // Permanent through the flag forgets the date.
    selector.setPermanent(true);
    // Repeating the flag does nothing, so the two calls add one signal, from 4 to 5.
    selector.setPermanent(true);
    QCOMPARE(changed.count(), 5);
    // Unlike the switch back earlier in this test, there is no text to restore: date() and the
    // displayed text are empty, and validityDate() falls back to today.
    selector.setPermanent(false);
    QCOMPARE(selector.date(), QString());
    QCOMPARE(selector.validityDate(), QDate::currentDate());
    QCOMPARE(selector.displayedDate(), QString());
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestBeConfigurationUsers)
#include "tst_be_configuration_users.moc"
