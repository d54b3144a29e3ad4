#pragma once

// The private side of BeTighteningActionsEditor: its state and the three
// concerns the editor's work falls into. Not part of the public interface.

#include <station/sequence_editor/actions/action_tool_dialogue.h>

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

#include <initializer_list>

class ActionData;
class BeTighteningActionsEditor;
class NodeInfo;
class TighteningActionData;

/*!
 * The editor's state: the step, its targets and the current action, the
 * selection and the picture's display factors; the tool dialogue keeps
 * what belongs to the tools.
 *
 * The invariant it keeps: a current action is the target at the current
 * index, and that index lies in the targets list; without one, the index
 * is -1.
 */
class BeTighteningActionsEditorPrivate
{
    Q_DECLARE_PUBLIC(BeTighteningActionsEditor)

public:
    explicit BeTighteningActionsEditorPrivate(BeTighteningActionsEditor *editor);

    // The action list and model -------------------------------------------

    //! Appends \a action when it is a tightening action, sharing the factors and camera flag with it.
    void appendTarget(const QSharedPointer<ActionData> &action);
    //! Empties the targets; each one forgets the editor's display factors.
    void releaseTargets();
    //! Takes target \a index out of the list; it forgets the editor's display factors.
    void releaseTarget(int index);
    //! Gives every target the camera flag the tools were resolved to.
    void refreshTargetsCameraFlag();
    //! Checks the current action and completes its point id, program and bit id; false when it cannot.
    bool saveCurrentAction();
    //! Makes \a index current without saving the one before.
    void takeCurrentAction(int index);
    //! Re-emits the current action's changes as the editor's currentActionChanged(), once per change.
    void connectCurrentAction();
    //! The displayed point of the stored percent point \a position.
    QPointF toDisplay(const QPointF &position) const;
    //! The external parameters of the step's "parametersList".
    void readExternalParameters();
    bool isStepOfType(std::initializer_list<const char *> types) const;

    // Action files ----------------------------------------------------------

    //! Writes the targets to the action file \a fileName in the folder \a path.
    void exportActions(const QString &path, const QString &fileName) const;

    BeTighteningActionsEditor *q_ptr;

    QPointer<NodeInfo> node;
    QSharedPointer<TighteningActionData> currentAction;
    int currentActionIndex = -1;
    //! Set while a step is taken in: no action is loaded meanwhile.
    bool loading = false;
    QList<QSharedPointer<TighteningActionData>> targets;
    int selectedTargetIndex = -1;
    QPointF currentDispTarget;
    //! Shared by address with every target: it must keep its place for the editor's life.
    QPointF displayFactors { 1.0, 1.0 };
    QVariantMap externalParameters;

    // The tools: positions, tolerances, trigger and presets.
    ActionEditor::ToolDialogue tools;
};
