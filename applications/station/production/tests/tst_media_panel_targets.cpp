// The media panels of a running step over the real application, its
// sequencer and the media back-end: the target points of the step's
// actions on the painted picture, the indicator that follows the running
// action, and the unavailable point shown while no action runs. The step's
// plug-in sends the action replies. Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QBuffer>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

using PanelTest::PanelStation;

namespace {

// A 400 by 300 picture: in a 1000 by 510 panel it is painted 680 by 510 from x 160.
QByteArray picturePng()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QVariantMap action(const QString &id, double x, double y)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), id }, { QStringLiteral("x"), x },
             { QStringLiteral("y"), y }, { QStringLiteral("size"), 10 } };
}

// The picture on the top 85 % with the target role, an instruction below.
// The picture comes from an external source: no badge tells it in production.
QVariantMap mediaData()
{
    const QVariantList panels {
        QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 85 }, { "roles", "1T" }, { "opacity", 100 } },
        QVariantMap { { "x", 0 }, { "y", 85 }, { "width", 100 }, { "height", 15 }, { "roles", "2I" }, { "opacity", 100 } },
    };
    const QVariantList stepMedia {
        QVariantMap { { "type", "image" }, { "source", "part.png" }, { "role", "1" }, { "externalMedia", true } },
        QVariantMap { { "type", "text" }, { "text", "Fit the cover" }, { "textSizePx", 32 }, { "role", "2" } },
    };
    return { { "template", "twoRows" }, { "sepV", 85 }, { "panels", panels }, { "stepMedia", stepMedia } };
}

QVariantMap actionReply(const QString &eventType, const QString &actionId, const QVariantMap &extra = {})
{
    QVariantMap returns = extra;
    returns.insert(QStringLiteral("actionId"), actionId);
    returns.insert(QStringLiteral("toolsData"), QVariantMap());
    return { { QStringLiteral("eventType"), eventType }, { QStringLiteral("returns"), returns } };
}

} // namespace

class TestMediaPanelTargets : public QObject
{
    Q_OBJECT

private slots:
    void pointsAndRunningIndicator();
    void unavailablePointWhileNoActionRuns();

private:
    //! Launches a step of the two actions playing \a script and shows its media area.
    QQuickItem *showStep(PanelStation &station, const QVariantList &script);
    static QQuickItem *panelAt(QQuickItem *area, int row);
    static QList<QQuickItem *> points(QQuickItem *panel);
    static QPointF centreOf(QQuickItem *item);
};

QQuickItem *TestMediaPanelTargets::showStep(PanelStation &station, const QVariantList &script)
{
    if (!station.isValid() || !station.login(QStringLiteral("O")))
        return nullptr;
    const QVariantMap node {
        { QStringLiteral("actions"), QVariantList { action(QStringLiteral("A1"), 25, 50), action(QStringLiteral("A2"), 75, 50) } },
        { QStringLiteral("mediaData"), mediaData() },
    };
    const QString sequence = station.writeSequence(QStringLiteral("M1"), QStringLiteral("cover"),
        { PanelStation::step(QStringLiteral("testStep"), script, node) }, QStringLiteral("V"),
        { { QStringLiteral("media/part.png"), picturePng() } });
    if (sequence.isEmpty() || !station.launch(sequence, QStringLiteral("SN0000000001")))
        return nullptr;
    QQuickItem *area = station.loadPanel(PanelStation::testQml(QStringLiteral("MediaPanelArea.qml")),
                                         { { QStringLiteral("step"), QVariant::fromValue(station.currentStep()) } },
                                         QSize(1000, 600));
    if (!area)
        qWarning().noquote() << station.qmlErrors().join(QLatin1Char('\n'));
    return area;
}

QQuickItem *TestMediaPanelTargets::panelAt(QQuickItem *area, int row)
{
    QVariant panel;
    QMetaObject::invokeMethod(area, "panelAt", Q_RETURN_ARG(QVariant, panel), Q_ARG(QVariant, row));
    return qobject_cast<QQuickItem *>(panel.value<QObject *>());
}

QList<QQuickItem *> TestMediaPanelTargets::points(QQuickItem *panel)
{
    QList<QQuickItem *> found;
    const auto layer = panel->property("targetsLayer").value<QQuickItem *>();
    if (!layer)
        return found;
    for (QQuickItem *child : layer->childItems()) {
        if (auto *point = child->findChild<QQuickItem *>(QStringLiteral("targetPoint")))
            found.append(point);
    }
    return found;
}

QPointF TestMediaPanelTargets::centreOf(QQuickItem *item)
{
    return QPointF(item->x() + item->width() / 2, item->y() + item->height() / 2);
}

void TestMediaPanelTargets::pointsAndRunningIndicator()
{
    PanelStation station;
    // The first action starts once the operator answered.
    QQuickItem *area = showStep(station, { PanelStation::started(2), PanelStation::waitFor(QStringLiteral("userInput")),
                                           actionReply(QStringLiteral("actionStarted"), QStringLiteral("A2")) });
    QVERIFY(area);
    QTRY_COMPARE(area->property("repeater").value<QQuickItem *>()->property("count").toInt(), 2);
    QQuickItem *picture = panelAt(area, 0);
    QQuickItem *instruction = panelAt(area, 1);
    QVERIFY(picture && instruction);
    QCOMPARE(picture->height(), 510.0);
    QCOMPARE(instruction->y(), 510.0);

    // One point per action on the painted picture, none on the instructions.
    const auto view = picture->property("mediaView").value<QQuickItem *>();
    QTRY_COMPARE(view->property("targetsFrameItem").toMap().value(QStringLiteral("width")).toDouble(), 680.0);
    const QVariantMap frame = view->property("targetsFrameItem").toMap();
    QCOMPARE(frame.value(QStringLiteral("x")).toDouble(), 160.0);
    QCOMPARE(frame.value(QStringLiteral("height")).toDouble(), 510.0);
    const QList<QQuickItem *> shown = points(picture);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(centreOf(shown.at(0)), QPointF(160 + 0.25 * 680, 255));
    QCOMPARE(centreOf(shown.at(1)), QPointF(160 + 0.75 * 680, 255));
    QCOMPARE(shown.at(0)->width(), 68.0);
    QVERIFY(!instruction->property("targetsLayer").value<QQuickItem *>()->isVisible());
    // The run is open: the external picture carries no badge.
    QVERIFY(station.sequencer()->property("productionOpened").toBool());
    QVERIFY(view->property("media").value<QObject *>()->property("isExternalMedia").toBool());
    auto *badge = view->findChild<QQuickItem *>(QStringLiteral("externalMediaBadge"));
    QVERIFY(badge);
    QVERIFY(!badge->isVisible());
    auto *indicator = picture->property("runningIndicator").value<QQuickItem *>();
    QVERIFY(indicator);
    QVERIFY(!indicator->isVisible());

    // The second action runs: the large indicator sits on its target, three times its size.
    station.currentStep()->setInput(QStringLiteral("go"));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), StationTest::c_eventuallyMs);
    QCOMPARE(indicator->property("targetType").toInt(), 1);
    QCOMPARE(indicator->width(), 3 * 68.0);
    QCOMPARE(centreOf(indicator), QPointF(160 + 0.75 * 680, 255));
    QCOMPARE(indicator->property("action").value<QObject *>(), station.currentStep()->getCurrentAction());

    // While a separator is dragged only the editor shows the views.
    QObject *backend = area->property("backend").value<QObject *>();
    QVERIFY(backend->setProperty("movingSeparator", true));
    QCOMPARE(picture->property("state").toString(), QStringLiteral("Moving"));
    QVERIFY(!view->isVisible());
    QVERIFY(!indicator->isVisible());
    QVERIFY(backend->setProperty("movingSeparator", false));
    QVERIFY(view->isVisible());
    QVERIFY(indicator->isVisible());
}

void TestMediaPanelTargets::unavailablePointWhileNoActionRuns()
{
    PanelStation station;
    QQuickItem *area = showStep(station, { PanelStation::started(2), PanelStation::waitFor(QStringLiteral("userInput")),
        actionReply(QStringLiteral("actionChanged"), QStringLiteral("A1"), { { QStringLiteral("unavailablePoint"), true } }),
        PanelStation::waitFor(QStringLiteral("userInput")),
        actionReply(QStringLiteral("actionChanged"), QStringLiteral("na")) });
    QVERIFY(area);
    QTRY_COMPARE(area->property("repeater").value<QQuickItem *>()->property("count").toInt(), 2);
    QQuickItem *picture = panelAt(area, 0);
    QVERIFY(picture);
    auto *indicator = picture->property("runningIndicator").value<QQuickItem *>();
    QVERIFY(!indicator->isVisible());
    QObject *backend = area->property("backend").value<QObject *>();
    QCOMPARE(backend->property("unavailablePointIndex").toInt(), -1);

    // The first point is unavailable: the completed indicator marks it.
    station.currentStep()->setInput(QStringLiteral("next"));
    QTRY_COMPARE_WITH_TIMEOUT(backend->property("unavailablePointIndex").toInt(), 0, StationTest::c_eventuallyMs);
    QTRY_VERIFY(indicator->isVisible());
    QCOMPARE(indicator->property("targetType").toInt(), 2);
    QCOMPARE(indicator->property("action").value<QObject *>(), nullptr);
    QTRY_COMPARE(centreOf(indicator), QPointF(160 + 0.25 * 680, 255));
    QCOMPARE(indicator->width(), 3 * 68.0);
    QCOMPARE(indicator->opacity(), 0.5);

    // No action any more: the indicator goes.
    station.currentStep()->setInput(QStringLiteral("again"));
    QTRY_COMPARE_WITH_TIMEOUT(backend->property("unavailablePointIndex").toInt(), -1, StationTest::c_eventuallyMs);
    QVERIFY(!indicator->isVisible());
}

QTEST_MAIN(TestMediaPanelTargets)
#include "tst_media_panel_targets.moc"
