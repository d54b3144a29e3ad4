// The users page and its edit popup as an administrator uses them, over
// the real user list of the process's access control: adding, cancelling,
// a refused deletion, a badge read while the popup is open, and the
// validity field's popup.
#include <station/configuration/tests/admin_page_fixture.h>
#include <core/d_app_data.h>

#include <QQmlProperty>

using AdminTest::userNamed;

// Each test shows the page itself, edits through the popup or the list and reads the outcome from
// manager(). changeMarks() is expected to be 1 after an accepted edit and 0 after a cancelled or
// refused one.
class TestConfigurationUsers : public AdminPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startAdminStation(); }
    // The station runs through all tests while the users are reset before each, so one test may
    // delete or edit a user that another needs.
    void init() { resetUsers(); }
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopStation(); }

    void addUserAndValidate();
    void cancelChangesNothing();
    void refusedDeletionShowsOnTheErrorLine();
    void deleteByButton();
    void badgeReadWhileOpen();
    void validityField();
    void validitySelectorInit_data();
    void validitySelectorInit();

private:
    QObject *popup() const { return pagePopup("userPopup"); }
    bool popupOpened() const { return pagePopupOpened("userPopup"); }
    // Finds the row by the user object itself. Rows shift when users are added or removed, so ask
    // again after such a change instead of keeping the number; a user not in the list gives -1.
    int rowOf(const QString &name) const
    {
        return manager()->users()->getUsersModel()->m_items.indexOf(userNamed(manager(), name));
    }
    QQuickItem *listButton(const QString &name) const
    {
        // Searching below usersList keeps a button of the same name elsewhere on the page from
        // being taken.
        return StationTest::findVisualItem(item(QStringLiteral("usersList")), name);
    }
    bool selectRow(const QString &name)
    {
        const int row = rowOf(name);
        // The object name of a row ends in its index: row 2 is userRow2.
        if (!click(item(QStringLiteral("userRow") + QString::number(row))))
            return false;
        // True means that the selection has reached the backend, not just the view; the wait ends
        // after 5 seconds.
        return QTest::qWaitFor([&] { return backend()->property("currentIndex").toInt() == row; }, 5000);
    }
    QQuickItem *showUsers() { return showAdminPage(QStringLiteral("ConfigurationUsers.qml"), QSize(1600, 1200)); }
    // Chooses the group \a name in the popup's group box, as a pick in its list does.
    bool chooseGroup(const QString &name)
    {
        QQuickItem *box = item(QStringLiteral("userGroupBox"));
        const QVariantList groups = manager()->getAssignableGroups();
        // The index in the assignable groups is used as the index in the box, so both must list
        // the groups in the same order. A group that may not be assigned gives false.
        for (int i = 0; i < groups.size(); ++i) {
            if (groups.at(i).toMap().value(QStringLiteral("name")).toString() == name) {
                // Setting currentIndex from code does not emit activated, which a combo box keeps
                // for a pick by the user, so the signal is raised by hand. The index goes first so
                // that a handler finds it already set.
                return QQmlProperty::write(box, QStringLiteral("currentIndex"), i)
                    && QMetaObject::invokeMethod(box, "activated", Q_ARG(int, i));
            }
        }
        return false;
    }
};

void TestConfigurationUsers::addUserAndValidate()
{
    QVERIFY(showUsers());
    const int count = manager()->users()->getUsersModel()->length();
    QVERIFY(click(listButton(QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    QCOMPARE(item(QStringLiteral("userPopupTitle"))->property("text").toString(), QStringLiteral("PopupUserSelect_Add_user"));
    QQuickItem *ok = item(QStringLiteral("userOkButton"));
    // An empty form cannot be accepted; the button is expected to become enabled once name, number
    // and group are given.
    QVERIFY(!ok->isEnabled());
    // typeText() names no field and its keys go to the item with the focus, so the name field must
    // have it first.
    QTRY_VERIFY(item(QStringLiteral("userNameField"))->hasActiveFocus());
    typeText(QStringLiteral("aaron"));
    QVERIFY(type(item(QStringLiteral("userNumberField")), QStringLiteral("A77")));
    QVERIFY(chooseGroup(QStringLiteral("ORT")));
    // The name sorts first: the new user is not the last row.
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));

    QTRY_VERIFY(!popupOpened());
    QCOMPARE(manager()->users()->getUsersModel()->length(), count + 1);
    QCOMPARE(changeMarks(), 1);
    // rowOf() is evaluated after the insertion. The selection has to follow the new user to the
    // row it was sorted into.
    QCOMPARE(backend()->property("currentIndex").toInt(), rowOf(QStringLiteral("aaron")));
    QCOMPARE(manager()->users()->selectedUser()->getName(), QStringLiteral("aaron"));
    QCOMPARE(userNamed(manager(), "aaron")->getMatricule(), QStringLiteral("A77"));
    // The group was chosen by its name, ORT, but the user keeps its id, g-ort.
    QCOMPARE(userNamed(manager(), "aaron")->getGroupId(), QStringLiteral("g-ort"));
    // The view may follow the backend a little later, hence the wait here and not above.
    QTRY_COMPARE(item(QStringLiteral("usersList"))->property("currentIndex").toInt(), rowOf(QStringLiteral("aaron")));
    // Saves and reads the user back, which shows that the new number is stored and not only held
    // in memory.
    QVERIFY(m_admin->saveFrom(manager()));
    QCOMPARE(m_admin->storedUser("aaron").value("number").toString(), QStringLiteral("A77"));
}

void TestConfigurationUsers::cancelChangesNothing()
{
    QVERIFY(showUsers());
    QVERIFY(selectRow(QStringLiteral("op1")));
    QQuickItem *edit = listButton(QStringLiteral("editButton"));
    QTRY_VERIFY(edit->isEnabled());
    QVERIFY(click(edit));
    QTRY_VERIFY(popupOpened());
    QCOMPARE(item(QStringLiteral("userPopupTitle"))->property("text").toString(), QStringLiteral("PopupUserSelect_Edit_user"));
    QTRY_COMPARE(item(QStringLiteral("userNameField"))->property("text").toString(), QStringLiteral("op1"));
    QTRY_VERIFY(item(QStringLiteral("userNameField"))->hasActiveFocus());
    // Typed into a field that holds "op1", this would make "op1x" if the edit were accepted, so
    // both names are looked up after the cancel.
    typeText(QStringLiteral("x"));
    QVERIFY(click(item(QStringLiteral("userCancelButton"))));
    QTRY_VERIFY(!popupOpened());
    QVERIFY(userNamed(manager(), "op1"));
    QVERIFY(!userNamed(manager(), "op1x"));
    QCOMPARE(changeMarks(), 0);
    // Once closed, the popup no longer refers to the user it was editing.
    QCOMPARE(popup()->property("user").value<QObject *>(), nullptr);

    // A double click opens the edition as well; Escape closes it.
    QVERIFY(doubleClick(item(QStringLiteral("userRow") + QString::number(rowOf("op2")))));
    QTRY_VERIFY(popupOpened());
    QTRY_COMPARE(item(QStringLiteral("userNameField"))->property("text").toString(), QStringLiteral("op2"));
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popupOpened());
    QCOMPARE(changeMarks(), 0);
}

void TestConfigurationUsers::refusedDeletionShowsOnTheErrorLine()
{
    QVERIFY(showUsers());
    // Nobody deletes the logged-in user: the button stays disabled, and
    // the list refuses a deletion asked all the same.
    QVERIFY(selectRow(QStringLiteral("admin")));
    QVERIFY(!listButton(QStringLiteral("deleteButton"))->isEnabled());
    const int count = manager()->users()->getUsersModel()->length();
    // deleteUser takes no argument and acts on the current row, which selectRow() has set to
    // admin.
    QVERIFY(QMetaObject::invokeMethod(backend(), "deleteUser"));
    QQuickItem *errorLine = item(QStringLiteral("usersErrorLine"));
    QTRY_VERIFY(errorLine->isVisible());
    QCOMPARE(errorLine->property("text").toString(), QStringLiteral("FeatureCode_Invalid_data"));
    QCOMPARE(manager()->users()->getUsersModel()->length(), count);
    QCOMPARE(changeMarks(), 0);
}

void TestConfigurationUsers::deleteByButton()
{
    QVERIFY(showUsers());
    QVERIFY(selectRow(QStringLiteral("op3")));
    QQuickItem *remove = listButton(QStringLiteral("deleteButton"));
    QTRY_VERIFY(remove->isEnabled());
    QVERIFY(click(remove));
    // Looked up by name on every try, since a pointer taken before the click might no longer be
    // valid after the deletion.
    QTRY_VERIFY(!userNamed(manager(), "op3"));
    QCOMPARE(changeMarks(), 1);
}

void TestConfigurationUsers::badgeReadWhileOpen()
{
    QVERIFY(showUsers());
    QVERIFY(selectRow(QStringLiteral("op1")));
    QVERIFY(click(listButton(QStringLiteral("editButton"))));
    QTRY_VERIFY(popupOpened());

    // Emitting the application's signal takes the place of holding a badge to a reader.
    Q_EMIT m_application->sigMaintenanceNfcReceived(QStringLiteral("1234"));
    QTRY_COMPARE(item(QStringLiteral("userBadgeField"))->property("text").toString(), QStringLiteral("1234"));
    QQuickItem *ok = item(QStringLiteral("userOkButton"));
    // A badge alone counts as an edit and makes the popup acceptable, without any typing.
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(!popupOpened());
    QCOMPARE(userNamed(manager(), "op1")->getBadge(), QStringLiteral("1234"));
    QCOMPARE(changeMarks(), 1);

    // Closed, the popup takes no badge.
    Q_EMIT m_application->sigMaintenanceNfcReceived(QStringLiteral("999"));
    // The second badge differs from the first, so taking it by mistake would show as 999.
    QCOMPARE(userNamed(manager(), "op1")->getBadge(), QStringLiteral("1234"));
}

void TestConfigurationUsers::validityField()
{
    // Sets the format in which the field is expected to show the picked day. The configuration
    // writes it DD/MM/YYYY, while QDate needs dd/MM/yyyy for the same text, such as 05/03/2031.
    configuration()->setFormats(QStringLiteral("24 h"), QStringLiteral("DD/MM/YYYY"));
    QVERIFY(showUsers());
    QVERIFY(selectRow(QStringLiteral("op2")));
    QVERIFY(click(listButton(QStringLiteral("editButton"))));
    QTRY_VERIFY(popupOpened());
    QQuickItem *selector = item(QStringLiteral("userValiditySelector"));
    QVERIFY(selector);
    QCOMPARE(selector->property("isPermanent").toBool(), true);
    QQuickItem *field = StationTest::findVisualItem(selector, QStringLiteral("pickerField"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("BeValidityDateSelector_Permanent"));

    // Escape closes the calendar without a choice.
    QVERIFY(click(StationTest::findVisualItem(selector, QStringLiteral("pickerButton"))));
    QTRY_VERIFY(selector->property("popupOpen").toBool());
    QVERIFY(item(QStringLiteral("validityCalendar")));
    // While "permanent" is checked the calendar can be seen but not used.
    QVERIFY(!item(QStringLiteral("validityCalendar"))->isEnabled());
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!selector->property("popupOpen").toBool());
    // The calendar cannot be found once its popup is closed, so it is looked up again after each
    // opening and no pointer to it is kept.
    QTRY_VERIFY(!item(QStringLiteral("validityCalendar")));
    // Escape must close the inner popup only and leave the user popup around it open.
    QVERIFY(popupOpened());

    // Unchecking "permanent" lets a day be picked; its choice reaches the user.
    QVERIFY(click(field));
    QTRY_VERIFY(selector->property("popupOpen").toBool());
    QQuickItem *permanent = item(QStringLiteral("permanentCheckBox"));
    QVERIFY(click(permanent));
    QTRY_VERIFY(item(QStringLiteral("validityCalendar"))->isEnabled());
    // Counted from today, so the day lies in the future whenever the test runs.
    const QDate day = QDate::currentDate().addDays(10);
    // Noon keeps the day stable: a shift of a few hours between time zones stays on the same date,
    // while midnight could slip to the day before.
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("validityCalendar")), "clicked",
        Q_ARG(QDateTime, QDateTime(day, QTime(12, 0)))));
    QTRY_VERIFY(!selector->property("popupOpen").toBool());
    QCOMPARE(selector->property("isPermanent").toBool(), false);
    QTRY_COMPARE(field->property("text").toString(), day.toString(QStringLiteral("dd/MM/yyyy")));
    QQuickItem *ok = item(QStringLiteral("userOkButton"));
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(click(ok));
    QTRY_VERIFY(!popupOpened());
    // The picked day reaches the user with the OK button.
    QCOMPARE(userNamed(manager(), "op2")->getValidityDate(), day);
    QCOMPARE(userNamed(manager(), "op2")->getPermanent(), false);

    // Every closing leaves the selector permanent again.
    QCOMPARE(selector->property("isPermanent").toBool(), true);
}

// The validity field on its own, as a form other than the users page holds it.
void TestConfigurationUsers::validitySelectorInit_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("initDate");
    QTest::addColumn<QDate>("reported");
    QTest::addColumn<bool>("permanent");

    const QDate today = QDate::currentDate();
    // Without a valid date the selector is expected to report today and permanent; with 28
    // February 2031 it reports that day and not permanent. The empty title stands for a form that
    // shows the button alone.
    QTest::newRow("invalid date, titled") << "Validity" << QDate() << today << true;
    QTest::newRow("valid date, titled") << "Validity" << QDate(2031, 2, 28) << QDate(2031, 2, 28) << false;
    QTest::newRow("invalid date, button only") << "" << QDate() << today << true;
}

void TestConfigurationUsers::validitySelectorInit()
{
    QFETCH(QString, title);
    QFETCH(QDate, initDate);
    QFETCH(QDate, reported);
    QFETCH(bool, permanent);

    QQuickItem *page = showUsers();
    QVERIFY(page);
    QQmlComponent component(m_engine.get());
    // The probe stores what initDone reports, so that C++ can read it as a property. Its relative
    // import is resolved against the URL given below, which leads to qrc:/widgets.
    component.setData(QByteArrayLiteral("import QtQuick 2.15\n"
                                        "import \"../widgets\"\n"
                                        "UiValidityDateSelector {\n"
                                        "    objectName: \"probeSelector\"\n"
                                        "    property var initResult: []\n"
                                        "    onInitDone: initResult = [selectedDate, isPermanent]\n"
                                        "}\n"),
        QUrl(QStringLiteral("qrc:/view-configuration/ValidityProbe.qml")));
    // Creation is split in two so that title and parent are set before the bindings are evaluated
    // and the component completes, as when a form declares them.
    QObject *object = component.beginCreate(m_engine->rootContext());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *selector = qobject_cast<QQuickItem *>(object);
    selector->setProperty("title", title);
    selector->setParentItem(page);
    component.completeCreate();
    QCOMPARE(selector->property("isPermanent").toBool(), true);
    QCOMPARE(selector->property("selectedDateString").toString(), QString());

    // A QML function with untyped parameters is called with QVariant arguments. An invalid date is
    // passed as an empty QVariant, which QML sees as undefined.
    QVERIFY(QMetaObject::invokeMethod(selector, "init", Q_ARG(QVariant, initDate.isValid() ? QVariant(initDate) : QVariant())));
    const QVariantList result = selector->property("initResult").toList();
    // The list starts empty, so two entries prove that initDone was emitted before init returned.
    QCOMPARE(result.size(), 2);
    // A QML date arrives in C++ as a date with a time, of which only the day is compared.
    QCOMPARE(result.at(0).toDateTime().date(), reported);
    QCOMPARE(result.at(1).toBool(), permanent);
    QCOMPARE(selector->property("isPermanent").toBool(), permanent);
    QQuickItem *field = StationTest::findVisualItem(selector, QStringLiteral("pickerField"));
    QCOMPARE(field->isVisible(), !title.isEmpty());
    QVERIFY(StationTest::findVisualItem(selector, QStringLiteral("pickerButton"))->isVisible());
    // The object from beginCreate() belongs to the caller, and setParentItem() sets only the
    // visual parent, so it is deleted here.
    delete selector;
}

QTEST_MAIN(TestConfigurationUsers)
#include "tst_configuration_users.moc"
