#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

class BeTighteningActionsEditor;
class BeTighteningActionsEditorPrivate;
class IPanelApplication;
class QObject;
class QTimer;

namespace ActionEditor {

/*!
 * The tightening action editor's dialogue with the two tools of its step:
 * the positioning tool, which records where the screw is (a positioning
 * arm with four axes, or the camera positioning tool with a pose and a
 * tolerance volume), and the tightening tool, whose trigger can record a
 * point and which reports the data of a program (its preset).
 *
 * Commands go out by name through the application object's
 * IPanelApplication; replies come back through reply(), which the editor
 * calls for each commandReplyReceived() of the application. A reply is
 * matched to its request by command name only (and point id for
 * "stopPointAuto"): a late one applies to whatever action is current.
 *
 * Part of the editor's private side; it emits the editor's signals.
 */
class ToolDialogue
{
public:
    //! The delay after the last program change before the preset data are asked.
    static constexpr int c_presetDelayMs = 1000;

    ToolDialogue(BeTighteningActionsEditor *editor, BeTighteningActionsEditorPrivate *d);

    //! The application's panel interface; null without application or when it has none.
    IPanelApplication *panelApplication() const;
    QObject *application() const { return m_application; }
    //! Replaces the application and listens to its replies instead of the old one's.
    void setApplication(QObject *application);

    //! Resolves the step's positioning and tightening tools and the camera flag.
    void resolveTools();

    QUuid positioningToolId() const { return m_positioningToolId; }
    QUuid tighteningToolId() const { return m_tighteningToolId; }
    bool cameraPositioning() const { return m_cameraPositioning; }
    bool recordingPosition() const { return m_recordingPosition; }
    bool toleranceAuto() const { return m_toleranceAuto; }
    void setToleranceAuto(bool toleranceAuto);
    bool autoSwitchToNextPoint() const { return m_autoSwitchToNextPoint; }
    void setAutoSwitchToNextPoint(bool autoSwitch);
    bool positioningPanelOpen() const { return m_positioningPanelOpen; }
    void setPositioningPanelOpen(bool open) { m_positioningPanelOpen = open; }
    QVariantMap cameraStatus() const { return m_cameraStatus; }

    void setPointPosition();
    void stopRecordingPointPosition();
    void deletePointPosition();
    void startTriggerListening();
    void stopTriggerListening();
    void requestPresetData();
    void stopPresetTimer();

    void applyTolerancesToAllActions(const QStringList &tolerances);
    void applyTolerancesToAllCameraActions();

    //! Handles one reply of a tool.
    void reply(const QString &command, const QVariantMap &data);

private:
    void send(const QString &command, const QUuid &tool, const QVariantMap &parameters = {});
    void sendPresetQuery();
    //! The current action exists and has no position yet.
    bool currentActionWithoutPosition() const;
    //! Puts the position of a reply into the current action, or shows the reply's error.
    void takeCoordinates(const QVariantMap &data);
    void setCoordsForTessaro(const QVariantMap &data);
    void setCoordsForCamera(const QVariantMap &data);
    void setRecordingPosition(bool recording, bool notify);

    BeTighteningActionsEditor *q;
    BeTighteningActionsEditorPrivate *d;
    QPointer<QObject> m_application;
    QUuid m_positioningToolId;
    QUuid m_tighteningToolId;
    bool m_cameraPositioning = false;
    bool m_recordingPosition = false;
    // Off is the state the trigger handling returns it to.
    bool m_toleranceAuto = false;
    bool m_autoSwitchToNextPoint = true;
    bool m_positioningPanelOpen = false;
    QVariantMap m_cameraStatus;
    QTimer *m_presetTimer;
    //! The program the last preset query asked for: a reply shown belongs to the action's program.
    QString m_queriedProgram;
};

} // namespace ActionEditor
