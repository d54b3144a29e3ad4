/*
 * Drives BeListPanel through a recording subclass whose hooks log what the base asks of them,
 * while signal spies collect the changes it announces. Most tests are tables: a row gives the
 * starting selection and edition, the step to take, and the exact calls and signal values
 * expected. prepare() brings a panel to its start and clears the log, and the spies are attached
 * after it, so the expectations cover the tested step alone. The slots are mostly invoked by name
 * through the meta-object, which also checks that QML can reach them.
 */
#include <station/common/be_list_panel.h>
#include <station/common/tests/meta_interface.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// A list panel over a few named items that records what the base asks of
// it: "select <index>", "prepare <index>", "save".
class RecordingListPanel : public BeListPanel
{
    Q_OBJECT

public:
    // Four items make 0 to 3 the valid indexes; the tables use 4 and 9 as indexes beyond the end.
    QStringList items { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") };
    //! Indexes whose selection the model refuses.
    QList<int> refused;
    //! What saveEdition() answers.
    int savedIndex = -1;
    // The order of the entries matters: tests compare the whole list, and editionStepsInOrder()
    // also writes the signals into it to get a single timeline.
    QStringList calls;
    // Counted apart from the log, so a reload does not alter the compared call lists and has to be
    // checked by itself.
    int reloads = 0;

public Q_SLOTS:
    // Removes the item and nothing more: it neither moves the selection nor reloads, so a signal
    // seen after a deletion would come from the base.
    void deleteModelItem() override
    {
        calls.append(QStringLiteral("delete"));
        // With nothing selected, selIndex() is -1, which removeAt() must not be given.
        if (isValidIndex(selIndex()))
            items.removeAt(selIndex());
    }

protected:
    // Logs the request before answering, so a refused selection still leaves its "select 3" in the
    // log. Listing -1 in refused makes the model refuse even to show no selection.
    bool applySelection(int index) override
    {
        calls.append(QStringLiteral("select %1").arg(index));
        return !refused.contains(index);
    }
    // Follows the current number of items: once one of the four is deleted, index 3 is no longer
    // valid.
    bool isValidIndex(int index) const override { return index >= 0 && index < items.size(); }
    void prepareEdition(int index) override { calls.append(QStringLiteral("prepare %1").arg(index)); }
    // Stores nothing and returns the prepared answer. The tests answer with a valid index, with 9
    // for an index out of range, with -1 for none and with -2 for a failed save.
    int saveEdition() override
    {
        calls.append(QStringLiteral("save"));
        return savedIndex;
    }
    void reloadModel() override { ++reloads; }
};

// Every change signal of the panel, with its values.
class PanelSignals
{
public:
    // The spies record from here on. Creating this object after prepare() keeps the signals of the
    // set-up out of the counts.
    explicit PanelSignals(BeListPanel *panel)
        : selIndex(panel, &BeListPanel::selIndexChanged)
        , isEditing(panel, &BeListPanel::isEditingChanged)
        , isModified(panel, &BeListPanel::isModifiedChanged)
        , editionFinished(panel, &BeListPanel::editionFinished)
    {
    }

    // Reduces the emissions to their first arguments in order, so a flag that was set and then
    // cleared reads as { true, false } and can be compared with a table column.
    static QVariantList values(const QSignalSpy &spy)
    {
        QVariantList list;
        for (const QList<QVariant> &arguments : spy)
            list.append(arguments.value(0));
        return list;
    }

    QSignalSpy selIndex;
    QSignalSpy isEditing;
    QSignalSpy isModified;
    QSignalSpy editionFinished;
};

} // namespace

// The refused column holds a QList<int>, and QTest's data columns need types known to the
// meta-type system.
Q_DECLARE_METATYPE(QList<int>)

// The selection and edition rules of the list panels' base, driven through
// its slots as a panel's QML calls them.
class TestBeListPanel : public QObject
{
    Q_OBJECT

private:
    // A panel whose item \a selected is selected, \a editing an edition of
    // it begun and changed by the editor when \a modified, its records cleared.
    static void prepare(RecordingListPanel &panel, int selected, bool editing = false, bool modified = false)
    {
        // Uses the setter because selectModelItem() has rules of its own: it deselects an item
        // that is already selected and turns an invalid index into none.
        panel.setSelIndex(selected);
        // A failed QCOMPARE returns from this helper only: the test is marked as failed, but the
        // caller's remaining lines still run.
        QCOMPARE(panel.selIndex(), selected);
        if (editing)
            panel.changeModelItem();
        // The flag is raised by the editor's signal, independently of an edition:
        // editionStepsInOrder() asks for a modified panel that is not editing.
        if (modified)
            Q_EMIT panel.editorItemChanged();
        QCOMPARE(panel.isEditing(), editing);
        QCOMPARE(panel.isModified(), modified);
        // The set-up itself logs entries such as "select 2" and "prepare 2", which would otherwise
        // lead every compared list.
        panel.calls.clear();
    }

private Q_SLOTS:
    // What the panels' QML reads and calls.
    void metaObjectInterface()
    {
        // The three lists are compared whole and in order, so adding, renaming or moving a
        // property, signal or slot in the base fails here. selIndex is the one property QML may
        // write.
        const QMetaObject &meta = BeListPanel::staticMetaObject;
        QCOMPARE(StationTest::ownProperties(meta),
                 (QStringList { "allowAddingItem (read-only)", "allowChangeItem (read-only)",
                                "allowDeleteItem (read-only)", "isEditing (read-only)", "isModified (read-only)",
                                "selIndex" }));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Signal),
                 (QStringList { "allowAddingItemChanged(bool)", "allowChangeItemChanged(bool)",
                                "allowDeleteItemChanged(bool)", "isEditingChanged(bool)", "isModifiedChanged(bool)",
                                "selIndexChanged(int)", "editorItemChanged()", "editionFinished()" }));
        // Both forms of selectModelItem must be callable by name: selection() passes an index,
        // selectNothing() passes none.
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Slot),
                 (QStringList { "deleteModelItem()", "addingModelItem()", "changeModelItem()", "selectModelItem(int)",
                                "selectModelItem()", "savingEdition()", "cancelEdition()" }));
    }

    void startState()
    {
        RecordingListPanel panel;
        QVERIFY(panel.allowAddingItem());
        QVERIFY(panel.allowChangeItem());
        QVERIFY(panel.allowDeleteItem());
        QVERIFY(!panel.isEditing());
        QVERIFY(!panel.isModified());
        // -1 stands for no selection, both in selIndex and in the index given to the hooks.
        QCOMPARE(panel.selIndex(), -1);
        QVERIFY(panel.calls.isEmpty());
    }

    void settersSignalOnlyAChange_data()
    {
        // initial is the value a new panel holds, so writing it first must be silent and writing
        // its opposite must signal.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<bool>("initial");
        QTest::newRow("allowAddingItem") << QByteArray("allowAddingItem") << true;
        QTest::newRow("allowChangeItem") << QByteArray("allowChangeItem") << true;
        QTest::newRow("allowDeleteItem") << QByteArray("allowDeleteItem") << true;
        QTest::newRow("isEditing") << QByteArray("isEditing") << false;
        QTest::newRow("isModified") << QByteArray("isModified") << false;
    }

    void settersSignalOnlyAChange()
    {
        QFETCH(QByteArray, property);
        QFETCH(bool, initial);
        RecordingListPanel panel;
        // Takes the notify signal from the property's own declaration, so the row also checks that
        // the property is tied to the signal its setter emits.
        const QMetaProperty meta = panel.metaObject()->property(panel.metaObject()->indexOfProperty(property.constData()));
        QSignalSpy changed(&panel, meta.notifySignal());
        // These properties are read-only to the meta-object, so setProperty() cannot write them
        // and the C++ setters are chosen by name instead.
        const auto set = [&panel, &property](bool value) {
            if (property == "allowAddingItem")
                panel.setAllowAddingItem(value);
            else if (property == "allowChangeItem")
                panel.setAllowChangeItem(value);
            else if (property == "allowDeleteItem")
                panel.setAllowDeleteItem(value);
            else if (property == "isEditing")
                panel.setIsEditing(value);
            else
                panel.setIsModified(value);
        };

        set(initial);
        QCOMPARE(changed.count(), 0);
        set(!initial);
        set(!initial);
        // Two equal writes make one change: for allowAddingItem, which starts true, writing false
        // twice gives a single signal carrying false.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().value(0).toBool(), !initial);
        QCOMPARE(meta.read(&panel).toBool(), !initial);
        // The setters change flags and nothing else: setIsEditing(true) does not prepare an
        // editor, as changeModelItem() does.
        QVERIFY(panel.calls.isEmpty());
    }

    void selection_data()
    {
        // "write": selIndex written as QML writes it; "select": selectModelItem(index).
        QTest::addColumn<QByteArray>("how");
        // selected is the selection before the step, index the value written or passed, and result
        // the selection afterwards; calls and signalled hold what the step alone produced.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("refused");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QVariantList>("signalled");
        const QByteArray write("write");
        const QByteArray select("select");
        const QList<int> none;

        QTest::newRow("write: another item") << write << -1 << 2 << none << 2 << QStringList { "select 2" }
                                             << QVariantList { 2 };
        // Writing the index already held does nothing, whereas selectModelItem() with the same
        // index deselects the item.
        QTest::newRow("write: the selected item") << write << 1 << 1 << none << 1 << QStringList() << QVariantList();
        // The selection is -1 before and after, yet one signal with -1 is expected: a refusal is
        // announced even though the stored index ends where it began.
        QTest::newRow("write: refused, none signalled")
            << write << -1 << 3 << QList<int> { 3 } << -1 << QStringList { "select 3" } << QVariantList { -1 };
        // A refused index does not bring back the earlier selection: from 1, asking for 3 ends at
        // -1.
        QTest::newRow("write: refused, the selection goes")
            << write << 1 << 3 << QList<int> { 3 } << -1 << QStringList { "select 3" } << QVariantList { -1 };
        // Written from QML, the index is the model's to judge.
        QTest::newRow("write: beyond the items, accepted")
            << write << -1 << 9 << none << 9 << QStringList { "select 9" } << QVariantList { 9 };
        // Writing -1 goes through applySelection() like another index, so the model learns that
        // nothing is selected.
        QTest::newRow("write: none") << write << 2 << -1 << none << -1 << QStringList { "select -1" }
                                     << QVariantList { -1 };

        // From here on the step is selectModelItem(), which judges the index before the model sees
        // it: an index out of range or already selected becomes a request for -1.
        QTest::newRow("select: an item") << select << -1 << 1 << none << 1 << QStringList { "select 1" }
                                         << QVariantList { 1 };
        QTest::newRow("select: another item") << select << 1 << 3 << none << 3 << QStringList { "select 3" }
                                              << QVariantList { 3 };
        QTest::newRow("select: the selected item deselects")
            << select << 2 << 2 << none << -1 << QStringList { "select -1" } << QVariantList { -1 };
        // The selection goes even when the model refuses to show none.
        QTest::newRow("select: deselecting whatever the model says")
            << select << 2 << 2 << QList<int> { -1 } << -1 << QStringList { "select -1" } << QVariantList { -1 };
        // There is nothing to deselect, so the model is not asked and no signal comes. The same
        // holds for an invalid index in the next row.
        QTest::newRow("select: none with none") << select << -1 << -1 << none << -1 << QStringList() << QVariantList();
        QTest::newRow("select: invalid with none") << select << -1 << 4 << none << -1 << QStringList()
                                                   << QVariantList();
        // Index 4 is the first beyond the four items. The model is asked for -1 and does not see
        // the 4, unlike the 9 written through the property above.
        QTest::newRow("select: invalid deselects") << select << 1 << 4 << none << -1 << QStringList { "select -1" }
                                                   << QVariantList { -1 };
        QTest::newRow("select: negative deselects") << select << 1 << -7 << none << -1 << QStringList { "select -1" }
                                                    << QVariantList { -1 };
        // After the refusal the selection is -1 at once, with no second request to the model to
        // show none and no return to item 1.
        QTest::newRow("select: refused item") << select << 1 << 2 << QList<int> { 2 } << -1
                                              << QStringList { "select 2" } << QVariantList { -1 };
    }

    void selection()
    {
        QFETCH(QByteArray, how);
        QFETCH(int, selected);
        QFETCH(int, index);
        QFETCH(QList<int>, refused);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(QVariantList, signalled);
        RecordingListPanel panel;
        prepare(panel, selected);
        // Set after prepare(), so a refusal cannot get in the way of the starting selection.
        panel.refused = refused;
        PanelSignals spies(&panel);

        // Both routes go through the meta-object, as calls from QML do. They return false when the
        // name or the argument does not fit, which QVERIFY turns into a failure.
        if (how == "write")
            QVERIFY(panel.setProperty("selIndex", index));
        else
            QVERIFY(QMetaObject::invokeMethod(&panel, "selectModelItem", Q_ARG(int, index)));
        QCOMPARE(panel.selIndex(), result);
        QCOMPARE(panel.calls, calls);
        QCOMPARE(PanelSignals::values(spies.selIndex), signalled);
        // No edition is going on here, so a change of selection must not report the end of one.
        QCOMPARE(spies.editionFinished.count(), 0);
    }

    void selectNothing()
    {
        RecordingListPanel panel;
        prepare(panel, 2);
        PanelSignals spies(&panel);
        // Called without an argument, the slot clears the selection: one request for -1 and one
        // signal.
        QVERIFY(QMetaObject::invokeMethod(&panel, "selectModelItem"));
        QCOMPARE(panel.selIndex(), -1);
        QCOMPARE(panel.calls, QStringList { "select -1" });
        QCOMPARE(PanelSignals::values(spies.selIndex), QVariantList { -1 });
    }

    void startEdition_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QVariantList>("signalled");

        // "prepare -1" asks for an editor with a new item. Nothing was selected, so no "select"
        // entry comes before it.
        QTest::newRow("adding, none selected") << QByteArray("addingModelItem") << -1 << false
                                               << QStringList { "prepare -1" } << QVariantList();
        // The selection is dropped before the editor is prepared; item 2 must not stay selected
        // while a new one is entered.
        QTest::newRow("adding leaves the selection") << QByteArray("addingModelItem") << 2 << false
                                                     << QStringList { "select -1", "prepare -1" } << QVariantList { -1 };
        QTest::newRow("changing the selected item") << QByteArray("changeModelItem") << 1 << false
                                                    << QStringList { "prepare 1" } << QVariantList();
        // changeModelItem() prepares whatever is selected, so without a selection it amounts to
        // adding.
        QTest::newRow("changing with none: a new item") << QByteArray("changeModelItem") << -1 << false
                                                        << QStringList { "prepare -1" } << QVariantList();
        // The edition of item 3 is replaced without being saved: no "save" entry is expected, and
        // the editing flag stays true throughout.
        QTest::newRow("adding during an edition") << QByteArray("addingModelItem") << 3 << true
                                                  << QStringList { "select -1", "prepare -1" } << QVariantList { -1 };
    }

    // An edition clears the modified flag, whether one was going on or not.
    void startEdition()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, selected);
        QFETCH(bool, editing);
        QFETCH(QStringList, calls);
        QFETCH(QVariantList, signalled);
        RecordingListPanel panel;
        // editing is passed twice, so a running edition is also a modified one and the new edition
        // has a flag to clear.
        prepare(panel, selected, editing, editing);
        PanelSignals spies(&panel);

        QVERIFY(QMetaObject::invokeMethod(&panel, slot.constData()));
        QVERIFY(panel.isEditing());
        QVERIFY(!panel.isModified());
        QCOMPARE(panel.calls, calls);
        QCOMPARE(PanelSignals::values(spies.selIndex), signalled);
        // During an edition the editing flag is already true and stays silent, while the modified
        // flag falls from true to false. From rest it is the other way round.
        QCOMPARE(PanelSignals::values(spies.isEditing), editing ? QVariantList() : QVariantList { true });
        QCOMPARE(PanelSignals::values(spies.isModified), editing ? QVariantList { false } : QVariantList());
        // Beginning again during an edition does not report the replaced one as finished.
        QCOMPARE(spies.editionFinished.count(), 0);
    }

    // The editor's changes set the flag once; a new edition clears it.
    void editorChangesMarkTheItemModified()
    {
        RecordingListPanel panel;
        panel.addingModelItem();
        PanelSignals spies(&panel);
        Q_EMIT panel.editorItemChanged();
        // The flag is already set by the first change, so this one adds no signal.
        Q_EMIT panel.editorItemChanged();
        QVERIFY(panel.isModified());
        QCOMPARE(PanelSignals::values(spies.isModified), QVariantList { true });

        panel.addingModelItem();
        QVERIFY(!panel.isModified());
        Q_EMIT panel.editorItemChanged();
        // The same spy has run since the first edition: true from its first change, false from the
        // second addingModelItem(), true from the change after that.
        QCOMPARE(PanelSignals::values(spies.isModified), (QVariantList { true, false, true }));
    }

    void savingEdition_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("savedIndex");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QVariantList>("signalled");

        // savedIndex is what saveEdition() answers and result the selection that follows. The
        // answer is treated as selectModelItem() treats its argument.
        QTest::newRow("new item selected") << -1 << 3 << 3 << QStringList { "save", "select 3" } << QVariantList { 3 };
        QTest::newRow("another item selected") << 1 << 0 << 0 << QStringList { "save", "select 0" }
                                               << QVariantList { 0 };
        // The answer 2 is the item already selected, so the toggle rule applies and the saved item
        // ends up deselected.
        QTest::newRow("the edited item: deselected") << 2 << 2 << -1 << QStringList { "save", "select -1" }
                                                     << QVariantList { -1 };
        // The save counts as done although 9 lies beyond the items; the selection is cleared
        // because there is no such item to show.
        QTest::newRow("invalid index: deselected") << 2 << 9 << -1 << QStringList { "save", "select -1" }
                                                   << QVariantList { -1 };
        // An answer of -1 still ends the edition; with nothing selected, there is just no
        // selection to change.
        QTest::newRow("none with none") << -1 << -1 << -1 << QStringList { "save" } << QVariantList();
        QTest::newRow("invalid with none") << -1 << 9 << -1 << QStringList { "save" } << QVariantList();
    }

    void savingEdition()
    {
        QFETCH(int, selected);
        QFETCH(int, savedIndex);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(QVariantList, signalled);
        RecordingListPanel panel;
        // Starts editing and modified, so both flags have a change to signal when the edition
        // ends.
        prepare(panel, selected, true, true);
        panel.savedIndex = savedIndex;
        PanelSignals spies(&panel);

        QVERIFY(QMetaObject::invokeMethod(&panel, "savingEdition"));
        QVERIFY(!panel.isEditing());
        QVERIFY(!panel.isModified());
        QCOMPARE(panel.selIndex(), result);
        QCOMPARE(panel.calls, calls);
        QCOMPARE(PanelSignals::values(spies.selIndex), signalled);
        QCOMPARE(PanelSignals::values(spies.isEditing), QVariantList { false });
        QCOMPARE(PanelSignals::values(spies.isModified), QVariantList { false });
        QCOMPARE(spies.editionFinished.count(), 1);
    }

    // Storing failed: the edition goes on as it was, and nothing is signalled.
    void failedSaveKeepsTheEdition()
    {
        RecordingListPanel panel;
        prepare(panel, 1, true, true);
        // -2 keeps the edition open. Other answers without a usable item, -1 and 9, end it in
        // savingEdition_data().
        panel.savedIndex = -2;
        PanelSignals spies(&panel);

        panel.savingEdition();
        QVERIFY(panel.isEditing());
        QVERIFY(panel.isModified());
        QCOMPARE(panel.selIndex(), 1);
        QCOMPARE(panel.calls, QStringList { "save" });
        // Counts cannot be negative, so a sum of 0 shows that none of the four signals came.
        QCOMPARE(spies.selIndex.count() + spies.isEditing.count() + spies.isModified.count()
                     + spies.editionFinished.count(),
                 0);

        // Saving again once the item can be stored ends it.
        panel.savedIndex = 1;
        panel.savingEdition();
        QVERIFY(!panel.isEditing());
        // The spies have run since the failed attempt, so a count of 1 shows that the end was
        // signalled by the second save alone.
        QCOMPARE(spies.editionFinished.count(), 1);
    }

    void cancelEdition_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QVariantList>("signalled");

        // Cancelling also gives up the selection: the edited item 2 does not stay selected.
        QTest::newRow("selected item: deselected") << 2 << true << QStringList { "select -1" } << QVariantList { -1 };
        QTest::newRow("unmodified selected item") << 0 << false << QStringList { "select -1" } << QVariantList { -1 };
        // With a new item there is no selection to drop, so the model is not called, but the flags
        // and the end of the edition are still signalled.
        QTest::newRow("no selection: the edition ends") << -1 << true << QStringList() << QVariantList();
    }

    void cancelEdition()
    {
        QFETCH(int, selected);
        QFETCH(bool, modified);
        QFETCH(QStringList, calls);
        QFETCH(QVariantList, signalled);
        RecordingListPanel panel;
        prepare(panel, selected, true, modified);
        PanelSignals spies(&panel);

        QVERIFY(QMetaObject::invokeMethod(&panel, "cancelEdition"));
        QVERIFY(!panel.isEditing());
        QVERIFY(!panel.isModified());
        QCOMPARE(panel.selIndex(), -1);
        // The expected lists hold no "save": a cancelled edition must not reach saveEdition().
        QCOMPARE(panel.calls, calls);
        QCOMPARE(PanelSignals::values(spies.selIndex), signalled);
        QCOMPARE(PanelSignals::values(spies.isEditing), QVariantList { false });
        // An edition that was not modified has its flag at false already, so cancelling it sends
        // no signal for it.
        QCOMPARE(PanelSignals::values(spies.isModified), modified ? QVariantList { false } : QVariantList());
        QCOMPARE(spies.editionFinished.count(), 1);
    }

    void editionStepsInOrder_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("savedIndex");
        QTest::addColumn<QStringList>("steps");

        // No edition is running, but the modified flag is raised beforehand so that its clearing
        // shows up in the list.
        QTest::newRow("adding") << QByteArray("addingModelItem") << 2 << false << -1
                                << QStringList { "isEditing true", "isModified false", "select -1", "selIndex -1",
                                                 "prepare -1" };
        // The save comes before any flag changes because its answer decides whether the edition
        // ends at all; on failure the flags must still be as they were.
        QTest::newRow("saving") << QByteArray("savingEdition") << 1 << true << 3
                                << QStringList { "save", "isEditing false", "isModified false", "select 3",
                                                 "selIndex 3", "finished" };
        QTest::newRow("cancelling") << QByteArray("cancelEdition") << 2 << true << -1
                                    << QStringList { "isEditing false", "isModified false", "select -1",
                                                     "selIndex -1", "finished" };
    }

    // The flags change first, then the selection, and only then is the
    // editor loaded or the end of the edition signalled: a panel reacting to
    // either sees the new state whole.
    void editionStepsInOrder()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, selected);
        QFETCH(bool, editing);
        QFETCH(int, savedIndex);
        QFETCH(QStringList, steps);
        RecordingListPanel panel;
        prepare(panel, selected, editing, true);
        panel.savedIndex = savedIndex;
        QStringList &calls = panel.calls;
        // The receiver is the test object in the same thread, so the handlers run during the
        // emission and their entries fall in their true place among the hooks' entries.
        connect(&panel, &BeListPanel::isEditingChanged, this,
                [&calls](bool value) { calls.append(QStringLiteral("isEditing %1").arg(value ? "true" : "false")); });
        connect(&panel, &BeListPanel::isModifiedChanged, this,
                [&calls](bool value) { calls.append(QStringLiteral("isModified %1").arg(value ? "true" : "false")); });
        connect(&panel, &BeListPanel::selIndexChanged, this,
                [&calls](int index) { calls.append(QStringLiteral("selIndex %1").arg(index)); });
        connect(&panel, &BeListPanel::editionFinished, this,
                [&calls] { calls.append(QStringLiteral("finished")); });

        QVERIFY(QMetaObject::invokeMethod(&panel, slot.constData()));
        QCOMPARE(panel.calls, steps);
    }

    // The base never reloads the items itself, whatever the panel does; the
    // panel's owner reloads them through the base.
    void reloadIsTheOwners()
    {
        RecordingListPanel panel;
        panel.setSelIndex(1);
        panel.changeModelItem();
        Q_EMIT panel.editorItemChanged();
        // Differs from the selected 1, so saving selects item 2 instead of deselecting the edited
        // one.
        panel.savedIndex = 2;
        panel.savingEdition();
        panel.addingModelItem();
        panel.cancelEdition();
        panel.selectModelItem(3);
        // The second call with 3 deselects again, so the calls below run with no selection and the
        // deletion removes nothing.
        panel.selectModelItem(3);
        panel.selectModelItem();
        panel.deleteModelItem();
        QCOMPARE(panel.reloads, 0);

        // The override is protected in the recording panel, so the call goes through a reference
        // to the base and reaches the override by virtual dispatch.
        BeListPanel &base = panel;
        base.reloadModel();
        QCOMPARE(panel.reloads, 1);
    }

    // Deleting is the derived class's own; the base calls no other operation.
    void deleteIsTheDerivedClasses()
    {
        RecordingListPanel panel;
        prepare(panel, 1);
        PanelSignals spies(&panel);
        QVERIFY(QMetaObject::invokeMethod(&panel, "deleteModelItem"));
        QCOMPARE(panel.calls, QStringList { "delete" });
        // Item 1, "b", is gone, yet no selection signal is expected below: the base does not
        // follow what the derived class removes.
        QCOMPARE(panel.items, (QStringList { "a", "c", "d" }));
        QCOMPARE(spies.selIndex.count(), 0);
        QCOMPARE(panel.reloads, 0);
    }
};

// Classes with Q_OBJECT are defined in this source file, so their meta-object code has to be
// included after them.
QTEST_MAIN(TestBeListPanel)
#include "tst_be_list_panel.moc"
