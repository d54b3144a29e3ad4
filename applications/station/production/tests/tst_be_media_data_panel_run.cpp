// The media panels' back-end in production: created from QML in the real
// application's engine and loaded with the running step of a sequence file
// whose step carries media. Each case runs in a process of its own.
#include <station/production/be_media_data_panel.h>
#include <station/production/tests/panel_station.h>

#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using C = DMediaConstants;
using PanelTest::PanelStation;

namespace {

// Encodes the picture in memory, as the bytes both cases hand to writeSequence() for
// media/door.png. The first case reads the file back through the media's URL and expects 40 by 30
// pixels, so the size here and the one checked there change together.
QByteArray pngPicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes, which is declared before it and so outlives it. QImage::save()
    // needs the format named, since a buffer has no file suffix to take it from.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

//! A step of the sequence test plug-in with a picture over instructions and two target points.
QVariantMap mediaStep(const QVariantList &script)
{
    // The panels fill the whole area: the first spans y 0 to 70, the second starts at sepV = 70
    // and takes the other 30. The digit in a panel's roles pairs it with the media entry of that
    // role, so "1T" takes the image and "2I" the text.
    const QVariantMap mediaData {
        { "template", "twoRows" },
        { "sepV", 70 },
        { "panels",
          QVariantList { QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 70 },
                                       { "opacity", 100 }, { "roles", "1T" } },
                         QVariantMap { { "x", 0 }, { "y", 70 }, { "width", 100 }, { "height", 30 },
                                       { "opacity", 100 }, { "roles", "2I" } } } },
        { "stepMedia",
          QVariantList { QVariantMap { { "type", "image" }, { "source", "door.png" }, { "role", "1" } },
                         QVariantMap { { "type", "text" }, { "text", "Fit the hinge" }, { "textSizePx", 48 },
                                       { "role", "2" } } } },
    };
    // Order matters: a2 stands at index 1, the value unavailablePointIndex() must take once the
    // script reports a2.
    const QVariantList actions { QVariantMap { { "id", "a1" }, { "label", "Upper" }, { "x", 20 }, { "y", 30 } },
                                 QVariantMap { { "id", "a2" }, { "label", "Lower" }, { "x", 60 }, { "y", 70 } } };
    return PanelStation::step(QStringLiteral("testStep"), script, { { "mediaData", mediaData }, { "actions", actions } });
}

// Gives nullptr both for a probe that did not load and for a backend property of another type, so
// callers have one pointer to check.
BeMediaDataPanel *backendOf(QQuickItem *probe)
{
    return probe ? qobject_cast<BeMediaDataPanel *>(probe->property("backend").value<QObject *>()) : nullptr;
}

} // namespace

class TestBeMediaDataPanelRun : public QObject
{
    Q_OBJECT

private slots:
    void runningStepShowsItsMediaAndTargets();
    void nextStepReplacesTheMedia();
};

void TestBeMediaDataPanelRun::runningStepShowsItsMediaAndTargets()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The actionId must match an id from mediaStep(). The script returns this map after its wait
    // for "userInput", so the case can first see that no point is marked.
    const QVariantMap unavailable { { "actionId", "a2" }, { "toolsData", QVariantMap() }, { "unavailablePoint", true } };
    const QString sequence = station.writeSequence(QStringLiteral("M1"), QStringLiteral("door"),
        { mediaStep({ PanelStation::started(2), PanelStation::waitFor(QStringLiteral("userInput")),
                      QVariantMap { { "eventType", "actionChanged" }, { "returns", unavailable } } }) },
        QStringLiteral("V"), { { QStringLiteral("media/door.png"), pngPicture() } });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000011")));
    DGuiStep *step = station.currentStep();
    QVERIFY(step);
    QVERIFY(step->mediaData());

    QQuickItem *probe = station.loadPanel(PanelStation::testQml(QStringLiteral("MediaBackendProbe.qml")),
                                          { { "step", QVariant::fromValue(step) } }, QSize(1000, 600));
    QVERIFY2(probe, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    BeMediaDataPanel *backend = backendOf(probe);
    QVERIFY(backend);
    QCOMPARE(backend->parentItem(), station.item(QStringLiteral("mediaArea")));
    // The button size goes with the size given to loadPanel(): 48 at 1000 by 600 here, 60 at 1000
    // by 1500 in the next case.
    QCOMPARE(backend->editionBtSize(), 48.0);
    QCOMPARE(backend->panelsMargin(), 2.0);
    QVERIFY(!backend->editable());

    // The step's picture over its instructions, as the sequence file lays them out.
    QCOMPARE(probe->property("mediaCount").toInt(), 2);
    QCOMPARE(backend->mediaTemplate(), int(C::CeMdtTwoRows));
    // The media count checked above guards the at(0) and at(1) below: a failed QCOMPARE returns
    // before an index out of range is reached.
    const auto &media = backend->mediaModel()->m_items;
    QCOMPARE(int(media.at(0)->type()), int(C::CeMtImage));
    QCOMPARE(media.at(0)->frame(), QRect(0, 0, 100, 70));
    QVERIFY(media.at(0)->getSourceUrl().isLocalFile());
    QCOMPARE(QImage(media.at(0)->getSourceUrl().toLocalFile()).size(), QSize(40, 30));
    QCOMPARE(media.at(1)->getText(), QStringLiteral("Fit the hinge"));
    QCOMPARE(media.at(1)->frame(), QRect(0, 70, 100, 30));
    QVERIFY(backend->hasTargetMediaPanel());
    QVERIFY(backend->hasInstructionPanel());

    // The step's actions are the targets; its plug-in marks the second one unavailable.
    QCOMPARE(backend->targetActions(), step->getActions());
    QCOMPARE(backend->targetActions()->length(), 2);
    QVERIFY(backend->displayTargets());
    QCOMPARE(backend->unavailablePointIndex(), -1);
    // Releases the script's waitFor. The plug-in's answer comes back through the event loop, hence
    // the polling compare below instead of a direct one.
    step->setInput(QStringLiteral("go"));
    QTRY_COMPARE_WITH_TIMEOUT(backend->unavailablePointIndex(), 1, StationTest::c_eventuallyMs);
    // Reads the same value by property name, the way a QML binding finds it, so a renamed property
    // fails here even if the C++ getter still works.
    QCOMPARE(probe->property("backend").value<QObject *>()->property("unavailablePointIndex").toInt(), 1);
}

// Runs a sequence of two unlike steps, so that anything left over from the first one shows: two
// media become one, two target points become none, and the template changes.
void TestBeMediaDataPanelRun::nextStepReplacesTheMedia()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    QVariantMap second = PanelStation::step(QStringLiteral("testStep"),
        { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() },
        { { "mediaData",
            QVariantMap { { "template", "full" },
                          { "panels", QVariantList { QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 100 },
                                                                   { "height", 100 }, { "roles", "1I" } } } },
                          { "stepMedia", QVariantList { QVariantMap { { "type", "text" }, { "text", "Check the seal" },
                                                                     { "textSizePx", 40 }, { "role", "1" } } } } } } });
    const QString sequence = station.writeSequence(QStringLiteral("M2"), QStringLiteral("lid"),
        { mediaStep({ PanelStation::started(2), PanelStation::waitFor(QStringLiteral("userInput")),
                      PanelStation::finished() }),
          second },
        QStringLiteral("V"), { { QStringLiteral("media/door.png"), pngPicture() } });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000012")));
    DGuiStep *first = station.currentStep();
    QVERIFY(first);

    QQuickItem *probe = station.loadPanel(PanelStation::testQml(QStringLiteral("MediaBackendProbe.qml")),
                                          { { "step", QVariant::fromValue(first) } }, QSize(1000, 1500));
    BeMediaDataPanel *backend = backendOf(probe);
    QVERIFY(backend);
    QCOMPARE(backend->editionBtSize(), 60.0);
    QCOMPARE(backend->mediaModel()->length(), 2);

    // The first step ends; the step panel loads the next one into the same back-end.
    first->setInput(QStringLiteral("done"));
    // The ids follow the order of the steps, so index 1 is the second step. It must be running
    // before currentStep() is read, or the first step could still be returned.
    const QString secondId = station.lastStepIds().value(1);
    QVERIFY(station.waitForStepRunning(secondId));
    DGuiStep *next = station.currentStep();
    // Created after the first load, so it counts the changes of the second load alone.
    QSignalSpy changed(backend, &BeMediaDataPanel::sigMediaDataChanged);
    backend->loadData(backend->parentItem(), next);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(backend->mediaTemplate(), int(C::CeMdtFull));
    QCOMPARE(backend->mediaModel()->length(), 1);
    QCOMPARE(backend->mediaModel()->m_items.at(0)->getText(), QStringLiteral("Check the seal"));
    QCOMPARE(backend->mediaModel()->m_items.at(0)->frame(), QRect(0, 0, 100, 100));
    QCOMPARE(backend->targetActions(), next->getActions());
    // A step without actions gives an empty list, not a null one. The pointer becomes null after
    // clearData() below.
    QCOMPARE(backend->targetActions()->length(), 0);
    // The step without a target picture gets the target role on its one panel.
    QVERIFY(backend->hasTargetMediaPanel());
    QVERIFY(backend->hasInstructionPanel());

    // Clearing empties the media model but keeps the object, so its length can still be read,
    // while the pointer to the step's actions is dropped.
    backend->clearData();
    QCOMPARE(backend->mediaModel()->length(), 0);
    QVERIFY(!backend->targetActions());
    QCOMPARE(backend->unavailablePointIndex(), -1);
}

QTEST_MAIN(TestBeMediaDataPanelRun)

#include "tst_be_media_data_panel_run.moc"
