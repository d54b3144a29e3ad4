// Loading an element file into a workspace over the real plug-in manager
// and the workspace test plug-ins: which instances are requested, how a
// broken file is reported, and how a built element is completed from its
// instance's description.

#include <station/workplace/tests/workspace/workspace_core_fixture.h>

#include <device/device.h>
#include <utilities/configuration/element.h>
#include <test_support/log_capture.h>
#include <tool/tool.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>


using namespace WorkspaceCoreTest;
using StationTest::LogCapture;

namespace {

// The value may itself be an array: the "ZX_channels" rows pass a whole channel list as a
// parameter's value.
QJsonObject parameter(const QString &id, const QJsonValue &value)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("value"), value}};
}

// An empty origin leaves the member out altogether, because the JSON comparisons tell a missing
// member from an empty one.
QJsonObject channel(const QString &id, const QString &name, const QString &origin = QString())
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    if (!origin.isEmpty())
        object.insert(QStringLiteral("origin"), origin);
    return object;
}

// Keeps order and duplicates, so comparing two results checks the sequence as well as the ids. An
// entry without an id yields an empty string.
QStringList idsOf(const QJsonArray &array)
{
    QStringList ids;
    for (const QJsonValue &entry : array)
        ids.append(entry.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

// Most of the tests write an element file through the bench, open it in their own WatchedWorkspace
// and then read what it recorded: the instances requested in builds, the "init" data in inits and
// the end of loading in done. Only the bench with its loaded plug-ins is shared, so each test can
// use a topology of its own without regard to the others.
class TstWorkspaceLoading : public QObject
{
    Q_OBJECT

private:
    WorkspaceBench m_bench;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_bench.loadPlugins()); }

    void loadsTheDefaultElementFile()
    {
        QFile resource(QStringLiteral(":/default/elements.json"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        // writeElementsFile() takes the bare map of elements, so the enclosing object of the
        // resource is stripped first.
        const QJsonObject elements =
            QJsonDocument::fromJson(resource.readAll()).object().value(QStringLiteral("elements")).toObject();
        QCOMPARE(elements.size(), 4);
        const QString path = m_bench.writeElementsFile(elements);

        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));

        const QUuid gpioDevice(QStringLiteral("{8258d536-273e-4906-90e8-b81c5c3344c7}"));
        const QUuid gpioTool(QStringLiteral("{398400b8-461f-429c-b9fc-83b40c5e4b72}"));
        // Four elements give two requests, one for the device and one for the tool. They are
        // already recorded when initialize() returns, before loading is reported as done.
        QCOMPARE(workspace.builds.size(), 2);
        // A build record holds the plug-in id first and the object id second. The device comes
        // before the tool that stands on it.
        QCOMPARE(workspace.builds.at(0), (QVariantList{QVariant::fromValue(Workspace::c_onBoardGpioPluginId),
                                             QVariant::fromValue(gpioDevice)}));
        QCOMPARE(workspace.builds.at(1), (QVariantList{QVariant::fromValue(Workspace::c_gpioToolPluginId),
                                             QVariant::fromValue(gpioTool)}));
        QCOMPARE(workspace->getCurrentElementsFilePath(), path);
        QCOMPARE(workspace->objectName(), QStringLiteral("Workspace"));
        // Element files use this id as the key of the root, so the literal guards against an
        // unnoticed change of the constant.
        QCOMPARE(Workspace::c_workspaceId, QUuid(QStringLiteral("{7a89fc8e-6b12-42ca-8da3-1afdec0011e1}")));
        // The bus knows the workspace's endpoint by its name under the root element's id.
        QTRY_VERIFY(getPluginsManager()->tracePlugin(Workspace::c_workspaceId).contains(QStringLiteral("(Workspace)")));

        QVERIFY(caught(workspace.done));
        QCOMPARE(workspace.done.first().first().toBool(), true);
        // The end element is never requested, neither before nor after the chain.
        QCOMPARE(workspace.builds.size(), 2);
        QCOMPARE(workspace->devicesModel()->m_items.size(), 1);
        QCOMPARE(workspace->devicesModel()->m_items.first()->name, QStringLiteral("Halvo Corvel I/O"));
        QCOMPARE(workspace->toolsModel()->m_items.size(), 1);
        QCOMPARE(workspace->toolsModel()->m_items.first()->name, QStringLiteral("I/O"));
    }

    // "initializeOk" separates two kinds of failure. A missing file or one without a usable
    // "elements" object still lets initialize() succeed with the default root, and the failure
    // follows later. A file whose elements contradict each other or the root is refused at once.
    // Each line in "logged" must appear in the log.
    void reportsBrokenElementFiles_data()
    {
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<bool>("initializeOk");
        QTest::addColumn<QStringList>("logged");

        const QUuid absent = QUuid::createUuid();
        // Wraps the elements in the outer object that the file format has, as in the default
        // resource.
        const auto file = [](const QJsonObject &elements) {
            return QJsonDocument(QJsonObject{{QStringLiteral("elements"), elements}}).toJson();
        };

        // A null array, as opposed to an empty one, tells the test to leave the file unwritten.
        QTest::newRow("file missing") << QByteArray() << true
                                      << QStringList{QStringLiteral("ERROR: Failure to find elements configuration file :")};
        QTest::newRow("elements not an object")
            << QByteArray(R"({"elements": 5})") << true
            << QStringList{QStringLiteral("ERROR: Failure to get elements configuration in file :")};
        QTest::newRow("no elements member")
            << QByteArray(R"({"other": {}})") << true
            << QStringList{QStringLiteral("ERROR: Failure to get elements configuration in file :")};
        // The root's id is right but its plug-in id is random, so the key alone does not make an
        // element the root. Two messages are expected, one for the check and one for the creation
        // that fails with it.
        QTest::newRow("root key of another plug-in")
            << file(elementsOf({WorkspaceBench::element(Workspace::c_workspaceId, QUuid::createUuid(),
                                                        QStringLiteral("Impostor"))}))
            << false
            << QStringList{QStringLiteral("ERROR: configuration file is not a valid workplace definition file!"),
                           QStringLiteral("ERROR: Failure to create the workspace element in")};
        // The root links to an id that has no element in the file.
        QTest::newRow("link to an absent object")
            << file(elementsOf({rootLinking({absent})})) << false
            << QStringList{QStringLiteral("ERROR: Failure to get link")};

        // Links that lead back up would be walked for ever.
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        // Builds a device whose single link goes to "lower", which lets the rows below close a
        // circle at any point.
        const auto device = [](const QUuid &id, const QUuid &lower) {
            return WorkspaceBench::element(id, WorkspaceBench::c_devicePluginId, QStringLiteral("Loop"), QString(),
                                           QJsonArray{WorkspaceBench::link(lower)});
        };
        const QStringList circle{QStringLiteral("leads back to an element above it")};
        QTest::newRow("element linking itself")
            << file(elementsOf({rootLinking({first}), device(first, first)})) << false << circle;
        // The walk goes from the root to first, to second and back to first, so the circle only
        // shows at the third step. Comparing an element with its own links would not find it.
        QTest::newRow("two elements linking each other")
            << file(elementsOf({rootLinking({first}), device(first, second), device(second, first)})) << false
            << circle;
        // The circle closes through the root itself, so the root has to count as an element above
        // the device.
        QTest::newRow("element linking the root")
            << file(elementsOf({rootLinking({first}), device(first, Workspace::c_workspaceId)})) << false << circle;
    }

    void reportsBrokenElementFiles()
    {
        QFETCH(QByteArray, fileContent);
        QFETCH(bool, initializeOk);
        QFETCH(QStringList, logged);

        // Written only to learn the path; the file itself is removed again below.
        const QString path = m_bench.writeElementsFile(QJsonObject());
        // Without what an earlier case kept beside it: each case starts from its own file.
        const QFileInfo elements(path);
        // The pattern matches the element file and any file whose name begins with its name, so
        // both go. In the "file missing" case nothing takes their place.
        for (const QString &kept : elements.absoluteDir().entryList({ elements.fileName() + QStringLiteral("*") }, QDir::Files))
            QFile::remove(elements.absoluteDir().filePath(kept));
        if (!fileContent.isNull()) {
            // The file object ends with this block, which closes it and flushes the content before
            // initialize() reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContent);
        }

        // Capturing starts before the workspace exists, so messages from its construction and from
        // initialize() are both caught.
        LogCapture log;
        WatchedWorkspace workspace(m_bench);
        QSignalSpy toolsDone(workspace.get(), &Workspace::sigInitToolsDone);
        QSignalSpy pluginsDone(workspace.get(), &Workspace::sigInitPluginsDone);
        // Started before initialize(), so the measured time can only be longer than the wait
        // itself, which suits a check against a lower bound.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(workspace->initialize(path), initializeOk);
        for (const QString &line : logged)
            QVERIFY2(log.contains(line), qPrintable(line));
        // A refused file leaves no current path behind, and there is no loading to wait for, so
        // these rows end here.
        if (!initializeOk) {
            QCOMPARE(workspace->getCurrentElementsFilePath(), QString());
            return;
        }

        // Only the default root is left: nothing is requested, so only the
        // loading time-out can report the failure.
        QCOMPARE(workspace->getCurrentElementsFilePath(), path);
        QVERIFY(caught(toolsDone));
        // A signal sent straight away would also satisfy the wait above. The lower bound shows
        // that the failure really came after a time-out.
        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(toolsDone.first().first().toBool(), false);
        QVERIFY(log.contains(QStringLiteral("ERROR: Failure to load workspace elements")));
        // The failure is announced by sigInitToolsDone alone; sigInitPluginsDone must stay silent
        // because no plug-in was loaded.
        QCOMPARE(pluginsDone.size(), 0);
        QCOMPARE(workspace->elementIds(), QList<QUuid>{Workspace::c_workspaceId});
    }

    void refusesASecondInitialisation()
    {
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QString path = m_bench.writeElementsFile(oneDeviceElements(device, end));
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));

        LogCapture log;
        // The same valid path is passed again, so the file cannot be the cause of the refusal;
        // only the repeated call can.
        QVERIFY(!workspace->initialize(path));
        const auto lines = log.linesContaining(QStringLiteral("ERROR: Failure to make connections between"));
        QCOMPARE(lines.size(), 1);
        // Every one of the seven connections exists already.
        QVERIFY2(lines.first().text.contains(QStringLiteral("177")), qPrintable(lines.first().text));
    }

    void requestsADeviceOfTwoToolsOnce()
    {
        const QUuid device = QUuid::createUuid();
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The root names both tools before the device, and the device is reached three times: from
        // each tool and from the root. Neither the order of the root's links nor the number of
        // paths may show in the requests.
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({first, second, device}),
             WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller"),
                                     QString(), QJsonArray{WorkspaceBench::link(end)}),
             WorkspaceBench::element(first, WorkspaceBench::c_toolPluginId, QStringLiteral("Wrench 1"), QString(),
                                     QJsonArray{WorkspaceBench::link(device)}),
             WorkspaceBench::element(second, WorkspaceBench::c_toolPluginId, QStringLiteral("Wrench 2"), QString(),
                                     QJsonArray{WorkspaceBench::link(device)}),
             endElement(end)}));
        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));

        QList<QUuid> requested;
        // Index 1 of a build record is the object id. The plug-in id at index 0 would not tell the
        // two tools apart.
        for (const auto &build : workspace.builds)
            requested.append(build.at(1).toUuid());
        QCOMPARE(requested.count(device), 1);
        // The device and the two tools make three requests; the end element adds none.
        QCOMPARE(requested.size(), 3);
        // The device comes before either tool.
        QCOMPARE(requested.first(), device);
        QVERIFY(caught(workspace.done));
        QCOMPARE(workspace.done.first().first().toBool(), true);
    }

    // The merged list starts with the current entries, unchanged and in their order. Declared
    // entries whose id is not there yet follow in declared order.
    void mergesDriverParameters_data()
    {
        QTest::addColumn<QJsonArray>("current");
        QTest::addColumn<QJsonArray>("declared");
        QTest::addColumn<QJsonArray>("merged");

        // "a" keeps its current value 1 although 2 is declared, and only "b" is added.
        QTest::newRow("own values win, new ones follow")
            << QJsonArray{parameter("a", 1)} << QJsonArray{parameter("a", 2), parameter("b", 3)}
            << QJsonArray{parameter("a", 1), parameter("b", 3)};
        QTest::newRow("declared order kept")
            << QJsonArray{} << QJsonArray{parameter("c", 1), parameter("a", 2)}
            << QJsonArray{parameter("c", 1), parameter("a", 2)};
        // "Port" and "port" count as two ids, so both entries remain.
        QTest::newRow("ids compared exactly")
            << QJsonArray{parameter("Port", 1)} << QJsonArray{parameter("port", 2)}
            << QJsonArray{parameter("Port", 1), parameter("port", 2)};
        QTest::newRow("nothing declared") << QJsonArray{parameter("a", 1)} << QJsonArray{}
                                          << QJsonArray{parameter("a", 1)};
    }

    void mergesDriverParameters()
    {
        QFETCH(QJsonArray, current);
        QFETCH(QJsonArray, declared);
        QFETCH(QJsonArray, merged);
        // The merge is a static function of its two arrays, so its rules can be tested without
        // loading a workspace.
        QCOMPARE(Workspace::mergeDriverParameters(current, declared), merged);
    }

    // Configured channels come first in their own order, and one that is also declared takes over
    // its origin but keeps its name. Declared channels not configured follow. A non-empty list in
    // a parameter named after the reference's last word takes the place of the declared channels.
    void completesChannelsFromTheInstance_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QJsonArray>("configured");
        QTest::addColumn<QJsonObject>("description");
        QTest::addColumn<QJsonArray>("expected");

        // The origin differs between the two lists, so the expected arrays show which source a
        // channel came from.
        const QJsonArray declared{channel("a", "Declared A", "instance"), channel("b", "Declared B", "instance")};
        const QJsonArray model{channel("z", "Model Z", "model")};

        QTest::newRow("configured name kept over the instance's")
            << QString() << QJsonArray{channel("a", "My A")}
            << QJsonObject{{"channels", declared}}
            << QJsonArray{channel("a", "My A", "instance"), channel("b", "Declared B", "instance")};
        // "x" has no declared counterpart, so it stays without an origin, and both declared
        // channels are added after it.
        QTest::newRow("configured channel not declared stays")
            << QString() << QJsonArray{channel("x", "Extra")} << QJsonObject{{"channels", declared}}
            << QJsonArray{channel("x", "Extra"), declared.at(0), declared.at(1)};
        // "b" is matched and gains the origin "instance", "x" stays as it is, and "a", declared
        // first but not configured, ends up last.
        QTest::newRow("undeclared configured order, declared rest last")
            << QString() << QJsonArray{channel("b", "My B"), channel("x", "Extra")}
            << QJsonObject{{"channels", declared}}
            << QJsonArray{channel("b", "My B", "instance"), channel("x", "Extra"), declared.at(0)};
        // The last word "ZX" leads to the parameter "ZX_channels". Its list replaces the declared
        // one instead of adding to it, so only "z" is left.
        QTest::newRow("model channels of the reference's last word")
            << QStringLiteral("Acme Wrench ZX") << QJsonArray{}
            << QJsonObject{{"channels", declared}, {"parameters", QJsonArray{parameter("ZX_channels", model)}}}
            << model;
        // The parameter exists but its list is empty, which counts as having no model channels and
        // not as a tool without channels.
        QTest::newRow("empty model channels leave the declared ones")
            << QStringLiteral("Acme Wrench ZX") << QJsonArray{}
            << QJsonObject{{"channels", declared}, {"parameters", QJsonArray{parameter("ZX_channels", QJsonArray{})}}}
            << declared;
        // "ZX" is the first word here and "Wrench" the last, so "ZX_channels" does not apply.
        QTest::newRow("another word's channels are not taken")
            << QStringLiteral("ZX Wrench") << QJsonArray{}
            << QJsonObject{{"channels", declared}, {"parameters", QJsonArray{parameter("ZX_channels", model)}}}
            << declared;
        // Joining an empty word with the suffix would give exactly "_channels". The parameter is
        // there as a trap, and its list must not be picked up.
        QTest::newRow("an empty reference never looks")
            << QString() << QJsonArray{}
            << QJsonObject{{"channels", declared}, {"parameters", QJsonArray{parameter("_channels", model)}}}
            << declared;
    }

    void completesChannelsFromTheInstance()
    {
        QFETCH(QString, reference);
        QFETCH(QJsonArray, configured);
        QFETCH(QJsonObject, description);
        QFETCH(QJsonArray, expected);

        const QUuid device = QUuid::createUuid();
        const QUuid tool = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The description goes into the behaviour of the test instance, while the channels
        // inserted below belong to the element file. The workspace has to bring the two together.
        QJsonObject toolElement =
            WorkspaceBench::element(tool, WorkspaceBench::c_toolPluginId, QStringLiteral("Wrench"), reference,
                                    QJsonArray{WorkspaceBench::link(device)},
                                    QJsonObject{{QStringLiteral("description"), description}});
        toolElement.insert(QStringLiteral("channels"), configured);
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({tool}),
             WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller"),
                                     QString(), QJsonArray{WorkspaceBench::link(end)}),
             toolElement, endElement(end)}));

        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        // The description comes from the running instance, so the element is compared only after
        // loading has ended.
        QVERIFY(caught(workspace.done));

        QVERIFY(workspace->element(tool));
        // Whole arrays are compared, so the order of the channels and a missing or surplus origin
        // count as well.
        QCOMPARE(workspace->element(tool)->getChannels(), expected);
        // The instance is initialised with the completed channels.
        for (const auto &init : workspace.inits) {
            if (init.at(0).toUuid() == tool) {
                // An init record has the object id at index 0 and the element's data at index 2.
                // The channels are held there as a variant and are turned back into JSON for the
                // comparison.
                QCOMPARE(QJsonValue::fromVariant(init.at(2).toMap().value(QStringLiteral("channels"))).toArray(),
                         expected);
            }
        }
    }

    // The defaults are declared by the device but meant for the driver it links to, so the merge
    // crosses from one element to the one below it.
    void mergesTheDeviceDefaultsIntoItsDriver()
    {
        const QUuid driver = QUuid::createUuid();
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        QJsonObject driverElement = WorkspaceBench::element(driver, WorkspaceBench::c_driverPluginId,
                                                            QStringLiteral("Serial line"), QString(),
                                                            QJsonArray{WorkspaceBench::link(end)});
        // "baudRate" is set to 9600 here and declared as 115200 by the device, so the result shows
        // which side wins. "parity" exists only in the device's defaults and has to be added.
        driverElement.insert(QStringLiteral("parameters"), QJsonArray{parameter("baudRate", 9600)});
        const QJsonObject description{
            {QStringLiteral("driverDefaultParameters"),
             QJsonArray{parameter("baudRate", 115200), parameter("parity", QStringLiteral("even"))}}};
        const QString path = m_bench.writeElementsFile(elementsOf(
            {rootLinking({device}), driverElement,
             WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller"),
                                     QString(), QJsonArray{WorkspaceBench::link(driver)},
                                     QJsonObject{{QStringLiteral("description"), description}}),
             endElement(end)}));

        WatchedWorkspace workspace(m_bench);
        QVERIFY(workspace->initialize(path));
        QVERIFY(caught(workspace.done));
        QCOMPARE(workspace.done.first().first().toBool(), true);

        const QJsonArray expected{parameter("baudRate", 9600), parameter("parity", QStringLiteral("even"))};
        QVERIFY(workspace->element(driver));
        // The ids show that "parity" was added after "baudRate" and that nothing was doubled. The
        // value check then shows that the configured 9600 was kept.
        QCOMPARE(idsOf(workspace->element(driver)->getParameters()), idsOf(expected));
        QCOMPARE(workspace->element(driver)->getParameters().at(0).toObject().value("value").toInt(), 9600);
        // The driver is initialised with them too.
        bool driverInitialised = false;
        for (const auto &init : workspace.inits) {
            if (init.at(0).toUuid() != driver)
                continue;
            // Records that the loop met the driver at all; the comparisons inside it would say
            // nothing if no init for the driver had been recorded.
            driverInitialised = true;
            const QJsonArray parameters =
                QJsonValue::fromVariant(init.at(2).toMap().value(QStringLiteral("parameters"))).toArray();
            QCOMPARE(idsOf(parameters), idsOf(expected));
        }
        QVERIFY(driverInitialised);
    }
};

QTEST_GUILESS_MAIN(TstWorkspaceLoading)
#include "tst_workspace_loading.moc"
