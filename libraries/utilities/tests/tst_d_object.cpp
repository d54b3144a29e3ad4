/*
 * Pins down how DObject composes its object name from a parent part, a class part and a suffix,
 * and how it behaves across threads. The static formatter is checked by table; the cases after it
 * build small object trees and read the name back once the parent is renamed, the suffix changes
 * or a name is set by hand. Spies on objectNameChanged count the renames, so a repeated value must
 * not show up as a second signal. The last two cases check thread affinity: one for an object
 * built on a foreign thread, one for a whole subtree moved to a worker.
 */
#include <utilities/kernel/d_object.h>
#include <test_support/wait_helpers.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class TestDObject : public QObject
{
    Q_OBJECT

private slots:
    void formatObjectName_data();
    void formatObjectName();
    void nameFollowsParentDownTheTree();
    void sameSuffixRenamesOnce();
    void idAndUuidSuffixes();
    void withoutParent();
    void parentNameKnownAlready();
    void setMyObjectNameGivesWayToComposedName();
    void joinsParentThreadWhenBuiltElsewhere();
    void moveToThreadWithChildren();
};

void TestDObject::formatObjectName_data()
{
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("classPart");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    // The parent part is joined with an underscore and the suffix with a dash; a part that is
    // empty brings no separator of its own.
    QTest::newRow("all parts") << "P"
                               << "DIdQueue"
                               << "S"
                               << "P_DIdQueue-S";
    QTest::newRow("class part only") << ""
                                     << "DIdQueue"
                                     << ""
                                     << "DIdQueue";
    QTest::newRow("no suffix") << "P"
                               << "DIdQueue"
                               << ""
                               << "P_DIdQueue";
    QTest::newRow("no parent") << ""
                               << "DRespTimer"
                               << "Ackn"
                               << "DRespTimer-Ackn";
    // Text after the last dash of the class part gives way to the suffix: "DCmd-old-x" with "S"
    // becomes "DCmd-old-S", so the earlier dash survives.
    QTest::newRow("dash in class part") << "P"
                                        << "DCmd-old-x"
                                        << "S"
                                        << "P_DCmd-old-S";
    // What precedes the underscore is cut but the underscore stays, so "P_" and "_DCmd" meet in a
    // double one.
    QTest::newRow("underscore kept") << "P"
                                     << "lib_DCmd"
                                     << ""
                                     << "P__DCmd";
    QTest::newRow("underscore then dash") << ""
                                          << "lib_DCmd-x"
                                          << "S"
                                          << "_DCmd-S";
    // Fixes the order of the two cuts. With the underscore first, "a-b_c" leaves "_c" and no dash
    // to cut; with the dash first it would leave "a" and give "P_a".
    QTest::newRow("dash before underscore") << "P"
                                            << "a-b_c"
                                            << ""
                                            << "P__c";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "";
}

void TestDObject::formatObjectName()
{
    QFETCH(QString, parentName);
    QFETCH(QString, classPart);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(DObject::formatObjectName(parentName, classPart, suffix), expected);
}

void TestDObject::nameFollowsParentDownTheTree()
{
    QObject root;
    root.setObjectName(QStringLiteral("Root"));
    // Declared after its parent and so destroyed before it; in the other order the parent would
    // delete a child that lives on the stack.
    DObject child(QStringLiteral("Child"), QStringLiteral("1"), &root);
    DObject grandChild(QStringLiteral("Grand"), &child);
    QCOMPARE(child.objectName(), QStringLiteral("Root_Child-1"));
    QCOMPARE(grandChild.objectName(), QStringLiteral("Root_Child-1_Grand"));

    // Attached after construction, so it counts only what the new root name causes: the change
    // passes through the child and must reach the grandchild as one rename.
    QSignalSpy grandChildRenamed(&grandChild, &QObject::objectNameChanged);
    root.setObjectName(QStringLiteral("Station"));
    QCOMPARE(child.objectName(), QStringLiteral("Station_Child-1"));
    QCOMPARE(grandChild.objectName(), QStringLiteral("Station_Child-1_Grand"));
    QCOMPARE(grandChildRenamed.count(), 1);
}

void TestDObject::sameSuffixRenamesOnce()
{
    DObject object(QStringLiteral("Cls"), nullptr);
    QSignalSpy renamed(&object, &QObject::objectNameChanged);
    object.updateObjectNameSuffix(QStringLiteral("S"));
    // Composes the name the object already has, so no second signal may follow.
    object.updateObjectNameSuffix(QStringLiteral("S"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(object.objectName(), QStringLiteral("Cls-S"));
}

void TestDObject::idAndUuidSuffixes()
{
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DObject object(QStringLiteral("DOrder"), &parent);

    // The number overload puts the text in brackets behind the id: 42 and "T" give "42(T)".
    object.updateObjectNameSuffix(quint64(42), QStringLiteral("T"));
    QCOMPARE(object.objectName(), QStringLiteral("P_DOrder-42(T)"));

    // Of the uuid only the first group is used, in lower case: "{ABCDEF01-..." becomes "abcdef01".
    object.updateObjectNameSuffix(
        QUuid(QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}")), QStringLiteral("tool"));
    QCOMPARE(object.objectName(), QStringLiteral("P_DOrder-abcdef01(tool)"));

    object.updateObjectNameSuffix(QUuid::createUuid(), QStringLiteral("T"));
    const QRegularExpression form(QStringLiteral("^P_DOrder-[0-9a-f]{8}\\(T\\)$"));
    QVERIFY2(form.match(object.objectName()).hasMatch(), qPrintable(object.objectName()));
}

void TestDObject::withoutParent()
{
    DObject unnamed(QStringLiteral("Cls"), nullptr);
    // Without parent and suffix the constructor sets no name; the class part is kept and shows as
    // soon as a suffix arrives.
    QCOMPARE(unnamed.objectName(), QString());
    unnamed.updateObjectNameSuffix(QStringLiteral("S"));
    QCOMPARE(unnamed.objectName(), QStringLiteral("Cls-S"));

    // A parent part given without a parent is dropped.
    DObject orphan(QStringLiteral("Cls"), QString(), QStringLiteral("Gone"), nullptr);
    QCOMPARE(orphan.objectName(), QStringLiteral("Cls"));
}

void TestDObject::parentNameKnownAlready()
{
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DObject object(QStringLiteral("Cls"), QString(), QStringLiteral("P"), &parent);
    // The parent part handed in already equals the parent's name, so construction composes
    // nothing; the first suffix then brings out all three parts.
    QCOMPARE(object.objectName(), QString());

    object.updateObjectNameSuffix(QStringLiteral("S"));
    QCOMPARE(object.objectName(), QStringLiteral("P_Cls-S"));
}

void TestDObject::setMyObjectNameGivesWayToComposedName()
{
    DObject object(QStringLiteral("Cls"), QStringLiteral("A"), nullptr);
    QSignalSpy renamed(&object, &QObject::objectNameChanged);
    object.setMyObjectName(QStringLiteral("by hand"));
    object.setMyObjectName(QStringLiteral("by hand"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(object.objectName(), QStringLiteral("by hand"));

    // Composing starts from the stored parts, not from the current name, so "by hand" vanishes
    // without trace and "B" replaces "A".
    object.updateObjectNameSuffix(QStringLiteral("B"));
    QCOMPARE(object.objectName(), QStringLiteral("Cls-B"));
}

void TestDObject::joinsParentThreadWhenBuiltElsewhere()
{
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DObject *object = nullptr;
    QScopedPointer<QThread> builder(QThread::create([&] { object = new DObject(QStringLiteral("Cls"), &parent); }));
    builder->start();
    // Besides ending the thread, the wait makes the pointer written there readable here.
    QVERIFY(builder->wait(StationTest::c_eventuallyMs));

    // The object ends up without a QObject parent, so nobody else deletes it.
    QScopedPointer<DObject> owned(object);
    QVERIFY(object);
    QCOMPARE(object->thread(), parent.thread());
    // Qt allows no parent that lives in another thread, so the parent serves as the source of the
    // name only.
    QCOMPARE(object->parent(), static_cast<QObject *>(nullptr));
    QCOMPARE(object->objectName(), QStringLiteral("P_Cls"));

    // Compared without running the event loop, so the new name must arrive by a direct call; that
    // works because both objects now live in this thread.
    parent.setObjectName(QStringLiteral("Q"));
    QCOMPARE(object->objectName(), QStringLiteral("Q_Cls"));
}

void TestDObject::moveToThreadWithChildren()
{
    QThread worker;
    worker.start();

    // On the heap and without a parent: Qt refuses to move an object that has one, and the worker
    // deletes it in the end.
    auto *object = new DObject(QStringLiteral("Top"), nullptr);
    auto *child = new DObject(QStringLiteral("Child"), object);
    auto *grandChild = new QObject(child);
    auto *plainChild = new QObject(object);

    object->moveToThreadWithChildren(&worker);
    QCOMPARE(object->thread(), &worker);
    QCOMPARE(child->thread(), &worker);
    QCOMPARE(grandChild->thread(), &worker);
    QCOMPARE(plainChild->thread(), &worker);

    QSignalSpy destroyed(object, &QObject::destroyed);
    // The worker's event loop carries out the deletion, children included, so quit() comes only
    // after the spy has seen it.
    object->deleteLater();
    QVERIFY(destroyed.wait(StationTest::c_eventuallyMs));
    worker.quit();
    QVERIFY(worker.wait(StationTest::c_eventuallyMs));
}

QTEST_GUILESS_MAIN(TestDObject)
#include "tst_d_object.moc"
