/*
 * Holds the media layout of a step or a node for the QML screens: a row of panel slots, a list of
 * the media shown in them, the template and its separators. loadData() takes these from a media
 * data through setMediaData(). Changes of template or separator run through updateDrawing(), which
 * sets the panels' frames and ends in updateMediaModel(), where the media list is rebuilt and the
 * screens are told. The editing methods work on the media of the focused row and do nothing when
 * there is none. The layout goes back to the media data only when updateMediaData() is called.
 */
#include <station/production/be_media_data_panel.h>

#include <station/production/media_layout.h>
#include <station/production/media_slots.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>
#include <sequencer/model/sequence.h>

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

using C = DMediaConstants;

// Below this a margin change is floating-point noise.
constexpr double c_marginNoise = 1e-9;
// For a parent 1000 pixels high this gives buttons of 40 pixels; editionBtSize() never goes below
// its minimum.
constexpr double c_buttonShareOfHeight = 0.04;

// Gives the role for the default panel of an empty template slot. The default branch answers for
// the third slot, so the caller must pass template slots and not the floating ones.
C::EnPanelRole stepRoleOfSlot(int slot)
{
    switch (slot) {
    case C::CePdFirstPanel:
        return C::CePrStep1;
    case C::CePdSecondPanel:
        return C::CePrStep2;
    default:
        return C::CePrStep3;
    }
}

} // namespace

// The slots start as one null entry for each panel position. They are indexed by position with
// at(), so an empty slot is a null pointer and the list must keep its length.
BeMediaDataPanel::BeMediaDataPanel(QObject *parent)
    : QObject(parent)
    , m_slots(C::_CePdNbr)
{
    // QML reads the models through properties; they die with this object only.
    QQmlEngine::setObjectOwnership(&m_mediaModel, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_mediaTypeModel, QQmlEngine::CppOwnership);
    buildMediaTypeModel();
}

BeMediaDataPanel::~BeMediaDataPanel()
{
    // Media made here may outlive this object in the media data's lists:
    // they must not keep the address of the slots that die with it.
    const auto releaseSlots = [this](const QSharedPointer<DGuiMedia> &media) {
        // Media that point to other slots are left alone; only the address of this object's own
        // slots is about to become invalid.
        if (media && media->panelsModel() == &m_slots)
            media->setPanelsModel(nullptr);
    };
    for (const QSharedPointer<DGuiMedia> &media : qAsConst(m_mediaModel.m_items))
        releaseSlots(media);
    // The media announced last may already have left the list, so the loop above does not always
    // reach it.
    releaseSlots(m_announcedEditedMedia);
    m_announcedEditedMedia.reset();
    // Panels can be shared and live on, so they are disconnected here as well as released.
    resetSlots();
}

void BeMediaDataPanel::registerClass()
{
    // A static local is initialised once, so repeated calls register the type a single time.
    static const bool registered = [] {
        qmlRegisterType<BeMediaDataPanel>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeMediaDataPanel");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeMediaDataPanel::buildMediaTypeModel()
{
    for (const QVariant &entry : C::getMediaTypesModel()) {
        const QVariantMap row = entry.toMap();
        const QString icon = row.value(C::C_ModelKeyIcon).toString();
        // Types without an icon are not offered. Row numbers in this model can therefore differ
        // from the type values, and a choice has to be identified by its value.
        if (icon.isEmpty())
            continue;
        m_mediaTypeModel.append(QSharedPointer<DSelectorItemDefinition>::create(
            row.value(C::C_ModelKeyValue).toInt(), row.value(C::C_ModelKeyText).toString(), icon,
            row.value(C::C_ModelKeyFilter).toStringList()));
    }
    // A choice in the selector reaches selectMediaType() and moves the selection mark.
    connectSelectSignalOfSelectorModel(&m_mediaTypeModel, this, &BeMediaDataPanel::sigMediaTypeSelectionChanged);
    // The panel also emits this signal itself when the focus moves to another media.
    // selectMediaType() then runs with the type that the media already has.
    connect(this, &BeMediaDataPanel::sigMediaTypeSelectionChanged, this, &BeMediaDataPanel::selectMediaType);
}

// ---------------------------------------------------------------- properties

QQuickItem *BeMediaDataPanel::parentItem() const
{
    return m_parentItem;
}

void BeMediaDataPanel::setParentItem(QQuickItem *item)
{
    if (item == m_parentItem)
        return;
    // Without this the former parent would go on reporting its height. On the first call the
    // connection is still empty, and disconnecting it does nothing.
    disconnect(m_parentHeightConnection);
    m_parentItem = item;
    emit sigParentItemChanged();
    if (item)
        m_parentHeightConnection =
            connect(item, &QQuickItem::heightChanged, this, &BeMediaDataPanel::sigDisplayBoundaryChanged);
    // Sent for a null parent too, because editionBtSize() then falls back to its minimum.
    emit sigDisplayBoundaryChanged();
}

double BeMediaDataPanel::panelsMargin() const
{
    return m_panelsMargin;
}

void BeMediaDataPanel::setPanelsMargin(double margin)
{
    if (std::abs(margin - m_panelsMargin) <= c_marginNoise)
        return;
    m_panelsMargin = margin;
    emit sigPanelsMarginChanged();
}

bool BeMediaDataPanel::displayTargets() const
{
    // The wish to show targets counts only while there are actions to show. That is why
    // setTargetActions() also emits sigDisplayTargetsChanged().
    return m_displayTargets && m_targetActions;
}

void BeMediaDataPanel::setDisplayTargets(bool display)
{
    if (display == m_displayTargets)
        return;
    m_displayTargets = display;
    emit sigDisplayTargetsChanged();
}

bool BeMediaDataPanel::editable() const
{
    return m_editable;
}

void BeMediaDataPanel::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // Runs after m_editable is stored, since selectMediaPanel() reads it: switched on, the first
    // media gets the focus; switched off, the index becomes -1 whatever is asked for.
    selectMediaPanel(0);
    emit sigFunctionModeChanged();
}

OLM_DGuiMedia *BeMediaDataPanel::mediaModel()
{
    return &m_mediaModel;
}

OLM_DGuiAction *BeMediaDataPanel::targetActions() const
{
    return m_targetActions;
}

int BeMediaDataPanel::unavailablePointIndex() const
{
    // -1 stands for no unavailable point and is also the answer without a step.
    return m_step ? m_step->getUnavailablePointIndex() : -1;
}

int BeMediaDataPanel::mediaTemplate() const
{
    return m_mediaTemplate;
}

bool BeMediaDataPanel::editingActions() const
{
    return !m_targetActions;
}

bool BeMediaDataPanel::editingContent() const
{
    return m_focusedPanelIndex != -1;
}

bool BeMediaDataPanel::editingPanel() const
{
    // False when nothing is edited, just as in editingTemplate(), so the two are not opposites:
    // both are false without a focused media or when it has no panel.
    const DGuiMedia *media = editedMedia();
    return media && media->panel() && media->panel()->isFloating();
}

bool BeMediaDataPanel::editingTemplate() const
{
    const DGuiMedia *media = editedMedia();
    return media && media->panel() && !media->panel()->isFloating();
}

int BeMediaDataPanel::focusedPanelIndex() const
{
    return m_focusedPanelIndex;
}

DGuiMedia *BeMediaDataPanel::editedMedia() const
{
    // value() gives a null pointer for an index outside the list, so the unfocused index -1 needs
    // no test of its own. Callers have to expect null.
    return m_mediaModel.m_items.value(m_focusedPanelIndex).data();
}

double BeMediaDataPanel::editionBtSize() const
{
    if (!m_parentItem)
        return c_minButtonSize;
    return std::max(m_parentItem->height() * c_buttonShareOfHeight, c_minButtonSize);
}

int BeMediaDataPanel::horizSepPos() const
{
    return m_horizSepPos;
}

QPoint BeMediaDataPanel::horizSepBtPos() const
{
    // The "horizontal" position is an x and the "vertical" one a y: the first separator moves
    // sideways, the second up and down. The other coordinate of each handle comes from the
    // template's geometry.
    return QPoint(m_horizSepPos, m_horizSepBtY);
}

bool BeMediaDataPanel::horizSepBtVis() const
{
    return m_horizSepPos != C::C_sepUnavailable;
}

int BeMediaDataPanel::vertiSepPos() const
{
    return m_vertiSepPos;
}

QPoint BeMediaDataPanel::vertiSepBtPos() const
{
    return QPoint(m_vertiSepBtX, m_vertiSepPos);
}

bool BeMediaDataPanel::vertiSepBtVis() const
{
    return m_vertiSepPos != C::C_sepUnavailable;
}

bool BeMediaDataPanel::movingSeparator() const
{
    return m_movingSeparator;
}

void BeMediaDataPanel::setMovingSeparator(bool moving)
{
    if (moving == m_movingSeparator)
        return;
    // While this flag is set, updateMediaModel() leaves the media list as it is and only signals.
    // selectMediaPanel() clears it too.
    m_movingSeparator = moving;
    emit sigMovingSeparator();
}

bool BeMediaDataPanel::hasInstructionPanel() const
{
    return MediaSlots::hasRole(m_slots, C::CePrInstructions);
}

bool BeMediaDataPanel::hasActionPanel() const
{
    return MediaSlots::hasRole(m_slots, C::CePrAction);
}

bool BeMediaDataPanel::hasTargetMediaPanel() const
{
    return MediaSlots::hasRole(m_slots, C::CePrTarget);
}

QList<int> BeMediaDataPanel::disabledRoleIndexes() const
{
    return MediaSlots::disabledRoleIndexes(m_mediaModel.m_items, editedMedia());
}

QList<int> BeMediaDataPanel::disabledTypeIndexes() const
{
    return {};
}

OLM_DSelectorItemDefinition *BeMediaDataPanel::mediaTypeModel()
{
    return &m_mediaTypeModel;
}

const DGuiMedia::PanelList &BeMediaDataPanel::panelSlots() const
{
    // A reference to the live slots, not a copy: entries can be null, and they change with the
    // next load or template.
    return m_slots;
}

DMediaData *BeMediaDataPanel::mediaData() const
{
    return m_mediaData;
}

bool BeMediaDataPanel::isFloatingPanel(int index) const
{
    // The index is a row of the media list, not a slot. Rows outside the list and media without a
    // panel count as not floating.
    const QSharedPointer<DGuiMedia> media = m_mediaModel.m_items.value(index);
    return media && media->panel() && media->panel()->isFloating();
}

// ---------------------------------------------------------------- loading

void BeMediaDataPanel::loadData(QQuickItem *parentItem, DGuiStep *step)
{
    setParentItem(parentItem);
    // Without a step, only the parent item and the step change; media data and actions stay until
    // another load or clearData().
    if (!step) {
        forgetStep();
        return;
    }
    if (step != m_step) {
        // The former step may live on, and its changes must no longer be reported as those of the
        // current one. It may also be gone already, in which case there is nothing to disconnect.
        if (m_step)
            disconnect(m_step.data(), &DGuiStep::sigUnavailablePointChanged, this,
                       &BeMediaDataPanel::sigUnavailablePointChanged);
        m_step = step;
        connect(step, &DGuiStep::sigUnavailablePointChanged, this, &BeMediaDataPanel::sigUnavailablePointChanged,
                Qt::UniqueConnection);
        // unavailablePointIndex() now reads another step, so its value may differ although neither
        // step has changed.
        emit sigUnavailablePointChanged();
    }
    // Done for the same step as well, because its media data or actions may have been replaced
    // since the last load; both setters return early when nothing is new.
    setMediaData(step->mediaData());
    setTargetActions(step->getActions());
}

void BeMediaDataPanel::loadData(QQuickItem *parentItem, NodeInfo *node, ActionData *action)
{
    Q_UNUSED(action)
    setParentItem(parentItem);
    // A null node keeps the media data that is shown.
    if (node)
        setMediaData(node->getMediaData());
    // A node brings no target actions, and it is this null that makes editingActions() true.
    setTargetActions(nullptr);
}

void BeMediaDataPanel::clearData()
{
    setParentItem(nullptr);
    // This also empties the slots and the list and draws the empty template, so the screens are
    // told before the step is forgotten.
    setMediaData(nullptr);
    setTargetActions(nullptr);
    forgetStep();
}

void BeMediaDataPanel::forgetStep()
{
    if (!m_step)
        return;
    disconnect(m_step.data(), &DGuiStep::sigUnavailablePointChanged, this,
               &BeMediaDataPanel::sigUnavailablePointChanged);
    m_step.clear();
    emit sigUnavailablePointChanged();
}

void BeMediaDataPanel::setTargetActions(OLM_DGuiAction *actions)
{
    if (actions == m_targetActions)
        return;
    m_targetActions = actions;
    // Two signals, since displayTargets() depends on the actions as well as on its own flag.
    emit sigTargetActionsChanged();
    emit sigDisplayTargetsChanged();
}

void BeMediaDataPanel::resetSlots()
{
    // Panels shared with another step's media data must not reach the role
    // exclusivity of this layout any more.
    for (QSharedPointer<DMediaPanel> &panel : m_slots) {
        if (panel)
            disconnect(panel.data(), &DMediaPanel::sigPanelChanged, this, &BeMediaDataPanel::sltPanelChanged);
        // Releases this object's share of the panel and leaves a null entry; the slot itself
        // stays.
        panel.reset();
    }
}

void BeMediaDataPanel::setMediaData(DMediaData *mediaData)
{
    // A media data that went away while held is not "the one held": its media must go too.
    if (mediaData == m_mediaData && (mediaData || !m_mediaDataHeld))
        return;
    m_mediaData = mediaData;
    // The pointer becomes null by itself when the media data is destroyed. This flag remembers
    // that there was one, so that a following setMediaData(nullptr) still clears the slots and the
    // list.
    m_mediaDataHeld = mediaData;
    resetSlots();
    m_mediaModel.clear();

    if (!mediaData) {
        m_sequence.clear();
        updateDrawing(C::CeMdtNone, C::C_sepUnavailable, C::C_sepUnavailable);
        return;
    }

    m_sequence = mediaData->sequence();
    // Puts the displayed panels into their slots and returns the rows whose role fits none. Those
    // are logged, and the loading goes on with the others.
    const QList<int> invalidRows = MediaSlots::assignSlots(m_slots, mediaData->displayedPanels()->m_items);
    for (const int row : invalidRows)
        D_LOG(critical) << "ERROR: Invalid role to create a panel for media" << row;

    const OLM_DGuiMedia *stored = mediaData->displayedMedia();
    if (!stored) {
        D_LOG(critical) << "BeMediaDataPanel::setMediaData: mediaModel is null";
        return;
    }
    // The list is this object's own, but the media in it are shared with the media data. Adding or
    // removing rows here leaves the stored list alone, while a change to a media itself is seen on
    // both sides.
    for (const QSharedPointer<DGuiMedia> &media : stored->m_items)
        m_mediaModel.append(media);
    // Comes last because it works on the slots and the list filled above: a slot that is still
    // empty when the template changes would get a default panel.
    updateDrawing(mediaData->displayTemplate(), mediaData->sepH(), mediaData->sepV());
}

void BeMediaDataPanel::initDefaultData()
{
    static const QVariantMap mediaMap1 = MediaLayout::defaultPictureMedia();
    static const QVariantMap mediaMap2 = MediaLayout::defaultInstructionsMedia();

    // The slots are filled before the media are made, since fromMap() is handed the address of the
    // slots.
    resetSlots();
    if (const QSharedPointer<DMediaPanel> panel = DMediaPanel::createFromMap(mediaMap1))
        m_slots[C::CePdFirstPanel] = panel;
    if (const QSharedPointer<DMediaPanel> panel = DMediaPanel::createFromMap(mediaMap2))
        m_slots[C::CePdSecondPanel] = panel;

    m_mediaModel.clear();
    for (const QVariantMap &map : { mediaMap1, mediaMap2 }) {
        if (const QSharedPointer<DGuiMedia> media = DGuiMedia::fromMap(map, &m_slots, m_sequence))
            m_mediaModel.append(media);
    }
    // Two rows are divided by the vertical separator alone, so the horizontal one is passed as
    // unavailable.
    updateDrawing(C::CeMdtTwoRows, C::C_sepUnavailable, C::C_defInstrSepVPos);
}

// ---------------------------------------------------------------- layout

void BeMediaDataPanel::updateDrawing(int displayTemplate, int h, int v)
{
    // Separator moves and template changes both come through here. A move with the same template
    // sets frames and positions only; a new template first sees to the panels in the slots.
    const QList<int> used = MediaLayout::usedSlots(displayTemplate);
    if (displayTemplate != m_mediaTemplate) {
        for (const int slot : used) {
            // A panel already in the slot is kept with its settings. A default one is made just
            // for an empty slot.
            if (!m_slots.at(slot))
                m_slots[slot] = DMediaPanel::createFromMap(C::getDefaultPanelOfRole(stepRoleOfSlot(slot)));
        }
        // The loop ends at the last template slot, so the floating instruction and action panels
        // keep their frames when the template changes.
        for (int slot = C::CePdFirstPanel; slot <= C::_CePdLastTemplatePanel; ++slot) {
            const QSharedPointer<DMediaPanel> panel = m_slots.at(slot);
            if (!panel)
                continue;
            // A slot that the template does not use loses its frame but not its panel. Going from
            // three panels to two and back finds the third one again.
            if (!used.contains(slot))
                panel->clearFrame();
            // A panel that stays through several templates passes here each time. The unique
            // connection keeps sltPanelChanged() from running twice for one change.
            connect(panel.data(), &DMediaPanel::sigPanelChanged, this, &BeMediaDataPanel::sltPanelChanged,
                    Qt::UniqueConnection);
        }
    }

    const MediaLayout::TemplateGeometry geometry = MediaLayout::templateGeometry(displayTemplate, h, v);
    for (const int slot : used) {
        // Creating the default panel can fail and leave the slot null.
        if (const QSharedPointer<DMediaPanel> panel = m_slots.at(slot)) {
            const QRect &frame = geometry.frames.at(slot);
            panel->setFrame(frame.x(), frame.y(), frame.width(), frame.height());
        }
    }
    // The positions kept are those that the geometry returns, not the h and v passed in, so a
    // separator that the template lacks can be marked as unavailable.
    m_horizSepPos = geometry.horizSepPos;
    m_horizSepBtY = geometry.horizSepHandle;
    m_vertiSepPos = geometry.vertiSepPos;
    m_vertiSepBtX = geometry.vertiSepHandle;
    emit sigTemplatesSepPosChanged();
    // Stored after the comparison above, which needs the former template, and before
    // updateMediaModel(), which builds the list for the new one.
    m_mediaTemplate = displayTemplate;
    updateMediaModel();
}

void BeMediaDataPanel::updateMediaModel()
{
    // A drag changes frames, not which media are shown, so the list need not be rebuilt for every
    // mouse step.
    if (m_movingSeparator) {
        emit sigMediaDataChanged();
        return;
    }
    // The media data's own media first, then those it shows (the current action's among them),
    // so that a panel the template hid finds its media again when a template shows it.
    MediaSlots::MediaList stored;
    // Without a media data, as when the default layout is made on its own, there are no stored
    // media to draw on.
    if (m_mediaData) {
        stored = m_mediaData->stepMedia();
        if (const OLM_DGuiMedia *shown = m_mediaData->displayedMedia())
            stored += shown->m_items;
    }
    const MediaSlots::MediaListBuild build =
        MediaSlots::buildMediaList(m_slots, m_mediaTemplate, m_mediaModel.m_items, stored, m_sequence);
    for (int i = 0; i < build.failedSlots.size(); ++i)
        D_LOG(critical) << "ERROR: Failure to create a new media";

    // In place: the screens rebuild their delegates on sigMediaDataChanged.
    m_mediaModel.m_items = build.media;
    m_mediaModel.emitChanged();
    emit sigMediaDataChanged();
    // Comes after the new list is in place and announced, since it looks up the focused row in
    // that list.
    announceEditedMedia();
}

void BeMediaDataPanel::announceEditedMedia()
{
    // The focused row stays when the list changes under it, but the media
    // it designates may not: the editor must not go on showing the old one.
    if (m_announcedEditedMedia.data() == editedMedia())
        return;
    // Holding the media by shared pointer keeps it alive until the next comparison. A new media
    // can therefore not appear at the same address and pass for the old one.
    m_announcedEditedMedia = m_mediaModel.m_items.value(m_focusedPanelIndex);
    emit sigFocusedPanelChanged();
    if (const DGuiMedia *media = editedMedia())
        emit sigMediaTypeSelectionChanged(media->type());
}

void BeMediaDataPanel::selectMediaTemplate(int displayTemplate)
{
    // Templates change in edit mode only; a call outside it is ignored without a message.
    if (!m_editable)
        return;
    // Any value outside the known templates is drawn as _CeMdtNbr, so no stray number is stored,
    // and the focus is dropped.
    if (displayTemplate < C::CeMdtNone || displayTemplate >= C::_CeMdtNbr) {
        updateDrawing(C::_CeMdtNbr, m_horizSepPos, m_vertiSepPos);
        selectMediaPanel(-1);
        return;
    }
    updateDrawing(displayTemplate, m_horizSepPos, m_vertiSepPos);
    if (displayTemplate == C::CeMdtNone) {
        selectMediaPanel(-1);
        return;
    }
    // The focus stays on a row that the new template still has. With row 2 focused, a change to
    // two panels gives 2 >= 2 and moves it to row 0, while row 1 would keep it.
    const int templatePanels = C::getNbrOfPanelsOfTemplate(C::EnMediaDisplayTemplate(displayTemplate));
    if (m_focusedPanelIndex == -1 || m_focusedPanelIndex >= templatePanels)
        selectMediaPanel(0);
}

void BeMediaDataPanel::setHorizSepPos(int position)
{
    // Ignored when the template has no such separator. An unchanged position is dropped too, which
    // stops a binding that writes back the value it has just read.
    if (MediaLayout::hasHorizontalSeparator(m_mediaTemplate) && position != m_horizSepPos)
        updateDrawing(m_mediaTemplate, position, m_vertiSepPos);
}

void BeMediaDataPanel::setVertiSepPos(int position)
{
    if (MediaLayout::hasVerticalSeparator(m_mediaTemplate) && position != m_vertiSepPos)
        updateDrawing(m_mediaTemplate, m_horizSepPos, position);
}

void BeMediaDataPanel::sltSetHorizSepPos(int position)
{
    // Unlike setHorizSepPos(), this does not ask whether the template has the separator; it passes
    // the position on to the geometry.
    if (position != m_horizSepPos)
        updateDrawing(m_mediaTemplate, position, m_vertiSepPos);
}

void BeMediaDataPanel::sltSetVertiSepPos(int position)
{
    if (position != m_vertiSepPos)
        updateDrawing(m_mediaTemplate, m_horizSepPos, position);
}

void BeMediaDataPanel::moveTemplateSeparator(int deltaX, int deltaY)
{
    // Only a move along one axis counts: (10, 0) takes a horizontal position of 400 to 410, while
    // (10, 5) changes nothing. An unavailable separator is not moved, since its position is a
    // marker and no coordinate.
    if (deltaX != 0 && deltaY == 0 && m_horizSepPos != C::C_sepUnavailable)
        updateDrawing(m_mediaTemplate, m_horizSepPos + deltaX, m_vertiSepPos);
    else if (deltaX == 0 && deltaY != 0 && m_vertiSepPos != C::C_sepUnavailable)
        updateDrawing(m_mediaTemplate, m_horizSepPos, m_vertiSepPos + deltaY);
}

void BeMediaDataPanel::sltPanelChanged()
{
    // The panel that sent the signal keeps its roles and the others give them up. This relies on
    // sender(), so the slot has to be reached through a signal and not by a direct call.
    MediaSlots::takeRolesFromOthers(m_slots, qobject_cast<DMediaPanel *>(sender()));
    emit sigMediaDataChanged();
}

// ---------------------------------------------------------------- editing

void BeMediaDataPanel::selectMediaPanel(int index)
{
    // Choosing a panel ends a separator drag, so that later updates rebuild the media list again.
    if (m_movingSeparator) {
        m_movingSeparator = false;
        emit sigMovingSeparator();
    }
    // Outside edit mode no row can have the focus. In edit mode an index beyond the list gives -1:
    // with four media, 3 is the last one accepted.
    if (!m_editable)
        m_focusedPanelIndex = -1;
    else if (index != m_focusedPanelIndex)
        m_focusedPanelIndex = index >= 0 && index < m_mediaModel.length() ? index : -1;
    // Recorded here so that the next updateMediaModel() does not announce the same media a second
    // time.
    m_announcedEditedMedia = m_mediaModel.m_items.value(m_focusedPanelIndex);
    emit sigFocusedPanelChanged();
    if (const DGuiMedia *media = editedMedia())
        emit sigMediaTypeSelectionChanged(media->type());
}

void BeMediaDataPanel::selectMediaType(int type)
{
    DGuiMedia *media = editedMedia();
    // The range is checked before the cast, so a number that is no media type never reaches the
    // media. Without a focused media the choice has no effect.
    if (media && type >= C::CeMtEmpty && type <= C::CeMtPdfDoc)
        media->setType(C::EnMediaType(type));
}

void BeMediaDataPanel::modifyMediaPanel(BeMediaDataPanel::EnPanelModificationMode mode, int deltaX, int deltaY)
{
    const DGuiMedia *media = editedMedia();
    // The shared pointer keeps the panel alive to the end, even if a slot connected to its signals
    // empties the place it came from.
    const QSharedPointer<DMediaPanel> panel = media ? media->panel() : QSharedPointer<DMediaPanel>();
    if (!panel)
        return;

    QRect frame = panel->frame();
    switch (mode) {
    case CePmmMoving:
        frame = MediaLayout::movedFrame(frame, deltaX, deltaY);
        break;
    case CePmmResizeL:
        // The left and right edges follow deltaX alone, the top and bottom ones deltaY alone; the
        // other part of the drag is ignored.
        frame = MediaLayout::resizedFrame(frame, MediaLayout::Edge::Left, deltaX);
        break;
    case CePmmResizeR:
        frame = MediaLayout::resizedFrame(frame, MediaLayout::Edge::Right, deltaX);
        break;
    case CePmmResizeT:
        frame = MediaLayout::resizedFrame(frame, MediaLayout::Edge::Top, deltaY);
        break;
    case CePmmResizeB:
        frame = MediaLayout::resizedFrame(frame, MediaLayout::Edge::Bottom, deltaY);
        break;
    case CePmmOpacity:
        // The sideways movement sets the opacity. The frame is untouched, so the call at the end
        // sets the one that the panel already has.
        panel->setOpacity(MediaLayout::dragOpacity(deltaX));
        break;
    default:
        // An unknown mode leaves before setFrame(), so the panel is not touched at all.
        return;
    }
    panel->setFrame(frame.x(), frame.y(), frame.width(), frame.height());
}

void BeMediaDataPanel::updateEditedMediaPanel(QVariantMap properties)
{
    DGuiMedia *media = editedMedia();
    if (!media) {
        D_LOG(critical) << "BeMediaDataPanel::updateEditedMediaPanel: Edited media is null";
        return;
    }
    media->updateMedia(properties);
}

void BeMediaDataPanel::updateMediaData()
{
    // Without a media data there is nowhere to store the layout, and it stays in this object only.
    if (!m_mediaData)
        return;
    // Hands over slots, media, separators and template in one call, so the stored layout cannot
    // mix an old template with new panels.
    m_mediaData->updateAllMedia(m_slots, &m_mediaModel, m_horizSepPos, m_vertiSepPos,
                                C::EnMediaDisplayTemplate(m_mediaTemplate));
}

void BeMediaDataPanel::addFloatingPanel(bool isInstructionsPanel)
{
    const int slot = isInstructionsPanel ? C::CePdInstructionsPanel : C::CePdActionPanel;
    // There is one slot for each kind of floating panel, so a second one is refused and the first
    // is kept.
    if (m_slots.at(slot)) {
        D_LOG(critical) << "ERROR: There is already a panel for" << (isInstructionsPanel ? "instructions" : "actions media");
        return;
    }
    const QSharedPointer<DMediaPanel> panel =
        DMediaPanel::createFromMap(C::getDefaultPanelOfRole(isInstructionsPanel ? C::CePrInstructions : C::CePrAction));
    if (!panel) {
        D_LOG(critical) << "ERROR: Failure to create a new panel";
        return;
    }
    m_slots[slot] = panel;
    // The panel needs a media to be shown; rebuilding the list supplies it. The template and its
    // frames stay as they are.
    updateMediaModel();
}

void BeMediaDataPanel::delFloatingPanel()
{
    if (m_focusedPanelIndex == -1 || !editedMedia()) {
        D_LOG(critical) << "ERROR: No panel edited";
        return;
    }
    // A copy of the shared pointer, so the panel outlives the reset of its slot below.
    const QSharedPointer<DMediaPanel> panel = editedMedia()->panel();
    if (!panel) {
        D_LOG(critical) << "ERROR: Edited panel is nullptr";
        return;
    }
    // Template panels are not deleted one by one; they come and go with the template.
    if (!panel->isFloating()) {
        D_LOG(critical) << "ERROR: Edited panel is not a floating one";
        return;
    }
    // The action role is tested first, so a panel that has both roles empties the action slot.
    if (panel->hasRole(C::CePrAction)) {
        m_slots[C::CePdActionPanel].reset();
    } else if (panel->hasRole(C::CePrInstructions)) {
        m_slots[C::CePdInstructionsPanel].reset();
    } else {
        D_LOG(critical) << "ERROR: Invalid floating panel roles ="
                        << qUtf8Printable(C::rolesToString(panel->panelRoles()));
        return;
    }
    // Drops the media of the removed panel from the list and announces the edited media again if
    // the focused row now holds another one or none.
    updateMediaModel();
}

void BeMediaDataPanel::activeTextMediaType()
{
    // Only one panel may carry the instructions. If any slot has that role, even one that is not
    // being edited, nothing changes.
    if (MediaSlots::hasRole(m_slots, C::CePrInstructions))
        return;
    if (DGuiMedia *media = editedMedia()) {
        if (const QSharedPointer<DMediaPanel> panel = media->panel())
            panel->setRole(C::CePrInstructions, true);
    }
}
