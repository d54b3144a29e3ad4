/*
 * Checks a single user record: how it is read from JSON and written back, which values it accepts,
 * when it counts as valid or active, and how its group is settled. The records come from DUser's
 * creation functions and are tied to one group list, loaded once in initTestCase() and shared by
 * the whole class. The station settings are shared as well, so a test that changes them has to put
 * them back before it ends.
 */
#include "access_fixture.h"
#include <access_management/d_groups.h>
#include <access_management/d_user.h>
#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QtTest>

using namespace AccessFixture;

class TestDUser : public QObject
{
    Q_OBJECT

private:
    // The records are given its address, so it has to outlive them; as a member it outlasts the
    // records, which are locals of the tests.
    DGroups m_groups;

    // The pointer is null when the entry gives no record, as an empty object does.
    QSharedPointer<DUser> read(const QJsonObject &entry)
    {
        return DUser::createFromJson(entry, dateToString(), stringToDate(), {}, &m_groups);
    }

    QSharedPointer<DUser> newOne()
    {
        return DUser::createNewOne(dateToString(), stringToDate(), {}, &m_groups);
    }

    // The record appends itself to an array, so the first element of a new array is the object as
    // it would be saved.
    static QJsonObject written(const QSharedPointer<DUser> &user)
    {
        QJsonArray array;
        user->appendToJsonArray(array);
        return array.first().toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useStation();
        // Even with no users, configuration() brings groups. Their ids are "g-" and the roles,
        // such as g-F and g-ORTQ, and the expectations below count on them.
        QVERIFY(m_groups.loadGroups(configuration({})));
    }

    void entryReadAndWrittenBack()
    {
        const QJsonObject entry { { "name", "Alice" }, { "number", "100" }, { "badge", "" }, { "extra", 3 },
            { "id", "{5b4cf2f4-2a4e-4d8c-9a57-0d7e6a3f9d11}" }, { "groupId", "g-ORTQ" }, { "roles", "ORTQ" },
            { "permanent", false }, { "validity", "31/12/2030" } };
        const QSharedPointer<DUser> user = read(entry);
        QVERIFY(user);
        QVERIFY2(user->isValidUser(), qPrintable(user->getErrorMessage()));
        // What changes on the way through: "extra" is dropped, the empty badge becomes null and
        // the date turns from day-first into ISO form. The id keeps the braces it was stored with.
        const QJsonObject expected { { "badge", QJsonValue() }, { "groupId", "g-ORTQ" },
            { "id", "{5b4cf2f4-2a4e-4d8c-9a57-0d7e6a3f9d11}" }, { "name", "Alice" }, { "number", "100" },
            { "permanent", false }, { "roles", "ORTQ" }, { "validity", "2030-12-31" } };
        const QJsonObject out = written(user);
        // Comparing the keys first catches a surplus or lost member, which the loop over the
        // expected keys would not fully do.
        QCOMPARE(out.keys(), expected.keys());
        for (const QString &key : expected.keys())
            QVERIFY2(out.value(key) == expected.value(key), qPrintable(key));
    }

    void validityIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("configured form") << "31/12/2030" << QDate(2030, 12, 31);
        QTest::newRow("ISO form") << "2030-12-31" << QDate(2030, 12, 31);
        // The day comes first: 1/2/2031 is 1 February, not 2 January.
        QTest::newRow("short day and month") << "1/2/2031" << QDate(2031, 2, 1);
        QTest::newRow("no date") << "soon" << QDate();
    }

    void validityIsRead()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QJsonObject entry = user("Alice", "100", "ORTQ");
        entry.insert("permanent", false);
        entry.insert("validity", text);
        const QSharedPointer<DUser> alice = read(entry);
        QCOMPARE(alice->getValidityDate(), date);
        // Whichever form was read, the ISO form is written. A text that is no date is not kept: it
        // is written as null.
        QCOMPARE(written(alice).value("validity"),
            date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue());
    }

    void identifiers()
    {
        const QSharedPointer<DUser> admin = DUser::createDefaultAdmin(dateToString(), stringToDate(), {}, &m_groups);
        QVERIFY(admin);
        const QString adminId = written(admin).value("id").toString();
        // The default administrator's id is a UUID without braces, 36 characters; that of a
        // created user, further down, has braces and so 38.
        QCOMPARE(adminId.size(), 36);
        QVERIFY(!adminId.contains('{'));
        QCOMPARE(admin->getRoles(), QStringLiteral("F"));
        QCOMPARE(admin->getGroupId(), QStringLiteral("g-F"));
        // A second creation gives the same id, so it is not drawn at random each time.
        QCOMPARE(DUser::createDefaultAdmin(dateToString(), stringToDate(), {}, &m_groups)->getId(), admin->getId());

        const QSharedPointer<DUser> created = newOne();
        // The order of a creation: name, number and validity are filled in, then endCreation()
        // closes it and the record can be written with its id.
        QVERIFY(created->setValue("name", "Bob"));
        QVERIFY(created->setValue("number", "200"));
        QVERIFY(created->updateValidityDate(QDate(), true));
        created->endCreation();
        const QString createdId = written(created).value("id").toString();
        QCOMPARE(createdId.size(), 38);
        QVERIFY(createdId.startsWith('{') && createdId.endsWith('}'));
    }

    void reservedNameIsRefusedToNewRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << "name" << c_reservedName;
        // Case is ignored, and the number is guarded like the name.
        QTest::newRow("name in capitals") << "name" << c_reservedName.toUpper();
        QTest::newRow("number in small letters") << "number" << c_reservedName.toLower();
    }

    void reservedNameIsRefusedToNewRecords()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QSharedPointer<DUser> created = newOne();
        QVERIFY(!created->setValue(key, value));
        QCOMPARE(created->getErrorMessage(), QStringLiteral("FeatureCode_Reserved_name"));
        // The refused text must not stay in the record.
        QCOMPARE(created->getValue(key), QVariant());

        // A stored record with another name cannot take it either.
        const QSharedPointer<DUser> stored = read(user("Alice", "100", "O"));
        QVERIFY(!stored->setValue(key, value));
        QCOMPARE(stored->getErrorMessage(), QStringLiteral("FeatureCode_Reserved_name"));

        // A stored record that has it keeps it.
        const QSharedPointer<DUser> admin = read(user(c_reservedName, c_reservedName, "F"));
        // Reading a stored record must not apply the refusal made by setValue(), or the saved
        // administrator could not be loaded again.
        QCOMPARE(admin->getName(), c_reservedName);
        QCOMPARE(admin->getMatricule(), c_reservedName);
        QVERIFY(admin->isValidUser());
    }

    void editionCopyCannotTakeTheReservedName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("badge-only user's number") << "number";
        QTest::newRow("emptied name") << "name";
    }

    void editionCopyCannotTakeTheReservedName()
    {
        QFETCH(QString, key);
        const QSharedPointer<DUser> stored = read(user("Bob", QString(), "O", "77"));
        QVERIFY(stored->isValidUser());
        const QSharedPointer<DUser> copy = stored->cloneToEdit();
        // The copy has an id, so it does not pass for a new record. The refusal must hold for it
        // too, even where the field it edits is empty.
        QVERIFY(!copy->getId().isEmpty());
        // The result is not looked at, since emptying a mandatory field can be reported as a
        // refusal and still empty it. The next line checks the field itself.
        copy->setValue(key, QString());
        QVERIFY(copy->getValue(key).toString().isEmpty());

        QVERIFY(!copy->setValue(key, c_reservedName.toLower()));
        QCOMPARE(copy->getErrorMessage(), QStringLiteral("FeatureCode_Reserved_name"));
        QVERIFY(copy->getValue(key).toString().isEmpty());
        // Nothing of the copy reaches the stored record: the name still reads Bob in one row and
        // the number is still empty in the other.
        QVERIFY(!stored->updateFromEdition(copy));
        QCOMPARE(stored->getValue(key).toString(), key == "name" ? QStringLiteral("Bob") : QString());
    }

    void withoutReservedNameNoTextIsReserved()
    {
        useStation(AccessControlSettings::DefaultGroupSet, QString());
        // With no reserved name configured there is no default administrator to create, and the
        // name used elsewhere in these tests is accepted like another.
        QVERIFY(!DUser::createDefaultAdmin(dateToString(), stringToDate(), {}, &m_groups));
        const QSharedPointer<DUser> badgeOnly = read(user("Alice", QString(), "O", "77"));
        QVERIFY(badgeOnly->isValidUser());
        QVERIFY(badgeOnly->isDataEditable("name"));
        QVERIFY(newOne()->setValue("name", c_reservedName));
        // Puts the usual settings back for the tests that follow, since initTestCase() sets them
        // just once.
        useStation();
    }

    void activeUntilTheLastDay_data()
    {
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("active");
        // The last day counts in full: 0 days left is still active, -1 is not.
        QTest::newRow("last day") << 0 << true;
        QTest::newRow("day after") << -1 << false;
        QTest::newRow("next month") << 30 << true;
    }

    void activeUntilTheLastDay()
    {
        QFETCH(int, daysLeft);
        // The date is counted from the day of the run, so the rows hold on whatever day the test
        // is started.
        const QSharedPointer<DUser> alice =
            read(user("Alice", "100", "O", QString(), QDate::currentDate().addDays(daysLeft)));
        QTEST(alice->isActiveUser(), "active");
        // A stored record stays valid after its last day; it only stops logging in.
        QVERIFY(alice->isValidUser());
        // Making the record permanent drops its date. The expired row becomes active again, and
        // the validity is saved as null.
        QVERIFY(alice->updateValidityDate(QDate(), true));
        QVERIFY(alice->isActiveUser());
        QCOMPARE(written(alice).value("validity"), QJsonValue());
    }

    void staleGroupIsReassigned()
    {
        StationTest::LogCapture log;
        QJsonObject entry = user("Alice", "100", "ORTQ");
        entry.insert("groupId", "gone");
        const QSharedPointer<DUser> alice = read(entry);
        // The id "gone" is in no group, so the group is found again from the roles: ORTQ leads to
        // g-ORTQ.
        QCOMPARE(alice->getGroupId(), QStringLiteral("g-ORTQ"));
        QCOMPARE(alice->getGroup(), QStringLiteral("Group ORTQ"));
        QCOMPARE(log.count("had stale groupId"), 1);
        QVERIFY(log.lines().last().text.contains("\"Alice\""));

        entry.remove("groupId");
        // Without a groupId the roles decide in the same way, but nothing was stale, so the count
        // of warnings stays at one.
        QCOMPARE(read(entry)->getGroupId(), QStringLiteral("g-ORTQ"));
        QCOMPARE(log.count("had stale groupId"), 1);
    }

    void repairsOfTheAdministratorAreLoggedWithoutItsName_data()
    {
        QTest::addColumn<QJsonValue>("groupId");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("warning");
        // Three repairs, each with its own warning: an unknown id, no id with roles that a larger
        // group holds, and no id with roles that no group holds.
        QTest::newRow("stale group") << QJsonValue("gone") << "F" << "had stale groupId";
        QTest::newRow("roles within a group") << QJsonValue() << "TR" << "roles migrated from";
        QTest::newRow("roles of no group") << QJsonValue() << "X" << "do not match any group, assigned to default";
    }

    void repairsOfTheAdministratorAreLoggedWithoutItsName()
    {
        QFETCH(QJsonValue, groupId);
        QFETCH(QString, roles);
        QFETCH(QString, warning);
        StationTest::LogCapture log;
        QJsonObject entry = user(c_reservedName, c_reservedName, roles);
        entry.insert("groupId", groupId);
        QVERIFY(read(entry));
        const auto lines = log.linesContaining(warning);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().text.contains("\"default administrator\""), qPrintable(lines.first().text));
        // The label replaces the name in the expected warning, and no other line captured
        // meanwhile may carry the name either, in capitals or small letters.
        for (const StationTest::LogCapture::Line &line : log.lines())
            QVERIFY2(!line.text.contains(c_reservedName, Qt::CaseInsensitive), qPrintable(line.text));
    }

    void defaultAdministratorKeepsItsIdentity()
    {
        const QSharedPointer<DUser> admin = DUser::createDefaultAdmin(dateToString(), stringToDate(), {}, &m_groups);
        for (const char *key : { "badge", "id", "groupId" })
            QVERIFY2(admin->isDataEditable(key), qPrintable(key));
        // With "permanent" and "validity" locked, no edit of these fields can give this account an
        // end date.
        for (const char *key : { "roles", "number", "name", "permanent", "validity" })
            QVERIFY2(!admin->isDataEditable(key), qPrintable(key));
        QCOMPARE(admin->getValidityString(), QStringLiteral("User_Permanent"));
        QVERIFY(admin->isValidAdmin());
    }

    void numberOrBadge()
    {
        const QSharedPointer<DUser> created = newOne();
        // Number and badge are each required while the other is absent. With neither, the badge is
        // mandatory and the number invalid; once the number is 12, an empty badge is accepted.
        QVERIFY(created->isDataMandatory("badge"));
        QVERIFY(!created->isDataValid("number"));
        QCOMPARE(created->getErrorMessage(), QStringLiteral("User__1_must_be_set"));
        QVERIFY(created->setValue("number", "12"));
        QVERIFY(!created->isDataMandatory("badge"));
        QVERIFY(created->isDataValid("badge"));
        QVERIFY(!created->setValue("name", ""));
        QCOMPARE(created->getErrorMessage(), QStringLiteral("User__1_must_be_set"));
        QVERIFY(created->setValue("name", "Carl"));
        // An accepted value clears the message left by the refusal before it.
        QCOMPARE(created->getErrorMessage(), QString());
        // A key the record does not know is refused and leaves no value behind.
        QVERIFY(!created->setValue("nickname", ""));
        QCOMPARE(created->getValue("nickname"), QVariant());
    }

    void emptyEntryGivesNoRecord()
    {
        QVERIFY(!read(QJsonObject()));
    }
};

QTEST_GUILESS_MAIN(TestDUser)
#include "tst_d_user.moc"
