/*
 * Exercises one selector item and the wiring between a model of items and a backend object. A
 * choice starts at an item's selectThis(), goes out as the backend's sigMediaTypeSelected, and
 * comes back to the wired items, where it decides selected(). Both hops are queued, so tests that
 * follow a choice have to run the event loop before they look at the flags. Wiring covers the
 * items in the model at the time of the call, so rows are appended first unless late rows are the
 * point of the test. Each test builds its own objects and shares no state with the others.
 */
#include <station/common/d_selector_item_definition.h>
#include <station/common/tests/meta_interface.h>
#include <station/common/tests/selector_backend.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

using StationTest::SelectorBackend;
using Item = QSharedPointer<DSelectorItemDefinition>;

// Calling this twice with one key gives two separate objects that carry the same key, which the
// broadcast tests rely on.
Item item(int key)
{
    return Item::create(key, QStringLiteral("Choice %1").arg(key));
}

QList<bool> selectedFlags(const OLM_DSelectorItemDefinition &model)
{
    QList<bool> flags;
    // A row without an item counts as false instead of being skipped, so position n in the result
    // is always row n.
    for (const Item &entry : model.m_items)
        flags.append(entry && entry->selected());
    return flags;
}

} // namespace

class TestDSelectorItemDefinition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructors_data()
    {
        // The column holds plain QObject pointers, and each row casts to exactly that type because
        // QtTest matches test data to its column by type.
        QTest::addColumn<QObject *>("made");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QStringList>("filter");
        const QStringList images { "*.png", "*.jpg" };
        // The objects are made while the table is built, and each is handed over to the run of
        // constructors() for its row. A default item has key -1.
        QTest::newRow("none") << static_cast<QObject *>(new DSelectorItemDefinition) << -1 << "" << "" << ""
                              << QStringList();
        // No tooltip is passed here, yet "Video" is expected: the name serves as tooltip in every
        // constructor but the one that takes its own.
        QTest::newRow("key, name") << static_cast<QObject *>(new DSelectorItemDefinition(2, "Video")) << 2 << "Video"
                                   << "" << "Video" << QStringList();
        QTest::newRow("key, name, icon") << static_cast<QObject *>(new DSelectorItemDefinition(3, "PDF", "icon-file-pdf"))
                                         << 3 << "PDF" << "icon-file-pdf" << "PDF" << QStringList();
        QTest::newRow("key, name, filter") << static_cast<QObject *>(new DSelectorItemDefinition(4, "Image", images))
                                           << 4 << "Image" << "" << "Image" << images;
        QTest::newRow("key, name, icon, filter")
            << static_cast<QObject *>(new DSelectorItemDefinition(5, "Image", "icon-picture", images)) << 5 << "Image"
            << "icon-picture" << "Image" << images;
        QTest::newRow("all") << static_cast<QObject *>(
            new DSelectorItemDefinition(6, "Image", "icon-picture", "Pictures of the step", images))
                             << 6 << "Image" << "icon-picture" << "Pictures of the step" << images;
    }

    void constructors()
    {
        QFETCH(QObject *, made);
        // Takes ownership of the row's object, so it is deleted even when a check below returns
        // early.
        const std::unique_ptr<DSelectorItemDefinition> definition(qobject_cast<DSelectorItemDefinition *>(made));
        QVERIFY(definition);
        QTEST(definition->key(), "key");
        QTEST(definition->name(), "name");
        QTEST(definition->icon(), "icon");
        QTEST(definition->tooltip(), "tooltip");
        QTEST(definition->filter(), "filter");
        // No constructor takes these three, so every row must show the same start: enabled, not
        // selected, without a parent.
        QVERIFY(definition->enabled());
        QVERIFY(!definition->selected());
        QVERIFY(!definition->parent());
    }

    // What QML sees of a row, in this order.
    void metaObjectInterface()
    {
        const QMetaObject &meta = DSelectorItemDefinition::staticMetaObject;
        // The lists are compared whole and in order, so adding, renaming or moving a property,
        // signal or slot fails here until the expected list follows.
        QCOMPARE(StationTest::ownProperties(meta),
            (QStringList { "key", "selected (read-only)", "name", "icon", "tooltip", "filter", "enabled" }));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Signal),
            (QStringList { "sigKeyChanged()", "sigSelectedChanged()", "sigNameChanged()", "sigIconChanged()",
                "sigTooltipChanged()", "sigFilterChanged()", "sigEnabledChanged()", "sigItemSelected(int)" }));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Slot),
            (QStringList { "selectThis()", "selectionChanged(int)" }));
    }

    void settersSignalOnlyChanges()
    {
        DSelectorItemDefinition definition(1, "Video", QStringList { "*.mp4", "*.avi" });
        QSignalSpy keySpy(&definition, &DSelectorItemDefinition::sigKeyChanged);
        QSignalSpy selectedSpy(&definition, &DSelectorItemDefinition::sigSelectedChanged);
        QSignalSpy nameSpy(&definition, &DSelectorItemDefinition::sigNameChanged);
        QSignalSpy iconSpy(&definition, &DSelectorItemDefinition::sigIconChanged);
        QSignalSpy tooltipSpy(&definition, &DSelectorItemDefinition::sigTooltipChanged);
        QSignalSpy filterSpy(&definition, &DSelectorItemDefinition::sigFilterChanged);
        QSignalSpy enabledSpy(&definition, &DSelectorItemDefinition::sigEnabledChanged);

        definition.setFilter({ "*.mp4", "*.avi" });
        QCOMPARE(filterSpy.count(), 0);
        // The same two patterns in another order count as a change, since string lists compare
        // element by element.
        definition.setFilter({ "*.avi", "*.mp4" });
        QCOMPARE(filterSpy.count(), 1);

        // The second pass sets the values that the first one left, so each count below must stop
        // at 1.
        for (int i = 0; i < 2; ++i) {
            definition.setName("Film");
            definition.setIcon("icon-video");
            definition.setTooltip("Films");
            definition.setEnabled(false);
        }
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(iconSpy.count(), 1);
        QCOMPARE(tooltipSpy.count(), 1);
        QCOMPARE(enabledSpy.count(), 1);

        // The key is no selection: selected follows the next broadcast only.
        definition.selectionChanged(7);
        // The item has key 1 and 7 was broadcast: the signal comes although the broadcast does not
        // name this item.
        QCOMPARE(selectedSpy.count(), 1);
        definition.setKey(7);
        definition.setKey(7);
        QCOMPARE(keySpy.count(), 1);
        // The item remembers the last broadcast key, 7, and selected() compares it with the
        // current key. Changing the key from 1 to 7 therefore turns it true, while
        // sigSelectedChanged stays at its earlier count.
        QVERIFY(definition.selected());
        QCOMPARE(selectedSpy.count(), 1);
    }

    void selectionChangedSignalsEveryNewKey()
    {
        DSelectorItemDefinition definition(3, "PDF");
        QSignalSpy selectedSpy(&definition, &DSelectorItemDefinition::sigSelectedChanged);
        // Broadcasts 1, 1, 2, 3 reach an item with key 3 and give signal counts 1, 1, 2, 3. The
        // signal follows the broadcast key, not the flag, which turns true only at the last step.
        definition.selectionChanged(1);
        QCOMPARE(selectedSpy.count(), 1);
        QVERIFY(!definition.selected());
        definition.selectionChanged(1);
        QCOMPARE(selectedSpy.count(), 1);
        definition.selectionChanged(2);
        QCOMPARE(selectedSpy.count(), 2);
        QVERIFY(!definition.selected());
        definition.selectionChanged(3);
        QCOMPARE(selectedSpy.count(), 3);
        QVERIFY(definition.selected());
    }

    void freshModelHasNoSelection()
    {
        OLM_DSelectorItemDefinition model;
        // A default item also has key -1, so the rows hold -1, -1 and 0. None may read as
        // selected, which rules out either number passing for a choice before the first broadcast.
        model.append(Item::create());
        model.append(item(-1));
        model.append(item(0));
        QCOMPARE(selectedFlags(model), (QList<bool> { false, false, false }));
    }

    // The choice reaches the receiver one event-loop turn later, the items
    // one more turn later; both items that carry the key read as selected.
    void choiceIsBroadcast()
    {
        OLM_DSelectorItemDefinition model;
        model.append(item(1));
        model.append(item(3));
        model.append(item(3));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        QSignalSpy relayed(&backend, &SelectorBackend::sigMediaTypeSelected);
        // The last row is watched, so its change is what ends the wait before all three flags are
        // compared.
        QSignalSpy third(model.m_items.at(2).data(), &DSelectorItemDefinition::sigSelectedChanged);

        model.m_items.at(1)->selectThis();
        // Nothing may have arrived yet: selectThis() returns before the backend emits.
        QCOMPARE(relayed.count(), 0);
        QVERIFY(relayed.wait());
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first().first().toInt(), 3);
        // The wait ended at the relay, with the items still unchanged. This pins the two hops as
        // separate steps.
        QCOMPARE(selectedFlags(model), (QList<bool> { false, false, false }));
        QVERIFY(third.wait());
        QCOMPARE(selectedFlags(model), (QList<bool> { false, true, true }));

        model.m_items.at(0)->selectThis();
        // Key 1 replaces key 3 everywhere, so both rows with key 3 drop their flag without being
        // told one by one.
        QTRY_COMPARE(selectedFlags(model), (QList<bool> { true, false, false }));
        QCOMPARE(relayed.count(), 2);
    }

    void disabledItemChangesNothing()
    {
        OLM_DSelectorItemDefinition model;
        model.append(item(1));
        model.append(item(2));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        // Watches the item's own signal, to show that a disabled item stops the choice at its
        // source and not somewhere in the relay.
        QSignalSpy chosen(model.m_items.at(1).data(), &DSelectorItemDefinition::sigItemSelected);
        QSignalSpy relayed(&backend, &SelectorBackend::sigMediaTypeSelected);
        model.m_items.at(1)->setEnabled(false);
        model.m_items.at(1)->selectThis();
        QCOMPARE(chosen.count(), 0);

        // An enabled item's choice, made after, is the first that arrives.
        model.m_items.at(0)->selectThis();
        QVERIFY(relayed.wait());
        QTRY_VERIFY(model.m_items.at(0)->selected());
        // Had the disabled item been relayed, its key 2 would have been queued before key 1,
        // giving two relays with 2 as the first.
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first().first().toInt(), 1);
        QVERIFY(!model.m_items.at(1)->selected());
    }

    // A second wiring adds no connection, and says so: one choice is
    // relayed once and reaches each item once.
    void wiringTwiceAddsNothing()
    {
        OLM_DSelectorItemDefinition model;
        model.append(item(1));
        model.append(item(2));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        // The result is false because the connections exist already; the first wiring stays in
        // force.
        QVERIFY(!connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        QSignalSpy relayed(&backend, &SelectorBackend::sigMediaTypeSelected);
        QSignalSpy chosen(model.m_items.at(1).data(), &DSelectorItemDefinition::sigSelectedChanged);

        // Every relay is queued ahead of the broadcast it makes: once an
        // item reads the key, a doubled relay would have come too.
        model.m_items.at(1)->selectThis();
        QTRY_VERIFY(model.m_items.at(1)->selected());
        QCOMPARE(relayed.count(), 1);
        model.m_items.at(0)->selectThis();
        QTRY_VERIFY(model.m_items.at(0)->selected());
        QCOMPARE(relayed.count(), 2);
        // The item with key 2 signals for broadcast 2 and again for broadcast 1, as each new key
        // signals whether or not it is the item's own.
        QCOMPARE(chosen.count(), 2);
    }

    void wiringResults()
    {
        SelectorBackend backend;
        QVERIFY(!connectSelectSignalOfSelectorModel(nullptr, &backend, &SelectorBackend::sigMediaTypeSelected));
        OLM_DSelectorItemDefinition empty;
        // A model without rows has nothing to connect and still counts as success, unlike a null
        // model.
        QVERIFY(connectSelectSignalOfSelectorModel(&empty, &backend, &SelectorBackend::sigMediaTypeSelected));

        // A row without an item fails the wiring; the others are wired.
        OLM_DSelectorItemDefinition model;
        model.append(Item());
        model.append(item(4));
        QVERIFY(!connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        // The wiring returned false, but the choice must still make the full round trip for the
        // row after the empty one.
        model.m_items.at(1)->selectThis();
        QTRY_VERIFY(model.m_items.at(1)->selected());

        QVERIFY(!connectSelectSignalOfSelectorModel(
            &model, static_cast<SelectorBackend *>(nullptr), &SelectorBackend::sigMediaTypeSelected));
    }

    // Wiring a model again reports the connections already in place, and
    // still wires the items added since.
    void rewiringWiresNewItems()
    {
        OLM_DSelectorItemDefinition model;
        model.append(item(1));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        model.append(item(2));
        // False here does not mean that nothing was connected: item 1 was wired before, item 2 is
        // wired by this call.
        QVERIFY(!connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        QSignalSpy relayed(&backend, &SelectorBackend::sigMediaTypeSelected);
        model.m_items.at(1)->selectThis();
        QTRY_COMPARE(selectedFlags(model), (QList<bool> { false, true }));
        QCOMPARE(relayed.count(), 1);
    }

    // Items added after the wiring stay out of the broadcast.
    void laterItemsAreNotWired()
    {
        OLM_DSelectorItemDefinition model;
        model.append(item(1));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));
        model.append(item(1));
        QSignalSpy relayed(&backend, &SelectorBackend::sigMediaTypeSelected);
        // The unwired item chooses first. If it were relayed, the count below would be 2 by the
        // time the wired item reads as selected.
        model.m_items.at(1)->selectThis();
        model.m_items.at(0)->selectThis();
        QTRY_VERIFY(model.m_items.at(0)->selected());
        QCOMPARE(relayed.count(), 1);
        // Its key equals the broadcast key 1, so only the absent connection keeps it unselected.
        QVERIFY(!model.m_items.at(1)->selected());
    }
};

// The application object made here supplies the event loop that the queued hops need. The moc file
// is included below because the test class is declared in this source file.
QTEST_MAIN(TestDSelectorItemDefinition)
#include "tst_d_selector_item_definition.moc"
