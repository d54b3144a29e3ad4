#pragma once

#include <station/shell/tests/application/application_workspace_fixture.h>

#include <station/shell/glyph.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include "workspace_test_files.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace ActionEditorTest {

//! The tools of the station, each an instance of a workspace test tool on the device "Press".
inline const QString c_nutrunner = QStringLiteral("Nutrunner 1"); // trigger and preset information
inline const QString c_arm = QStringLiteral("Arm 1");             // a positioning arm that records points
inline const QString c_brokenArm = QStringLiteral("Arm 2");       // a positioning arm that fails every point
inline const QString c_camera = QStringLiteral("Camera 1");       // the camera positioning tool

//! What the nutrunner answers to "getPresetInfo": the workspace hands on its "presetData".
inline const QVariantMap c_presetReply { { QStringLiteral("doneOk"), true },
    { QStringLiteral("presetData"), QVariantMap { { QStringLiteral("torque"), QStringLiteral("12.5") } } } };
//! What "Arm 1" answers to "addPoint": four axes, and no third tolerance.
inline const QVariantMap c_armPointReply { { QStringLiteral("doneOk"), true }, { QStringLiteral("axis1"), QStringLiteral("11") },
    { QStringLiteral("axis2"), QStringLiteral("22") }, { QStringLiteral("axis3"), QStringLiteral("33") },
    { QStringLiteral("axis4"), QStringLiteral("44") }, { QStringLiteral("tolerance1"), QStringLiteral("5") },
    { QStringLiteral("tolerance2"), QStringLiteral("6") }, { QStringLiteral("tolerance4"), QStringLiteral("8") } };
//! The camera's status, and its answer to "addPoint": the pose of the point.
inline const QVariantMap c_cameraStatus { { QStringLiteral("message"), QStringLiteral("Camera ready") },
    { QStringLiteral("color"), QStringLiteral("#2ecc71") } };
inline const QVariantMap c_cameraPointReply { { QStringLiteral("doneOk"), true },
    { QStringLiteral("location1"), QStringLiteral("1.5") }, { QStringLiteral("location2"), QStringLiteral("2.5") },
    { QStringLiteral("location3"), QStringLiteral("3.5") }, { QStringLiteral("axis1"), QStringLiteral("0") },
    { QStringLiteral("axis2"), QStringLiteral("0") }, { QStringLiteral("axis3"), QStringLiteral("1") } };
//! What "Arm 2" answers to "addPoint".
inline const QString c_brokenArmMessage = QStringLiteral("The arm is not referenced");

/*!
 * A real application over a temporary station whose workspace holds the
 * tools of a tightening step, made by the real plug-in manager from the
 * workspace test plug-ins: a nutrunner, two positioning arms and the
 * camera positioning tool (the plug-in id the workspace knows as such).
 * Each tool declares the commands the action editor sends it and answers
 * them from its behaviour; every instruction it receives lands in the
 * records file of the test's temporary folder.
 *
 * The application is one per process: make one station per test program.
 */
class ActionEditorStation
{
public:
    ActionEditorStation() : m_station(std::make_unique<ApplicationTest::ApplicationStation>()) {}
    ~ActionEditorStation() { m_station.reset(); }

    //! Writes the elements file, makes the application after the program's fonts, and waits for the tools.
    bool start()
    {
        if (!m_station->isValid() || !writeElementsFile() || !loadApplicationsFonts(QStringLiteral(":/fonts/")))
            return false;
        m_application = m_station->makeApplication();
        const QStringList plugins { QStringLiteral("plgn_test_ws_driver"), QStringLiteral("plgn_test_ws_device"),
                                    QStringLiteral("plgn_test_ws_nutrunner"), QStringLiteral("plgn_test_ws_positioning"),
                                    QStringLiteral("plgn_test_ws_art") };
        int count = 0;
        if (!ApplicationTest::loadPlugins(*m_station, *m_application, plugins, &count)
            || !StationTest::waitUntil([&] { return m_application->workspaceLoaded(); }, StationTest::c_eventuallyMs))
            return false;
        return StationTest::waitUntil(
            [this] {
                for (const QString &name : { c_nutrunner, c_arm, c_brokenArm, c_camera }) {
                    if (m_application->getToolObjectIdFromName(name).isNull())
                        return false;
                }
                return true;
            },
            StationTest::c_eventuallyMs);
    }

    Application *application() const { return m_application; }
    QQmlApplicationEngine &engine() { return m_station->engine(); }
    QUuid toolId(const QString &name) const { return m_application->getToolObjectIdFromName(name); }

    //! The instructions the tool \a name received, in order, as {"name", "parameters"} maps.
    QList<QVariantMap> instructions(const QString &name) const
    {
        QList<QVariantMap> chosen;
        const QUuid id = toolId(name);
        for (const QVariantMap &record : WorkspaceTestFiles::readRecords()) {
            if (record.value(QStringLiteral("event")).toString() == QLatin1String("instruction")
                && record.value(QStringLiteral("objectId")).toUuid() == id)
                chosen.append(record);
        }
        return chosen;
    }
    //! The names of those instructions.
    QStringList instructionNames(const QString &name) const
    {
        QStringList names;
        for (const QVariantMap &record : instructions(name))
            names.append(record.value(QStringLiteral("name")).toString());
        return names;
    }
    //! The names of the instructions of the tool \a name that were stopped, in order.
    QStringList stoppedInstructions(const QString &name) const
    {
        QStringList names;
        const QUuid id = toolId(name);
        for (const QVariantMap &record : WorkspaceTestFiles::readRecords()) {
            if (record.value(QStringLiteral("event")).toString() == QLatin1String("stop")
                && record.value(QStringLiteral("objectId")).toUuid() == id)
                names.append(record.value(QStringLiteral("instruction")).toString());
        }
        return names;
    }
    void clearRecords() { WorkspaceTestFiles::clearRecords(); }

private:
    static QJsonObject tool(const QUuid &id, const QUuid &pluginId, const QString &name, const QUuid &device,
                            const QJsonObject &behaviour)
    {
        using StationTest::WorkspaceBench;
        return WorkspaceBench::element(id, pluginId, name, QString(), QJsonArray { WorkspaceBench::link(device) },
                                       behaviour);
    }

    static QJsonObject replies(const QString &command, const QVariantMap &reply)
    {
        return QJsonObject { { command, QJsonArray { QJsonObject::fromVariantMap(reply) } } };
    }

    static bool writeElementsFile()
    {
        using StationTest::WorkspaceBench;
        const QUuid device = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QUuid nutrunner = QUuid::createUuid();
        const QUuid arm = QUuid::createUuid();
        const QUuid brokenArm = QUuid::createUuid();
        const QUuid camera = QUuid::createUuid();
        const QJsonObject done { { QStringLiteral("doneOk"), true } };

        // The trigger is listened to by a recurrent order, open until the workspace stops it.
        const QJsonObject nutrunnerBehaviour {
            { QStringLiteral("toolType"), int(IPlugin::Tightening) },
            { QStringLiteral("recurrent"), QJsonObject { { QStringLiteral("listenTrigger"), QStringLiteral("stopListenTrigger") } } },
            { QStringLiteral("commands"), QJsonArray { QStringLiteral("listenTrigger"), QStringLiteral("getPresetInfo") } },
            { QStringLiteral("replies"), replies(QStringLiteral("getPresetInfo"), c_presetReply) } };

        const QJsonArray armCommands { QStringLiteral("addPoint"), QStringLiteral("deletePoint"),
                                       QStringLiteral("startPointAuto"), QStringLiteral("stopPointAuto") };
        QJsonObject armReplies = replies(QStringLiteral("addPoint"), c_armPointReply);
        armReplies.insert(QStringLiteral("deletePoint"), QJsonArray { done });
        const QJsonObject armBehaviour { { QStringLiteral("commands"), armCommands },
                                         { QStringLiteral("replies"), armReplies } };
        const QJsonObject brokenArmBehaviour {
            { QStringLiteral("commands"), armCommands },
            { QStringLiteral("replies"),
              replies(QStringLiteral("addPoint"), { { QStringLiteral("doneOk"), false },
                                                    { QStringLiteral("errorMessage"), c_brokenArmMessage } }) } };

        // The status is watched by a recurrent order that tells it at once.
        QJsonObject cameraReplies = replies(QStringLiteral("addPoint"), c_cameraPointReply);
        cameraReplies.insert(QStringLiteral("checkStatus"), QJsonArray { QJsonObject::fromVariantMap(c_cameraStatus) });
        const QJsonObject cameraBehaviour {
            { QStringLiteral("commands"),
              QJsonArray { QStringLiteral("addPoint"), QStringLiteral("deletePoint"), QStringLiteral("checkStatus") } },
            { QStringLiteral("recurrent"), QJsonObject { { QStringLiteral("checkStatus"), QStringLiteral("stopCheckStatus") } } },
            { QStringLiteral("replies"), cameraReplies } };

        return ApplicationTest::writeElementsFile(
             { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
                                       QString(),
                                       QJsonArray { WorkspaceBench::link(device), WorkspaceBench::link(nutrunner),
                                                    WorkspaceBench::link(arm), WorkspaceBench::link(brokenArm),
                                                    WorkspaceBench::link(camera) }),
               WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                                       QJsonArray { WorkspaceBench::link(end) }),
               tool(nutrunner, WorkspaceBench::c_nutrunnerPluginId, c_nutrunner, device, nutrunnerBehaviour),
               tool(arm, WorkspaceBench::c_positioningPluginId, c_arm, device, armBehaviour),
               tool(brokenArm, WorkspaceBench::c_positioningPluginId, c_brokenArm, device, brokenArmBehaviour),
               tool(camera, WorkspaceBench::c_artPluginId, c_camera, device, cameraBehaviour),
               WorkspaceBench::element(end, Workspace::c_endPluginId, QString()) });
    }

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    Application *m_application = nullptr;
};

} // namespace ActionEditorTest
