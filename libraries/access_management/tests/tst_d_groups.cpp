/*
 * Exercises the group list: seeding from built-in tables, loading from and saving to JSON,
 * editing, and choosing a group for a string of roles. Each test builds its own group object,
 * either a set picked by name or a plain DGroups filled from a small JSON array, so no list passes
 * from one test to the next. Results are read back through the maps of the model, and refusals
 * through the error message left by the call just made.
 */
#include "d_brenmor_groups.h"
#include "d_default_groups.h"
#include <access_management/d_groups.h>
#include "d_ravik_groups.h"
#include <test_support/log_capture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A name other than the two tested here gives the default set, so a mistyped name in a data row
// would quietly run against DDefaultGroups.
std::unique_ptr<DGroups> makeSet(const QString &set)
{
    if (set == QLatin1String("Ravik"))
        return std::make_unique<DRavikGroups>();
    if (set == QLatin1String("Brenmor"))
        return std::make_unique<DBrenmorGroups>();
    return std::make_unique<DDefaultGroups>();
}

// Keeps the order of the model, so a comparison with the result also checks the sorting.
QStringList names(DGroups &groups)
{
    QStringList list;
    for (const QVariant &group : groups.getUsersGroupsModel())
        list.append(group.toMap().value("name").toString());
    return list;
}

QStringList adminNames(DGroups &groups)
{
    QStringList list;
    for (const QVariant &group : groups.getUsersGroupsModel()) {
        if (group.toMap().value("isAdmin").toBool())
            list.append(group.toMap().value("name").toString());
    }
    return list;
}

// Text that does not parse becomes an empty array, which loadGroups() treats like an absent
// section. A typing error in a test's JSON therefore shows up as a refused load.
QJsonObject groupsConfiguration(const QByteArray &array)
{
    return QJsonObject { { "userGroups", QJsonDocument::fromJson(array).array() } };
}

// Three groups in name order: Admins (F), Checkers (ORTQ), Fitters (RMTQ).
QJsonObject threeGroups()
{
    // The array is not written in name order. Left unsorted, its first group without full access
    // would be Fitters and not Checkers, and the tests that expect "c" as the default would fail.
    return groupsConfiguration(R"([{"id":"f","name":"Fitters","roles":"RMTQ"},
        {"id":"a","name":"Admins","roles":"F"}, {"id":"c","name":"Checkers","roles":"ORTQ"}])");
}

} // namespace

class TestDGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seeding_data()
    {
        // The names stand in the order expected after sorting, and each list starts with the
        // administrators' group, which seeding() relies on.
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("defaultGroup");
        QTest::newRow("default") << "Default"
                                 << QStringList { "DAppData_Administrator", "DAppData_Controller",
                                        "DAppData_Expert_operator", "DAppData_Maintenance", "DAppData_Methods",
                                        "DAppData_Operator" }
                                 << "DAppData_Operator";
        QTest::newRow("Brenmor") << "Brenmor"
                                 << QStringList { "Administrateur", "Controleur",
                                        QString::fromUtf8("Equipe MCO / Correspondant métrologique"),
                                        "Monteur / Technicien", QString::fromUtf8("Méthode"),
                                        QString::fromUtf8("Team Leader / Responsable d'ilôt") }
                                 << "Monteur / Technicien";
    }

    void seeding()
    {
        QFETCH(QString, set);
        auto groups = makeSet(set);
        QSignalSpy changed(groups.get(), &DGroups::sigGroupsChanged);
        // An empty configuration loads nothing, which leaves the list free for the built-in
        // groups. Seeding must then announce the whole set with one signal, not one per group.
        QVERIFY(!groups->loadGroups(QJsonObject()));
        groups->seedFromBuiltIn();
        QCOMPARE(changed.count(), 1);
        QTEST(names(*groups), "names");
        QCOMPARE(adminNames(*groups), QStringList { names(*groups).first() });
        QTEST(groups->getDefaultGroupName(), "defaultGroup");
        for (const QVariant &group : groups->getUsersGroupsModel()) {
            QVERIFY(group.toMap().value("isBuiltIn").toBool());
            // 36 characters is a UUID without braces: 32 hexadecimal digits and four hyphens.
            QCOMPARE(group.toMap().value("id").toString().size(), 36);
        }
        // Six groups have the indexes 0 to 5; one step outside at either end gives an empty name.
        QCOMPARE(groups->getBuiltInGroupName(-1), QString());
        QCOMPARE(groups->getBuiltInGroupName(6), QString());

        // The six ids returned are those in use before the reset. The new groups have the same
        // names under other ids, so an id remembered from before no longer finds a group.
        const QStringList before = groups->restoreFactoryDefaults();
        QCOMPARE(before.size(), 6);
        for (const QString &id : before)
            QCOMPARE(groups->indexOfGroupId(id), -1);
        QTEST(names(*groups), "names");
    }

    void controllerTest_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<bool>("controller");
        QTest::newRow("default ORTQ") << "Default" << "ORTQ" << true;
        // The roles must match as written: ORQT has the letters of ORTQ in another order and is
        // not the controller's.
        QTest::newRow("default ORQT") << "Default" << "ORQT" << false;
        QTest::newRow("default ORTSZQ") << "Default" << "ORTSZQ" << false;
        QTest::newRow("Ravik ORTSZQ") << "Ravik" << "ORTSZQ" << true;
        // ORTQ is the controller of the default set but not of this one, so the answer depends on
        // the set and not on the roles alone.
        QTest::newRow("Ravik ORTQ") << "Ravik" << "ORTQ" << false;
        QTest::newRow("Brenmor RLQ") << "Brenmor" << "RLQ" << true;
        QTest::newRow("Brenmor ORTQ") << "Brenmor" << "ORTQ" << false;
    }

    void controllerTest()
    {
        QFETCH(QString, set);
        QFETCH(QString, roles);
        auto groups = makeSet(set);
        QTEST(groups->isControllerGroup(roles), "controller");
        // The built-in table answers, not the current groups.
        QVERIFY(groups->loadGroups(groupsConfiguration(R"([{"id":"x","name":"Only","roles":"F"}])")));
        QTEST(groups->isControllerGroup(roles), "controller");
        // A plain DGroups recognises none of these roles as a controller's; the answer comes from
        // the derived sets.
        QVERIFY(!DGroups().isControllerGroup(roles));
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("admin");
        // Without an isAdmin member the flag is worked out from the roles: OF contains F, so the
        // group counts as an administrators' group.
        QTest::newRow("no isAdmin, roles OF") << QByteArray(R"({"id":"1","name":"A","roles":"OF"})") << true << true;
        // An isAdmin member that is present wins over the roles, here F. A null is present too and
        // reads as false.
        QTest::newRow("isAdmin false, roles F")
            << QByteArray(R"({"id":"1","name":"A","roles":"F","isAdmin":false})") << true << false;
        QTest::newRow("isAdmin null") << QByteArray(R"({"id":"1","name":"A","roles":"F","isAdmin":null})") << true
                                      << false;
        // An entry needs a text id and a name. A number is not converted to text, so the entry is
        // dropped.
        QTest::newRow("numeric id") << QByteArray(R"({"id":5,"name":"A","roles":"F"})") << false << false;
        QTest::newRow("no name") << QByteArray(R"({"id":"1","roles":"F"})") << false << false;
    }

    void loading()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, loaded);
        StationTest::LogCapture log;
        DGroups groups;
        QCOMPARE(groups.loadGroups(groupsConfiguration("[" + element + "]")), loaded);
        // When the entry was refused the list is empty, id "1" is unknown and the answer is false.
        QTEST(groups.isAdminGroupId("1"), "admin");
        // The array has one element, so dropping it leaves nothing to load. That is reported as an
        // error, unlike a configuration without a usable section.
        QCOMPARE(groups.getErrorMessage(), loaded ? QString() : QStringLiteral("No valid group in configuration"));
        QCOMPARE(groups.count(), loaded ? 1 : 0);
        QCOMPARE(log.count("DGroups::loadGroups - skipping invalid group:"), loaded ? 0 : 1);
    }

    void loadingKeepsTheListWithoutASection_data()
    {
        QTest::addColumn<QJsonObject>("configuration");
        QTest::newRow("no key") << QJsonObject();
        QTest::newRow("empty array") << QJsonObject { { "userGroups", QJsonArray() } };
        QTest::newRow("not an array") << QJsonObject { { "userGroups", "text" } };
    }

    void loadingKeepsTheListWithoutASection()
    {
        QFETCH(QJsonObject, configuration);
        DGroups groups;
        // The three groups loaded first must survive the second call. A section that is absent,
        // empty or of the wrong type returns false with an empty message, so the message, not the
        // result, tells this case from a load whose entries were all invalid.
        QVERIFY(groups.loadGroups(threeGroups()));
        QVERIFY(!groups.loadGroups(configuration));
        QCOMPARE(groups.getErrorMessage(), QString());
        QCOMPARE(groups.count(), 3);
    }

    void loadingSortsAndSkipsNonObjects()
    {
        StationTest::LogCapture log;
        DGroups groups;
        QVERIFY(groups.loadGroups(groupsConfiguration(
            R"([{"id":"b","name":"beta"}, {"id":"a","name":"Alpha"}, 7, {"id":"g","name":"gamma"}])")));
        // The 7 is dropped and the others are numbered 0 to 2 after the sort, so "value" is the
        // position in the sorted list.
        QCOMPARE(names(groups), (QStringList { "Alpha", "beta", "gamma" }));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(groups.getUsersGroupsModel().at(i).toMap().value("value").toInt(), i);
        const auto lines = log.linesContaining("DGroups::loadGroups - non-object entry at index");
        QCOMPARE(lines.size(), 1);
        // The index logged is the position in the configuration, 2 for the third element, whatever
        // the order after sorting.
        QVERIFY(lines.first().message().endsWith(" 2"));
    }

    void editing()
    {
        DGroups groups;
        QVERIFY(groups.loadGroups(threeGroups()));
        // The spy starts after the load, so its counts cover the edits alone.
        QSignalSpy changed(&groups, &DGroups::sigGroupsChanged);

        // Blanks around a name are removed before it is tested and stored, so three blanks count
        // as an empty name. Names are compared without regard to case, so LINE collides with Line.
        QCOMPARE(groups.addGroup("   ", "O"), QString());
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Group name is empty"));
        const QString line = groups.addGroup("  Line  ", "OR");
        QVERIFY(!line.isEmpty());
        QCOMPARE(groups.getErrorMessage(), QString());
        QCOMPARE(groups.getNameById(line), QStringLiteral("Line"));
        QCOMPARE(groups.addGroup("LINE", "O"), QString());
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Group name already used"));
        // One signal for the accepted addition; the two refused ones announced nothing.
        QCOMPARE(changed.count(), 1);

        QVERIFY(!groups.updateGroup("nope", "X", "O"));
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Unknown group id"));
        // ORT would take F from the sole administrators' group. Removing that group is refused
        // too, under a message of its own.
        QVERIFY(!groups.updateGroup("a", "Admins", "ORT"));
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Cannot remove full access from the last admin group"));
        QVERIFY(!groups.removeGroup("a"));
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Admin group cannot be removed"));
        QVERIFY(!groups.removeGroup("nope"));
        QCOMPARE(groups.getErrorMessage(), QStringLiteral("Unknown group id"));

        // A second administrator group lets the first one go without "F".
        const QString second = groups.addGroup("Chiefs", "FO");
        QVERIFY(groups.isAdminGroupId(second));
        QVERIFY(!groups.getGroupById(second).value("isBuiltIn").toBool());
        // The new name differs from the old one in case alone, so the test for used names must
        // leave out the group being updated.
        QVERIFY(groups.updateGroup("a", "admins", "ORT"));
        QVERIFY(!groups.isAdminGroupId("a"));
        QVERIFY(groups.removeGroup(line));
        // Two additions, one update and one removal make four; the refused calls add nothing.
        QCOMPARE(changed.count(), 4);
    }

    void addingToAnEmptySetSeedsItFirst()
    {
        DDefaultGroups groups;
        QSignalSpy changed(&groups, &DGroups::sigGroupsChanged);
        QVERIFY(!groups.addGroup("Line", "OR").isEmpty());
        // Six built-in groups and the new one make 7, announced by one signal for the seeding and
        // one for the addition. Without the seeding, the list would hold a single group with roles
        // OR and no administrators.
        QCOMPARE(groups.count(), 7);
        QCOMPARE(changed.count(), 2);
    }

    void bestGroupForRoles_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("id");
        QTest::newRow("exact") << "ORTQ" << "c";
        // Checkers (ORTQ) and Fitters (RMTQ) both hold Q and R, whatever the order of the letters;
        // Checkers, first by name, is expected.
        QTest::newRow("superset") << "QR" << "c";
        QTest::newRow("only Fitters hold M") << "M" << "f";
        QTest::newRow("nobody holds X: the default group") << "X" << "c";
        // Every group holds an empty set of roles, and Admins comes first by name. It must be
        // passed over, or a user without roles would receive full access.
        QTest::newRow("empty roles: never the administrators") << "" << "c";
    }

    void bestGroupForRoles()
    {
        QFETCH(QString, roles);
        DGroups groups;
        QVERIFY(groups.loadGroups(threeGroups()));
        QTEST(groups.findBestGroupIdForRoles(roles), "id");
        QCOMPARE(groups.getRolesOfFirstGroupWithThese(QString()), QStringLiteral("ORTQ"));
        // An empty or unknown id gives an empty map or false, without the fallback that the search
        // by roles has.
        QCOMPARE(groups.getGroupById(QString()), QVariantMap());
        QVERIFY(!groups.isAdminGroupId("nope"));
    }

    void savingWritesFiveMembers()
    {
        DBrenmorGroups groups;
        groups.seedFromBuiltIn();
        // Saving must leave the other members of the configuration as they are.
        QJsonObject configuration { { "other", 1 } };
        QVERIFY(groups.saveGroups(configuration));
        QCOMPARE(configuration.value("other").toInt(), 1);
        const QJsonArray array = configuration.value("userGroups").toArray();
        QCOMPARE(array.size(), 6);
        // keys() returns the names in alphabetical order. The comparison fails as soon as a member
        // is added or lost.
        QCOMPARE(array.first().toObject().keys(), (QStringList { "id", "isAdmin", "isBuiltIn", "name", "roles" }));
        QCOMPARE(array.first().toObject().value("name").toString(), QStringLiteral("Administrateur"));
        QVERIFY(array.first().toObject().value("isAdmin").toBool());

        DBrenmorGroups reloaded;
        QVERIFY(reloaded.loadGroups(configuration));
        // The maps compared include the ids, so a group id stored in a user record still finds its
        // group after a save and a reload.
        QCOMPARE(reloaded.getUsersGroupsModel(), groups.getUsersGroupsModel());
    }
};

QTEST_GUILESS_MAIN(TestDGroups)
#include "tst_d_groups.moc"
