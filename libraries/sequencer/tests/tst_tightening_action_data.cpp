/*
 * Checks how a tightening action offers its loosely typed key map as typed parameters: a target
 * point with size and colour, program settings, and coordinate and tolerance lists kept as
 * comma-separated text. Tests store raw values with setData or through the creation map and read
 * them with the getters, or use the setters while a QSignalSpy counts the notifications. A camera
 * flag selects the list layout, four values without it and eleven with it, and the camera
 * coordinates also carry the tolerance volume in their last five values. Reading the target can
 * remove keys and raise signals, so spies have to be in place before the first read.
 */
#include <sequencer/model/action_data.h>
#include <sequencer/model/tightening_action_data.h>

#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Has to match the text logged by the action, since the tests count the log lines that contain it.
const QString c_wrongSize = QStringLiteral("ERROR: coordinates list does not have the correct size");

QSharedPointer<TighteningActionData> newAction(bool camera = false, const QVariantMap &extra = QVariantMap())
{
    QVariantMap map = TighteningActionData::getDefaultNewAction(QStringLiteral("A"), camera);
    // Inserting into a QVariantMap replaces an existing key, so the extra entries override the
    // defaults.
    for (auto entry = extra.cbegin(); entry != extra.cend(); ++entry)
        map.insert(entry.key(), entry.value());
    // The step type "tightening" makes the factory build the derived class. The cast gives a null
    // pointer if it built another one, which is why the flag below is set under a check.
    auto action = ActionData::create(map, nullptr, QStringLiteral("tightening")).objectCast<TighteningActionData>();
    // The layout flag is set on the object itself, in step with the defaults chosen above. A test
    // can change it later to make the flag and the stored list disagree.
    if (action)
        action->setHasCameraPositionning(camera);
    return action;
}

//! A camera action whose "coord" holds 1 to 11, of the given tolerance kind.
QSharedPointer<TighteningActionData> cameraAction(const QString &kind)
{
    // Each value is its index plus one, so a result tells where it was read: "7" comes from index
    // 6.
    return newAction(true, { { "coord", "1,2,3,4,5,6,7,8,9,10,11" }, { "toleranceKind", kind } });
}

} // namespace

class TestTighteningActionData : public QObject
{
    Q_OBJECT

private slots:
    void defaultNewActions();
    void classConstants();
    void firstReadDropsTheUnsetTarget();
    void halfSetTargetIsDropped();
    void targetCoordinates_data();
    void targetCoordinates();
    void settingTheTargetClampsAndSkipsEqualPoints();
    void targetSizeIsClamped_data();
    void targetSizeIsClamped();
    void targetColor_data();
    void targetColor();
    void plainParameters();
    void listTexts();
    void settingOneTolerance_data();
    void settingOneTolerance();
    void volumeParametersByKind_data();
    void volumeParametersByKind();
    void volumeParametersNeedTheCameraLayout();
    void writingVolumeParameters();
    void clearingPositions();
    void positionSet_data();
    void positionSet();
    void displayValues();
    void kindAndAngleNotifyTwice();
    void notificationsFollowTheKeys_data();
    void notificationsFollowTheKeys();
    void fieldsAreAlwaysValid();
};

void TestTighteningActionData::defaultNewActions()
{
    const QVariantMap tessaro = TighteningActionData::getDefaultNewAction(QStringLiteral("A"), false);
    // The coordinates -9999 mark a target that has not been placed. They are ordinary entries of
    // the new map and disappear on the first read of the target.
    const QVariantMap expected {
        { "label", "A" },     { "prog", "" },       { "bitId", "" },          { "pointId", 0 },
        { "retries", 0 },     { "retryProg", "" },  { "x", -9999.0 },         { "y", -9999.0 },
        { "color", "magenta" }, { "size", 5 },      { "coord", "0,0,0,0" },   { "tolerances", "800,800,800,800" },
        { "continueOnNok", true },
    };
    QCOMPARE(tessaro, expected);

    const QVariantMap camera = TighteningActionData::getDefaultNewAction(QStringLiteral("B"), true);
    QCOMPARE(camera.value("coord").toString(), QStringLiteral("0,0,0,0,0,0,0,0,0,0,0"));
    QCOMPARE(camera.value("angleControl"), QVariant(0));
    QCOMPARE(camera.value("toleranceKind").toString(), QStringLiteral("sphere"));
    // The camera layout has no separate tolerance list by default, because its tolerance volume is
    // part of "coord".
    QVERIFY(!camera.contains("tolerances"));
    QCOMPARE(camera.value("continueOnNok"), QVariant(true));

    // The step type picks the kind of defaults.
    QCOMPARE(ActionData::getDefaultNewAction(QStringLiteral("A"), QStringLiteral("externalTightening"), false),
             expected);
    // "externalTightening" and "vision" both lead to the defaults of a tightening action; the last
    // argument then decides between the two layouts.
    QCOMPARE(ActionData::getDefaultNewAction(QStringLiteral("B"), QStringLiteral("vision"), true), camera);
}

void TestTighteningActionData::classConstants()
{
    QCOMPARE(TighteningActionData::c_defaultTolerancesString, QStringLiteral("800,800,800,800"));
    QCOMPARE(TighteningActionData::c_defaultCameraCoordinatesString, QStringLiteral("0,0,0,0,0,0,0,0,0,0,0"));
    QCOMPARE(TighteningActionData::c_defaultTessaroCoordinatesString, QStringLiteral("0,0,0,0"));
    QCOMPARE(TighteningActionData::fillPointListToString(7, 3), QStringLiteral("7,7,7"));
    // A count of zero or below gives an empty text.
    QCOMPARE(TighteningActionData::fillPointListToString(7, 0), QString());
    QCOMPARE(TighteningActionData::fillPointListToString(7, -2), QString());
    QCOMPARE(TighteningActionData::targetColors(),
             QStringList({ "white", "yellow", "orange", "magenta", "cyan", "gray", "black", "blue", "purple" }));

    // An action without any key reads the defaults of its layout.
    TighteningActionData bare(QStringLiteral("{id}"), QStringLiteral("bare"));
    // Nothing is stored in this action, so the getters supply the fallback values, which equal
    // those of a new action.
    QCOMPARE(bare.getCoordinates(), QStringLiteral("0,0,0,0"));
    QCOMPARE(bare.getTolerances(), QStringLiteral("800,800,800,800"));
    QCOMPARE(bare.getTargetSize(), 5);
    QCOMPARE(bare.getTargetColor(), QStringLiteral("magenta"));
    QCOMPARE(bare.getToleranceKind(), QStringLiteral("sphere"));
    QCOMPARE(bare.getParametersNumber(), 4);
    // The flag alone changes the fallback: no key is stored, yet the coordinates go from four
    // zeros to eleven.
    bare.setHasCameraPositionning(true);
    QCOMPARE(bare.getCoordinates(), QStringLiteral("0,0,0,0,0,0,0,0,0,0,0"));
    QCOMPARE(bare.getParametersNumber(), 11);
    QVERIFY(bare.isSphereTolerance());
    QVERIFY(!bare.isCylinderTolerance());
    QVERIFY(!bare.isFrustumTolerance());
}

void TestTighteningActionData::firstReadDropsTheUnsetTarget()
{
    const auto action = newAction();
    QVERIFY(action);
    // The spies have to exist before the target is first read, because that read is what raises
    // the signals.
    QSignalSpy position(action.data(), &TighteningActionData::targetPositionChanged);
    QSignalSpy display(action.data(), &TighteningActionData::dispTargetChanged);

    QCOMPARE(action->property("targetPosition").toPointF(), QPointF(-9999, -9999));
    // The read removes two keys, "x" and "y", and each removal notifies once, which makes two of
    // each signal.
    QCOMPARE(position.count(), 2);
    QCOMPARE(display.count(), 2);
    QVERIFY(!action->optionalData().contains("x"));
    QVERIFY(!action->optionalData().contains("y"));

    QVERIFY(!action->isTargetSet());
    QCOMPARE(action->getTargetPosition(), QPointF(-9999, -9999));
    // With the keys gone, later reads still return the marker point but have nothing to remove, so
    // the count stays at two.
    QCOMPARE(position.count(), 2);
}

void TestTighteningActionData::halfSetTargetIsDropped()
{
    const auto action = newAction(false, { { "x", 50 }, { "y", "abc" } });
    QSignalSpy position(action.data(), &TighteningActionData::targetPositionChanged);
    // The result is formed before the keys are removed: 50 is still returned next to the marker
    // that replaces "abc". Both keys are then dropped, so the valid half is lost for the next
    // read.
    QCOMPARE(action->getTargetPosition(), QPointF(50, -9999));
    QCOMPARE(position.count(), 2);
    QVERIFY(!action->optionalData().contains("x"));
    QVERIFY(!action->optionalData().contains("y"));
}

void TestTighteningActionData::targetCoordinates_data()
{
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<QPointF>("expected");
    // Tells whether both keys survive the read; one unusable coordinate is enough to lose the
    // pair.
    QTest::addColumn<bool>("kept");

    QTest::newRow("inside") << QVariant(12.5) << QVariant(80) << QPointF(12.5, 80) << true;
    // Usable coordinates are limited to 0 to 100 on reading: 150 becomes 100 here, and -5 becomes
    // 0 in the next row.
    QTest::newRow("above the picture") << QVariant(150) << QVariant(100) << QPointF(100, 100) << true;
    QTest::newRow("below the picture") << QVariant(-5) << QVariant(0) << QPointF(0, 0) << true;
    QTest::newRow("decimal texts") << QVariant("33.5") << QVariant("7") << QPointF(33.5, 7) << true;
    // An empty text counts as unset and not as 0, which would be a valid place at the edge of the
    // picture.
    QTest::newRow("empty text") << QVariant("") << QVariant(10) << QPointF(-9999, 10) << false;
    QTest::newRow("invalid value") << QVariant() << QVariant(10) << QPointF(-9999, 10) << false;
    // The marker is recognised before the limits are applied. Otherwise -9999 would be raised to 0
    // and the target would look placed.
    QTest::newRow("marker") << QVariant(10) << QVariant(-9999.0) << QPointF(10, -9999) << false;
}

void TestTighteningActionData::targetCoordinates()
{
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(QPointF, expected);
    QFETCH(bool, kept);

    TighteningActionData action(QStringLiteral("{id}"), QStringLiteral("a"));
    action.setData("x", x);
    action.setData("y", y);
    // This read has to come before the checks on the keys, because it is the step that removes
    // them.
    QCOMPARE(action.getTargetPosition(), expected);
    QCOMPARE(action.optionalData().contains("x"), kept);
    QCOMPARE(action.optionalData().contains("y"), kept);
    QCOMPARE(action.isTargetSet(), kept);
}

void TestTighteningActionData::settingTheTargetClampsAndSkipsEqualPoints()
{
    TighteningActionData action(QStringLiteral("{id}"), QStringLiteral("a"));
    QSignalSpy changes(&action, &ActionData::sigOptionalDataChanged);

    action.setTargetPosition(-5, 120);
    // The setter limits the values before storing them: -5 becomes 0 and 120 becomes 100. Both
    // keys change, hence two signals.
    QCOMPARE(action.optionalData().value("x"), QVariant(0.0));
    QCOMPARE(action.optionalData().value("y"), QVariant(100.0));
    QCOMPARE(changes.count(), 2);
    QVERIFY(action.isTargetSet());

    action.setTargetPosition(QPointF(0, 100));
    // The point equals the stored one, so no key is written and no signal is raised.
    QCOMPARE(changes.count(), 2);

    // The marker can never be stored by a placement.
    action.setTargetPosition(-9999, 40);
    QCOMPARE(action.getTargetPosition(), QPointF(0, 40));

    action.resetTargetPosition();
    // A reset removes the keys instead of storing the marker.
    QVERIFY(!action.optionalData().contains("x"));
    QVERIFY(!action.isTargetSet());
}

void TestTighteningActionData::targetSizeIsClamped_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("notifications");

    QTest::newRow("below") << QVariant(5) << 0 << QVariant(1) << 1;
    QTest::newRow("above") << QVariant(5) << 25 << QVariant(20) << 1;
    // The given 25 is compared with the stored 20 before it is limited. It counts as a change, so
    // 20 is stored again and notified although the value is the same.
    QTest::newRow("above while at the maximum") << QVariant(20) << 25 << QVariant(20) << 1;
    QTest::newRow("unchanged") << QVariant(7) << 7 << QVariant(7) << 0;
    // The stored 7.9 is read as 7 with the fraction cut off, so setting 7 is no change and 7.9
    // stays in the map. Rounding to 8 would cause a write here.
    QTest::newRow("stored real") << QVariant(7.9) << 7 << QVariant(7.9) << 0;
}

void TestTighteningActionData::targetSizeIsClamped()
{
    QFETCH(QVariant, stored);
    QFETCH(int, size);
    QFETCH(QVariant, expected);
    QFETCH(int, notifications);

    TighteningActionData action(QStringLiteral("{id}"), QStringLiteral("a"));
    action.setData("size", stored);
    // Created after the initial value is stored, so that the notification of setData is not
    // counted.
    QSignalSpy changed(&action, &TighteningActionData::targetSizeChanged);
    action.setTargetSize(size);
    QCOMPARE(action.optionalData().value("size"), expected);
    QCOMPARE(changed.count(), notifications);
}

void TestTighteningActionData::targetColor_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("notifications");

    QTest::newRow("listed") << "blue" << "blue" << 1;
    // Names are matched with regard to case. "Magenta" is not in the list and falls back to
    // "magenta", and it notifies although the getter returned that colour before, because the
    // given text differs from the current one.
    QTest::newRow("wrong case") << "Magenta" << "magenta" << 1;
    QTest::newRow("unknown") << "#ff0000" << "magenta" << 1;
    // Nothing is stored yet, but the fallback counts as the current colour, so setting it is no
    // change.
    QTest::newRow("current") << "magenta" << "magenta" << 0;
}

void TestTighteningActionData::targetColor()
{
    QFETCH(QString, color);
    QFETCH(QString, expected);
    QFETCH(int, notifications);

    TighteningActionData action(QStringLiteral("{id}"), QStringLiteral("a"));
    QSignalSpy changed(&action, &TighteningActionData::targetColorChanged);
    action.setTargetColor(color);
    QCOMPARE(action.getTargetColor(), expected);
    QCOMPARE(changed.count(), notifications);
}

void TestTighteningActionData::plainParameters()
{
    const auto action = newAction();
    QSignalSpy program(action.data(), &TighteningActionData::programChanged);

    action->setProgram(QStringLiteral("12"));
    action->setProgram(QStringLiteral("12"));
    // The program setter does not compare with the stored value, so the second, identical call
    // notifies again.
    QCOMPARE(program.count(), 2);
    QCOMPARE(action->getProgram(), QStringLiteral("12"));

    action->setBitId(QStringLiteral("3"));
    action->setRetryProgram(QStringLiteral("14"));
    action->setPointId(4);
    action->setRetries(2);
    QCOMPARE(action->optionalData().value("bitId"), QVariant("3"));
    QCOMPARE(action->optionalData().value("retryProg"), QVariant("14"));
    QCOMPARE(action->optionalData().value("pointId"), QVariant(4));
    // Retries are stored as text, and a new action's integer reads as well.
    QCOMPARE(action->optionalData().value("retries"), QVariant("2"));
    QCOMPARE(action->getRetries(), 2);
    QCOMPARE(newAction()->getRetries(), 0);

    action->setData("pointId", "abc");
    // A text that is no number is kept in the map and reads as 0.
    QCOMPARE(action->getPointId(), 0);
}

void TestTighteningActionData::listTexts()
{
    const auto tessaro = newAction(false);
    tessaro->setDispCoordinates({ "1", "2" });
    // A list that is too short is filled up at the end with 0 to the four values of the layout.
    QCOMPARE(tessaro->getCoordinates(), QStringLiteral("1,2,0,0"));

    const auto camera = newAction(true);
    camera->setDispCoordinates({ "1", "2" });
    QCOMPARE(camera->getCoordinates(), QStringLiteral("1,2,0,0,0,0,0,0,0,0,0"));
    camera->setDispTolerances({ "5" });
    // Tolerances are filled up with 800 instead of 0, and in the camera layout they also run to
    // eleven values.
    QCOMPARE(camera->getTolerances(), QStringLiteral("5,800,800,800,800,800,800,800,800,800,800"));

    // Items beyond the layout are dropped; the caller's texts are kept as they are.
    tessaro->setDispCoordinates({ "a", "", "3", "4", "5" });
    // The fifth item is cut off, while the empty text and the "a" are stored without any check for
    // numbers.
    QCOMPARE(tessaro->getCoordinates(), QStringLiteral("a,,3,4"));
    QCOMPARE(tessaro->getDispCoordinates(), QStringList({ "a", "", "3", "4" }));
    // When the list is read as numbers, the fill value stands in for texts that are no number as
    // well as for missing items: "a" and the empty text become 9, 3 stays, and the fourth place is
    // added as 9.
    QCOMPARE(tessaro->buildPointListFromString(QStringLiteral("a,,3"), 9), QList<int>({ 9, 9, 3, 9 }));
    QCOMPARE(tessaro->buildStringFromPointList(QList<int> { 1, 2, 3, 4, 5 }, 0), QStringLiteral("1,2,3,4"));

    // Unchanged lists are not stored again.
    QSignalSpy coordinates(tessaro.data(), &TighteningActionData::coordinatesChanged);
    tessaro->setDispCoordinates({ "a", "", "3", "4" });
    tessaro->setCoordinates(QStringLiteral("a,,3,4"));
    // Neither the list setter nor the text setter stores an equal value, so no signal is raised by
    // the two calls.
    QCOMPARE(coordinates.count(), 0);

    TighteningActionData empty(QStringLiteral("{id}"), QStringLiteral("a"));
    empty.setData("coord", QString());
    // The displayed list is the split text without filling: an empty text gives one empty item,
    // not four zeros.
    QCOMPARE(empty.getDispCoordinates(), QStringList({ QString() }));
}

void TestTighteningActionData::settingOneTolerance_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("notifications");

    QTest::newRow("number") << 1 << "12" << "800,12,800,800" << 1;
    // Unlike the list setter, the setter for a single tolerance refuses texts that are no number
    // and leaves the list alone without a signal.
    QTest::newRow("empty text") << 1 << "" << "800,800,800,800" << 0;
    QTest::newRow("not a number") << 2 << "x" << "800,800,800,800" << 0;
    // Four values have the positions 0 to 3, so 4 is already outside.
    QTest::newRow("past the end") << 4 << "12" << "800,800,800,800" << 0;
    QTest::newRow("negative position") << -1 << "12" << "800,800,800,800" << 0;
}

void TestTighteningActionData::settingOneTolerance()
{
    QFETCH(int, position);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(int, notifications);

    const auto action = newAction();
    QSignalSpy tolerances(action.data(), &TighteningActionData::tolerancesChanged);
    action->setDispTolerance(position, value);
    QCOMPARE(action->getTolerances(), expected);
    QCOMPARE(tolerances.count(), notifications);
}

void TestTighteningActionData::volumeParametersByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    // The test reads R, R1, R2, H and B in this order. As each stored value is its index plus one,
    // they lie at the indexes 6 to 10. A parameter that the kind does not use reads as "0",
    // although its place in the list holds another value.
    QTest::newRow("sphere") << "sphere" << QStringList { "7", "0", "0", "0", "0" };
    QTest::newRow("cylinder") << "cylinder" << QStringList { "7", "0", "0", "10", "11" };
    QTest::newRow("conical frustum") << "conical_frustum" << QStringList { "0", "8", "9", "10", "11" };
    // A kind that is not known uses no parameter, so each of them reads as "0".
    QTest::newRow("unknown kind") << "cube" << QStringList { "0", "0", "0", "0", "0" };
}

void TestTighteningActionData::volumeParametersByKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    const auto action = cameraAction(kind);
    QCOMPARE(QStringList({ action->getToleranceR(), action->getToleranceR1(), action->getToleranceR2(),
                           action->getToleranceH(), action->getToleranceB() }),
             expected);
    // This getter ignores the kind and counts from the start of the whole list, pose included, so
    // index 0 gives "1".
    QCOMPARE(action->getCameraToleranceValue(0), QStringLiteral("1"));
    QCOMPARE(action->getCameraToleranceValue(10), QStringLiteral("11"));
    // Past the last value the result is an empty text, which differs from the "0" of an unused
    // parameter.
    QCOMPARE(action->getCameraToleranceValue(11), QString());
}

void TestTighteningActionData::volumeParametersNeedTheCameraLayout()
{
    StationTest::LogCapture log;
    const auto camera = cameraAction(QStringLiteral("cylinder"));
    // The eleven values stay in the map; just the flag is taken away. The volume getters then
    // answer "0" without looking at the list, so no error is logged.
    camera->setHasCameraPositionning(false);
    QCOMPARE(camera->getToleranceR(), QStringLiteral("0"));
    QCOMPARE(camera->getToleranceB(), QStringLiteral("0"));
    QVERIFY(!log.contains(c_wrongSize));

    // With the flag but four values, the volume cannot be read.
    const auto tessaro = newAction(false, { { "toleranceKind", "cylinder" } });
    tessaro->setHasCameraPositionning(true);
    tessaro->setData("coord", "0,0,0,0");
    // An empty text means that the volume could not be read, whereas "0" means that it does not
    // apply. The cylinder kind is needed here, because a kind without H would read as "0".
    QCOMPARE(tessaro->getToleranceH(), QString());
    QCOMPARE(log.count(c_wrongSize), 1);
    QCOMPARE(tessaro->getCameraToleranceValue(0), QString());
    // The error is logged on each failed read, not once per action, so a view that reads
    // repeatedly repeats the line.
    QCOMPARE(log.count(c_wrongSize), 2);
}

void TestTighteningActionData::writingVolumeParameters()
{
    const auto action = cameraAction(QStringLiteral("sphere"));
    QSignalSpy coordinates(action.data(), &TighteningActionData::coordinatesChanged);
    // Written whatever the kind, taken as given.
    action->setToleranceH(QStringLiteral("abc"));
    // H is at index 9. A sphere reads H as "0", but the text is still stored, and there is no
    // check for a number.
    QCOMPARE(action->getCoordinates(), QStringLiteral("1,2,3,4,5,6,7,8,9,abc,11"));
    action->setToleranceR1(QStringLiteral("70"));
    // R1 is at index 7, so the 8 is replaced and the text written before at index 9 remains.
    QCOMPARE(action->getCoordinates(), QStringLiteral("1,2,3,4,5,6,7,70,9,abc,11"));
    QCOMPARE(coordinates.count(), 2);

    StationTest::LogCapture log;
    const auto tessaro = newAction(false);
    tessaro->setToleranceH(QStringLiteral("5"));
    // The write is refused because the list has four values and no place for H; the list stays as
    // it was and one critical message is logged.
    QCOMPARE(tessaro->getCoordinates(), QStringLiteral("0,0,0,0"));
    QCOMPARE(log.count(c_wrongSize), 1);
    QCOMPARE(log.linesContaining(c_wrongSize).constFirst().type, QtCriticalMsg);
}

void TestTighteningActionData::clearingPositions()
{
    const auto camera = cameraAction(QStringLiteral("cylinder"));
    camera->deleteCameraPosition();
    // Clearing the camera position sets the pose, the first six values, to zero and keeps the
    // tolerance volume in the last five.
    QCOMPARE(camera->getCoordinates(), QStringLiteral("0,0,0,0,0,0,7,8,9,10,11"));
    camera->deletePosition();
    // Clearing the position as a whole also removes the volume.
    QCOMPARE(camera->getCoordinates(), QStringLiteral("0,0,0,0,0,0,0,0,0,0,0"));

    const auto tessaro = newAction(false, { { "coord", "1,2,3,4" } });
    tessaro->deletePosition();
    QCOMPARE(tessaro->getCoordinates(), QStringLiteral("0,0,0,0"));

    // A short list keeps what it has beyond the pose, padded to the layout.
    const auto shortList = newAction(true, { { "coord", "5,5,5" } });
    shortList->deleteCameraPosition();
    // The three stored values all belong to the pose and are cleared, and filling up to eleven
    // adds zeros, so nothing but zeros is left.
    QCOMPARE(shortList->getCoordinates(), QStringLiteral("0,0,0,0,0,0,0,0,0,0,0"));
}

void TestTighteningActionData::positionSet_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<bool>("set");

    // In the camera layout just the first six values decide; a volume alone does not make a
    // position.
    QTest::newRow("camera, volume only") << true << "0,0,0,0,0,0,7,8,9,10,11" << false;
    // The sixth value is the last of the pose, so this row checks the upper edge of the range that
    // counts.
    QTest::newRow("camera, pose") << true << "0,0,0,0,0,1,0,0,0,0,0" << true;
    QTest::newRow("tessaro, last axis") << false << "0,0,0,5" << true;
    QTest::newRow("tessaro, zeros") << false << "0,0,0,0" << false;
    // Four axes are looked at, so the fifth value does not count even though it is not zero.
    QTest::newRow("tessaro, beyond the axes") << false << "0,0,0,0,9" << false;
    // Texts that are no numbers count as zero, and so do the two missing axes.
    QTest::newRow("tessaro, no numbers") << false << "a,b" << false;
}

void TestTighteningActionData::positionSet()
{
    QFETCH(bool, camera);
    QFETCH(QString, coordinates);
    QFETCH(bool, set);

    const auto action = newAction(camera, { { "coord", coordinates } });
    QCOMPARE(action->isPositionSet(), set);
}

void TestTighteningActionData::displayValues()
{
    const auto action = newAction(false, { { "x", 10 }, { "y", 50 } });
    // As long as no factors are set, the displayed values equal the stored ones.
    QCOMPARE(action->getDispTargetSize(), 5.0);
    QCOMPARE(action->getDispTargetMaxSize(), 20.0);
    QCOMPARE(action->getDispTargetPosition(), QPointF(10, 50));
    // Without factors a drag from the view cannot be placed.
    action->setDispTargetPosition(QPointF(1, 1));
    QCOMPARE(action->getTargetPosition(), QPointF(10, 50));

    QPointF factors(4.5, 3.2);
    QSignalSpy display(action.data(), &TighteningActionData::dispTargetChanged);
    action->setDisplayFactors(&factors);
    QCOMPARE(display.count(), 1);
    // The size is scaled by the horizontal factor, 5 * 4.5 = 22.5; the vertical one would give 16.
    // The largest size follows the same way, 20 * 4.5 = 90.
    QCOMPARE(action->getDispTargetSize(), 22.5);
    QCOMPARE(action->getDispTargetMaxSize(), 90.0);
    // Each axis has its own factor: 10 * 4.5 = 45 and 50 * 3.2 = 160.
    QCOMPARE(action->getDispTargetPosition(), QPointF(45, 160));

    action->setDispTargetPosition(QPointF(90, 32));
    // A displayed point is divided by the factors before it is stored: 90 / 4.5 = 20 and 32 / 3.2
    // = 10.
    QCOMPARE(action->getTargetPosition(), QPointF(20, 10));
    action->setDispTargetPosition(QPointF(9000, 32));
    // The limits apply after the division: 9000 / 4.5 = 2000 is reduced to 100.
    QCOMPARE(action->getTargetPosition(), QPointF(100, 10));
}

void TestTighteningActionData::kindAndAngleNotifyTwice()
{
    const auto action = newAction(true);
    QSignalSpy kind(action.data(), &TighteningActionData::toleranceKindChanged);
    QSignalSpy angle(action.data(), &TighteningActionData::angleControlChanged);

    action->setToleranceKind(QStringLiteral("cylinder"));
    action->setToleranceKind(QStringLiteral("cylinder"));
    // The kind is stored without a comparison, so setting the same one twice notifies twice, as it
    // does for the angle below. Target size and colour skip equal values instead.
    QCOMPARE(kind.count(), 2);
    QVERIFY(action->isCylinderTolerance());

    action->setAngleControl(15);
    action->setAngleControl(15);
    QCOMPARE(angle.count(), 2);
    QCOMPARE(action->getAngleControl(), 15);

    // No kind is refused.
    action->setToleranceKind(QStringLiteral("torus"));
    // The text is stored as it is. With a kind like this the volume getters return "0", as the
    // "unknown kind" row shows.
    QCOMPARE(action->getToleranceKind(), QStringLiteral("torus"));
}

void TestTighteningActionData::notificationsFollowTheKeys_data()
{
    QTest::addColumn<QString>("key");
    // The signal is held as its signature text, which lets one column name a different signal in
    // each row.
    QTest::addColumn<QByteArray>("signal");

    // Both axes share one signal, so a change of the whole point notifies twice.
    QTest::newRow("x") << "x" << QByteArray(SIGNAL(targetPositionChanged()));
    QTest::newRow("y") << "y" << QByteArray(SIGNAL(targetPositionChanged()));
    QTest::newRow("prog") << "prog" << QByteArray(SIGNAL(programChanged()));
    QTest::newRow("bitId") << "bitId" << QByteArray(SIGNAL(bitIdChanged()));
    QTest::newRow("pointId") << "pointId" << QByteArray(SIGNAL(pointIdChanged()));
    QTest::newRow("retries") << "retries" << QByteArray(SIGNAL(retriesChanged()));
    QTest::newRow("retryProg") << "retryProg" << QByteArray(SIGNAL(retryProgramChanged()));
    QTest::newRow("size") << "size" << QByteArray(SIGNAL(targetSizeChanged()));
    QTest::newRow("color") << "color" << QByteArray(SIGNAL(targetColorChanged()));
    QTest::newRow("coord") << "coord" << QByteArray(SIGNAL(coordinatesChanged()));
    QTest::newRow("tolerances") << "tolerances" << QByteArray(SIGNAL(tolerancesChanged()));
    QTest::newRow("angleControl") << "angleControl" << QByteArray(SIGNAL(angleControlChanged()));
    QTest::newRow("toleranceKind") << "toleranceKind" << QByteArray(SIGNAL(toleranceKindChanged()));
}

void TestTighteningActionData::notificationsFollowTheKeys()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, signal);

    TighteningActionData action(QStringLiteral("{id}"), QStringLiteral("a"));
    // A signature that does not exist gives an invalid spy whose count stays 0, so a typo in a row
    // fails at the first count.
    QSignalSpy spy(&action, signal.constData());
    action.setData(key, QStringLiteral("1"));
    QCOMPARE(spy.count(), 1);
    action.removeData(key);
    // Removing a key notifies like storing one, since the getter then returns its fallback value.
    QCOMPARE(spy.count(), 2);

    // Keys of no parameter raise none of the parameter signals.
    QSignalSpy other(&action, signal.constData());
    // This key is part of a new action's map but has no signal among the rows above. A fresh spy
    // is used, so that its count starts at zero.
    action.setData(QStringLiteral("continueOnNok"), false);
    QCOMPARE(other.count(), 0);
}

void TestTighteningActionData::fieldsAreAlwaysValid()
{
    const auto action = newAction(false, { { "coord", "garbage" }, { "color", "none" } });
    QString message = QStringLiteral("stale");
    // Neither a coordinate list without numbers nor an unknown colour makes the action invalid.
    QVERIFY(action->checkFieldsValidity(message));
    // The check also clears the caller's message, so an older text is not mistaken for a result of
    // this call.
    QVERIFY(message.isEmpty());
}

// The source is a test program with its own main function. A QCoreApplication is enough, as points
// and colour names are used here as plain values without any window.
QTEST_GUILESS_MAIN(TestTighteningActionData)
#include "tst_tightening_action_data.moc"
