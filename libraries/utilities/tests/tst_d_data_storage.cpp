/*
 * Exercises a store that keeps QVariant values under integer ids. An id has to be bound through
 * the enumeration of a meta object before it can be declared with a kind, a read-only flag and a
 * default; after that, values go in through setData() or the list and map helpers and come out
 * through typed getters. DTestStore does the binding and declaring in its constructor, and the
 * tests then check what is accepted, refused, converted or shared between copies. Refusals show as
 * a false return value, so the tests check return values as well as contents. Stores are local to
 * their test function, so entries do not carry over between tests.
 */
#include <utilities/kernel/d_data_storage.h>
#include <test_support/log_capture.h>

#include <QRegularExpression>
#include <QSequentialIterable>
#include <QtTest>

using StationTest::LogCapture;

// A store with one entry for each form of value the tests need: a read-only number, a text, a
// list, a map, a guarded pointer and a shared pointer.
class DTestStore : public DDataStorage
{
    Q_OBJECT

public:
    // Numbering goes on from the base's count marker, so derived ids cannot collide with base ids.
    // CeDsvLimit therefore has the same number as DDataStorage::_CeDsvNbr, and this enumeration
    // ends with a marker of its own that a further subclass could start from.
    enum _enDataStorageVariable {
        CeDsvLimit = DDataStorage::_CeDsvNbr,
        CeDsvName,
        CeDsvChildren,
        CeDsvChildMap,
        CeDsvChild,
        CeDsvShared,
        _CeDsvNbr
    };
    // Puts the enumeration into staticMetaObject, which is what setMeta() is given. Without it the
    // ids would not be found there and the declarations in the constructor would fail.
    Q_ENUM(_enDataStorageVariable)

    explicit DTestStore(QObject *parent = nullptr)
        : DDataStorage(QStringLiteral("DTestStore"), parent)
    {
        // Has to come before the declarations, as declareData() refuses an id that is not bound
        // yet.
        setMeta(staticMetaObject);
        // The default of 10 does not use up the single write of a read-only entry: a test can
        // still set it once.
        declareData(CeDsvLimit, CeStIdentity, true, QVariant(10));
        declareData(CeDsvName, CeStVariable, false, QVariant(QStringLiteral("default")));
        // The typed empty default makes this an entry for lists. The setters compare a new value
        // with that type, so an invalid QVariant here would lose the distinction tested in
        // settersCheckTheKind(). The same goes for the map and the two pointer entries below.
        declareData(CeDsvChildren, CeStVariable, false, DDataStorageLst());
        declareData(CeDsvChildMap, CeStVariable, false, DDataStorageMap());
        declareData(CeDsvChild, CeStVariable, false, DDataStoragePtr());
        declareData(CeDsvShared, CeStVariable, false, DDataStorageShP());
    }
};

// Inherits the enumeration of its base but declares none of its own.
class DTestStoreWithoutIds : public DTestStore
{
    Q_OBJECT
};

// Each slot covers one rule of the store. Slots ending in _data fill the table for the slot of the
// same name, which Qt Test then runs once per row.
class TestDataStorage : public QObject
{
    Q_OBJECT

private slots:
    void newStoreHoldsNullUuid();
    void objectUuidTexts_data();
    void objectUuidTexts();
    void setMetaBindsTheClassOwnIds();
    void readOnlyEntryIsSetOnce();
    void invalidValueRestoresDefault();
    void declareUnboundIdFails();
    void redeclareKeepsValue();
    void rangeCheckedIntegers_data();
    void rangeCheckedIntegers();
    void plainGetters();
    void settersCheckTheKind();
    void storeLists();
    void storeMaps();
    void storePointers();
    void metaTypeNames();
    void copyOnWrite();
};

// Uses the plain base class, so the ids seen here are the ones the base binds by itself, its count
// marker included. Id 2 lies outside them and reads as an invalid value.
void TestDataStorage::newStoreHoldsNullUuid()
{
    DDataStorage store(QStringLiteral("DStore"), nullptr);
    QVERIFY(store.getObjectUuid().isNull());
    QCOMPARE(store.getData(DDataStorage::CeDsvObjectUuid).userType(), int(QMetaType::QUuid));
    QVERIFY(store.isValidId(DDataStorage::CeDsvObjectUuid));
    QVERIFY(store.isValidId(DDataStorage::_CeDsvNbr));
    QVERIFY(!store.isValidId(2));
    QVERIFY(!store.getData(2).isValid());

    // The object UUID is not read-only.
    QVERIFY(store.createObjectUuid());
    // Kept to show that a second createObjectUuid() replaces the first value and does not merely
    // report success.
    const QUuid first = store.getObjectUuid();
    QVERIFY(!first.isNull());
    QVERIFY(store.createObjectUuid());
    QVERIFY(store.getObjectUuid() != first);
    // The text form has braces and lower-case hexadecimal digits; upper-case digits would not
    // match.
    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    QVERIFY2(braced.match(store.getObjectUuidString()).hasMatch(), qPrintable(store.getObjectUuidString()));

    QVERIFY(store.clearObjectUuid());
    QVERIFY(store.getObjectUuid().isNull());
    // Cleared means a null QUuid inside a valid QVariant. An invalid QVariant would stand for no
    // value at all, as for an id without an entry.
    QVERIFY(store.getData(DDataStorage::CeDsvObjectUuid).isValid());
}

// Three kinds of input: braces with upper-case digits, no braces, and text that is no UUID. The
// first two come out in the same normalized form, the last as the null UUID.
void TestDataStorage::objectUuidTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("braced") << "{0F6A3C2E-1D4B-4A7E-9C8D-2B1E0F3A4C5D}"
                            << "{0f6a3c2e-1d4b-4a7e-9c8d-2b1e0f3a4c5d}";
    QTest::newRow("bare") << "0f6a3c2e-1d4b-4a7e-9c8d-2b1e0f3a4c5d"
                          << "{0f6a3c2e-1d4b-4a7e-9c8d-2b1e0f3a4c5d}";
    QTest::newRow("no uuid") << "sensor"
                             << "{00000000-0000-0000-0000-000000000000}";
}

// Setting a UUID from text succeeds even when the text cannot be parsed, so a caller that must
// know has to look at the resulting UUID and not at the return value.
void TestDataStorage::objectUuidTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    DDataStorage store;
    // Start from a UUID that is not null. Otherwise the "no uuid" row would also pass if the bad
    // text were ignored and the old value kept.
    store.createObjectUuid();
    QVERIFY(store.setObjectUuid(text));
    QCOMPARE(store.getObjectUuidString(), expected);
}

// Binding looks at the enumeration a class declares itself. The test goes through the ids of a
// subclass and then binds two different meta objects to one plain store, one after the other.
void TestDataStorage::setMetaBindsTheClassOwnIds()
{
    DTestStore store;
    // The upper end is included: the count marker is an enumerator too and counts as a valid id.
    // The first number past it does not.
    for (int id = DDataStorage::CeDsvObjectUuid; id <= DTestStore::_CeDsvNbr; ++id)
        QVERIFY2(store.isValidId(id), qPrintable(QString::number(id)));
    QVERIFY(!store.isValidId(DTestStore::_CeDsvNbr + 1));
    // The base's id 0 keeps its declaration; its count marker became the first own id.
    QVERIFY(store.getObjectUuid().isNull());
    // Binding the derived ids must not disturb the entry the base declared before, so its type is
    // checked as well as its null value.
    QCOMPARE(store.getData(DDataStorage::CeDsvObjectUuid).userType(), int(QMetaType::QUuid));
    QCOMPARE(store.getIntData(DTestStore::CeDsvLimit), 10);

    // Enumerations inherited from base classes do not bind.
    DDataStorage plain;
    // The meta object of this class does reach the enumeration through its base class, yet the ids
    // stay unbound because the class has none of its own.
    plain.setMeta(DTestStoreWithoutIds::staticMetaObject);
    QVERIFY(!plain.isValidId(DTestStore::CeDsvName));
    // Binding makes ids valid but creates no entries. CeDsvName may be declared from here on, yet
    // it has no value until that happens.
    plain.setMeta(DTestStore::staticMetaObject);
    QVERIFY(plain.isValidId(DTestStore::CeDsvShared));
    // Bound afresh: the base's count marker no longer holds anything either.
    QVERIFY(!plain.getData(DTestStore::CeDsvLimit).isValid());
    QVERIFY(!plain.getData(DTestStore::CeDsvName).isValid());
}

// A read-only entry accepts one write on top of its default: 10 becomes 20, and 30 is then
// refused.
void TestDataStorage::readOnlyEntryIsSetOnce()
{
    DTestStore store;
    QCOMPARE(store.getIntData(DTestStore::CeDsvLimit), 10);
    QVERIFY(store.setData(DTestStore::CeDsvLimit, 20));
    QCOMPARE(store.getIntData(DTestStore::CeDsvLimit), 20);
    QVERIFY(!store.setData(DTestStore::CeDsvLimit, 30));
    // On a writable entry an invalid value restores the default. Here it is refused like any other
    // second write, so it cannot be used to reopen the entry.
    QVERIFY(!store.setData(DTestStore::CeDsvLimit, QVariant()));
    QCOMPARE(store.getIntData(DTestStore::CeDsvLimit), 20);
}

// Setting an invalid QVariant is the way to reset an entry: "set" goes back to "default", and the
// call counts as successful.
void TestDataStorage::invalidValueRestoresDefault()
{
    DTestStore store;
    QVERIFY(store.setData(DTestStore::CeDsvName, QStringLiteral("set")));
    QCOMPARE(store.getStringData(DTestStore::CeDsvName), QStringLiteral("set"));
    QVERIFY(store.setData(DTestStore::CeDsvName, QVariant()));
    QCOMPARE(store.getStringData(DTestStore::CeDsvName), QStringLiteral("default"));
    // Id 99 is not in the enumeration, so setting it fails and does not create an entry.
    QVERIFY(!store.setData(99, QStringLiteral("x")));
}

// A declaration with an unknown id must fail, leave the id invalid and log one critical line that
// names the object and the source file.
void TestDataStorage::declareUnboundIdFails()
{
    DTestStore store;
    // Opened after the store is built, so that the line count covers the failed declaration and
    // nothing logged by the constructor.
    LogCapture capture;
    QVERIFY(!store.declareData(99, DDataStorage::CeStVariable, false, QVariant(1)));
    QVERIFY(!store.isValidId(99));

    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line line = capture.lines().first();
    QCOMPARE(line.type, QtCriticalMsg);
    QCOMPARE(line.message(), QStringLiteral("ERROR: data id is not an enumeration of this object"));
    const QStringList items = line.items();
    // The object name starts with the name given to the base constructor, which tells the reader
    // of a log which store was misused. The part after the bracket varies and is shown if the
    // check fails.
    QVERIFY2(items.value(2).startsWith(QLatin1String("This = DTestStore(")), qPrintable(items.value(2)));
    QVERIFY(items.value(3).endsWith(QLatin1String("d_data_storage.cpp")));
}

// Declaring an id again changes its kind and read-only flag but not a value already set: "kept"
// stays and the new default does not show.
void TestDataStorage::redeclareKeepsValue()
{
    DTestStore store;
    QVERIFY(store.setData(DTestStore::CeDsvName, QStringLiteral("kept")));
    QVERIFY(
        store.declareData(DTestStore::CeDsvName, DDataStorage::CeStIdentity, true, QVariant(QStringLiteral("new"))));
    QCOMPARE(store.getStringData(DTestStore::CeDsvName), QStringLiteral("kept"));
    // Now read-only and already set.
    QVERIFY(!store.setData(DTestStore::CeDsvName, QStringLiteral("changed")));
}

// Selects the getter for a table row. It goes through the table as an int, which spares the
// enumeration a meta type declaration.
enum Getter { Ui08, Ui16, Ui32, Si08, Si16, Si32 };

// Rows sit at the edges of each width: 255 fits eight unsigned bits, 256 does not. A value out of
// range gives 0 with ok false; it is neither cut to its low bits nor clamped to the nearest limit.
// Texts are converted first, so "200" passes and "abc" fails.
void TestDataStorage::rangeCheckedIntegers_data()
{
    QTest::addColumn<int>("getter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qlonglong>("expected");
    QTest::addColumn<bool>("ok");

    QTest::newRow("ui08 256") << int(Ui08) << QVariant(256) << 0ll << false;
    QTest::newRow("ui08 -1") << int(Ui08) << QVariant(-1) << 0ll << false;
    QTest::newRow("ui08 text 200") << int(Ui08) << QVariant(QStringLiteral("200")) << 200ll << true;
    QTest::newRow("ui08 255") << int(Ui08) << QVariant(255) << 255ll << true;
    QTest::newRow("ui08 text no number") << int(Ui08) << QVariant(QStringLiteral("abc")) << 0ll << false;
    QTest::newRow("ui08 no value") << int(Ui08) << QVariant() << 0ll << false;
    QTest::newRow("ui16 65535") << int(Ui16) << QVariant(65535) << 65535ll << true;
    QTest::newRow("ui16 65536") << int(Ui16) << QVariant(65536) << 0ll << false;
    // The ll suffix keeps the values around the 32-bit limits in 64 bits, so it is the getter that
    // meets the limit and not the literal.
    QTest::newRow("ui32 max") << int(Ui32) << QVariant(4294967295ll) << 4294967295ll << true;
    QTest::newRow("ui32 above") << int(Ui32) << QVariant(4294967296ll) << 0ll << false;
    QTest::newRow("si08 -128") << int(Si08) << QVariant(-128) << -128ll << true;
    QTest::newRow("si08 128") << int(Si08) << QVariant(128) << 0ll << false;
    QTest::newRow("si16 -32769") << int(Si16) << QVariant(-32769) << 0ll << false;
    QTest::newRow("si16 32767") << int(Si16) << QVariant(32767) << 32767ll << true;
    QTest::newRow("si32 min") << int(Si32) << QVariant(-2147483648ll) << -2147483648ll << true;
    QTest::newRow("si32 2147483648") << int(Si32) << QVariant(2147483648ll) << 0ll << false;
}

// Puts the row's value into a text entry, reads it back with the chosen getter and compares both
// the number and the ok flag.
void TestDataStorage::rangeCheckedIntegers()
{
    QFETCH(int, getter);
    QFETCH(QVariant, value);
    QFETCH(qlonglong, expected);
    QFETCH(bool, ok);

    DTestStore store;
    // Read the value itself, not the entry's default.
    store.declareData(DTestStore::CeDsvName, DDataStorage::CeStVariable, false, QVariant());
    // For the row without a value this restores the default, which was just redeclared as invalid.
    // With the constructor's default the getter would have read the text "default" instead.
    QVERIFY(store.setData(DTestStore::CeDsvName, value));

    const int id = DTestStore::CeDsvName;
    // Starts as the opposite of the expected flag, so a getter that never writes to it fails the
    // row.
    bool read = !ok;
    // No row expects -1, so a getter number without a case below would be noticed. The type is
    // wide enough for the results of all six getters.
    qlonglong result = -1;
    switch (Getter(getter)) {
    case Ui08:
        result = store.getUi08Data(id, &read);
        break;
    case Ui16:
        result = store.getUi16Data(id, &read);
        break;
    case Ui32:
        result = store.getUi32Data(id, &read);
        break;
    case Si08:
        result = store.getSi08Data(id, &read);
        break;
    case Si16:
        result = store.getSi16Data(id, &read);
        break;
    case Si32:
        result = store.getSi32Data(id, &read);
        break;
    }
    QCOMPARE(result, expected);
    QCOMPARE(read, ok);
}

// Covers the getters without a narrow range, using one entry that holds a text, a list and a map
// in turn: its string default does not tie it to strings.
void TestDataStorage::plainGetters()
{
    DTestStore store;
    const int id = DTestStore::CeDsvName;
    bool ok = false;

    // The largest 64-bit unsigned number, given as text. It would not fit a signed 64-bit step on
    // the way, so the conversion has to stay unsigned.
    store.setData(id, QStringLiteral("18446744073709551615"));
    QCOMPARE(store.getUi64Data(id, &ok), std::numeric_limits<quint64>::max());
    QVERIFY(ok);
    store.setData(id, QStringLiteral("2.5"));
    QCOMPARE(store.getDoubleData(id, &ok), 2.5);
    QVERIFY(ok);
    // The text is still "2.5": it converts to a double but not to an int, and ok reports that.
    store.getIntData(id, &ok);
    QVERIFY(!ok);
    store.setData(id, QStringList({ "a", "b" }));
    QCOMPARE(store.getStringList(id), QStringList({ "a", "b" }));
    QCOMPARE(store.getListData(id).size(), 2);
    store.setData(id, QVariantMap({ { "mode", "auto" } }));
    QCOMPARE(store.getMapData(id).value(QStringLiteral("mode")).toString(), QStringLiteral("auto"));

    // Ids without entry read as an invalid value, whatever the getter.
    QCOMPARE(store.getIntData(99, &ok), 0);
    QVERIFY(!ok);
    QVERIFY(store.getStringData(99).isNull());
    QVERIFY(store.getUuidData(99).isNull());
    QVERIFY(!store.getBoolData(99));
    QVERIFY(store.getByteArrayData(99).isNull());
    QVERIFY(store.getCharData(99).isNull());
    QVERIFY(!store.getDateTimeData(99).isValid());
    // Getters pass null ok pointers.
    QCOMPARE(store.getUi08Data(99), quint8(0));
}

// Entries for stores are written through the setData() overload for their own type. An overload of
// another type is refused, and so is the general QVariant form.
void TestDataStorage::settersCheckTheKind()
{
    DTestStore store;
    DTestStore other;
    // Unlike on a text entry, an invalid value does not restore the default here.
    QVERIFY(!store.setData(DTestStore::CeDsvChildren, QVariant()));
    // Even a list of the right type is refused when wrapped in a QVariant; the next line passes
    // with the list itself.
    QVERIFY(!store.setData(DTestStore::CeDsvChildren, QVariant::fromValue(DDataStorageLst())));
    QVERIFY(store.setData(DTestStore::CeDsvChildren, DDataStorageLst({ &other })));
    QVERIFY(!store.setData(DTestStore::CeDsvName, DDataStorageLst()));
    // The two pointer entries are not interchangeable: a shared pointer owns its store, a guarded
    // one merely watches it. Neither is accepted in place of the other.
    QVERIFY(!store.setData(DTestStore::CeDsvChild, DDataStorageShP()));
    QVERIFY(!store.setData(DTestStore::CeDsvShared, DDataStoragePtr(&other)));
    QVERIFY(!store.setData(DTestStore::CeDsvChildMap, DDataStorageLst()));
    QVERIFY(!store.setData(99, DDataStoragePtr(&other)));
}

// Adding appends, so the order of the calls is the order of the list. Removing something that is
// not in it returns false and leaves it as it was.
void TestDataStorage::storeLists()
{
    DTestStore store;
    DTestStore first;
    DTestStore second;
    DTestStore stranger;
    const int id = DTestStore::CeDsvChildren;

    QVERIFY(store.addToDataStorageLst(id, &first));
    QVERIFY(store.addToDataStorageLst(id, &second));
    QVERIFY(!store.delFromDataStorageLst(id, &stranger));
    QCOMPARE(store.getDataStorageLst(id), DDataStorageLst({ &first, &second }));

    QVERIFY(store.delFromDataStorageLst(id, &first));
    QCOMPARE(store.getDataStorageLst(id), DDataStorageLst({ &second }));
    QVERIFY(!store.addToDataStorageLst(99, &first));

    // Pointers to stores that are gone read as null and count as equal.
    DDataStoragePtr deadPointer;
    {
        // Owns both stores below and deletes them when the block ends, which leaves one dead
        // pointer in the list and another in deadPointer.
        QObject owner;
        store.addToDataStorageLst(id, new DTestStore(&owner));
        deadPointer = new DTestStore(&owner);
    }
    QVERIFY(store.getDataStorageLst(id).last().isNull());
    // The two pointers referred to different stores, but both are null by now and so compare
    // equal. The dead entry goes, and the live one stays.
    QVERIFY(store.delFromDataStorageLst(id, deadPointer));
    QCOMPARE(store.getDataStorageLst(id), DDataStorageLst({ &second }));
}

// Adding under a key in use replaces the pointer and still returns true: "a" leads to first, then
// to second. Removing an unknown key returns false.
void TestDataStorage::storeMaps()
{
    DTestStore store;
    DTestStore first;
    DTestStore second;
    const int id = DTestStore::CeDsvChildMap;

    QVERIFY(store.addToDataStorageMap(id, QStringLiteral("a"), &first));
    QVERIFY(store.addToDataStorageMap(id, QStringLiteral("a"), &second));
    QVERIFY(store.addToDataStorageMap(id, QStringLiteral("b"), &first));
    QCOMPARE(store.getDataStorageMap(id).value(QStringLiteral("a")), DDataStoragePtr(&second));
    QVERIFY(!store.delFromDataStorageMap(id, QStringLiteral("c")));
    QVERIFY(store.delFromDataStorageMap(id, QStringLiteral("a")));
    QCOMPARE(store.getDataStorageMap(id).keys(), QStringList({ "b" }));
    QVERIFY(!store.addToDataStorageMap(99, QStringLiteral("a"), &first));
}

// Compares the two pointer entries and then checks what the store getters give for an entry that
// holds a text.
void TestDataStorage::storePointers()
{
    DTestStore store;
    // Has no parent, so the test must delete it; the entry holds a guarded pointer and does not
    // own it.
    auto *child = new DTestStore;
    QVERIFY(store.setData(DTestStore::CeDsvChild, DDataStoragePtr(child)));
    QCOMPARE(store.getDataStoragePtr(DTestStore::CeDsvChild).data(), child);
    // The registered conversion hands the store to code that knows only QObject.
    QCOMPARE(store.getData(DTestStore::CeDsvChild).value<QObject *>(), static_cast<QObject *>(child));
    delete child;
    // The entry follows the deletion by itself: it reads as null and does not dangle.
    QVERIFY(store.getDataStoragePtr(DTestStore::CeDsvChild).isNull());

    const DDataStorageShP shared(new DDataStorage);
    QVERIFY(store.setData(DTestStore::CeDsvShared, shared));
    QCOMPARE(store.getData(DTestStore::CeDsvShared).value<DDataStorageShP>(), shared);

    // Values of another type, with no conversion, read as empty.
    QVERIFY(store.getDataStoragePtr(DTestStore::CeDsvName).isNull());
    QVERIFY(store.getDataStorageLst(DTestStore::CeDsvName).isEmpty());
    QVERIFY(store.getDataStorageMap(DTestStore::CeDsvName).isEmpty());
    QVERIFY(store.getStringMap(DTestStore::CeDsvName).isEmpty());

    // A string map has no entry type of its own here: it travels as a QVariant in an ordinary
    // entry and comes back through getStringMap().
    const QStringMap texts({ { "mode", "auto" } });
    store.setData(DTestStore::CeDsvName, QVariant::fromValue(texts));
    QCOMPARE(store.getStringMap(DTestStore::CeDsvName), texts);
}

// Looking up a type by name must give the id the compiler knows it by. Code that finds types by
// their text, such as string-based signatures, depends on that.
void TestDataStorage::metaTypeNames()
{
    DDataStorage store; // registers the names on first use
    QCOMPARE(QMetaType::type("DDataStoragePtr"), qMetaTypeId<DDataStoragePtr>());
    QCOMPARE(QMetaType::type("DDataStorageShP"), qMetaTypeId<DDataStorageShP>());
    QCOMPARE(QMetaType::type("DDataStorageLst"), qMetaTypeId<DDataStorageLst>());
    QCOMPARE(QMetaType::type("DDataStorageMap"), qMetaTypeId<DDataStorageMap>());
    QCOMPARE(QMetaType::type("QStringMap"), qMetaTypeId<QStringMap>());

    // Store pointers carry the store's own names, as a log of the value shows them.
    QCOMPARE(QVariant::fromValue(DDataStoragePtr()).typeName(), "DDataStoragePtr");
    QCOMPARE(QVariant::fromValue(DDataStorageShP()).typeName(), "DDataStorageShP");
    QCOMPARE(QVariant::fromValue(DDataStorageLst()).typeName(), "DDataStorageLst");
    QCOMPARE(QVariant::fromValue(DDataStorageMap()).typeName(), "DDataStorageMap");
    // The spelled-out names still resolve, for signatures that use them.
    QCOMPARE(QMetaType::type("QPointer<DDataStorage>"), qMetaTypeId<DDataStoragePtr>());
    QCOMPARE(QMetaType::type("QList<QPointer<DDataStorage> >"), qMetaTypeId<DDataStorageLst>());

    DDataStorage element;
    const QVariant list = QVariant::fromValue(DDataStorageLst({ &element }));
    // These conversions let code that knows only QVariant containers walk through lists and maps
    // of stores.
    QVERIFY(list.canConvert<QVariantList>());
    QSequentialIterable iterable = list.value<QSequentialIterable>();
    QCOMPARE(iterable.size(), 1);
    QVERIFY(QVariant::fromValue(DDataStorageMap({ { "a", &element } })).canConvert<QVariantMap>());
    QVERIFY(QVariant::fromValue(QStringMap({ { "a", "b" } })).canConvert<QVariantMap>());
}

// A copy starts with the same values, and a write on either side stays on that side. Both
// directions are tested, since either object may be the first to write.
void TestDataStorage::copyOnWrite()
{
    // Declared before the stores so that it is destroyed after them. As their parent it would
    // otherwise try to delete objects that live on the stack.
    QObject parent;
    parent.setObjectName(QStringLiteral("P"));
    DTestStore original(&parent);
    original.updateObjectNameSuffix(QStringLiteral("S"));
    QVERIFY(original.setData(DTestStore::CeDsvName, QStringLiteral("a")));
    QVERIFY(original.setData(DTestStore::CeDsvLimit, 20));

    // Copied as the base class on purpose: the ids bound by DTestStore still work in the copy,
    // although its type does not declare them.
    DDataStorage copy(original);
    // The parent's name, an underscore, the store's own name, then a dash and the suffix. The copy
    // takes over all the parts.
    QCOMPARE(copy.objectName(), QStringLiteral("P_DTestStore-S"));
    QCOMPARE(copy.parent(), &parent);
    QCOMPARE(copy.getStringData(DTestStore::CeDsvName), QStringLiteral("a"));
    // The copy also knows that the read-only entry has been set: 20 was written to the original,
    // so 30 is refused here.
    QVERIFY(!copy.setData(DTestStore::CeDsvLimit, 30));

    QVERIFY(copy.setData(DTestStore::CeDsvName, QStringLiteral("b")));
    QVERIFY(copy.createObjectUuid());
    QCOMPARE(copy.getStringData(DTestStore::CeDsvName), QStringLiteral("b"));
    QCOMPARE(original.getStringData(DTestStore::CeDsvName), QStringLiteral("a"));
    // The UUID was created in the copy, after the two had parted, so the original keeps its null
    // one.
    QVERIFY(original.getObjectUuid().isNull());

    QVERIFY(original.setData(DTestStore::CeDsvName, QStringLiteral("c")));
    QCOMPARE(copy.getStringData(DTestStore::CeDsvName), QStringLiteral("b"));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDataStorage)
#include "tst_d_data_storage.moc"
