#pragma once

#include <station/common/d_selector_item_definition.h>

#include <sequencer/model/action_data.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/media/d_gui_media.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/media/d_media_panel.h>
#include <sequencer/model/node_info.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QVariantMap>

class Sequence;

/*!
 * The back-end of a step's media panels (QML type "BeMediaDataPanel" of the
 * module "App" 1.0): it turns one step's media data into the list of media
 * to draw, one per panel, and, in the editor, changes the layout.
 *
 * Production (the step panel) creates it with displayTargets true, calls
 * loadData(area, step) at each new step and clearData() when the step goes;
 * the step's actions are the target points drawn over the target picture.
 * The media editor creates it editable, calls loadData(area, node, action),
 * initDefaultData() for a step without media, then selectMediaPanel(0); the
 * user chooses a display template, drags its separators, adds, moves,
 * resizes and fades floating panels and sets each panel's media, and
 * updateMediaData() writes the layout back into the node's media data when
 * the user confirms.
 *
 * The layout lives in five panel slots (DMediaConstants::EnPanelDestination):
 * slots 0 to 2 are the template panels, 3 and 4 the floating action and
 * instructions panels. Positions and sizes are whole percentages of the
 * media area (parentItem); -1000 marks a separator the template has not.
 * mediaModel holds at most one media per panel, in slot order; a role is
 * held by one template panel at a time.
 *
 * Panels and media are shared with the media data: the editor's changes act
 * on the node's own objects. The back-end owns its list models; its guarded
 * pointers (parent item, media data, step, target actions) become null when
 * their objects go. Failures are critical log lines; none of them changes
 * more than the operation did before it failed.
 *
 * Main thread only.
 */
class BeMediaDataPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *parentItem READ parentItem WRITE setParentItem NOTIFY sigParentItemChanged)
    Q_PROPERTY(double panelsMargin READ panelsMargin WRITE setPanelsMargin NOTIFY sigPanelsMarginChanged)
    //! The screen's wish, and only while a target-action list is attached.
    Q_PROPERTY(bool displayTargets READ displayTargets WRITE setDisplayTargets NOTIFY sigDisplayTargetsChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY sigFunctionModeChanged)
    Q_PROPERTY(OLM_DGuiMedia *mediaModel READ mediaModel NOTIFY sigMediaDataChanged)
    Q_PROPERTY(OLM_DGuiAction *targetActions READ targetActions NOTIFY sigTargetActionsChanged)
    //! The step's unavailable target point; -1 without a step.
    Q_PROPERTY(int unavailablePointIndex READ unavailablePointIndex NOTIFY sigUnavailablePointChanged)
    Q_PROPERTY(int mediaTemplate READ mediaTemplate NOTIFY sigMediaDataChanged)
    //! No target-action list is attached.
    Q_PROPERTY(bool editingActions READ editingActions NOTIFY sigFocusedPanelChanged)
    //! A media is focused.
    Q_PROPERTY(bool editingContent READ editingContent NOTIFY sigFocusedPanelChanged)
    //! The focused media's panel is floating.
    Q_PROPERTY(bool editingPanel READ editingPanel NOTIFY sigFocusedPanelChanged)
    //! The focused media has a template panel.
    Q_PROPERTY(bool editingTemplate READ editingTemplate NOTIFY sigFocusedPanelChanged)
    Q_PROPERTY(int focusedPanelIndex READ focusedPanelIndex NOTIFY sigFocusedPanelChanged)
    Q_PROPERTY(DGuiMedia *editedMedia READ editedMedia NOTIFY sigFocusedPanelChanged)
    //! The size of the editing handles: 4 % of the area's height, at least 48.
    Q_PROPERTY(double editionBtSize READ editionBtSize NOTIFY sigDisplayBoundaryChanged)
    Q_PROPERTY(int horizSepPos READ horizSepPos NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(QPoint horizSepBtPos READ horizSepBtPos NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(bool horizSepBtVis READ horizSepBtVis NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(int vertiSepPos READ vertiSepPos NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(QPoint vertiSepBtPos READ vertiSepBtPos NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(bool vertiSepBtVis READ vertiSepBtVis NOTIFY sigTemplatesSepPosChanged)
    Q_PROPERTY(bool movingSeparator READ movingSeparator WRITE setMovingSeparator NOTIFY sigMovingSeparator)
    Q_PROPERTY(bool hasInstructionPanel READ hasInstructionPanel NOTIFY sigMediaDataChanged)
    Q_PROPERTY(bool hasActionPanel READ hasActionPanel NOTIFY sigMediaDataChanged)
    Q_PROPERTY(bool hasTargetMediaPanel READ hasTargetMediaPanel NOTIFY sigMediaDataChanged)
    //! Indexes in the media constants' roles list of the roles that other panels hold.
    Q_PROPERTY(QList<int> disabledRoleIndexes READ disabledRoleIndexes NOTIFY sigFocusedPanelChanged)
    //! Every media type may be chosen: always empty.
    Q_PROPERTY(QList<int> disabledTypeIndexes READ disabledTypeIndexes NOTIFY sigFocusedPanelChanged)
    Q_PROPERTY(OLM_DSelectorItemDefinition *mediaTypeModel READ mediaTypeModel CONSTANT)

public:
    //! What modifyMediaPanel() does to the focused media's panel.
    enum EnPanelModificationMode {
        CePmmMoving = 0,
        CePmmResizeL = 1,
        CePmmResizeR = 2,
        CePmmResizeT = 3,
        CePmmResizeB = 4,
        CePmmOpacity = 5,
    };
    Q_ENUM(EnPanelModificationMode)

    //! The smallest editing handle, in pixels.
    static constexpr double c_minButtonSize = 48.0;

    explicit BeMediaDataPanel(QObject *parent = nullptr);
    ~BeMediaDataPanel() override;

    //! Registers "BeMediaDataPanel" in the QML module "App" 1.0, once per process.
    static void registerClass();

    QQuickItem *parentItem() const;
    void setParentItem(QQuickItem *item);
    double panelsMargin() const;
    void setPanelsMargin(double margin);
    bool displayTargets() const;
    void setDisplayTargets(bool display);
    bool editable() const;
    void setEditable(bool editable);
    OLM_DGuiMedia *mediaModel();
    OLM_DGuiAction *targetActions() const;
    int unavailablePointIndex() const;
    int mediaTemplate() const;
    bool editingActions() const;
    bool editingContent() const;
    bool editingPanel() const;
    bool editingTemplate() const;
    int focusedPanelIndex() const;
    DGuiMedia *editedMedia() const;
    double editionBtSize() const;
    int horizSepPos() const;
    QPoint horizSepBtPos() const;
    bool horizSepBtVis() const;
    int vertiSepPos() const;
    QPoint vertiSepBtPos() const;
    bool vertiSepBtVis() const;
    bool movingSeparator() const;
    void setMovingSeparator(bool moving);
    bool hasInstructionPanel() const;
    bool hasActionPanel() const;
    bool hasTargetMediaPanel() const;
    QList<int> disabledRoleIndexes() const;
    QList<int> disabledTypeIndexes() const;
    OLM_DSelectorItemDefinition *mediaTypeModel();

    //! The five panel slots, for the views' and the tests' reading; empty slots are null.
    const DGuiMedia::PanelList &panelSlots() const;
    //! The media data shown or edited; null when none.
    DMediaData *mediaData() const;

    //! Whether the media at \a index of mediaModel has a floating panel.
    Q_INVOKABLE bool isFloatingPanel(int index) const;

public Q_SLOTS:
    /*!
     * Production: shows the running \a step's media data in \a parentItem,
     * with the step's actions as target points and its unavailable point.
     * A null step only forgets the step held; the media stay.
     */
    void loadData(QQuickItem *parentItem, DGuiStep *step);
    //! The editor: shows the step node's media data; no target actions. \a action is not used.
    void loadData(QQuickItem *parentItem, NodeInfo *node, ActionData *action);
    //! Forgets the area, the media data, the target actions and the step.
    void clearData();
    //! Replaces the layout by the default one: a picture with the target role over instructions.
    void initDefaultData();

    //! The editor: applies \a displayTemplate with the current separators; outside 0…7 no panel is left.
    void selectMediaTemplate(int displayTemplate);
    //! Sets the focused media's type (0…4); anything else does nothing.
    void selectMediaType(int type);
    //! Focuses the media row \a index (editor only); -1 for a row outside the list.
    void selectMediaPanel(int index);
    //! Moves one separator by a delta: only dx or only dy may be non-zero.
    void moveTemplateSeparator(int deltaX, int deltaY);
    //! Sets the left-right separator when the template has one.
    void setHorizSepPos(int position);
    //! Sets the top-bottom separator when the template has one.
    void setVertiSepPos(int position);
    //! Moves, resizes or fades the focused media's panel; deltas in percent of the area.
    void modifyMediaPanel(BeMediaDataPanel::EnPanelModificationMode mode, int deltaX, int deltaY);
    //! Applies \a properties to the focused media (DGuiMedia::updateMedia()).
    void updateEditedMediaPanel(QVariantMap properties);
    //! Writes the layout and the media back into the media data held.
    void updateMediaData();
    //! Adds the floating instructions panel, or the floating action panel.
    void addFloatingPanel(bool isInstructionsPanel);
    //! Removes the focused media's floating panel.
    void delFloatingPanel();
    //! Gives the instructions role to the focused media's panel when no panel has it.
    void activeTextMediaType();

Q_SIGNALS:
    void sigParentItemChanged();
    void sigPanelsMarginChanged();
    void sigDisplayTargetsChanged();
    void sigFunctionModeChanged();
    void sigMediaDataChanged();
    void sigTargetActionsChanged();
    void sigUnavailablePointChanged();
    void sigFocusedPanelChanged();
    void sigDisplayBoundaryChanged();
    void sigTemplatesSepPosChanged();
    void sigMovingSeparator();
    //! A media type was chosen, or a focused media shows its type.
    void sigMediaTypeSelectionChanged(int type);

private Q_SLOTS:
    void sltSetHorizSepPos(int position);
    void sltSetVertiSepPos(int position);
    //! Role exclusivity: the changed template panel keeps its roles alone.
    void sltPanelChanged();

private:
    void buildMediaTypeModel();
    void setMediaData(DMediaData *mediaData);
    void setTargetActions(OLM_DGuiAction *actions);
    //! Empties the five slots, letting go of the panels they held.
    void resetSlots();
    //! The one way templates and separators change.
    void updateDrawing(int displayTemplate, int h, int v);
    //! Rebuilds mediaModel from the slots.
    void updateMediaModel();
    void forgetStep();
    //! Signals the focus again when the focused row now holds another media.
    void announceEditedMedia();

    QPointer<QQuickItem> m_parentItem;
    QMetaObject::Connection m_parentHeightConnection;
    double m_panelsMargin = 0.0;
    QPointer<DMediaData> m_mediaData;
    //! Whether a media data was set, even one that went away since.
    bool m_mediaDataHeld = false;
    OLM_DGuiMedia m_mediaModel;
    QPointer<OLM_DGuiAction> m_targetActions;
    QPointer<DGuiStep> m_step;
    bool m_displayTargets = false;
    bool m_editable = false;
    int m_focusedPanelIndex = -1;
    int m_horizSepPos = 0;
    int m_horizSepBtY = 0;
    int m_vertiSepBtX = 0;
    int m_vertiSepPos = 0;
    bool m_movingSeparator = false;
    int m_mediaTemplate = DMediaConstants::CeMdtNone;
    //! Its address never changes: the media made here keep it to find their panel.
    DGuiMedia::PanelList m_slots;
    //! The media that the last focus signal designated (held, so that its address stays its own).
    QSharedPointer<DGuiMedia> m_announcedEditedMedia;
    OLM_DSelectorItemDefinition m_mediaTypeModel;
    QPointer<Sequence> m_sequence;
};
