// The user groups page as an administrator uses it, over the real access
// control of the process: the group list, the rights' check boxes, the
// name popup and the reassignment popup, and the refusals shown on the
// error line when the logged user lacks the rights.
#include <station/configuration/tests/admin_page_fixture.h>
#include <access_management/d_groups.h>

#include <QQmlProperty>

using AdminTest::userNamed;

// Every test starts from the users and groups that resetUsers() puts back, opens the page with
// showGroups() and usually picks a group with selectGroup(), since the rights and buttons act on
// the selected group. Input goes in through the page's items. The result is read from the backend
// and from manager(), and changeMarks() tells whether the page reported a change. Page updates may
// lag behind a click, so the tests wait for the visible effect before they read the rest.
class TestConfigurationGroups : public AdminPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startAdminStation(); }
    void init() { resetUsers(); }
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopStation(); }

    void grantARightByItsCheckBox();
    void addAndRenameThroughThePopup();
    void deleteWithReassignment();
    void refusalsShowOnTheErrorLine_data();
    void refusalsShowOnTheErrorLine();

private:
    bool opened(const char *name) const { return pagePopupOpened(name); }
    QStringList names() const { return backend()->property("groupsNames").toStringList(); }
    // The rights come as a string of letters: "ORT" becomes "ORTQ" once the right to quit is
    // granted.
    QString selectedRoles() const { return backend()->property("selectedGroupRoles").toString(); }

    // Finds the row by the group's place in names(), so the list must show the groups in that same
    // order. Returns false for an unknown name, a failed click or a selection that does not arrive
    // within five seconds; callers wrap it in QVERIFY.
    bool selectGroup(const QString &name)
    {
        const int row = names().indexOf(name);
        QQuickItem *rowItem = item(QStringLiteral("groupRow") + QString::number(row));
        // An unknown name gives row -1, which is tested first so that click() is not reached with
        // the item looked up for it.
        if (row < 0 || !click(rowItem))
            return false;
        return QTest::qWaitFor([&] { return backend()->property("selectedGroupName").toString() == name; }, 5000);
    }

    QQuickItem *showGroups() { return showAdminPage(QStringLiteral("ConfigurationGroups.qml"), QSize(1600, 1500)); }
};

void TestConfigurationGroups::grantARightByItsCheckBox()
{
    QVERIFY(showGroups());
    // This group is named after the letters of its rights, so "ORT" is a name here and a set of
    // rights in the checks below.
    QVERIFY(selectGroup(QStringLiteral("ORT")));
    QQuickItem *quit = item(QStringLiteral("rightCheck13"));
    QVERIFY(quit);
    QTRY_VERIFY(!quit->property("checked").toBool());
    QCOMPARE(item(QStringLiteral("rightLabel13"))->property("text").toString(), QStringLiteral("Right_Quit_Application"));

    QVERIFY(click(quit));
    QTRY_VERIFY(quit->property("checked").toBool());
    QCOMPARE(selectedRoles(), QStringLiteral("ORTQ"));
    QCOMPARE(changeMarks(), 1);

    // A click on the label withdraws it again.
    QVERIFY(click(item(QStringLiteral("rightLabel13"))));
    QTRY_VERIFY(!quit->property("checked").toBool());
    QCOMPARE(selectedRoles(), QStringLiteral("ORT"));
    QCOMPARE(changeMarks(), 2);
    // A granted and a withdrawn right both leave the error line hidden.
    QVERIFY(!item(QStringLiteral("groupsErrorLine"))->isVisible());
}

void TestConfigurationGroups::addAndRenameThroughThePopup()
{
    QVERIFY(showGroups());
    QVERIFY(click(item(QStringLiteral("addGroupButton"))));
    QTRY_VERIFY(opened("editPopup"));
    QCOMPARE(item(QStringLiteral("groupEditTitle"))->property("text").toString(), QStringLiteral("PopupGroupEdit_New_group"));
    QQuickItem *save = item(QStringLiteral("groupEditSaveButton"));
    QVERIFY(!save->isEnabled());
    // Typed keys go to the item with focus, so typing must wait until the popup has given it to
    // the field.
    QTRY_VERIFY(item(QStringLiteral("groupNameField"))->hasActiveFocus());
    typeText(QStringLiteral("  "));
    QVERIFY(!save->isEnabled());
    typeText(QStringLiteral("Line 4 "));
    QTRY_VERIFY(save->isEnabled());
    QVERIFY(click(save));
    QTRY_VERIFY(!opened("editPopup"));
    QCOMPARE(backend()->property("selectedGroupName").toString(), QStringLiteral("Line 4"));
    // A new group starts without any right.
    QCOMPARE(selectedRoles(), QString());
    QCOMPARE(changeMarks(), 1);
    QTRY_COMPARE(item(QStringLiteral("groupsList"))->property("currentIndex").toInt(), names().indexOf("Line 4"));

    // Renaming starts from the current name; Return validates.
    QVERIFY(click(item(QStringLiteral("editGroupButton"))));
    QTRY_VERIFY(opened("editPopup"));
    QCOMPARE(item(QStringLiteral("groupEditTitle"))->property("text").toString(),
        QStringLiteral("PopupGroupEdit_Rename_group"));
    QQuickItem *field = item(QStringLiteral("groupNameField"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("Line 4"));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    // Differs from the existing "Operator" only in case, which must be enough for a refusal.
    typeText(QStringLiteral("operator"));
    pressKey(Qt::Key_Return);
    QTRY_VERIFY(!opened("editPopup"));
    // The name is taken, whatever its case: the popup closes and the line says why.
    QTRY_COMPARE(item(QStringLiteral("groupsErrorLine"))->property("text").toString(), QStringLiteral("Group name already used"));
    QVERIFY(names().contains(QStringLiteral("Line 4")));
    // Still the one mark from adding the group; the refused renaming adds none.
    QCOMPARE(changeMarks(), 1);

    // Escape closes without a change.
    QVERIFY(click(item(QStringLiteral("editGroupButton"))));
    QTRY_VERIFY(opened("editPopup"));
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!opened("editPopup"));
    QCOMPARE(changeMarks(), 1);
}

void TestConfigurationGroups::deleteWithReassignment()
{
    QVERIFY(showGroups());
    QVERIFY(selectGroup(QStringLiteral("Administrator")));
    // The administrators' group cannot be deleted, so its button is off; selecting "Operator" must
    // turn it on again.
    QTRY_VERIFY(!item(QStringLiteral("deleteGroupButton"))->isEnabled());
    QVERIFY(selectGroup(QStringLiteral("Operator")));
    QTRY_VERIFY(item(QStringLiteral("deleteGroupButton"))->isEnabled());

    QVERIFY(click(item(QStringLiteral("deleteGroupButton"))));
    QTRY_VERIFY(opened("reassignPopup"));
    QCOMPARE(item(QStringLiteral("reassignGroupName"))->property("text").toString(),
        QStringLiteral("PopupGroupReassign_Group_to_delete \"Operator\""));
    // The three users are op1, op2 and op3, whose rights are checked at the end.
    QCOMPARE(item(QStringLiteral("reassignUsersCount"))->property("text").toString(),
        QStringLiteral("PopupGroupReassign_Affected_users 3"));
    QQuickItem *candidates = item(QStringLiteral("reassignCandidates"));
    QCOMPARE(candidates->property("currentIndex").toInt(), 0);
    QCOMPARE(candidates->property("currentText").toString(), QStringLiteral("Administrator"));
    // The candidates hold every other group; choose "ORT".
    const QVariantList offered = pagePopup("reassignPopup")->property("candidates").toList();
    int ort = -1;
    for (int i = 0; i < offered.size(); ++i)
        ort = offered.at(i).toMap().value("name").toString() == QLatin1String("ORT") ? i : ort;
    // Zero would be "Administrator", which is already selected. A higher index makes sure that the
    // choice below really changes something.
    QVERIFY(ort > 0);
    // Sets the index directly instead of opening the list; write() returns false if the property
    // cannot be set.
    QVERIFY(QQmlProperty::write(candidates, QStringLiteral("currentIndex"), ort));

    QVERIFY(click(item(QStringLiteral("reassignDeleteButton"))));
    QTRY_VERIFY(!opened("reassignPopup"));
    QVERIFY(!names().contains(QStringLiteral("Operator")));
    // Deleting the group and moving its three users counts as one change.
    QCOMPARE(changeMarks(), 1);
    // The users now carry the rights of the chosen group, not those of the deleted one.
    for (const char *name : { "op1", "op2", "op3" })
        QCOMPARE(userNamed(manager(), name)->getRoles(), QStringLiteral("ORT"));
}

void TestConfigurationGroups::refusalsShowOnTheErrorLine_data()
{
    QTest::addColumn<QString>("loggedUser");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");

    QTest::newRow("operator toggles a right") << "op1" << "ORT" << "rightCheck13" << "Access denied";
    QTest::newRow("operator restores") << "op1" << "ORT" << "restoreGroupsButton" << "Access denied";
    // rightCheck16 is the full access box: here a user without that right tries to grant it, and
    // in the last row the administrator tries to take it from the last group that has it.
    QTest::newRow("G without F grants F") << "keeper" << "Keeper" << "rightCheck16" << "Access denied";
    QTest::newRow("G without F restores") << "keeper" << "ORT" << "restoreGroupsButton" << "Access denied";
    QTest::newRow("own group loses G") << "meth1" << "Methods" << "rightCheck6"
                                       << "Cannot remove this right from your own group";
    QTest::newRow("last admin group loses F") << "admin" << "Administrator" << "rightCheck16"
                                              << "Cannot remove full access from the last admin group";
}

void TestConfigurationGroups::refusalsShowOnTheErrorLine()
{
    QFETCH(QString, loggedUser);
    QFETCH(QString, group);
    QFETCH(QString, button);
    QFETCH(QString, message);

    // The user is switched before the page opens, so the page comes up for the user named in the
    // row.
    QVERIFY(manager()->setUserFromId(loggedUser));
    QVERIFY(showGroups());
    QVERIFY(selectGroup(group));
    // A copy of all groups with their rights, so a change to any group shows up, not just one to
    // the selected group.
    const QVariantList before = manager()->getUserGroups()->getUsersGroupsModel();
    QQuickItem *target = item(button);
    QVERIFY(target);
    const bool checkedBefore = target->property("checked").toBool();

    QVERIFY(click(target));
    QQuickItem *errorLine = item(QStringLiteral("groupsErrorLine"));
    // Once the message is visible the click has been handled, so the checks for "nothing changed"
    // do not pass merely by running too early.
    QTRY_VERIFY(errorLine->isVisible());
    QCOMPARE(errorLine->property("text").toString(), message);
    QCOMPARE(manager()->getUserGroups()->getUsersGroupsModel(), before);
    // The click may have flipped the box on screen; after a refusal it must again show what is
    // stored.
    QCOMPARE(target->property("checked").toBool(), checkedBefore);
    QCOMPARE(changeMarks(), 0);
}

QTEST_MAIN(TestConfigurationGroups)
#include "tst_configuration_groups.moc"
