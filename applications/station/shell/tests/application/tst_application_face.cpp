// What the screens reach of the application object: its members, properties
// and signals called and followed from QML through the context property
// "application", as a page does, over a real station (the workspace test
// plug-ins, the sequence test step, the real sequencer and results
// controller). Every outcome a controller has is the Application's signal
// too, seen once by a page that follows the Application. The members the
// screens do not call are reached in C++. Each case makes its application
// in a process of its own.
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/shell/tests/application/sequence_archive.h>

#include <station/production/launch_controller.h>
#include <station/results/results_controller.h>
#include <station/workplace/detectors/be_serial_device_detector.h>
#include <station/workplace/detectors/be_usb_device_detector.h>
#include <station/workplace/workplace_controller.h>

#include <configuration/d_be_configuration.h>
#include <device/device.h>
#include <tool/tool.h>
#include <station/common/d_notification_item.h>
#include <plugins_management/plugin/d_element.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer_bench.h>
#include <test_support/log_capture.h>
#include <usb_service/d_usb_service.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;

namespace {

// A page of the station that follows every outcome the Application passes
// on, one line per signal received.
const char c_pageSource[] = R"(
import QtQuick 2.15
import App 1.0
Item {
    id: page
    property string seen: ""
    function note(line) { seen = seen + line + "\n" }
    Connections {
        target: application
        function onSigRequestSequenceLaunch(jobId, jobVersion, jobName, serialNo, validator, mode, source) {
            page.note("requestLaunch " + [jobId, jobVersion, jobName, serialNo, mode, source].join(" "))
        }
        function onSigRequestSequenceStop(source) { page.note("requestStop " + source) }
        function onSigRequestPopupCancel() { page.note("popupCancel") }
        function onSigSequenceLaunchValid(source, validation) {
            page.note("launchValid " + source + " " + validation.resolvedBaseName + " " + validation.serialNo)
        }
        function onSigSequenceLaunchInvalid(source, validation) {
            page.note("launchInvalid " + source + " " + validation.errorCode + " " + validation.errorMessage)
        }
        function onSigSequenceStopValid(source) { page.note("stopValid " + source) }
        function onSigSequenceStopInvalid(source, errorMessage) { page.note("stopInvalid " + source + " " + errorMessage) }
        function onSigSequenceSelected() { page.note("selected") }
        function onModelsChanged() { page.note("models") }
        function onDeviceConnectionChanged(deviceId, connected) { page.note("device " + deviceId + " " + connected) }
        function onSigInternalGpioToolConnectionChanged(connected) { page.note("gpio " + connected) }
        function onLetPluginResource(objectId, resourceName, resourceContent) {
            page.note("resource " + objectId + " " + resourceName + " " + resourceContent.byteLength)
        }
        function onPdfGenerationStarted(fileName) { page.note("pdfStarted " + fileName) }
        function onPdfGenerationCompleted(success, message, fileName) {
            page.note("pdfCompleted " + success + " " + message + " " + fileName)
        }
        function onReportTemplateRetrieved(resultFileName, templateName) {
            page.note("template " + resultFileName + " " + templateName)
        }
        function onPdfReportDeleted(doneOk, message, fileName) {
            page.note("pdfDeleted " + doneOk + " " + message + " " + fileName)
        }
        function onResultsDatabaseDeleted(doneOk, message, dbFileName, associatedDeletedFiles) {
            page.note("databaseDeleted " + doneOk + " " + message + " " + dbFileName + " " + associatedDeletedFiles.length)
        }
        function onSigReportExamplePreviewDone(doneOk, message) { page.note("preview " + doneOk + " " + message) }
    }
}
)";

/*!
 * The page above, made in the engine the station publishes its context
 * properties into, and the JavaScript it runs there.
 */
class Page
{
public:
    explicit Page(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        component.setData(c_pageSource, QUrl(QStringLiteral("qrc:/tst_application_face/Page.qml")));
        m_item.reset(component.create());
        if (!m_item)
            m_errors = component.errorString();
    }

    bool isValid() const { return m_item != nullptr; }
    QString errors() const { return m_errors; }

    //! The value of \a expression, run in the page; an error is kept in errors().
    QVariant run(const QString &expression)
    {
        QQmlExpression script(qmlContext(m_item.get()), m_item.get(), expression);
        const QVariant value = script.evaluate();
        if (script.hasError())
            m_errors += script.error().toString() + QLatin1Char('\n');
        return value;
    }

    //! The signals the page received since the last call, one line each.
    QStringList takeSeen()
    {
        QStringList lines = m_item->property("seen").toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_item->setProperty("seen", QString());
        return lines;
    }

    //! Waits for the page to have received \a line.
    bool waitFor(const QString &line) const
    {
        return StationTest::waitUntil(
            [this, &line] { return m_item->property("seen").toString().split(QLatin1Char('\n')).contains(line); },
            StationTest::c_eventuallyMs);
    }

private:
    std::unique_ptr<QObject> m_item;
    QString m_errors;
};

//! A function of the page's JavaScript: \a name and its arguments, quoted where they are texts.
QString call(const QString &name, const QStringList &arguments = QStringList())
{
    return QStringLiteral("application.%1(%2)").arg(name, arguments.join(QStringLiteral(", ")));
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

//! The id of the element named \a name in \a workspace; null when none.
QUuid elementNamed(Workspace *workspace, const QString &name)
{
    for (const QUuid &id : workspace->elementIds()) {
        if (workspace->element(id) && workspace->element(id)->elementName() == name)
            return id;
    }
    return QUuid();
}

} // namespace

class TestApplicationFace : public QObject
{
    Q_OBJECT

private slots:
    void qmlMarksOfTheMembers_data();
    void qmlMarksOfTheMembers();
    void launchesThroughTheApplication();
    void workplaceThroughTheApplication();
    void resultsFilesThroughTheApplication();
    void membersTheScreensDoNotCall();
};

void TestApplicationFace::qmlMarksOfTheMembers_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("access");

    // What QML may call is in the meta-object, public; a private slot is
    // there but out of its reach; the rest is not there at all.
    constexpr int notThere = -1;
    const int open = QMetaMethod::Public;
    const int closed = QMetaMethod::Private;
    const QList<QPair<const char *, int>> members {
        { "requestSequenceLaunch(QString,QString,QString,QString,int,QString)", open },
        { "requestSequenceLaunchByBaseName(QString,QString,int,QString,QString,int)", open },
        { "requestSequenceLaunchByBaseName(QString,QString,int,QString,QString)", open },
        { "requestSequenceLaunchByBaseName(QString,QString,int,QString)", open },
        { "prepareSequenceLaunch(QString,QString,int,QString,bool)", open },
        { "prepareSequenceRework(QString,QString,QString)", open },
        { "requestSequenceStop(QString)", open },
        { "skipSequence(int,QString)", open },
        { "clearSequenceRework()", open },
        { "checkSerialNumberValidity(QString,QString)", open },
        { "setSelectedSequence(QString)", open },
        { "getDataFromLaunchScript(QString)", open },
        { "addDevice(QString,QString,QString,QString,QString)", open },
        { "deleteTool(QString)", open },
        { "getToolsModel(bool,int)", open },
        { "getInternalGpio(QString)", open },
        { "recheckHardwareIdentities()", open },
        { "isCameraPositioningTool(QString)", open },
        { "connectDevice(QUuid)", open },
        { "sendCommandTo(QString,QUuid,QVariantMap)", open },
        { "getPluginResource(QUuid,QString)", open },
        { "initializeMaintenanceGraph()", open },
        { "deleteResultsDatabase(QString,bool)", open },
        { "getAssociatedResultFiles(QString)", open },
        { "generateReportExamplePreview(QString)", open },
        { "quitApplication(System::EnClosingMode)", open },
        { "sltCloseApplication()", open },
        // The header's quit calls it from QML.
        { "quitProgram()", open },
        { "sltSequenceLaunchValid(QString,SequenceLaunchValidation)", closed },
        { "sltSequenceLaunchInvalid(QString,SequenceLaunchValidation)", closed },
        { "sltSequenceStopValid(QString)", closed },
        { "sltSequenceStopInvalid(QString,QString)", closed },
        { "sltPdfGeneratedFromResultFile(bool,QString,QString)", closed },
        { "sltBuildReportExamplePreviewDone(bool,QString)", closed },
        { "openScriptFile(QString)", notThere },
        { "isPythonScript(QString)", notThere },
        { "generalScriptsDirectoryPath()", notThere },
        { "getLinkedToolsToDevice(QUuid)", notThere },
        { "getPluginIdByToolId(QUuid)", notThere },
        { "getOsUserName()", notThere },
        { "loadUsbService(QString)", notThere },
        { "loadNfcReaderCommands()", notThere },
        { "cmdStartCommand(QUuid,QString,QVariantMap)", notThere },
        { "notCatchedCbByMaintenance(QVariantMap)", notThere },
    };
    for (const auto &member : members)
        QTest::newRow(member.first) << QByteArray(member.first) << member.second;
}

void TestApplicationFace::qmlMarksOfTheMembers()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, access);

    const QMetaObject &meta = Application::staticMetaObject;
    const int index = meta.indexOfMethod(signature.constData());
    if (access < 0) {
        QCOMPARE(index, -1);
        return;
    }
    QVERIFY2(index >= 0, signature.constData());
    QCOMPARE(int(meta.method(index).access()), access);
}

// The launch handshake as the sequence selection panel and the production
// page drive it: requests, refusals, a valid launch and its stop.
void TestApplicationFace::launchesThroughTheApplication()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = ApplicationTest::stationSequencer(station);
    QVERIFY(sequencer);
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application, { QStringLiteral("plgn_test_sequence_step") }, &count));
    QCOMPARE(count, 1);
    QVERIFY(ApplicationTest::listDoorSequence(sequencer));

    Page page(station.engine());
    QVERIFY2(page.isValid(), qPrintable(page.errors()));

    // The serial number checks of the launch page.
    QCOMPARE(page.run(call("checkSerialNumberValidity", { "'AB12'", R"('^\\d+$')" })).toBool(), false);
    QCOMPARE(page.run(call("checkSerialNumberValidity", { "'1234'", R"('^\\d+$')" })).toBool(), true);
    QCOMPARE(page.run(call("getSerialNumberValidator")).toString(),
        DBeConfiguration::getInstance()->getValidator(QStringLiteral("serialNumber")));
    const QString defaultSerialNumber = application->launchController()->getNewDefaultSerialNumber();
    QVERIFY(!defaultSerialNumber.isEmpty());
    QCOMPARE(page.run(QStringLiteral("application.newDefaultSerialNumber")).toString(), defaultSerialNumber);

    // Away from home every launch is refused at once, whatever form it takes.
    page.run(call("requestSequenceLaunch", { "'J1'", "'1'", "'door'", "'SN1'", "0", quoted("ui_operator:1") }));
    page.run(call("requestSequenceLaunchByBaseName", { "'J1_1_door_V'", "'SN1'", "0", quoted("ui_operator:2") }));
    QCOMPARE(page.takeSeen(), (QStringList { "launchInvalid ui_operator:1 1 halvo_busy",
                                  "launchInvalid ui_operator:2 1 halvo_busy" }));
    page.run(call("requestSequenceStop", { quoted("ui_operator:3") }));
    QCOMPARE(page.takeSeen(), QStringList { "stopInvalid ui_operator:3 halvo_not_producing" });

    // From home a remote launch closes the popups, reaches the sequencer,
    // and its run is prepared: each step is seen once.
    QCOMPARE(page.run(call("setFunctionMode", { "AppData.CeAfmWelcome" })).toBool(), true);
    page.run(call("requestSequenceLaunchByBaseName",
        { "'J1_1_door_V'", "'SN0000000001'", "0", quoted("mqtt:7"), "'scan'", "-1" }));
    QVERIFY(page.waitFor(QStringLiteral("launchValid mqtt:7 J1_1_door_V SN0000000001")));
    QCOMPARE(page.takeSeen(), (QStringList { "popupCancel", "requestLaunch J1 1 door SN0000000001 0 mqtt:7",
                                  "selected", "launchValid mqtt:7 J1_1_door_V SN0000000001" }));
    QCOMPARE(page.run(QStringLiteral("application.functionMode")).toInt(), int(DAppData::CeAfmProduction));
    QVERIFY(sequencer->currentSequence());
    // The default serial number follows the run just prepared.
    QCOMPARE(page.run(QStringLiteral("application.newDefaultSerialNumber")).toString(),
        application->launchController()->getNewDefaultSerialNumber());

    // The run controls of the production page.
    for (const QString &control : { QStringLiteral("startSequence"), QStringLiteral("pauseSequence"),
             QStringLiteral("resumeSequence"), QStringLiteral("reworkSequenceGoToNextStep") })
        page.run(call(control));
    page.run(call("skipSequence", { "0", "'from the page'" }));
    QVERIFY2(page.errors().isEmpty(), qPrintable(page.errors()));

    // In production a stop reaches the sequencer, whose answer comes back.
    page.run(call("requestSequenceStop", { quoted("mqtt:9") }));
    QVERIFY(page.waitFor(QStringLiteral("stopValid mqtt:9")));
    QCOMPARE(page.takeSeen(), (QStringList { "requestStop mqtt:9", "stopValid mqtt:9" }));
    page.run(call("abortSequence"));
    page.run(call("clearSequenceRework"));

    // Loads of what does not exist fail; a choice is recorded, an empty one is not.
    QCOMPARE(page.run(call("prepareSequenceLaunch", { "'J9_1_nothing_V'", "'SN5'", "-1", "''", "false" })).toBool(),
        false);
    QCOMPARE(page.run(call("prepareSequenceRework", { "'J9_1_nothing_V'", "'nothing.sqlite'", "''" })).toBool(), false);
    page.takeSeen();
    page.run(call("setSelectedSequence", { "'J1_1_door_V'" }));
    page.run(call("setSelectedSequence", { "''" }));
    QCOMPARE(page.takeSeen(), QStringList { "selected" });
    QCOMPARE(application->launchController()->selectedSequence(), QStringLiteral("J1_1_door_V"));

    // The launch script option is off: a scan gives nothing to launch.
    QCOMPARE(page.run(call("getDataFromLaunchScript", { "'J1-SN5'" })).toMap(), QVariantMap());
    QCOMPARE(page.run(call("addScriptFile", { "'/nothing/here.script'" })).toString(), QString());

    // The sequencer's answers reach the handshake through the Application's own slots too.
    QVERIFY(QMetaObject::invokeMethod(application, "sltSequenceStopInvalid", Q_ARG(QString, QStringLiteral("mqtt:10")),
        Q_ARG(QString, QStringLiteral("not_running"))));
    QVERIFY(QMetaObject::invokeMethod(application, "sltSequenceLaunchInvalid", Q_ARG(QString, QStringLiteral("mqtt:11")),
        Q_ARG(SequenceLaunchValidation, SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeToolExpired))));
    QCOMPARE(page.takeSeen(), (QStringList { "stopInvalid mqtt:10 not_running", "launchInvalid mqtt:11 8 tool_expired" }));
    QVERIFY2(page.errors().isEmpty(), qPrintable(page.errors()));
}

// The workplace as the configuration and maintenance pages ask it.
void TestApplicationFace::workplaceThroughTheApplication()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(ApplicationTest::writeElementsFile());
    Application *application = station.makeApplication();
    Page page(station.engine());
    QVERIFY2(page.isValid(), qPrintable(page.errors()));
    QCOMPARE(page.run(QStringLiteral("application.workspaceLoaded")).toBool(), false);
    QCOMPARE(page.run(call("getToolsModel", { "false", "-1" })).value<QObject *>(), nullptr);
    QCOMPARE(page.run(call("deleteTool", { quoted(QUuid::createUuid().toString()) })).toBool(), false);

    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application, ApplicationTest::c_workspacePlugins, &count));
    QVERIFY(StationTest::waitUntil([&] { return application->workspaceLoaded(); }, StationTest::c_eventuallyMs));
    Workspace *workspace = ApplicationTest::liveWorkspace();
    QVERIFY(workspace);
    const QUuid press = elementNamed(workspace, QStringLiteral("Press"));
    QVERIFY(!press.isNull());
    QVERIFY(ApplicationTest::waitForListedDevice(workspace, press));

    // The properties and the lists of the pages.
    QCOMPARE(page.run(QStringLiteral("application.workspaceLoaded")).toBool(), true);
    QCOMPARE(page.run(QStringLiteral("application.modelUpdated")).toBool(), true);
    QCOMPARE(page.run(QStringLiteral("application.internalGpioToolConnected")).toBool(),
        workspace->isInternalGpioToolConnected());
    QCOMPARE(page.run(QStringLiteral("application.usbDeviceDetector")).value<QObject *>(),
        BeUsbDeviceDetector::instance());
    QCOMPARE(page.run(QStringLiteral("application.serialDeviceDetector")).value<QObject *>(),
        BeSerialDeviceDetector::instance());
    QCOMPARE(page.run(call("getDevicesModel")).value<QObject *>(), workspace->devicesModel());
    // The lists stay the workspace's: a collection of the page's garbage deletes none of them.
    const QPointer<QObject> devices = workspace->devicesModel();
    page.run(QStringLiteral("gc()"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(devices);
    QCOMPARE(page.run(call("getDevicesNotifications", { "true" })).value<QObject *>(), workspace->notificationsModel());
    QCOMPARE(page.run(call("getToolsModel", { "false", "0x83" })).value<QObject *>(), workspace->getToolsList(3, true));
    QCOMPARE(page.run(call("getToolsModel", { "false", "9" })).value<QObject *>(), nullptr);
    QCOMPARE(page.run(call("getToolChannels", { "''" }) + QStringLiteral(" === null")).toBool(), true);
    QCOMPARE(page.run(call("isToolChannelLinked", { "'nothing'", "'ch1'" })).toBool(), false);
    QCOMPARE(page.run(call("isCameraPositioningTool", { "'nothing'" })).toBool(), false);
    QCOMPARE(page.run(call("getInternalGpio", { "'digitalInput'" })).toStringList(),
        workspace->getInternalGpio(QStringLiteral("digitalInput")));
    QCOMPARE(page.run(call("getInternalGpioLaunchInputs")).toList(), workspace->getInternalGpioLaunchInputs());
    QCOMPARE(page.run(call("checkToolConnectionStatus", { quoted(QUuid::createUuid().toString()) })).toBool(), false);
    QCOMPARE(page.run(call("getToolObjectIdFromName", { "'Press'" })).value<QUuid>(), press);
    QCOMPARE(page.run(QStringLiteral("typeof ") + call("connectDevice", { quoted(press.toString()) })).toString(),
        QStringLiteral("boolean"));
    page.run(call("sendCommandTo", { "'getInfo'", quoted(press.toString()), "({})" }));
    page.run(call("updateMainMenuStatus", { "true" }));
    page.run(call("recheckHardwareIdentities"));
    page.run(call("initializeMaintenanceGraph"));
    page.run(call("initializeTopologyGraph"));
    // A station restarts to apply its configuration: it rebuilds nothing in place.
    page.run(call("reloadWorkspace"));
    QCOMPARE(ApplicationTest::liveWorkspace(), workspace);
    QVERIFY2(page.errors().isEmpty(), qPrintable(page.errors()));

    // The workspace's signals, passed on once each.
    page.takeSeen();
    Q_EMIT workspace->sigWorkspaceChanged();
    Q_EMIT workspace->sigDeviceConnectionChanged(press, false);
    Q_EMIT workspace->sigInternalGpioToolConnectionChanged(true);
    QCOMPARE(page.takeSeen(), (QStringList { "models", "device " + press.toString() + " false", "gpio true" }));

    // A resource of the device's plug-in comes back from its instance, through the plug-in manager.
    page.run(call("getPluginResource", { quoted(press.toString()), "'nothing_there.qml'" }));
    const QString resource = "resource " + press.toString() + " nothing_there.qml 0";
    QVERIFY(page.waitFor(resource));
    // The device's own notices may come in between.
    QStringList answers = page.takeSeen().filter(QRegularExpression(QStringLiteral("^resource ")));
    QCOMPARE(answers, QStringList { resource });

    // The device's deletion is a change of the configuration, and of the lists.
    QCOMPARE(page.run(QStringLiteral("application.configChanged")).toBool(), false);
    page.takeSeen();
    QCOMPARE(page.run(call("deleteDevice", { quoted(press.toString()) })).toBool(), true);
    QVERIFY(!workspace->element(press));
    QCOMPARE(page.run(QStringLiteral("application.configChanged")).toBool(), true);
    QVERIFY(page.waitFor(QStringLiteral("models")));
    QVERIFY2(page.errors().isEmpty(), qPrintable(page.errors()));
}

// The results panel's requests and their answers.
void TestApplicationFace::resultsFilesThroughTheApplication()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Sequencer *sequencer = ApplicationTest::stationSequencer(station);
    QVERIFY(sequencer);
    Page page(station.engine());
    QVERIFY2(page.isValid(), qPrintable(page.errors()));

    // Refusals answer at once, each through its signal.
    QCOMPARE(page.run(call("getAssociatedResultFiles", { "'nothing.sqlite'" })).toStringList(), QStringList());
    page.run(call("generatePdfFromResultFile", { "''", "'standard.lrxml'" }));
    page.run(call("deletePdfReport", { "''" }));
    page.run(call("deleteResultsDatabase", { "''", "true" }));
    page.run(call("generateReportExamplePreview", { "''" }));
    page.run(call("refreshReportList"));
    const QStringList refusals = page.takeSeen();
    QCOMPARE(refusals.size(), 4);
    QCOMPARE(refusals.at(0), QStringLiteral("pdfCompleted false Result file name is empty "));
    QVERIFY2(refusals.at(1).startsWith(QStringLiteral("pdfDeleted false ")), qPrintable(refusals.at(1)));
    QVERIFY2(refusals.at(2).startsWith(QStringLiteral("databaseDeleted false ")), qPrintable(refusals.at(2)));
    QVERIFY2(refusals.at(3).startsWith(QStringLiteral("preview false ")), qPrintable(refusals.at(3)));

    // A generation whose files exist is handed to the sequencer, which answers later.
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(QDir().mkpath(configuration->databasesDirectoryPath()));
    QVERIFY(QDir().mkpath(configuration->templatesDirectoryPath()));
    QFile database(QDir(configuration->databasesDirectoryPath()).filePath(QStringLiteral("SN1_J1_1_door_O.sqlite")));
    QFile templateFile(QDir(configuration->templatesDirectoryPath()).filePath(QStringLiteral("standard.lrxml")));
    QVERIFY(database.open(QIODevice::WriteOnly) && database.write("not a database") > 0);
    QVERIFY(templateFile.open(QIODevice::WriteOnly) && templateFile.write("<report/>") > 0);
    database.close();
    templateFile.close();
    page.run(call("generatePdfFromResultFile", { "'SN1_J1_1_door_O.sqlite'", "'standard.lrxml'" }));
    QVERIFY(page.waitFor(QStringLiteral("pdfStarted SN1_J1_1_door_O.sqlite")));
    QVERIFY(StationTest::waitUntil(
        [&] {
            const QString seen = page.run(QStringLiteral("seen")).toString();
            return seen.contains(QStringLiteral("pdfCompleted"));
        },
        StationTest::c_eventuallyMs));
    const QStringList generation = page.takeSeen();
    QCOMPARE(generation.size(), 2);
    QCOMPARE(generation.first(), QStringLiteral("pdfStarted SN1_J1_1_door_O.sqlite"));

    // The sequencer's other answers, as they come; and through the Application's own slots.
    Q_EMIT sequencer->sigReportTemplateRetrieved(QStringLiteral("SN1.sqlite"), QStringLiteral("standard"));
    QVERIFY(QMetaObject::invokeMethod(application, "sltPdfGeneratedFromResultFile", Q_ARG(bool, false),
        Q_ARG(QString, QStringLiteral("no_template")), Q_ARG(QString, QStringLiteral("SN2.sqlite"))));
    QVERIFY(QMetaObject::invokeMethod(application, "sltBuildReportExamplePreviewDone", Q_ARG(bool, true),
        Q_ARG(QString, QStringLiteral("/media/example.png"))));
    QCOMPARE(page.takeSeen(), (QStringList { "template SN1.sqlite standard", "pdfCompleted false no_template SN2.sqlite",
                                  "preview true /media/example.png" }));
    QVERIFY2(page.errors().isEmpty(), qPrintable(page.errors()));
}

// What only the station's own code calls.
void TestApplicationFace::membersTheScreensDoNotCall()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    Page page(station.engine());
    QVERIFY2(page.isValid(), qPrintable(page.errors()));
    for (const char *member : { "openScriptFile", "isPythonScript", "generalScriptsDirectoryPath",
             "getLinkedToolsToDevice", "getPluginIdByToolId", "loadUsbService", "loadNfcReaderCommands" })
        QCOMPARE(page.run(QStringLiteral("typeof application.%1").arg(QLatin1String(member))).toString(),
            QStringLiteral("undefined"));

    // The launch scripts.
    QCOMPARE(application->generalScriptsDirectoryPath(), PreConfiguration::getGeneralScriptsDirectoryPath());
    QTemporaryDir folder;
    QFile script(folder.filePath(QStringLiteral("label.py")));
    QVERIFY(script.open(QIODevice::WriteOnly) && script.write("print('J1')\n") > 0);
    script.close();
    QFile data(folder.filePath(QStringLiteral("serials.txt")));
    QVERIFY(data.open(QIODevice::WriteOnly) && data.write("SN1\n") > 0);
    data.close();
    QVERIFY(application->isPythonScript(script.fileName()));
    QVERIFY(!application->isPythonScript(data.fileName()));
    QVERIFY(!application->openScriptFile(data.fileName()));

    // The workplace, before any workspace exists.
    QVERIFY(application->getLinkedToolsToDevice(QUuid::createUuid()).isEmpty());
    StationTest::LogCapture log;
    QCOMPARE(application->getPluginIdByToolId(QUuid::createUuid()), QUuid());
    QCOMPARE(log.count(QStringLiteral("workspace pointer is invalid")), 1);

    // The USB device service runs from the start; a second start keeps it.
    const QList<DUsbService *> services = application->findChildren<DUsbService *>();
    QCOMPARE(services.size(), 1);
    QVERIFY(services.first()->deviceWatcher());
    application->loadUsbService(folder.filePath(QStringLiteral("another-register.csv")));
    QCOMPARE(application->findChildren<DUsbService *>(), services);
    QCOMPARE(log.count(QStringLiteral("Usb service already initialized")), 1);
    // There is no NFC reader: nothing to declare, nothing logged.
    log.clear();
    application->loadNfcReaderCommands();
    QCOMPARE(log.lines().size(), 0);
}

QTEST_MAIN(TestApplicationFace)
#include "tst_application_face.moc"
