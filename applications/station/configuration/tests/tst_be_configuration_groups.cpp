// The user groups back-end over the real access control: refusals with
// their texts (the logged user's rights included), the users following
// their group, and the built-in groups restored, read back from the users
// file of a temporary station.
#include <station/configuration/tests/admin_access_fixture.h>
#include <station/configuration/administration/be_configuration_groups.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using AdminTest::userNamed;

// The class drives BeConfigurationGroups through its public calls and checks each outcome on three
// sides: the back-end's own properties and signals, the users held by the access control manager,
// and for some cases the file saved by the station. Qt Test runs the private slots as test
// functions, and pairs refusals_data() with refusals() by name, so both must be renamed together.
class TestBeConfigurationGroups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and around each row of
    // refusals(), so no case sees the groups changed by another.
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void withdrawFullAccessFromOneOfTwoAdminGroups();
    void withdrawOwnRightReachesEveryMember();
    void grantAppendsTheLetter();
    void deleteMovesTheUsersFirst();
    void restoreFactoryDefaults();
    void withoutAccessControl();

private:
    // Selects by exact, case-sensitive name. An unknown name gives index -1, and the comparison of
    // the selected name then makes the helper return false, so callers wrap it in QVERIFY instead
    // of going on with the wrong group.
    bool select(const QString &name)
    {
        m_groups->setSelectedGroupIndex(m_groups->groupsNames().indexOf(name));
        return m_groups->selectedGroupName() == name;
    }
    // Looks the id up in the current model and returns an empty string when no group has that
    // name. Call it again after a restore, since a group of the same name may then have another
    // id.
    QString groupId(const QString &name) const
    {
        for (const QVariant &group : m_groups->groupsModel()) {
            if (group.toMap().value("name").toString() == name)
                return group.toMap().value("id").toString();
        }
        return QString();
    }

    // The declaration order matters: members are destroyed in reverse, so the back-end goes before
    // the manager it was given as a raw pointer, and the station goes last.
    std::unique_ptr<AdminTest::AdminStation> m_station;
    std::unique_ptr<AccessControlManager> m_manager;
    std::unique_ptr<BeConfigurationGroups> m_groups;
};

void TestBeConfigurationGroups::init()
{
    m_station = std::make_unique<AdminTest::AdminStation>();
    // No user is logged in here. Each test picks its own with setUserFromId(), which is what lets
    // the "nobody" rows run with no rights.
    m_manager = std::make_unique<AccessControlManager>(QString());
    QVERIFY(m_station->loadInto(m_manager.get()));
    m_groups = std::make_unique<BeConfigurationGroups>(m_manager.get());
    QCOMPARE(m_groups->selectedGroupIndex(), 0);
    // The 17 labels fix the valid right indexes at 0 to 16. The tests rely on three of them: 2 is
    // M, 13 is Q and 16 is F, so reordering the rights list breaks them.
    QCOMPARE(m_groups->rightsLabels().size(), 17);
}

void TestBeConfigurationGroups::cleanup()
{
    // Same order as the members' destruction: the user of the manager first, then the manager,
    // then the station.
    m_groups.reset();
    m_manager.reset();
    m_station.reset();
}

// Every refusal leaves the group list as it was and says why.
void TestBeConfigurationGroups::refusals_data()
{
    // An empty loggedUser means nobody logs in. The argument depends on the operation: a right
    // letter, a right index as text, a group name or the id of the reassignment group.
    QTest::addColumn<QString>("loggedUser");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");

    QTest::newRow("last admin group loses F") << "admin" << "Administrator" << "toggle" << "F"
                                              << "Cannot remove full access from the last admin group";
    // C and G are protected in the logged user's own group, but other letters are not:
    // withdrawOwnRightReachesEveryMember() removes M from the same group with the same user.
    QTest::newRow("own group loses C") << "meth1" << "Methods" << "toggle" << "C"
                                       << "Cannot remove this right from your own group";
    QTest::newRow("own group loses G") << "meth1" << "Methods" << "toggle" << "G"
                                       << "Cannot remove this right from your own group";
    // Operator has the id g-operator, so this asks to move its users into the group being deleted.
    // An empty id gets the same text, while an id that matches no group gets its own.
    QTest::newRow("same reassignment group") << "admin" << "Operator" << "delete" << "g-operator"
                                             << "A different reassignment group is required";
    QTest::newRow("no reassignment group") << "admin" << "Operator" << "delete" << ""
                                           << "A different reassignment group is required";
    QTest::newRow("unknown reassignment group") << "admin" << "Operator" << "delete" << "g-none"
                                                << "Reassignment group does not exist";
    QTest::newRow("admin group deleted") << "admin" << "Administrator" << "delete" << "g-operator"
                                         << "Admin group cannot be removed";
    // Names are compared without regard to case: "operator" collides with "Operator", and
    // "METHODS" below with "Methods". A name made only of spaces counts as empty.
    QTest::newRow("name used, other case") << "admin" << "Operator" << "add" << "operator" << "Group name already used";
    QTest::newRow("empty name") << "admin" << "Operator" << "add" << "   " << "Group name is empty";
    QTest::newRow("rename to a used name") << "admin" << "ORT" << "rename" << "METHODS" << "Group name already used";
    QTest::newRow("two-letter code") << "admin" << "ORT" << "toggle" << "QT" << "Invalid right code";
    // The logged user's own rights.
    QTest::newRow("nobody, add") << "" << "ORT" << "add" << "New" << "Access denied";
    QTest::newRow("nobody, rename") << "" << "ORT" << "rename" << "New" << "Access denied";
    QTest::newRow("nobody, delete") << "" << "ORT" << "delete" << "g-operator" << "Access denied";
    QTest::newRow("nobody, toggle") << "" << "ORT" << "toggle" << "Q" << "Access denied";
    QTest::newRow("nobody, toggle at index") << "" << "ORT" << "toggleAt" << "13" << "Access denied";
    QTest::newRow("nobody, restore") << "" << "ORT" << "restore" << "" << "Access denied";
    QTest::newRow("operator, add") << "op1" << "ORT" << "add" << "New" << "Access denied";
    QTest::newRow("operator, rename") << "op1" << "ORT" << "rename" << "New" << "Access denied";
    QTest::newRow("operator, delete") << "op1" << "ORT" << "delete" << "g-operator" << "Access denied";
    QTest::newRow("operator, toggle") << "op1" << "ORT" << "toggle" << "Q" << "Access denied";
    QTest::newRow("operator, toggle at index") << "op1" << "ORT" << "toggleAt" << "13" << "Access denied";
    QTest::newRow("operator, restore") << "op1" << "ORT" << "restore" << "" << "Access denied";
    // The keeper holds G but not F. That is enough to grant Q to ORT, as grantAppendsTheLetter()
    // shows, but not to touch F in any direction, to create a group that has it, or to restore the
    // built-in groups.
    QTest::newRow("G without F grants F") << "keeper" << "ORT" << "toggle" << "F" << "Access denied";
    QTest::newRow("G without F grants F to own group") << "keeper" << "Keeper" << "toggleAt" << "16" << "Access denied";
    // The same operation as the first row, with another user: the answer is "Access denied" and
    // not the text about the last admin group, so the user's rights are checked before the state
    // of the groups.
    QTest::newRow("G without F withdraws F") << "keeper" << "Administrator" << "toggle" << "F" << "Access denied";
    QTest::newRow("G without F adds an admin group") << "keeper" << "ORT" << "addAdmin" << "Admins 2" << "Access denied";
    QTest::newRow("G without F restores") << "keeper" << "ORT" << "restore" << "" << "Access denied";
}

void TestBeConfigurationGroups::refusals()
{
    QFETCH(QString, loggedUser);
    QFETCH(QString, group);
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QString, message);

    if (!loggedUser.isEmpty())
        QVERIFY(m_manager->setUserFromId(loggedUser));
    QVERIFY(select(group));
    // The snapshot and the spies are taken after the login and the selection, so that the signals
    // of these steps are not counted.
    const QVariantList before = m_groups->groupsModel();
    QSignalSpy modified(m_groups.get(), &BeConfigurationGroups::sigGroupsModified);
    QSignalSpy errorChanged(m_groups.get(), &BeConfigurationGroups::errorMessageChanged);

    // Starts as true so that a row with a misspelt operation, which matches no branch, fails at
    // QVERIFY(!result) instead of passing without a call.
    bool result = true;
    if (operation == "toggle")
        result = m_groups->toggleRight(argument);
    else if (operation == "toggleAt")
        result = m_groups->toggleRightAtIndex(argument.toInt());
    else if (operation == "delete")
        result = m_groups->deleteSelectedGroup(argument);
    else if (operation == "add")
        result = m_groups->addGroup(argument, QString());
    else if (operation == "addAdmin")
        result = m_groups->addGroup(argument, QStringLiteral("F"));
    else if (operation == "rename")
        result = m_groups->renameGroup(argument);
    else if (operation == "restore")
        result = m_groups->restoreFactoryDefaults();

    QVERIFY(!result);
    QCOMPARE(m_groups->errorMessage(), message);
    // The message was empty before the operation, so clearing it emits nothing and only setting
    // the refusal text counts: one signal.
    QCOMPARE(errorChanged.count(), 1);
    QCOMPARE(modified.count(), 0);
    QCOMPARE(m_groups->groupsModel(), before);
    QCOMPARE(m_groups->selectedGroupName(), group);

    // The next operation starts with a clear message.
    QVERIFY(!m_groups->toggleRight(QString()));
    // An empty code is refused too. The count goes from 1 to 3 because the old text is cleared (2)
    // and the new one set (3), even where both texts are equal.
    QCOMPARE(errorChanged.count(), 3);
}

void TestBeConfigurationGroups::withdrawFullAccessFromOneOfTwoAdminGroups()
{
    QVERIFY(m_manager->setUserFromId("admin"));
    QVERIFY(select("ORT"));
    QVERIFY(m_groups->canDeleteSelectedGroup());
    // Granting F makes ORT a second admin group, and an admin group cannot be deleted.
    // Administrator still holds F, which is why the withdrawal below is accepted.
    QVERIFY(m_groups->toggleRight("F"));
    QVERIFY(m_groups->isSelectedGroupAdmin());
    QVERIFY(!m_groups->canDeleteSelectedGroup());

    QSignalSpy selectionChanged(m_groups.get(), &BeConfigurationGroups::selectedGroupChanged);
    // Index 16 is F, so this undoes the toggle made by letter and brings the roles back to exactly
    // "ORT".
    QVERIFY(m_groups->toggleRightAtIndex(16));
    QCOMPARE(m_groups->selectedGroupRoles(), QStringLiteral("ORT"));
    QVERIFY(!m_groups->isSelectedGroupAdmin());
    QVERIFY(m_groups->canDeleteSelectedGroup());
    // Only a minimum is required, as one toggle may notify the selection more than once.
    QVERIFY(selectionChanged.count() >= 1);
    QVERIFY(m_groups->errorMessage().isEmpty());
}

void TestBeConfigurationGroups::withdrawOwnRightReachesEveryMember()
{
    QVERIFY(m_manager->setUserFromId("meth1"));
    QVERIFY(select("Methods"));
    QSignalSpy modified(m_groups.get(), &BeConfigurationGroups::sigGroupsModified);
    const int revision = m_groups->rightsRevision();
    QVERIFY(m_groups->isRightCheckedAtIndex(2));

    QVERIFY(m_groups->toggleRight("M"));
    // One signal for the whole operation, although the roles of several members change with the
    // group.
    QCOMPARE(modified.count(), 1);
    QVERIFY(!m_groups->isRightCheckedAtIndex(2));
    QVERIFY(m_groups->rightsRevision() > revision);
    QCOMPARE(m_groups->selectedGroupRoles(), QStringLiteral("ORJWCGSNZTQ"));
    // Users carry their own copy of the roles string, so each member must be checked: a change
    // made in the group alone would leave them with the old rights.
    for (const char *name : { "meth1", "meth2" })
        QCOMPARE(userNamed(m_manager.get(), name)->getRoles(), QStringLiteral("ORJWCGSNZTQ"));
    // The logged user loses the right at once, without a new login.
    QVERIFY(!m_manager->isLoggedUserAllowed("M"));

    // What the configuration saves.
    QVERIFY(m_station->saveFrom(m_manager.get()));
    QCOMPARE(m_station->storedUser("meth2").value("roles").toString(), QStringLiteral("ORJWCGSNZTQ"));
}

void TestBeConfigurationGroups::grantAppendsTheLetter()
{
    QVERIFY(m_manager->setUserFromId("keeper"));
    QVERIFY(select("ORT"));
    QVERIFY(m_groups->toggleRightAtIndex(13));
    // The new letter goes at the end and the existing order is kept: "ORT" becomes "ORTQ".
    QCOMPARE(m_groups->selectedGroupRoles(), QStringLiteral("ORTQ"));
    const QVariantMap q = m_groups->rightsModel().at(13).toMap();
    QCOMPARE(q.value("code").toString(), QStringLiteral("Q"));
    QVERIFY(q.value("checked").toBool());
    QCOMPARE(q.value("description").toString(), QStringLiteral("Right_Quit_Application"));
    // The description follows the first letter, so "QX" reads as Q, whereas toggleRight() refuses
    // a two-letter code. A code with no known right comes back unchanged.
    QCOMPARE(m_groups->getRightDescription("QX"), QStringLiteral("Right_Quit_Application"));
    QCOMPARE(m_groups->getRightDescription("X"), QStringLiteral("X"));
}

void TestBeConfigurationGroups::deleteMovesTheUsersFirst()
{
    QVERIFY(m_manager->setUserFromId("admin"));
    QVERIFY(select("Operator"));
    QCOMPARE(m_groups->countUsersInSelectedGroup(), 3);
    const QVariantList candidates = m_groups->getReassignCandidates();
    QCOMPARE(candidates.size(), 6);
    QCOMPARE(candidates.first().toMap().value("name").toString(), QStringLiteral("Administrator"));
    QSignalSpy modified(m_groups.get(), &BeConfigurationGroups::sigGroupsModified);

    QVERIFY(m_groups->deleteSelectedGroup(groupId("ORT")));
    QCOMPARE(modified.count(), 1);
    QVERIFY(!m_groups->groupsNames().contains("Operator"));
    QVERIFY(m_station->saveFrom(m_manager.get()));
    for (const char *name : { "op1", "op2", "op3" }) {
        // Both fields must follow: the id of the new group and its roles, read from the saved file
        // and not from memory.
        QCOMPARE(m_station->storedUser(name).value("groupId").toString(), QStringLiteral("g-ort"));
        QCOMPARE(m_station->storedUser(name).value("roles").toString(), QStringLiteral("ORT"));
    }
}

void TestBeConfigurationGroups::restoreFactoryDefaults()
{
    // No translation is installed: the built-in names are their identifiers.
    QVERIFY(m_manager->setUserFromId("admin"));
    // The added group takes the name of a built-in one but has no rights, so the "ORTQ" found
    // after the restore can only come from the built-in group.
    QVERIFY(m_groups->addGroup("DAppData_Controller", QString()));
    QCOMPARE(m_groups->selectedGroupName(), QStringLiteral("DAppData_Controller"));
    const QString formerId = groupId("DAppData_Controller");
    QSignalSpy modified(m_groups.get(), &BeConfigurationGroups::sigGroupsModified);

    QVERIFY(m_groups->restoreFactoryDefaults());
    QCOMPARE(modified.count(), 1);
    DGroups *groups = m_manager->getUserGroups();
    QCOMPARE(groups->count(), 6);
    QCOMPARE(m_groups->selectedGroupName(), QStringLiteral("DAppData_Controller"));
    QCOMPARE(m_groups->selectedGroupRoles(), QStringLiteral("ORTQ"));
    // The selection is found again by name, while the id differs: the group was replaced, not
    // kept. An id stored before a restore must not be used after it.
    QVERIFY(groupId("DAppData_Controller") != formerId);

    QCOMPARE(userNamed(m_manager.get(), "checker")->getGroupId(), groupId("DAppData_Controller"));
    QCOMPARE(userNamed(m_manager.get(), "checker")->getRoles(), QStringLiteral("ORTQ"));
    QCOMPARE(userNamed(m_manager.get(), "op2")->getGroupId(), groupId("DAppData_Operator"));
    QCOMPARE(userNamed(m_manager.get(), "admin")->getGroupId(), groupId("DAppData_Administrator"));
    // No group holds "P": the default group, never the administrator group.
    QCOMPARE(userNamed(m_manager.get(), "param")->getGroupId(), groupId("DAppData_Operator"));
    QCOMPARE(userNamed(m_manager.get(), "param")->getRoles(), QStringLiteral("O"));
    QVERIFY(m_station->saveFrom(m_manager.get()));
    QCOMPARE(m_station->stored().value("userGroups").toArray().size(), 6);

    // A selected name that no built-in group has gives the first row.
    QVERIFY(m_groups->addGroup("Line 4", QString()));
    QVERIFY(m_groups->restoreFactoryDefaults());
    QCOMPARE(m_groups->selectedGroupIndex(), 0);
}

void TestBeConfigurationGroups::withoutAccessControl()
{
    // The cast gives the null pointer the manager's type, so the constructor used is the one
    // init() calls.
    BeConfigurationGroups groups(static_cast<AccessControlManager *>(nullptr));
    // Without a manager the index is -1, not the 0 that init() expects, and the read-only calls
    // answer with empty values.
    QCOMPARE(groups.selectedGroupIndex(), -1);
    QVERIFY(groups.groupsNames().isEmpty());
    QCOMPARE(groups.countUsersInSelectedGroup(), 0);
    QVERIFY(!groups.canEditSelectedGroup());
    QVERIFY(!groups.addGroup("A", QString()));
    // Here the missing manager is reported instead of "Access denied", so that check comes before
    // the one on the user's rights.
    QCOMPARE(groups.errorMessage(), QStringLiteral("Internal error: no groups manager"));
    QVERIFY(!groups.restoreFactoryDefaults());
    QCOMPARE(groups.errorMessage(), QStringLiteral("Internal error: no groups manager"));
}

// Generates main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBeConfigurationGroups)
#include "tst_be_configuration_groups.moc"
