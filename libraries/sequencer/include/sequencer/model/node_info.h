#pragma once

#include <sequencer/model/action_data.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/sequencerlib_global.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class DGuiMedia;
class Sequence;

// A constant that QML reads as a property of any node (the "NodeConstants"
// singleton); C++ calls the static function of the same name.
#define D_NODE_CONSTANT(Type, name, value)                                                                             \
    Q_PROPERTY(Type name READ name CONSTANT)                                                                           \
public:                                                                                                                \
    static Type name()                                                                                                 \
    {                                                                                                                  \
        return value;                                                                                                  \
    }

#define D_NODE_TEXT_CONSTANT(name, value) D_NODE_CONSTANT(QString, name, QStringLiteral(value))

/*!
 * The editing model of one step of a sequence: the object behind one node
 * of the sequence graph editor.
 *
 * It holds the step's identity (identifier, type, label), its place in the
 * editor's view, its parameters (the node data), the tool chosen for each
 * tool role, its actions as a list model that QML shows directly, and its
 * media. The step graph refers to the step by its identifier only.
 *
 * Besides storage it carries the editing rules every step type shares:
 * how a new action is made and labelled, how actions are duplicated with
 * numbered labels, moved, sorted and deleted, which ports the step shows
 * in the graph, and how a whole step is copied.
 *
 * Every change of the action list reaches views through the model's own
 * row notifications and then sigActionsChanged(); the actions handed out
 * stay owned by the list. The constants below name the keys and defaults
 * that the QML step editors use; QML reads them through the
 * "NodeConstants" singleton.
 *
 * Nodes live on the main thread; nothing is locked.
 */
class SEQUENCERLIB_EXPORT NodeInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ getType CONSTANT)
    // Constant for QML, as the graph editor draws it; setNodeData("label") changes it unseen by bindings.
    Q_PROPERTY(QString label READ getLabel CONSTANT)
    Q_PROPERTY(QString actionType READ getActionType WRITE setActionType NOTIFY sigNodeDataChanged)
    Q_PROPERTY(QVariantMap nodeData READ getNodeData NOTIFY sigNodeDataChanged)
    Q_PROPERTY(QJsonObject jsonNodeData READ getJsonNodeData NOTIFY sigNodeDataChanged)
    Q_PROPERTY(QVariantMap toolsUsed READ getToolsUsed NOTIFY sigToolsUsedChanged)
    Q_PROPERTY(OLM_ActionData *actions READ getActions NOTIFY sigActionsChanged)
    Q_PROPERTY(DMediaData *mediaData READ getMediaData NOTIFY sigNodeDataChanged)

    // Keys of the node data and of the action parameters.
    D_NODE_TEXT_CONSTANT(C_AcknowledgeModeFieldName, "acknowledgeMode")
    D_NODE_TEXT_CONSTANT(C_ActionsFieldName, "actions")
    D_NODE_TEXT_CONSTANT(C_ActionInstrFieldName, "actionInstr")
    D_NODE_TEXT_CONSTANT(C_ActivationModeFieldName, "activationMode")
    D_NODE_TEXT_CONSTANT(C_AngleControlValueFieldName, "angleControl")
    D_NODE_TEXT_CONSTANT(C_BackupFileNameFieldName, "backupFileName")
    D_NODE_TEXT_CONSTANT(C_BitIdFieldName, "bitId")
    D_NODE_TEXT_CONSTANT(C_ChannelFieldName, "channel")
    D_NODE_TEXT_CONSTANT(C_ColorFieldName, "color")
    D_NODE_TEXT_CONSTANT(C_CoordinatesFieldName, "coord")
    D_NODE_TEXT_CONSTANT(C_CombinationFieldName, "combination")
    D_NODE_TEXT_CONSTANT(C_ContinueOnNokFieldName, "continueOnNok")
    D_NODE_TEXT_CONSTANT(C_DefaultOutputFieldName, "defaultOutput")
    D_NODE_TEXT_CONSTANT(C_DefaultStepFieldName, "defaultStep")
    D_NODE_TEXT_CONSTANT(C_DelayMinFieldName, "delayMin")
    D_NODE_TEXT_CONSTANT(C_DestinationFieldName, "destination")
    D_NODE_TEXT_CONSTANT(C_DetailsTextFieldName, "detailsText")
    D_NODE_TEXT_CONSTANT(C_DetailsImageFilenameFieldName, "detailsImageFilename")
    D_NODE_TEXT_CONSTANT(C_ErrorMessageFieldName, "errorMessage")
    D_NODE_TEXT_CONSTANT(C_externalMediaFieldName, "externalMedia")
    D_NODE_TEXT_CONSTANT(C_ExtractFromFieldName, "extractFrom")
    D_NODE_TEXT_CONSTANT(C_FileNameFieldName, "fileName")
    D_NODE_TEXT_CONSTANT(C_FilePathFieldName, "filePath")
    D_NODE_TEXT_CONSTANT(C_FirstPresetFieldName, "firstPreset")
    D_NODE_TEXT_CONSTANT(C_FolderFieldName, "folder")
    D_NODE_TEXT_CONSTANT(C_InfoFieldName, "info")
    D_NODE_TEXT_CONSTANT(C_InputTypeFieldName, "inputType")
    D_NODE_TEXT_CONSTANT(C_ImportAndMergeFieldName, "importAndMerge")
    D_NODE_TEXT_CONSTANT(C_ResultLocationTypeFieldName, "resultLocationType")
    D_NODE_TEXT_CONSTANT(C_LabelFieldName, "label")
    D_NODE_TEXT_CONSTANT(C_LabelParametersFieldName, "labelParameters")
    D_NODE_TEXT_CONSTANT(C_LastPresetFieldName, "lastPreset")
    D_NODE_TEXT_CONSTANT(C_LoadControllerParamsFieldName, "loadControllerParams")
    D_NODE_TEXT_CONSTANT(C_MediaFieldName, "media")
    D_NODE_TEXT_CONSTANT(C_NameFieldName, "name")
    D_NODE_TEXT_CONSTANT(C_NonBlockingFieldName, "nonBlocking")
    D_NODE_TEXT_CONSTANT(C_NokOnActivationFieldName, "nokOnActivation")
    D_NODE_TEXT_CONSTANT(C_OnDurationFieldName, "onDuration")
    D_NODE_TEXT_CONSTANT(C_OperatorFieldName, "operator")
    D_NODE_TEXT_CONSTANT(C_ParameterFieldName, "parameter")
    D_NODE_TEXT_CONSTANT(C_ParametersListFieldName, "parametersList")
    D_NODE_TEXT_CONSTANT(C_PointIdFieldName, "pointId")
    D_NODE_TEXT_CONSTANT(C_ProgramFieldName, "prog")
    D_NODE_TEXT_CONSTANT(C_PositionXFieldName, "x")
    D_NODE_TEXT_CONSTANT(C_PositionYFieldName, "y")
    D_NODE_TEXT_CONSTANT(C_PreprocessFieldName, "preprocess")
    D_NODE_TEXT_CONSTANT(C_RepeatActionFieldName, "repeatAction")
    D_NODE_TEXT_CONSTANT(C_ResultLocationFieldName, "resultLocation")
    D_NODE_TEXT_CONSTANT(C_RawResultLocationFieldName, "rawResultLocation")
    D_NODE_TEXT_CONSTANT(C_RetriesFieldName, "retries")
    D_NODE_TEXT_CONSTANT(C_RetryProgFieldName, "retryProg")
    D_NODE_TEXT_CONSTANT(C_SaveInFieldName, "saveIn")
    D_NODE_TEXT_CONSTANT(C_SequenceTypeFieldName, "sequenceType")
    D_NODE_TEXT_CONSTANT(C_SerialNumberFieldName, "serialNumber")
    D_NODE_TEXT_CONSTANT(C_SequenceIdFieldName, "sequenceId")
    D_NODE_TEXT_CONSTANT(C_SequenceNameFieldName, "sequenceName")
    D_NODE_TEXT_CONSTANT(C_ShowCountersTileFieldName, "showCountersTile")
    D_NODE_TEXT_CONSTANT(C_ShowDetailsTileFieldName, "showDetailsTile")
    D_NODE_TEXT_CONSTANT(C_SizeFieldName, "size")
    D_NODE_TEXT_CONSTANT(C_SkippedLinesFieldName, "skippedLines")
    D_NODE_TEXT_CONSTANT(C_TargetIpFieldName, "targetIp")
    D_NODE_TEXT_CONSTANT(C_TargetsPosFieldName, "targetsPos")
    D_NODE_TEXT_CONSTANT(C_TimeoutFieldName, "timeout")
    D_NODE_TEXT_CONSTANT(C_TolerancesFieldName, "tolerances")
    D_NODE_TEXT_CONSTANT(C_ToleranceKindFieldName, "toleranceKind")
    D_NODE_TEXT_CONSTANT(C_Tool1FieldName, "tools/tool1")
    D_NODE_TEXT_CONSTANT(C_Tool2FieldName, "tools/tool2")
    D_NODE_TEXT_CONSTANT(C_ToolFieldName, "tools/tool")
    D_NODE_TEXT_CONSTANT(C_ToolsPositioningFieldName, "tools/positioning")
    D_NODE_TEXT_CONSTANT(C_ToolsBitSocketFieldName, "tools/bitSocket")
    D_NODE_TEXT_CONSTANT(C_ValueFieldName, "value")
    D_NODE_TEXT_CONSTANT(C_WiresFieldName, "wires")
    D_NODE_TEXT_CONSTANT(C_BitIdParameterName, "Bit Id")
    D_NODE_TEXT_CONSTANT(C_DetailsImageFilenameParameterName, "Details image filename")
    D_NODE_TEXT_CONSTANT(C_DetailsTextParameterName, "Details text")
    D_NODE_TEXT_CONSTANT(C_LabelParameterName, "Label")
    D_NODE_TEXT_CONSTANT(C_PointIdParameterName, "Point Id")
    D_NODE_TEXT_CONSTANT(C_ProgramParameterName, "Program")
    D_NODE_TEXT_CONSTANT(C_RetriesParameterName, "Retries")
    D_NODE_TEXT_CONSTANT(C_RetryProgParameterName, "Retry Prog")

    // Defaults and bounds of the action target on the step picture and of the tolerances.
    D_NODE_CONSTANT(int, C_actionTargetDefaultSize, 5)
    D_NODE_CONSTANT(int, C_actionTargetMinimumSize, 1)
    D_NODE_CONSTANT(int, C_actionTargetMaximumSize, 20)
    D_NODE_CONSTANT(double, C_actionTargetDefaultPosition, 50.0)
    D_NODE_CONSTANT(double, C_actionTargetMinimumPosition, 0.0)
    D_NODE_CONSTANT(double, C_actionTargetMaximumPosition, 100.0)
    D_NODE_TEXT_CONSTANT(C_actionValuesSeparator, ",")
    D_NODE_CONSTANT(int, C_actionPositionDefaultValue, 0)
    D_NODE_CONSTANT(int, C_actionToleranceDefaultValue, 800)
    D_NODE_TEXT_CONSTANT(C_toleranceKindDefaultValue, "sphere")
    D_NODE_CONSTANT(int, C_angleControlDefaultValue, 0)
    D_NODE_CONSTANT(QStringList, C_actionTargetColorsModel,
                    QStringLiteral("white,yellow,orange,magenta,cyan,gray,black,blue,purple").split(QLatin1Char(',')))
    D_NODE_TEXT_CONSTANT(C_actionTargetDefaultColor, "magenta")

public:
    //! One port of the node in the graph editor.
    struct PortInfo
    {
        //! "IN", "OUT" or the identifier of a switch branch's action.
        QString name;
        //! The text shown at the port.
        QString label;
        //! A switch branch's output target; "-" for the plain output port; empty for the input port.
        QString output;
    };

    //! A node of \a sequence (which may be null) for the step \a id of type \a type.
    NodeInfo(const QString &id, const QString &type, const QString &label, Sequence *sequence,
             QObject *parent = nullptr);
    //! A node without identity or sequence, as the "NodeConstants" singleton is made.
    explicit NodeInfo(QObject *parent = nullptr);
    ~NodeInfo() override;

    /*!
     * Registers, once per process, the uncreatable QML types "NodeInfo",
     * "ActionData", "TighteningActionData" and "OLM_ActionData" and the
     * singleton "NodeConstants" in the module "App" 1.0.
     */
    static void registerQmlTypes();

    QString getType() const { return type; }
    QString getLabel() const { return label; }
    QString getActionType() const { return actionType; }
    //! Stores \a actionType and emits sigNodeDataChanged(), also when it is unchanged.
    void setActionType(const QString &actionType);

    const QVariantMap &getNodeData() const { return m_nodeData; }
    QJsonObject getJsonNodeData() const;
    const QVariantMap &getToolsUsed() const { return m_toolsUsed; }
    OLM_ActionData *getActions() { return &m_actions; }
    //! The actions in their order.
    const QList<QSharedPointer<ActionData>> &actionList() const { return m_actions.m_items; }
    DMediaData *getMediaData() { return &m_mediaData; }
    //! The sequence the node was made for; null once it is gone.
    Sequence *getSequence() const;

    /*!
     * Stores \a value under \a key. "label" sets the node's label instead;
     * "actions" also rebuilds the action list from the JSON text of an array
     * (a text that is no array empties it; an empty text leaves the list).
     * False, with nothing changed, for an empty key.
     */
    Q_INVOKABLE bool setNodeData(const QString &key, const QVariant &value);
    //! Removes \a key; notifies in every case.
    void removeNodeData(const QString &key);
    //! The label for "label", else the value under \a parameter; \a defaultValue when absent or null.
    Q_INVOKABLE QVariant getNodeValue(const QString &parameter, const QVariant &defaultValue) const;
    //! Whether \a name holds a valid value.
    Q_INVOKABLE bool containsValue(const QString &name) const;
    //! The value under \a name as a map: a map itself, or the JSON text of an object; else empty.
    Q_INVOKABLE QVariantMap getNodeDataMap(const QString &name) const;

    Q_INVOKABLE QVariant getToolUsed(const QString &parameter, const QVariant &defaultValue) const;
    //! Stores the tool of the role \a parameter ("label" sets the node's label instead).
    void setToolUsed(const QString &parameter, const QVariant &value);

    //! Appends \a action; a null pointer changes nothing.
    void addAction(QSharedPointer<ActionData> action);
    /*!
     * Appends an action made from \a parameters (with its media going into
     * the node's media data); an empty map makes a default action of the
     * node's type labelled "<Action>-<count + 1>". Returns the new action.
     */
    Q_INVOKABLE ActionData *createAction(const QVariantMap &parameters);
    Q_INVOKABLE ActionData *createAction();
    //! Appends \a number default actions labelled "<actionName>-1" to "<actionName>-<number>".
    Q_INVOKABLE void createMultipleActions(const QString &actionName, int number);
    //! Removes the action at \a index with its media; false for an index outside the list or a null entry.
    Q_INVOKABLE bool deleteActionAtIndex(int index);
    //! Moves the action at \a index one row up; the first row or an index outside the list changes nothing.
    Q_INVOKABLE void upActionAtIndex(int index);
    //! Moves the action at \a index one row down; the last row or an index outside the list changes nothing.
    Q_INVOKABLE void downActionAtIndex(int index);
    /*!
     * Appends a copy of the action at \a index labelled with the next free
     * number of its base ("Screw" and "Screw-2" give "Screw-3"), within the
     * name length limit. False, logged, for an index outside the list or a
     * null entry.
     */
    Q_INVOKABLE bool duplicateActionAtIndex(int index);
    //! Duplicates the action at \a index \a number times; returns how many copies were made.
    Q_INVOKABLE int multipleActionDuplicate(int index, int number);
    //! The action at \a index, owned by the list; null, logged, outside the list.
    Q_INVOKABLE ActionData *getActionAtIndex(int index);
    //! Empties the action list (one model reset).
    Q_INVOKABLE void clearActions();
    //! Puts the switch branches whose "condition" is "ELSE" after the others, keeping each group's order.
    Q_INVOKABLE void sortActions();

    //! The action objects of the actions, in their order.
    Q_INVOKABLE QJsonArray getJsonActions() const;
    //! The parameter columns of an external tightening step.
    Q_INVOKABLE QStringList getExternalTighteningActionsParamsModel() const;
    //! The media item on which the action targets are placed.
    Q_INVOKABLE DGuiMedia *getTargetMedia() const;

    //! The ports the graph editor draws: input (unless "link in"), then the branches (switch) or output.
    QList<PortInfo> getPorts() const;
    /*!
     * Takes over \a other's node data, tools, type, action type, file
     * object, media and copies of its actions (new identifiers, same
     * labels). Identifier, label, position, level and sequence stay.
     */
    void copyNode(const NodeInfo *other);

    //! Takes the step's media from the node object \a stepObject of a sequence file.
    void setMediaDataFromJson(const QJsonObject &stepObject);
    //! Writes the step's "mediaData" into the node object \a stepObject.
    void setMediaDataToJson(QJsonObject &stepObject) const;

Q_SIGNALS:
    void sigActionsChanged();
    void sigNodeDataChanged();
    void sigToolsUsedChanged();

private:
    //! Appends \a action to the list and tells views and listeners.
    void appendAction(const QSharedPointer<ActionData> &action);
    //! Replaces the action list by the actions of the JSON text \a actionsText.
    void rebuildActions(const QString &actionsText);

    QVariantMap m_nodeData;
    QVariantMap m_toolsUsed;

public:
    // Set by the sequence reader and read by the writer and the graph editor.

    //! The step's vertex identifier in the step graph, normally a braced UUID.
    QString id;
    //! The step type tag ("tightening", "switch", "link in", …).
    QString type;
    QString label;
    //! Position in the graph editor's view.
    double x = 0;
    double y = 0;
    double z = 0;
    //! The variant of the step chosen in the editor (for a switch, the kind of comparison).
    QString actionType;
    //! Sub-sequence level.
    int level = 0;
    //! The node object as last read from the sequence file.
    QJsonObject json;

private:
    OLM_ActionData m_actions;
    DMediaData m_mediaData;
    QPointer<Sequence> m_sequence;
};

Q_DECLARE_METATYPE(NodeInfo::PortInfo)

#undef D_NODE_TEXT_CONSTANT
#undef D_NODE_CONSTANT
