/*
 * Turns the editor's requests into named tool commands and writes the tools' answers into the
 * current action. Requests leave through send() and their results arrive later in reply(), so a
 * method that asks for a point returns before any coordinate has changed. The tool ids and the
 * camera flag filled by resolveTools() decide which commands go out and how a reply is read, so
 * they must be resolved again after a change of step or application. A successful "startPointAuto"
 * reply sets the recording flag that stopRecordingPointPosition() needs. Preset queries wait on a
 * timer, so quick program changes end in one query.
 */
#include <station/sequence_editor/actions/action_tool_dialogue.h>

#include <station/sequence_editor/actions/be_tightening_actions_editor.h>
#include <station/sequence_editor/actions/be_tightening_actions_editor_p.h>
#include <station/common/i_panel_application.h>

#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <QHash>
#include <QTimer>

namespace ActionEditor {

namespace {

// The same constant is sent as the command and looked up again in reply(), which keeps both
// directions in step.
const QString c_addPoint = QStringLiteral("addPoint");
const QString c_startPointAuto = QStringLiteral("startPointAuto");
const QString c_stopPointAuto = QStringLiteral("stopPointAuto");
const QString c_deletePoint = QStringLiteral("deletePoint");
const QString c_listenTrigger = QStringLiteral("listenTrigger");
const QString c_stopTriggerListening = QStringLiteral("stopTriggerListening");
const QString c_checkStatus = QStringLiteral("checkStatus");
const QString c_stopCheckStatus = QStringLiteral("stopCheckStatus");
const QString c_getPresetInfo = QStringLiteral("getPresetInfo");

// Keys of the parameter and reply maps; the point id travels in both directions and is the
// action's index plus one.
const QString c_pointId = QStringLiteral("pointId");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errorMessage = QStringLiteral("errorMessage");
const QString c_program = QStringLiteral("prog");
// An action without a program counts as program "1", both when the query is sent and when its
// answer is compared.
const QString c_defaultProgram = QStringLiteral("1");
// Stand in for an axis value or tolerance that an arm's reply does not carry.
const QString c_defaultCoordinate = QStringLiteral("0");
const QString c_defaultTolerance = QStringLiteral("800");

// Gives the reply keys "axis1" to "axis4" and "tolerance1" to "tolerance4".
constexpr int c_armAxes = 4;

// Only commands whose replies are acted on have an entry; replies to "stopTriggerListening" and
// "stopCheckStatus" end at the lookup in reply().
enum class enCommands { AddPoint, DeletePoint, StartPointAuto, StopPointAuto, ListenTrigger, CheckStatus,
                        GetPresetInfo };

} // namespace

ToolDialogue::ToolDialogue(BeTighteningActionsEditor *editor, BeTighteningActionsEditorPrivate *d)
    : q(editor)
    , d(d)
    , m_presetTimer(new QTimer(editor))
{
    // Single shot, and started again by each request, so the query goes out once the requests have
    // paused for the whole delay.
    m_presetTimer->setSingleShot(true);
    m_presetTimer->setInterval(c_presetDelayMs);
    // The editor is the context object, so the connection ends with the editor.
    QObject::connect(m_presetTimer, &QTimer::timeout, editor, [this] { sendPresetQuery(); });
}

IPanelApplication *ToolDialogue::panelApplication() const
{
    // Null as well once the application object is destroyed, because the guarded pointer clears
    // itself; callers therefore ask again each time instead of keeping the result.
    return qobject_cast<IPanelApplication *>(m_application.data());
}

void ToolDialogue::setApplication(QObject *application)
{
    // The old application is disconnected first, otherwise its late replies would still reach the
    // current action. The connection is made by signature text because the application is known
    // here only as a plain QObject.
    if (m_application)
        QObject::disconnect(m_application, SIGNAL(commandReplyReceived(QString, QVariantMap)), q,
                            SLOT(sltCommandReplyReceived(QString, QVariantMap)));
    m_application = application;
    // Tool ids come from the application, so those given by the previous one are replaced before
    // the new one's replies are listened to.
    resolveTools();
    if (m_application)
        QObject::connect(m_application, SIGNAL(commandReplyReceived(QString, QVariantMap)), q,
                         SLOT(sltCommandReplyReceived(QString, QVariantMap)), Qt::UniqueConnection);
}

void ToolDialogue::resolveTools()
{
    // Cleared before the early return, so that a step without tools, or no step at all, does not
    // keep the ids of the previous one.
    m_positioningToolId = QUuid();
    m_tighteningToolId = QUuid();
    m_cameraPositioning = false;
    IPanelApplication *application = panelApplication();
    if (!application || !d->node)
        return;
    const QString positioningName
        = d->node->getToolUsed(NodeInfo::C_ToolsPositioningFieldName(), QString()).toString();
    const QString tighteningName = d->node->getToolUsed(NodeInfo::C_ToolFieldName(), QString()).toString();
    // An empty name means the step uses no such tool; its id then stays null, which the other
    // methods test.
    if (!positioningName.isEmpty()) {
        m_positioningToolId = application->getToolObjectIdFromName(positioningName);
        m_cameraPositioning = application->isCameraPositioningTool(positioningName);
    }
    if (!tighteningName.isEmpty())
        m_tighteningToolId = application->getToolObjectIdFromName(tighteningName);
}

void ToolDialogue::setToleranceAuto(bool toleranceAuto)
{
    // Signals only a real change, so a property bound in both directions settles.
    if (m_toleranceAuto == toleranceAuto)
        return;
    m_toleranceAuto = toleranceAuto;
    Q_EMIT q->toleranceAutoChanged();
}

void ToolDialogue::setAutoSwitchToNextPoint(bool autoSwitch)
{
    if (m_autoSwitchToNextPoint == autoSwitch)
        return;
    m_autoSwitchToNextPoint = autoSwitch;
    Q_EMIT q->autoSwitchToNextPointChanged();
}

void ToolDialogue::send(const QString &command, const QUuid &tool, const QVariantMap &parameters)
{
    // Without a panel application the command is dropped silently, and no reply will follow.
    if (IPanelApplication *application = panelApplication())
        application->sendCommandTo(command, tool, parameters);
}

bool ToolDialogue::currentActionWithoutPosition() const
{
    return d->currentAction && !d->currentAction->isPositionSet();
}

void ToolDialogue::setRecordingPosition(bool recording, bool notify)
{
    m_recordingPosition = recording;
    // The trigger path changes the flag without telling the editor's listeners.
    if (notify)
        Q_EMIT q->recordingPositionChanged();
}

// --- Positions ----------------------------------------------------------------

void ToolDialogue::setPointPosition()
{
    // Runs before the checks, so listening ends even when no point can be recorded.
    stopTriggerListening();
    if (!d->node || m_positioningToolId.isNull() || !panelApplication() || !d->currentAction
        || m_recordingPosition)
        return;
    // An empty text clears the message left by an earlier command.
    Q_EMIT q->errorMessageChanged(QString());
    const int pointId = d->currentActionIndex + 1;
    // The camera is asked without parameters, while the arm gets the point id: action index 0 is
    // point 1. With automatic tolerances the arm starts a recording that needs a later stop;
    // otherwise the shown tolerances go along as "tolerance1", "tolerance2" and so on.
    if (m_cameraPositioning) {
        send(c_addPoint, m_positioningToolId);
    } else if (m_toleranceAuto) {
        send(c_startPointAuto, m_positioningToolId, { { c_pointId, pointId } });
    } else {
        QVariantMap parameters { { c_pointId, pointId } };
        const QStringList tolerances = d->currentAction->getDispTolerances();
        for (int axis = 0; axis < tolerances.size(); ++axis)
            parameters.insert(QStringLiteral("tolerance%1").arg(axis + 1), tolerances.at(axis));
        send(c_addPoint, m_positioningToolId, parameters);
    }
}

void ToolDialogue::stopRecordingPointPosition()
{
    if (!d->node || m_positioningToolId.isNull() || !panelApplication() || !m_recordingPosition)
        return;
    Q_EMIT q->errorMessageChanged(QString());
    // The flag drops at once, without waiting for the tool; the coordinates come with the reply to
    // "stopPointAuto".
    setRecordingPosition(false, true);
    send(c_stopPointAuto, m_positioningToolId);
}

void ToolDialogue::deletePointPosition()
{
    if (!d->node || m_positioningToolId.isNull() || !panelApplication())
        return;
    // The action loses its position before the tool has answered.
    if (d->currentAction) {
        Q_EMIT q->errorMessageChanged(QString());
        if (m_cameraPositioning)
            d->currentAction->deleteCameraPosition();
        else
            d->currentAction->deletePosition();
        send(c_deletePoint, m_positioningToolId, { { c_pointId, d->currentActionIndex + 1 } });
    }
    // Listening needs a current action without position, so it can only resume after the deletion
    // above.
    startTriggerListening();
}

// --- Trigger, camera status and presets --------------------------------------

void ToolDialogue::startTriggerListening()
{
    // An action that already has a position is not listened for, so pulling the trigger does not
    // overwrite it.
    if (!panelApplication() || !currentActionWithoutPosition())
        return;
    // Recording by trigger needs both tools, whereas the camera's status needs only the
    // positioning tool.
    if (d->node && !m_positioningToolId.isNull() && !m_tighteningToolId.isNull())
        send(c_listenTrigger, m_tighteningToolId);
    if (m_cameraPositioning)
        send(c_checkStatus, m_positioningToolId);
}

void ToolDialogue::stopTriggerListening()
{
    if (!panelApplication())
        return;
    // The workspace stops the listening it runs, whatever the tool.
    send(c_stopTriggerListening, m_tighteningToolId);
    if (m_cameraPositioning)
        send(c_stopCheckStatus, QUuid());
}

void ToolDialogue::requestPresetData()
{
    if (!d->node || m_tighteningToolId.isNull())
        return;
    // The program then comes from outside the step.
    if (q->hasValidExternalParameter(NodeInfo::C_ProgramParameterName()))
        return;
    // Starting a running timer begins its delay anew.
    if (panelApplication() && d->currentAction)
        m_presetTimer->start();
}

void ToolDialogue::stopPresetTimer()
{
    m_presetTimer->stop();
}

void ToolDialogue::sendPresetQuery()
{
    // Checked again because the action or the application may have gone during the delay.
    if (!d->currentAction || !panelApplication())
        return;
    const QString program = d->currentAction->getProgram();
    // Kept so that reply() can tell whether the answer still fits the action's program.
    m_queriedProgram = program.isEmpty() ? c_defaultProgram : program;
    send(c_getPresetInfo, m_tighteningToolId, { { c_program, m_queriedProgram } });
}

// --- Tolerances ---------------------------------------------------------------

void ToolDialogue::applyTolerancesToAllActions(const QStringList &tolerances)
{
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(d->targets)) {
        if (target)
            target->setDispTolerances(tolerances);
    }
}

void ToolDialogue::applyTolerancesToAllCameraActions()
{
    // The tolerance volume can only be taken from a current action positioned by the camera.
    if (!d->currentAction || !m_cameraPositioning) {
        D_STATIC_LOG(critical) << "ERROR: camera positionning tool not selected";
        return;
    }
    // The pose fills the front of the coordinate list and the volume its tail. With a pose of 6
    // entries and a full list of 9, the volume would be the 3 entries from index 6.
    constexpr int firstVolumeEntry = TighteningActionData::c_defaultCameraPositionDataSize;
    constexpr int volumeEntries
        = TighteningActionData::c_defaultCameraPositionFieldSize - TighteningActionData::c_defaultCameraPositionDataSize;
    const QStringList coordinates = d->currentAction->getDispCoordinates();
    const QStringList volume = coordinates.mid(qMax(0, coordinates.size() - volumeEntries));
    const int angleControl = d->currentAction->getAngleControl();
    const QString toleranceKind = d->currentAction->getToleranceKind();
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(d->targets)) {
        if (!target)
            continue;
        QStringList targetCoordinates = target->getDispCoordinates();
        // A target with a full list keeps its own pose and takes only the volume; one with a list
        // of another length takes the current action's whole list, pose included.
        if (targetCoordinates.size() == TighteningActionData::c_defaultCameraPositionFieldSize) {
            for (int k = 0; k < qMin(volumeEntries, volume.size()); ++k)
                targetCoordinates[firstVolumeEntry + k] = volume.at(k);
            target->setDispCoordinates(targetCoordinates);
        } else {
            target->setDispCoordinates(coordinates);
        }
        target->setAngleControl(angleControl);
        target->setToleranceKind(toleranceKind);
    }
}

// --- Replies ------------------------------------------------------------------

void ToolDialogue::reply(const QString &command, const QVariantMap &data)
{
    static const QHash<QString, enCommands> cCommandsMap {
        { c_addPoint, enCommands::AddPoint },
        { c_deletePoint, enCommands::DeletePoint },
        { c_startPointAuto, enCommands::StartPointAuto },
        { c_stopPointAuto, enCommands::StopPointAuto },
        { c_listenTrigger, enCommands::ListenTrigger },
        { c_checkStatus, enCommands::CheckStatus },
        { c_getPresetInfo, enCommands::GetPresetInfo },
    };
    const auto found = cCommandsMap.constFind(command);
    if (found == cCommandsMap.constEnd())
        return;

    switch (found.value()) {
    // A stop reply for another point is dropped whole: with index 2 current, only point id 3
    // passes. It then continues as an added point.
    case enCommands::StopPointAuto:
        // Only the point being recorded.
        if (data.value(c_pointId).toInt() != d->currentActionIndex + 1)
            return;
        Q_FALLTHROUGH();
    case enCommands::AddPoint:
        takeCoordinates(data);
        // Moved on also after a failed reply.
        if (m_autoSwitchToNextPoint)
            q->loadNextAction();
        break;
    case enCommands::DeletePoint:
        takeCoordinates(data);
        break;
    // The recording flag follows the tool's answer, not the request; a refusal shows the error and
    // leaves the flag as it was.
    case enCommands::StartPointAuto:
        if (data.value(c_doneOk).toBool())
            setRecordingPosition(true, true);
        else
            Q_EMIT q->errorMessageChanged(data.value(c_errorMessage).toString());
        break;
    case enCommands::ListenTrigger:
        if (!currentActionWithoutPosition() || !data.value(c_doneOk).toBool())
            return;
        // The trigger records the point with the tolerances shown.
        setToleranceAuto(false);
        setPointPosition();
        setRecordingPosition(false, false);
        break;
    case enCommands::CheckStatus:
        if (!currentActionWithoutPosition())
            return;
        m_cameraStatus = data;
        Q_EMIT q->artStatusChanged();
        break;
    case enCommands::GetPresetInfo: {
        // The answer for a program the action no longer has would show under
        // the new one: it is dropped, and the new program's query follows.
        const QString program = d->currentAction ? d->currentAction->getProgram() : QString();
        // An empty program is compared as "1", as it was sent. A running timer means a newer query
        // is pending, so even a matching answer gives way to it.
        if ((program.isEmpty() ? c_defaultProgram : program) != m_queriedProgram || m_presetTimer->isActive())
            return;
        Q_EMIT q->rcvPresetData(data);
        break;
    }
    }
}

void ToolDialogue::takeCoordinates(const QVariantMap &data)
{
    // A failed command reports its error and leaves the coordinates alone.
    if (!data.value(c_doneOk).toBool()) {
        Q_EMIT q->errorMessageChanged(data.value(c_errorMessage).toString());
        return;
    }
    if (!d->currentAction)
        return;
    if (m_cameraPositioning)
        setCoordsForCamera(data);
    else
        setCoordsForTessaro(data);
}

void ToolDialogue::setCoordsForTessaro(const QVariantMap &data)
{
    QStringList coordinates;
    QStringList tolerances;
    // The reply replaces both lists whole. If it holds only "axis1" = "12", the coordinates become
    // 12, 0, 0, 0 and the tolerances four times 800.
    for (int axis = 1; axis <= c_armAxes; ++axis) {
        coordinates.append(data.value(QStringLiteral("axis%1").arg(axis), c_defaultCoordinate).toString());
        tolerances.append(data.value(QStringLiteral("tolerance%1").arg(axis), c_defaultTolerance).toString());
    }
    d->currentAction->setDispCoordinates(coordinates);
    d->currentAction->setDispTolerances(tolerances);
}

void ToolDialogue::setCoordsForCamera(const QVariantMap &data)
{
    static const QStringList keys { QStringLiteral("location1"), QStringLiteral("location2"),
                                    QStringLiteral("location3"), QStringLiteral("axis1"),
                                    QStringLiteral("axis2"),     QStringLiteral("axis3") };
    // A pose is taken whole or not at all: one missing key leaves the action unchanged.
    for (const QString &key : keys) {
        if (!data.contains(key))
            return;
    }
    QStringList coordinates = d->currentAction->getDispCoordinates();
    // Overwrites indexes 0 to 5 and keeps what follows, so a list of 9 entries keeps its last 3;
    // an empty list grows to 6.
    for (int k = 0; k < keys.size(); ++k) {
        const QString value = data.value(keys.at(k)).toString();
        if (k < coordinates.size())
            coordinates[k] = value;
        else
            coordinates.append(value);
    }
    d->currentAction->setDispCoordinates(coordinates);
}

} // namespace ActionEditor
