/*
 * Tests the editable data of an action: creation from a parameter map, JSON form, copying,
 * notifications and the list model that holds such actions. The usual entry is
 * ActionData::create(), where the step type selects the class and an optional media container
 * receives the picture and instructions under the action's id. Remaining parameters end up in
 * optionalData(), and toJson() joins them with the core members and the media. The checks
 * therefore compare the getters, the optional data, the container and the JSON with one another.
 */
#include <sequencer/model/action_data.h>
#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/model/tightening_action_data.h>

#include <QJSEngine>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

const QVariantMap c_picture { { "type", "image" }, { "source", "a.png" } };

// Both tests are needed: QUuid::fromString() also accepts a uuid without braces, and it gives a
// null uuid for malformed text.
bool isBracedUuid(const QString &id)
{
    return id.startsWith(QLatin1Char('{')) && !QUuid::fromString(id).isNull();
}

} // namespace

class TestActionData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifiers_data();
    void identifiers();
    void permissions_data();
    void permissions();
    void classFollowsTheStepType_data();
    void classFollowsTheStepType();
    void parametersBecomeOptionalData();
    void mediaGoesToTheStepMediaData();
    void mediaLeavesWithTheAction();
    void scriptValuesAreStoredAsPlainValues();
    void notifications();
    void fileForm();
    void fileFormWithoutMediaData();
    void duplicates();
    void defaultNewActionOfOtherSteps();
    void listModelMovesAndReorders();
};

// The spy on layoutChanged stores that signal's arguments in QVariants, which needs the last two
// types registered; DGuiMedia * is read out of a property.
void TestActionData::initTestCase()
{
    qRegisterMetaType<DGuiMedia *>();
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestActionData::identifiers_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("newUuid");
    QTest::addColumn<QString>("objectName");

    // An absent or empty id is replaced by a new uuid; any other text is kept exactly as given,
    // even if it is no uuid.
    QTest::newRow("no id") << QVariantMap { { "label", "a" } } << true << QString();
    QTest::newRow("empty id") << QVariantMap { { "id", "" } } << true << QString();
    // The object name takes eight characters of the id. For a braced uuid the brace is skipped,
    // giving 0A1B2C3D; otherwise counting starts at the first character, so "button-number-one"
    // gives button-n, and a shorter id is used whole.
    QTest::newRow("braced uuid") << QVariantMap { { "id", "{0A1B2C3D-0000-4000-8000-000000000001}" } } << false
                                 << "Action-0A1B2C3D";
    QTest::newRow("bare uuid") << QVariantMap { { "id", "0a1b2c3d-0000-4000-8000-000000000001" } } << false
                               << "Action-0a1b2c3d";
    QTest::newRow("not a uuid") << QVariantMap { { "id", "button-number-one" } } << false << "Action-button-n";
    QTest::newRow("short id") << QVariantMap { { "id", "b1" } } << false << "Action-b1";
    // The nil uuid is treated like text that is no uuid: the brace is not skipped, so the eight
    // characters are the brace and seven zeros.
    QTest::newRow("nil uuid") << QVariantMap { { "id", "{00000000-0000-0000-0000-000000000000}" } } << false
                              << "Action-{0000000";
}

void TestActionData::identifiers()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, newUuid);
    QFETCH(QString, objectName);

    const QSharedPointer<ActionData> action = ActionData::create(parameters, nullptr, QStringLiteral("switch"));
    QVERIFY(action);
    if (newUuid) {
        QVERIFY2(isBracedUuid(action->id()), qPrintable(action->id()));
        // A generated id cannot stand in the table, so the expected name is derived from it:
        // mid(1, 8) skips the brace and takes the first group of the uuid.
        QCOMPARE(action->objectName(), QStringLiteral("Action-") + action->id().mid(1, 8));
    } else {
        QCOMPARE(action->id(), parameters.value("id").toString());
        QCOMPARE(action->objectName(), objectName);
    }
    // The shared pointer owns the object. Without C++ ownership, the QML garbage collector could
    // delete it as well.
    QCOMPARE(QQmlEngine::objectOwnership(action.data()), QQmlEngine::CppOwnership);
}

void TestActionData::permissions_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("canDuplicate");

    QTest::newRow("neither") << QVariantMap() << true << true;
    // Without a value of its own, canDuplicate follows canDelete, so one false gives two. The next
    // row shows that an explicit canDuplicate wins, and the last that the dependency does not run
    // the other way.
    QTest::newRow("no delete") << QVariantMap { { "canDelete", false } } << false << false;
    QTest::newRow("no delete, duplicate") << QVariantMap { { "canDelete", false }, { "canDuplicate", true } }
                                          << false << true;
    QTest::newRow("no duplicate") << QVariantMap { { "canDuplicate", false } } << true << false;
}

void TestActionData::permissions()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, canDelete);
    QFETCH(bool, canDuplicate);

    parameters.insert("label", "a");
    const QSharedPointer<ActionData> action = ActionData::create(parameters, nullptr, QStringLiteral("buttonInput"));
    QCOMPARE(action->canDelete(), canDelete);
    QCOMPARE(action->canDuplicate(), canDuplicate);
    // The flags are core members. Kept in the optional data as well, they would give toJson() two
    // sources for the same key.
    QVERIFY(!action->optionalData().contains("canDelete"));
    QVERIFY(!action->optionalData().contains("canDuplicate"));
}

void TestActionData::classFollowsTheStepType_data()
{
    QTest::addColumn<QString>("stepType");
    QTest::addColumn<bool>("tightening");

    QTest::newRow("tightening") << "tightening" << true;
    QTest::newRow("externalTightening") << "externalTightening" << true;
    QTest::newRow("vision") << "vision" << true;
    // The type is compared with case: "vision" gives a tightening action, "Vision" does not.
    QTest::newRow("Vision") << "Vision" << false;
    QTest::newRow("switch") << "switch" << false;
    QTest::newRow("message") << "message" << false;
}

void TestActionData::classFollowsTheStepType()
{
    QFETCH(QString, stepType);
    QFETCH(bool, tightening);

    const QSharedPointer<ActionData> action = ActionData::create({ { "label", "a" } }, nullptr, stepType);
    QCOMPARE(qobject_cast<TighteningActionData *>(action.data()) != nullptr, tightening);
    // The static check has to agree with the class that create() picks, or callers asking by type
    // and callers casting the object would reach different answers.
    QCOMPARE(ActionData::isTighteningStepType(stepType), tightening);
    // A copy keeps the kind.
    QCOMPARE(qobject_cast<TighteningActionData *>(action->duplicate("b").data()) != nullptr, tightening);
}

void TestActionData::parametersBecomeOptionalData()
{
    DMediaData media;
    const QVariantMap parameters { { "id", "{0A1B2C3D-0000-4000-8000-000000000001}" },
                                   { "label", "Left" },
                                   { "condition", "ELSE" },
                                   { "output", "{step}" },
                                   { "media", c_picture },
                                   { "instructions", "Tighten" },
                                   { "empty", QVariant() } };
    const QSharedPointer<ActionData> action = ActionData::create(parameters, &media, QStringLiteral("switch"));
    QCOMPARE(action->label(), QStringLiteral("Left"));
    // Two of the seven parameters remain. The id and label are core members, media and
    // instructions belong to the container, and the invalid value of "empty" is dropped.
    QCOMPARE(action->optionalData(), QVariantMap({ { "condition", "ELSE" }, { "output", "{step}" } }));

    QVERIFY(!action->optionalData().contains("media"));
    QVERIFY(!action->optionalData().contains("instructions"));
}

void TestActionData::mediaGoesToTheStepMediaData()
{
    DMediaData media;
    const QSharedPointer<ActionData> action = ActionData::create(
        { { "label", "a" }, { "media", c_picture }, { "instructions", "Tighten 2 screws" } }, &media,
        QStringLiteral("buttonInput"));
    QCOMPARE(action->mediaData(), &media);
    QVERIFY(action->getMedia());
    // The getter returns the very item that the container holds under the action's id, not a copy.
    QCOMPARE(action->getMedia(), media.getActionMedia(action->id()).data());
    QCOMPARE(action->getMedia()->source(), QStringLiteral("a.png"));
    QVERIFY(action->getInstructions());
    // Instructions may be given as plain text; fileForm() passes them as a map with type and text.
    QCOMPARE(action->getInstructions()->getText(), QStringLiteral("Tighten 2 screws"));
    QCOMPARE(action->property("media").value<DGuiMedia *>(), action->getMedia());

    // Without media data nothing is looked up.
    const QSharedPointer<ActionData> alone
        = ActionData::create({ { "media", c_picture } }, nullptr, QStringLiteral("buttonInput"));
    QVERIFY(!alone->getMedia());
    QVERIFY(!alone->getInstructions());
}

void TestActionData::mediaLeavesWithTheAction()
{
    DMediaData media;
    QSharedPointer<ActionData> action
        = ActionData::create({ { "media", c_picture } }, &media, QStringLiteral("buttonInput"));
    // Kept aside because the action can no longer be asked for its id after the reset.
    const QString id = action->id();
    QVERIFY(media.getActionMedia(id));
    // This is the last reference, so the destructor runs here and has to take the entry out of the
    // container.
    action.reset();
    QVERIFY(!media.getActionMedia(id));

    // An action that outlives its step's media data finds nothing and does not touch it.
    auto gone = new DMediaData;
    QSharedPointer<ActionData> orphan
        = ActionData::create({ { "media", c_picture } }, gone, QStringLiteral("buttonInput"));
    // Deleted by hand so that the container goes before the action, the reverse of the usual
    // order.
    delete gone;
    QVERIFY(!orphan->mediaData());
    QVERIFY(!orphan->getMedia());
    QVERIFY(!orphan->getInstructions());
    QVERIFY(!orphan->toJson().contains("media"));
    // Runs the destructor while the container is already gone, so a stale pointer would be used
    // here.
    orphan.reset();
}

void TestActionData::scriptValuesAreStoredAsPlainValues()
{
    ActionData action(QStringLiteral("{a}"), QStringLiteral("a"));
    QJSEngine engine;
    const QJSValue list = engine.evaluate(QStringLiteral("[1, 'two', {three: 3}]"));
    action.setData(QStringLiteral("list"), QVariant::fromValue(list));
    const QVariant stored = action.optionalData().value("list");
    // A QJSValue is tied to its engine, so setData() has to turn it into ordinary Qt types. The
    // array becomes a list, the nested object a map, and toJson() can then write both.
    QCOMPARE(stored.userType(), int(QMetaType::QVariantList));
    QCOMPARE(stored.toList().size(), 3);
    QCOMPARE(stored.toList().at(2).toMap().value("three").toInt(), 3);
    QCOMPARE(action.toJson().value("list").toArray().at(1).toString(), QStringLiteral("two"));
}

void TestActionData::notifications()
{
    ActionData action(QStringLiteral("{a}"), QStringLiteral("a"));
    QSignalSpy label(&action, &ActionData::sigLabelChanged);
    QSignalSpy canDelete(&action, &ActionData::sigCanDeleteChanged);
    QSignalSpy canDuplicate(&action, &ActionData::sigCanDuplicateChanged);
    QSignalSpy data(&action, &ActionData::sigOptionalDataChanged);

    // These values equal the current ones, as both flags start out true, so the core setters stay
    // silent.
    action.setLabel("a");
    action.setCanDelete(true);
    action.setCanDuplicate(true);
    QCOMPARE(label.count() + canDelete.count() + canDuplicate.count(), 0);
    // setProperty() returns true just for a declared property that accepts the value, which covers
    // the path by which QML writes the label.
    QVERIFY(action.setProperty("label", "b"));
    action.setCanDelete(false);
    action.setCanDuplicate(false);
    QCOMPARE(label.count(), 1);
    QCOMPARE(canDelete.count(), 1);
    QCOMPARE(canDuplicate.count(), 1);

    action.setData("k", 1);
    action.setData("k", 1);
    // Unlike the core setters, setData() notifies for an equal value too. Removing an absent key
    // is silent, and removing "k" brings the count to 3.
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.last().at(0).toString(), QStringLiteral("k"));
    action.removeData("absent");
    QCOMPARE(data.count(), 2);
    action.removeData("k");
    QCOMPARE(data.count(), 3);
    QVERIFY(action.optionalData().isEmpty());
}

void TestActionData::fileForm()
{
    DMediaData media;
    const QSharedPointer<ActionData> action
        = ActionData::create({ { "id", "{a}" },
                               { "label", "Left" },
                               { "canDelete", false },
                               { "condition", "x > 1" },
                               { "values", QVariantList { 1, 2 } },
                               { "media", c_picture },
                               // Stored empty: not a valid item, so not written.
                               { "instructions", QVariantMap { { "type", "text" }, { "text", "" } } } },
                             &media, QStringLiteral("switch"));
    // create() drops invalid values, but this one enters through setData(), so toJson() has to
    // leave it out on its own.
    action->setData("nothing", QVariant());

    const QJsonObject object = action->toJson();
    QCOMPARE(object.value("id").toString(), QStringLiteral("{a}"));
    QCOMPARE(object.value("label").toString(), QStringLiteral("Left"));
    QCOMPARE(object.value("canDelete"), QJsonValue(false));
    // Not given in the parameters; it follows canDelete and is written out explicitly.
    QCOMPARE(object.value("canDuplicate"), QJsonValue(false));
    QCOMPARE(object.value("condition").toString(), QStringLiteral("x > 1"));
    QCOMPARE(object.value("values").toArray(), QJsonArray({ 1, 2 }));
    QVERIFY(!object.contains("nothing"));
    QCOMPARE(object.value("media").toObject().value("source").toString(), QStringLiteral("a.png"));
    QVERIFY(!object.contains("instructions"));

    // An optional entry named like a core member overrides it in the file.
    action->setData("label", "Overridden");
    QCOMPARE(action->toJson().value("label").toString(), QStringLiteral("Overridden"));
    QCOMPARE(action->label(), QStringLiteral("Left"));

    // Read back, the action is the same.
    DMediaData other;
    // Uses its own container because this action has the same id "{a}" as the first one, whose
    // media is still stored in the other container.
    const QSharedPointer<ActionData> reread
        = ActionData::create(object.toVariantMap(), &other, QStringLiteral("switch"));
    // object was taken before the label was overridden, so it still says "Left". Equality here
    // means that a save and load cycle loses nothing.
    QCOMPARE(reread->toJson(), object);
}

void TestActionData::fileFormWithoutMediaData()
{
    const QSharedPointer<ActionData> action = ActionData::create(
        { { "label", "a" }, { "media", c_picture }, { "instructions", "Tighten" } }, nullptr,
        QStringLiteral("buttonInput"));
    const QJsonObject object = action->toJson();
    QVERIFY(!object.contains("media"));
    QVERIFY(!object.contains("instructions"));
    // QJsonObject returns its keys sorted, hence the alphabetical list. Both flags are written
    // even though the parameters did not mention them.
    QCOMPARE(object.keys(), QStringList({ "canDelete", "canDuplicate", "id", "label" }));
}

void TestActionData::duplicates()
{
    DMediaData media;
    const QSharedPointer<ActionData> source = ActionData::create(
        { { "label", "a" }, { "canDelete", false }, { "prog", "4" }, { "media", c_picture } }, &media,
        QStringLiteral("tightening"));
    const QSharedPointer<ActionData> copy = source->duplicate(QStringLiteral("a-2"));
    QVERIFY(copy);
    QVERIFY(isBracedUuid(copy->id()));
    QVERIFY(copy->id() != source->id());
    QCOMPARE(copy->label(), QStringLiteral("a-2"));
    // Permissions are not copied: the source cannot be deleted or duplicated, while the copy
    // starts with both allowed.
    QVERIFY(copy->canDelete());
    QVERIFY(copy->canDuplicate());
    // The remaining data, here "prog" with the value "4", is carried over unchanged.
    QCOMPARE(copy->optionalData(), source->optionalData());
    QCOMPARE(QQmlEngine::objectOwnership(copy.data()), QQmlEngine::CppOwnership);

    // The copy has its own media item in the same media data.
    QCOMPARE(copy->mediaData(), &media);
    QVERIFY(copy->getMedia());
    // Separate items matter because an action removes its media when it is destroyed; a shared one
    // would vanish together with either of the two.
    QVERIFY(copy->getMedia() != source->getMedia());
    QCOMPARE(copy->getMedia()->source(), QStringLiteral("a.png"));
}

void TestActionData::defaultNewActionOfOtherSteps()
{
    // For a step type outside the tightening group, the defaults consist of the label alone.
    QCOMPARE(ActionData::getDefaultNewAction(QStringLiteral("Button-1"), QStringLiteral("buttonInput"), true),
             QVariantMap({ { "label", "Button-1" } }));
}

void TestActionData::listModelMovesAndReorders()
{
    OLM_ActionData model;
    const auto a = QSharedPointer<ActionData>::create(QStringLiteral("{a}"), QStringLiteral("a"));
    const auto b = QSharedPointer<ActionData>::create(QStringLiteral("{b}"), QStringLiteral("b"));
    const auto c = QSharedPointer<ActionData>::create(QStringLiteral("{c}"), QStringLiteral("c"));
    model.append(a);
    model.append(b);
    model.append(c);

    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &OLM_ActionData::changed);
    // The second argument is the final row: moving 0 to 2 turns a, b, c into b, c, a. Qt's own
    // beginMoveRows() counts differently and expects 3 for this downward move, so the model has to
    // convert.
    model.moveItem(0, 2);
    QCOMPARE(model.m_items, QList<QSharedPointer<ActionData>>({ b, c, a }));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(changed.count(), 1);
    model.moveItem(2, 0);
    QCOMPARE(model.m_items, QList<QSharedPointer<ActionData>>({ a, b, c }));
    // A move onto itself, a negative row and a target of 3 in a list of three are all ignored, so
    // the count stays at the 2 moves made above.
    model.moveItem(1, 1);
    model.moveItem(-1, 0);
    model.moveItem(0, 3);
    QCOMPARE(moved.count(), 2);

    // A persistent index has to follow its item. It starts at row 0 on a, and after reordering to
    // c, a, b it must stand at row 1 and still return a, which is what keeps a view's selection on
    // the right action.
    QPersistentModelIndex first = model.index(0);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.reorderItems({ c, a, b });
    // The reordering is announced as a single layout change.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(first.row(), 1);
    QCOMPARE(model.data(first, Qt::UserRole).value<QObject *>(), static_cast<QObject *>(a.data()));
}

QTEST_GUILESS_MAIN(TestActionData)
#include "tst_action_data.moc"
