// The launch controller as the screens reach it: the singleton of
// Station.Production in a real QML engine, over the real sequencer (real
// sequence files, the real plug-in manager with the sequence test
// plug-ins), the station's own serial-number history and its function-mode
// stack, linked queued as the station links them.
#include <station/production/launch_controller.h>
#include <station/production/tests/launch_fixture.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>

using Validation = SequenceLaunchValidation;
using Modes = QList<DAppData::EnApplicationFunctionMode>;

namespace {

// What a screen does with the controller: reads the default serial number,
// checks a serial number, asks a launch and listens for its own answer.
const char c_screen[] = R"(
import QtQml 2.15
import Station.Production 1.0
QtObject {
    property string placeholder: LaunchController.newDefaultSerialNumber
    property bool digitsOnly: LaunchController.checkSerialNumberValidity("SN12", "^\\d+$")
    property bool anywhere: LaunchController.checkSerialNumberValidity("SN12", "\\d+")
    property string pendingSource: ""
    property string accepted: ""
    property string refusal: ""
    function launch(baseName, serial, reset) {
        pendingSource = "ui_operator:" + Date.now()
        LaunchController.requestSequenceLaunchByBaseName(baseName, serial, reset ? 2 : 0, pendingSource, "", -1)
    }
    property Connections answers: Connections {
        target: LaunchController
        function onSigSequenceLaunchValid(source, validation) {
            if (source === pendingSource)
                accepted = source
        }
        function onSigSequenceLaunchInvalid(source, validation) {
            if (source === pendingSource)
                refusal = validation.displayMessage
        }
    }
}
)";

} // namespace

class TestLaunchController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void screenReadsSerialNumbers();
    void screenLaunchReachesTheSequencer();
    void screenSeesTheRefusals_data();
    void screenSeesTheRefusals();
    void stopOnlyWhileProducing();

private:
    //! The screen, made in the engine; null with the errors logged when it does not load.
    QObject *createScreen();

    LaunchFixture m_launch;
    QScopedPointer<LaunchController> m_controller;
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QObject> m_screen;
};

void TestLaunchController::initTestCase()
{
    m_launch.setUp();
}

void TestLaunchController::init()
{
    m_launch.begin();
    if (QTest::currentTestFailed())
        return;

    m_controller.reset(new LaunchController(m_launch.modes));
    m_controller->setSequencerSource([this](bool) { return m_launch.sequencer.data(); });
    m_controller->setSerialNumbers(m_launch.serialNumbers.data());
    LaunchController *controller = m_controller.data();
    Sequencer *sequencer = m_launch.sequencer.data();
    connect(controller, &LaunchController::sigRequestSequenceLaunch, sequencer, &Sequencer::sltRequestSequenceLaunch,
        Qt::QueuedConnection);
    connect(controller, &LaunchController::sigRequestSequenceStop, sequencer, &Sequencer::sltRequestSequenceStop,
        Qt::QueuedConnection);
    connect(sequencer, &Sequencer::sigSequenceLaunchValid, controller, &LaunchController::sltSequenceLaunchValid,
        Qt::QueuedConnection);
    connect(sequencer, &Sequencer::sigSequenceLaunchInvalid, controller, &LaunchController::sltSequenceLaunchInvalid,
        Qt::QueuedConnection);
    connect(sequencer, &Sequencer::sigSequenceStopValid, controller, &LaunchController::sltSequenceStopValid,
        Qt::QueuedConnection);

    // A new engine for each case: an engine keeps the singleton it read first.
    LaunchController::registerQmlSingleton(controller);
    m_engine.reset(new QQmlEngine);
    m_screen.reset(createScreen());
    QVERIFY(m_screen);
}

void TestLaunchController::cleanup()
{
    m_screen.reset();
    m_engine.reset();
    m_controller.reset();
    m_launch.end();
}

QObject *TestLaunchController::createScreen()
{
    QQmlComponent component(m_engine.data());
    component.setData(c_screen, QUrl(QStringLiteral("qrc:/tst_launch_controller/Screen.qml")));
    QObject *screen = component.create();
    if (!screen)
        qWarning() << component.errors();
    return screen;
}

// The default serial number is the manager's next one, read again once a
// sequence is chosen; a pattern matches anywhere unless it is anchored.
void TestLaunchController::screenReadsSerialNumbers()
{
    const QString next = m_launch.serialNumbers->getNewDefaultSerialNumber();
    QVERIFY(!next.isEmpty());
    QCOMPARE(m_screen->property("placeholder").toString(), next);
    QCOMPARE(m_screen->property("digitsOnly").toBool(), false);
    QCOMPARE(m_screen->property("anywhere").toBool(), true);

    // A run recorded elsewhere moves the number; the screen reads it at the next choice.
    m_launch.serialNumbers->setLastSerialNumber(next);
    const QString after = m_launch.serialNumbers->getNewDefaultSerialNumber();
    QVERIFY(after != next);
    QSignalSpy selected(m_controller.data(), &LaunchController::sigSequenceSelected);
    m_controller->setSelectedSequence(QString());
    QCOMPARE(selected.count(), 0);
    m_controller->setSelectedSequence(QStringLiteral("J1_1_door_V"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(m_controller->selectedSequence(), QStringLiteral("J1_1_door_V"));
    QCOMPARE(m_screen->property("placeholder").toString(), after);
}

// A launch asked by the screen reaches the sequencer queued, and the valid
// answer comes back to that screen once the run is prepared and the station
// is in production mode.
void TestLaunchController::screenLaunchReachesTheSequencer()
{
    QSignalSpy requests(m_controller.data(), &LaunchController::sigRequestSequenceLaunch);
    QSignalSpy modeChanges(m_controller.data(), &LaunchController::functionModeChanged);
    QVERIFY(QMetaObject::invokeMethod(m_screen.data(), "launch", Q_ARG(QVariant, QStringLiteral("J1_1_door_V")),
        Q_ARG(QVariant, QStringLiteral("SN0000000042")), Q_ARG(QVariant, false)));
    // Asked, not yet answered: the request waits for the event loop.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(3).toString(), QStringLiteral("SN0000000042"));
    QCOMPARE(m_launch.modes.modes(), Modes({ DAppData::CeAfmWelcome }));

    QTRY_VERIFY_WITH_TIMEOUT(!m_screen->property("accepted").toString().isEmpty(), 10000);
    QCOMPARE(m_screen->property("accepted").toString(), m_screen->property("pendingSource").toString());
    QCOMPARE(m_screen->property("refusal").toString(), QString());
    QCOMPARE(m_launch.modes.modes(), Modes({ DAppData::CeAfmWelcome, DAppData::CeAfmProduction }));
    QCOMPARE(modeChanges.count(), 1);
    // A brand-new run records its serial number in the station's history.
    QFile history(m_launch.historyPath);
    QVERIFY(history.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(history.readAll()).array().first().toObject()
                 .value(QStringLiteral("last_sequence_serialNumber")).toString(),
        QStringLiteral("SN0000000042"));
}

void TestLaunchController::screenSeesTheRefusals_data()
{
    QTest::addColumn<bool>("withSequencer");
    QTest::addColumn<int>("openedMode");
    QTest::addColumn<QString>("displayId");

    QTest::newRow("no sequencer") << false << int(DAppData::CeAfmNone)
                                  << "SelectSequencePanel_LaunchError_SequencerNotAvailable";
    QTest::newRow("configuration pages open") << true << int(DAppData::CeAfmConfiguration)
                                              << "SelectSequencePanel_LaunchError_HalvoBusy";
}

// A refusal the station gives itself reaches the asking screen with the
// text it shows, and changes nothing.
void TestLaunchController::screenSeesTheRefusals()
{
    QFETCH(bool, withSequencer);
    QFETCH(int, openedMode);
    QFETCH(QString, displayId);

    if (!withSequencer)
        m_controller->setSequencerSource([](bool) { return nullptr; });
    if (openedMode != DAppData::CeAfmNone)
        m_launch.modes.push(DAppData::EnApplicationFunctionMode(openedMode));
    const Modes before = m_launch.modes.modes();

    QSignalSpy requests(m_controller.data(), &LaunchController::sigRequestSequenceLaunch);
    QVERIFY(QMetaObject::invokeMethod(m_screen.data(), "launch", Q_ARG(QVariant, QStringLiteral("J1_1_door_V")),
        Q_ARG(QVariant, QStringLiteral("SN1")), Q_ARG(QVariant, false)));
    QCOMPARE(m_screen->property("refusal").toString(), qtTrId(displayId.toUtf8().constData()));
    QCOMPARE(requests.count(), 0);
    QCOMPARE(m_screen->property("accepted").toString(), QString());
    QCOMPARE(m_launch.modes.modes(), before);
}

// A stop reaches the sequencer only in production mode.
void TestLaunchController::stopOnlyWhileProducing()
{
    QSignalSpy valid(m_controller.data(), &LaunchController::sigSequenceStopValid);
    QSignalSpy invalid(m_controller.data(), &LaunchController::sigSequenceStopInvalid);
    m_controller->requestSequenceStop(QStringLiteral("mqtt:7"));
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.first().at(0).toString(), QStringLiteral("mqtt:7"));
    QCOMPARE(invalid.first().at(1).toString(), QStringLiteral("halvo_not_producing"));

    m_launch.modes.push(DAppData::CeAfmProduction);
    m_controller->requestSequenceStop(QStringLiteral("mqtt:8"));
    QVERIFY(valid.wait(10000));
    QCOMPARE(valid.first().at(0).toString(), QStringLiteral("mqtt:8"));
    QCOMPARE(invalid.count(), 1);
}

QTEST_MAIN(TestLaunchController)
#include "tst_launch_controller.moc"
