/*
 * Checks how a media panel takes its frame, opacity, roles and floating state from maps, setters,
 * copies and factories, and what it writes back to JSON. Qt Test runs the private slots and feeds
 * the rows of a slot ending in _data to the slot of the same name without that suffix. Tests build
 * their own panels and share no state, so their order does not matter. Where change notification
 * matters, a signal spy is attached after the setup, so that its count covers just the calls under
 * test.
 */
#include <sequencer/media/d_media_panel.h>

#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using C = DMediaConstants;

class TestDMediaPanel : public QObject
{
    Q_OBJECT

private slots:
    void freshPanelIsUndefined();
    void frameFromMap_data();
    void frameFromMap();
    void opacityFromMap_data();
    void opacityFromMap();
    void numberThatDoesNotConvertStopsReading();
    void rolesTextNamesThePanel();
    void edgesMoveOneAtATime();
    void rolesSetters();
    void templateRoles();
    void frameIsRoundedToWholeHundredths();
    void clearFrame();
    void serialises();
    void copies();
    void factoriesMakeCppOwnedPanels();
};

void TestDMediaPanel::freshPanelIsUndefined()
{
    DMediaPanel panel;
    QCOMPARE(panel.x(), 0);
    QCOMPARE(panel.y(), 0);
    // A size of -1 marks a frame that was never set, and -1 plays the same part for opacity. With
    // no roles either, saveToJson returns false and leaves the object untouched.
    QCOMPARE(panel.width(), -1);
    QCOMPARE(panel.height(), -1);
    QCOMPARE(panel.opacity(), -1);
    QVERIFY(panel.getRoles().isEmpty());
    QVERIFY(!panel.isDefined());
    QJsonObject json;
    QVERIFY(!panel.saveToJson(json));
    QVERIFY(json.isEmpty());
}

void TestDMediaPanel::frameFromMap_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QRect>("frame");
    // Rejected rows expect the frame of a new panel, which shows that a bad frame is dropped as a
    // whole, not clipped.
    const QRect fresh(0, 0, -1, -1);
    // Both sums land exactly on the limit: 10 + 90 = 100 across and 90 + 10 = 100 down. The next
    // row reaches 101 and is refused.
    QTest::newRow("inside") << QVariantMap { { "x", 10 }, { "y", 90 }, { "width", 90 }, { "height", 10 } }
                            << QRect(10, 90, 90, 10);
    QTest::newRow("one past the right") << QVariantMap { { "x", 10 }, { "y", 0 }, { "width", 91 }, { "height", 10 } }
                                        << fresh;
    // A sum past the integer range must not wrap around into the area.
    QTest::newRow("huge x") << QVariantMap { { "x", 2147483647 }, { "y", 0 }, { "width", 1 }, { "height", 10 } }
                            << fresh;
    QTest::newRow("huge height") << QVariantMap { { "x", 0 }, { "y", 50 }, { "width", 10 }, { "height", 2147483647 } }
                                 << fresh;
    QTest::newRow("negative x") << QVariantMap { { "x", -1 }, { "y", 0 }, { "width", 50 }, { "height", 10 } } << fresh;
    // Three of the four values are not enough; the ones present are not stored either.
    QTest::newRow("no height") << QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 50 } } << fresh;
}

void TestDMediaPanel::frameFromMap()
{
    QFETCH(QVariantMap, map);
    QFETCH(QRect, frame);
    DMediaPanel panel;
    // An out-of-range frame is skipped without failing the call, so the result is true for
    // rejected rows too.
    QVERIFY(panel.initFromMap(map));
    QCOMPARE(panel.frame(), frame);
}

void TestDMediaPanel::opacityFromMap_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("stored");
    QTest::newRow("101") << 101 << -1;
    QTest::newRow("-1") << -1 << -1;
    // Zero is a real opacity and must stay distinct from the unset value -1.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
}

void TestDMediaPanel::opacityFromMap()
{
    QFETCH(int, opacity);
    QFETCH(int, stored);
    DMediaPanel panel;
    QSignalSpy spy(&panel, &DMediaPanel::sigPanelChanged);
    QVERIFY(panel.initFromMap({ { "opacity", opacity } }));
    QCOMPARE(panel.opacity(), stored);
    // Reading a map does not emit the change signal, even when a value is stored.
    QCOMPARE(spy.count(), 0);
}

void TestDMediaPanel::numberThatDoesNotConvertStopsReading()
{
    DMediaPanel panel;
    const QVariantMap map { { "floating", true }, { "x", "left" }, { "y", 10 }, { "width", 10 }, { "height", 10 } };
    QVERIFY(!panel.initFromMap(map));
    // The flag was applied before the text "left" failed to convert to a number, and it is not
    // rolled back. A false result can therefore leave a partly filled panel.
    QVERIFY(panel.isFloating());
    QCOMPARE(panel.frame(), QRect(0, 0, -1, -1));
    QVERIFY(!DMediaPanel().initFromMap(QVariantMap()));
}

void TestDMediaPanel::rolesTextNamesThePanel()
{
    DMediaPanel panel(QVariantMap { { "roles", "1T" } });
    QCOMPARE(panel.getPanelRoles(), (QList<C::EnPanelRole> { C::CePrStep1, C::CePrTarget }));
    // Without an id the name is built from the roles text; with one, as below, the id takes its
    // place.
    QCOMPARE(panel.objectName(), QStringLiteral("Panel1T"));
    QVERIFY(panel.isTargetPanel());

    DMediaPanel named(QVariantMap { { "roles", "A" }, { "id", 7 } });
    QCOMPARE(named.objectName(), QStringLiteral("Panel7"));

    DMediaPanel noTag(QVariantMap { { "roles", "xz" } });
    QVERIFY(noTag.getRoles().isEmpty());
}

void TestDMediaPanel::edgesMoveOneAtATime()
{
    DMediaPanel panel;
    panel.setFrame(10, 10, 30, 30);
    // Moving the left edge keeps the right one. QRect::right() is x + width - 1, so 10 + 30 - 1 =
    // 39 stays and the width shrinks to 20. setY works alike: the bottom stays at 39 and the
    // height becomes 15.
    panel.setX(20);
    QCOMPARE(panel.x(), 20);
    QCOMPARE(panel.width(), 20);
    QCOMPARE(panel.frame().right(), 39);
    panel.setY(25);
    QCOMPARE(panel.height(), 15);
    // Size setters keep the origin and move the far edge instead: 20 + 50 - 1 = 69, and below 25 +
    // 5 - 1 = 29.
    panel.setWidth(50);
    QCOMPARE(panel.frame().right(), 69);
    panel.setHeight(5);
    QCOMPARE(panel.frame().bottom(), 29);
}

void TestDMediaPanel::rolesSetters()
{
    DMediaPanel panel;
    panel.setRoles(QList<int> { 1, 3, 64 });
    // List entries must be single roles; 3 combines the bits 1 and 2 and is dropped.
    QCOMPARE(panel.getRoles(), (QList<int> { 1, 64 }));

    panel.setRole(C::CePrAction, true);
    QSignalSpy spy(&panel, &DMediaPanel::sigPanelChanged);
    panel.setRole(C::CePrAction, true);
    QCOMPARE(spy.count(), 0);
    panel.setRole(C::CePrTarget, false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(panel.getRoles(), (QList<int> { 1, 16 }));
    QVERIFY(panel.hasRole(C::CePrStepMask));
}

void TestDMediaPanel::templateRoles()
{
    DMediaPanel second(QVariantMap { { "roles", "2" } });
    DMediaPanel third(QVariantMap { { "roles", "3" } });
    QVERIFY(second.hasValidTemplateRole(2));
    QVERIFY(!second.hasValidTemplateRole(1));
    // A step role above the argument does not fit: 3 fails for 2 but passes for 3. An argument of
    // 4 is refused although 3 is below it.
    QVERIFY(!third.hasValidTemplateRole(2));
    QVERIFY(third.hasValidTemplateRole(3));
    QVERIFY(!second.hasValidTemplateRole(0));
    QVERIFY(!third.hasValidTemplateRole(4));
}

void TestDMediaPanel::frameIsRoundedToWholeHundredths()
{
    DMediaPanel panel;
    QSignalSpy spy(&panel, &DMediaPanel::sigPanelChanged);
    panel.setFrame(QRectF(10.4, 20.5, 30.5, 40.6));
    // Halves round up here: 20.5 becomes 21 and 30.5 becomes 31. Both later calls give this same
    // frame, so they emit nothing.
    QCOMPARE(panel.frame(), QRect(10, 21, 31, 41));
    QCOMPARE(spy.count(), 1);
    panel.setFrame(10.0, 21.0, 31.0, 41.0);
    panel.setFrame(QRectF(10, 21, 31, 41));
    QCOMPARE(spy.count(), 1);
}

void TestDMediaPanel::clearFrame()
{
    DMediaPanel panel;
    QSignalSpy spy(&panel, &DMediaPanel::sigPanelChanged);
    panel.clearFrame();
    // Clearing a new panel counts as a change because its width goes from -1 to 0; the second call
    // finds nothing to change.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(panel.width(), 0);
    panel.clearFrame();
    QCOMPARE(spy.count(), 1);
}

void TestDMediaPanel::serialises()
{
    DMediaPanel panel;
    panel.setFrame(0, 0, 100, 100);
    panel.setOpacity(100);
    panel.setRoles(C::CePrStep1);
    const QJsonObject expected { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 100 }, { "opacity", 100 },
                                 { "roles", "1" } };
    QCOMPARE(panel.toJson(), expected);

    panel.setRoles(C::PanelRoles(C::CePrTarget) | C::CePrAction | C::CePrStep1);
    panel.setFloating(true);
    // Roles are flags, so the letters come out in a fixed order whatever order they were combined
    // in.
    QCOMPARE(panel.toJson().value("roles").toString(), QStringLiteral("1AT"));
    QCOMPARE(panel.toJson().value("floating").toBool(), true);

    // Keys without value are removed from an object that had them.
    QJsonObject json { { "floating", true }, { "opacity", 5 }, { "x", 3 } };
    DMediaPanel empty;
    empty.setRoles(C::CePrStep2);
    // The x key goes too, although x() returns 0 on this panel, because its frame was never set.
    QVERIFY(empty.saveToJson(json));
    QCOMPARE(json, (QJsonObject { { "roles", "2" } }));
}

void TestDMediaPanel::copies()
{
    auto source = DMediaPanel::createForRoles(C::CePrAction);
    DMediaPanel copy;
    copy.copyFrom(*source);
    QSignalSpy spy(&copy, &DMediaPanel::sigPanelChanged);
    copy.copyFrom(source);
    // Copying from a shared pointer emits even though the values were already equal; a null
    // pointer is ignored.
    QCOMPARE(spy.count(), 1);
    copy.copyFrom(QSharedPointer<DMediaPanel>());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(copy.toJson(), source->toJson());

    const auto other = DMediaPanel::createFromOther(source);
    QCOMPARE(other->toJson(), source->toJson());
    // The object name is not part of the copy, though the source is called PanelA.
    QVERIFY(other->objectName().isEmpty());
    // A null source gives an undefined panel, whereas createFromMap returns a null pointer for an
    // empty map.
    QVERIFY(!DMediaPanel::createFromOther(QSharedPointer<DMediaPanel>())->isDefined());
}

void TestDMediaPanel::factoriesMakeCppOwnedPanels()
{
    QVERIFY(DMediaPanel::createFromMap(QVariantMap()).isNull());

    const auto action = DMediaPanel::createForRoles(C::CePrAction);
    QVERIFY(action->isFloating());
    QCOMPARE(action->frame(), QRect(90, 90, 10, 10));
    QCOMPARE(action->opacity(), 80);
    QCOMPARE(action->panelRoles(), C::PanelRoles(C::CePrAction));
    QCOMPARE(action->objectName(), QStringLiteral("PanelA"));
    // The shared pointer deletes the panel, so the QML engine must not own it as well, or it could
    // be destroyed twice.
    QCOMPARE(QQmlEngine::objectOwnership(action.data()), QQmlEngine::CppOwnership);

    const auto full = DMediaPanel::createForRoles(C::CePrStep1);
    QCOMPARE(full->frame(), QRect(0, 0, 100, 100));
    QCOMPARE(full->opacity(), 100);
    QVERIFY(!full->isFloating());
    QCOMPARE(QQmlEngine::objectOwnership(full.data()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(DMediaPanel::createFromOther(full).data()), QQmlEngine::CppOwnership);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below for the meta-object code to be compiled.
QTEST_MAIN(TestDMediaPanel)
#include "tst_d_media_panel.moc"
