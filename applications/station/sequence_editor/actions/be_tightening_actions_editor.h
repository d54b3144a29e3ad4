#pragma once

#include <sequencer/media/d_gui_media.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <QObject>
#include <QPointF>
#include <QQmlListProperty>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class BeTighteningActionsEditorPrivate;

/*!
 * The back-end of the full-screen editor of the actions of one tightening
 * step (QML type "BeTighteningActionsEditor" of the module "App" 1.0).
 *
 * Each action of a tightening step is one point to fasten: its program,
 * bit, retries, a target marker on the step's picture, and the position
 * and tolerances a positioning tool records for it. The editor takes the
 * step from the sequence editor, keeps its own ordered list of the step's
 * tightening actions (the targets), lets the user walk through them, add,
 * duplicate and delete them, place, move and select their markers, and
 * finally writes the whole list back into the step's "actions".
 *
 * Targets are kept in percent of the picture; the screen tells the editor
 * the painted picture's size (setDisplayFactors()) and every target shows
 * its marker in pixels through the factors the editor shares with it.
 *
 * While it is open, the editor talks to the step's two tools through the
 * application object (its IPanelApplication): the positioning tool (a
 * positioning arm, or the camera positioning tool) records where the screw
 * is, and the tightening tool's trigger can record a point and report the
 * data of a program (its preset). Commands go out by name; every reply
 * comes back as the application's commandReplyReceived(command, data).
 *
 * The actions of a step can also be written to and read from action files:
 * UTF-8 text with one action per line and ";" between the fields, the
 * first line naming the columns. Fields holding ";", a double quote or a
 * line break are quoted, inner quotes doubled, so that every value reads
 * back whole; the file is replaced only once it was written whole.
 *
 * The screen makes one instance, sets applicationObject at creation,
 * currentNode when it opens and null when it closes. Nothing goes into the
 * step's "actions" data except through saveAllActions() and importActions().
 *
 * Missing step, current action or application make the operations return
 * without effect (false or -1 where they have a result). Main thread only.
 */
class BeTighteningActionsEditor : public QObject
{
    Q_OBJECT
    //! The application object; its IPanelApplication reaches the step's tools.
    Q_PROPERTY(QObject *applicationObject READ applicationObject WRITE setApplicationObject
                   NOTIFY applicationObjectChanged FINAL)
    //! The edited step; not owned.
    Q_PROPERTY(NodeInfo *currentNode READ currentNode WRITE setCurrentNode NOTIFY currentNodeChanged FINAL)
    //! Position of the current action among the targets; -1 when none. Writing another value loads it.
    Q_PROPERTY(int currentActionIndex READ currentActionIndex WRITE setCurrentActionIndex
                   NOTIFY currentActionChanged FINAL)
    //! The action shown in the parameter panel, or null.
    Q_PROPERTY(TighteningActionData *currentAction READ currentAction NOTIFY currentActionChanged FINAL)
    //! The number of actions of the step's own list; 0 without a step.
    Q_PROPERTY(int actionsNumber READ actionsNumber NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasPositioning READ hasPositioning NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasBitSocket READ hasBitSocket NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool tighteningToolSelected READ tighteningToolSelected NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool triggerByToolAvailable READ triggerByToolAvailable NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasCameraPositionning READ hasCameraPositionning NOTIFY currentNodeChanged FINAL)
    //! Whether the step's external parameter of that name holds a valid value.
    Q_PROPERTY(bool hasExtBitIdPrm READ hasExtBitIdPrm NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasExtDetailsImgPrm READ hasExtDetailsImgPrm NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasExtDetailsTxtPrm READ hasExtDetailsTxtPrm NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasExtProgramPrm READ hasExtProgramPrm NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasExtRetriesPrm READ hasExtRetriesPrm NOTIFY currentNodeChanged FINAL)
    Q_PROPERTY(bool hasExtRetryProgPrm READ hasExtRetryProgPrm NOTIFY currentNodeChanged FINAL)
    //! The camera positioning tool's last status: its "message" and "color".
    Q_PROPERTY(QString artStatusText READ artStatusText NOTIFY artStatusChanged FINAL)
    Q_PROPERTY(QString artStatusColor READ artStatusColor NOTIFY artStatusChanged FINAL)
    //! The step has media whose target media has a source.
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY currentNodeChanged FINAL)
    //! The targets in step order.
    Q_PROPERTY(QQmlListProperty<TighteningActionData> targetsModel READ targetsModel NOTIFY targetsChanged FINAL)
    //! The marker selected on the picture; -1 when none.
    Q_PROPERTY(int selectedTargetIndex READ selectedTargetIndex WRITE selectTarget NOTIFY currentTargetChanged FINAL)
    //! The selected or current marker's position in picture pixels.
    Q_PROPERTY(QPointF currentDispTarget READ currentDispTarget NOTIFY currentTargetChanged FINAL)
    //! A position recording with automatic tolerances runs.
    Q_PROPERTY(bool recordingPosition READ recordingPosition NOTIFY recordingPositionChanged FINAL)
    //! A current action exists and its marker is not placed yet.
    Q_PROPERTY(bool addTargetsAllowed READ addTargetsAllowed NOTIFY addTargetsAllowedChanged FINAL)
    //! The media the markers are placed on; null without a step.
    Q_PROPERTY(DGuiMedia *targetMedia READ targetMedia NOTIFY currentNodeChanged FINAL)
    //! Record the tolerances while setting the position (positioning arm).
    Q_PROPERTY(bool toleranceAuto READ toleranceAuto WRITE setToleranceAuto NOTIFY toleranceAutoChanged FINAL)
    //! The four translated axis names of a positioning arm.
    Q_PROPERTY(QStringList pointAxesNames READ pointAxesNames CONSTANT FINAL)
    //! After a point is recorded, move on to the next action.
    Q_PROPERTY(bool autoSwitchToNextPoint READ autoSwitchToNextPoint WRITE setAutoSwitchToNextPoint
                   NOTIFY autoSwitchToNextPointChanged FINAL)

public:
    explicit BeTighteningActionsEditor(QObject *parent = nullptr);
    //! Saves the current action, stops the trigger listening and the preset timer.
    ~BeTighteningActionsEditor() override;

    /*!
     * Registers, once per process, the creatable type
     * "BeTighteningActionsEditor" and the uncreatable types of the step
     * model it hands out ("TighteningActionData" …) in the module "App" 1.0.
     */
    static void registerClass();

    QObject *applicationObject() const;
    //! Replaces the application, resolves the step's tools again and listens to its replies.
    void setApplicationObject(QObject *application);

    NodeInfo *currentNode() const;
    //! Takes another step in: saves the old current action, then lists the new step's targets.
    void setCurrentNode(NodeInfo *node);

    int currentActionIndex() const;
    void setCurrentActionIndex(int index);
    TighteningActionData *currentAction() const;

    int actionsNumber() const;
    bool hasPositioning() const;
    bool hasBitSocket() const;
    bool tighteningToolSelected() const;
    bool triggerByToolAvailable() const;
    bool hasCameraPositionning() const;
    bool hasExtBitIdPrm() const;
    bool hasExtDetailsImgPrm() const;
    bool hasExtDetailsTxtPrm() const;
    bool hasExtProgramPrm() const;
    bool hasExtRetriesPrm() const;
    bool hasExtRetryProgPrm() const;
    QString artStatusText() const;
    //! Logs "ERROR: current action not selected" without a current action.
    QString artStatusColor() const;
    bool hasMedia() const;

    QQmlListProperty<TighteningActionData> targetsModel();
    //! The number of targets.
    int targetsCount() const;
    //! Target \a index; null outside the list.
    TighteningActionData *targetAt(int index) const;

    int selectedTargetIndex() const;
    QPointF currentDispTarget() const;
    //! Pixels per percent of the painted picture, horizontally and vertically.
    QPointF displayFactors() const;
    bool recordingPosition() const;
    bool addTargetsAllowed() const;
    DGuiMedia *targetMedia() const;

    bool toleranceAuto() const;
    void setToleranceAuto(bool toleranceAuto);
    QStringList pointAxesNames() const;
    bool autoSwitchToNextPoint() const;
    void setAutoSwitchToNextPoint(bool autoSwitch);

    //! The step's external parameters, name to value.
    QVariantMap externalParameters() const;

    //! Whether the step's external parameter \a parameterName holds a valid value.
    Q_INVOKABLE bool hasValidExternalParameter(const QString &parameterName) const;

    /*!
     * The marker a click at \a clickPoint (pixels) selects, \a index being
     * the marker clicked: only the current action's marker can be
     * selected; -1 unselects.
     */
    Q_INVOKABLE int getClickedndex(const QPointF &clickPoint, int index) const;

public Q_SLOTS:
    // The picture and the markers ------------------------------------------

    //! Factors become \a width / 100 and \a height / 100; displayFactorsChanged() unless equal.
    void setDisplayFactors(double width, double height);
    //! The current action's marker goes to (\a x, \a y) pixels.
    void addDispTarget(double x, double y);
    //! The selected marker goes to (\a x, \a y) pixels.
    void updateDispTarget(double x, double y);
    //! A new action whose marker is at (\a x, \a y) pixels becomes current.
    void createNewAction(double x, double y);
    //! Every target gets marker size \a size and colour \a color.
    void applyThisToAllTargets(int size, const QString &color);
    //! The current action's marker goes to (\a x, \a y) percent.
    void addTarget(double x, double y);
    //! Target \a index's marker goes to (\a x, \a y) percent; false outside the list.
    bool updateTarget(int index, double x, double y);
    //! The current action's marker is removed and the selection cleared.
    void removeSelectedTarget();
    //! Empties the editor's targets list; the step keeps its actions.
    void clearAllTargets();
    //! Moves the selected marker by (\a offsetX, \a offsetY) pixels; false without selection.
    bool moveTarget(double offsetX, double offsetY);
    //! Selects marker \a index; an index outside the list unselects.
    void selectTarget(int index);
    void unselectTarget();

    // The actions ----------------------------------------------------------

    //! With a current action, appends one copy of it; else appends a new action at \a index and loads it.
    void addAction(int index);
    void addAction();
    //! Deletes the current action from the step; the following one (or the previous) becomes current.
    void deleteCurrentAction();
    //! Appends \a number copies of the step's action at \a index.
    void duplicateAction(int index, int number);
    //! Makes target \a index current (a new action at the list's size); false when refused.
    bool loadAction(int index);
    bool loadFirstAction();
    bool loadPreviousAction();
    bool loadNextAction();
    bool loadLastAction();
    //! Writes every target into the step's "actions", point ids 1..n in list order.
    bool saveAllActions();

    // Positions, tolerances and tools --------------------------------------

    //! Records the current action's position with the positioning tool.
    void setPointPosition();
    //! Clears the current action's position, at the positioning tool too.
    void deletePointPosition();
    //! Ends a running recording with automatic tolerances.
    void stopRecordingPointPosition();
    //! Listens to the tightening tool's trigger (and the camera's status).
    void startTriggerListening();
    void stopTriggerListening();
    //! Asks for the current program's preset data once the program stopped changing for 1000 ms.
    void requestPresetData();
    //! Whether the screen's position drawer is expanded.
    void setPositionningPanelOpened(bool opened);
    //! The current action's tolerance at \a axis becomes \a value (800 when no number).
    void setCurrentActionTolerance(int axis, const QString &value);
    //! Every target gets the tolerances \a tolerances.
    void applyThisTolerancesToAllActions(const QStringList &tolerances);
    //! Every target gets the current action's tolerance volume, angle control and tolerance kind.
    void applyThisTolerancesToAllCameraActions();

    // Action files ---------------------------------------------------------

    //! Writes the targets to the action file \a fileName in the folder \a path.
    void exportActions(const QString &path, const QString &fileName);
    //! Reads the action file \a filePath ("csv"); replaces the step's actions or, unless \a replace, adds to them.
    void importActions(const QString &filePath, bool replace = true);

Q_SIGNALS:
    void currentNodeChanged();
    void currentActionChanged();
    void targetsChanged();
    void currentTargetChanged();
    void recordingPositionChanged();
    void toleranceAutoChanged();
    void displayFactorsChanged();
    void addTargetsAllowedChanged();
    void autoSwitchToNextPointChanged();
    void applicationObjectChanged();
    void artStatusChanged();
    //! Kept for the screens that listen without an argument; never emitted.
    void errorMessageChanged();
    // Declared after the overload without argument: a QML handler
    // "onErrorMessageChanged" then receives the message.
    //! A tool's error text; an empty text clears the message shown.
    void errorMessageChanged(const QString &message);
    //! The tightening tool's preset data of the current program, as it came.
    void rcvPresetData(const QVariantMap &data);

private Q_SLOTS:
    void sltCommandReplyReceived(const QString &command, const QVariantMap &data);

private:
    Q_DECLARE_PRIVATE(BeTighteningActionsEditor)
    QScopedPointer<BeTighteningActionsEditorPrivate> d_ptr;
};
