/*
 * Holds the media of a sequence step: panels in fixed slots, the step's media items, the items of
 * its actions, and the template with its separators. From these it derives two models for QML, the
 * displayed panels and the displayed media. Loading, copying and editing first change the stored
 * state and then go through updateTemplate() or updateMediaModel(), which rebuild both models and
 * emit sigMediaChanged. addAction(), removeAction() and duplicateAction() touch the stored items
 * only. Media items keep the address of the panel list, so its content may change but the list
 * object must stay in place.
 */
#include <sequencer/media/d_media_data.h>
#include "d_media_keys.h"

#include <sequencer/model/sequence.h>

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QQmlEngine>

#include <algorithm>

namespace {

using namespace DMediaKeys;

// In percent, so a template without a given separator position is split in the middle.
constexpr int c_defaultSeparator = 50;

//! A separator parameter as a position: 50 when it does not convert or names no separator.
int separatorOf(const QVariant &parameter)
{
    bool ok = false;
    const int value = parameter.toInt(&ok);
    // An unavailable separator becomes 50 here, before limitSeparatorValue(), which would hand it
    // back unchanged. Any other number is clamped to the allowed range.
    if (!ok || value == DMediaConstants::C_sepUnavailable)
        return c_defaultSeparator;
    return DMediaConstants::limitSeparatorValue(value);
}

// Both limits count: with CeMdtTwoRows the count is 2, so slots 0 and 1 pass and slot 2 does not.
// A count of 0 or -1 rejects every slot.
bool isTemplateSlot(int slot, int panelCount)
{
    return slot <= DMediaConstants::_CePdLastTemplatePanel && slot < panelCount;
}

} // namespace

// The panel list gets its full length of null pointers at once, because slots are addressed by
// index and a null entry means an empty slot.
DMediaData::DMediaData(Sequence *sequence, QObject *parent)
    : QObject(parent)
    , m_panels(DMediaConstants::_CePdNbr)
    , m_sequence(sequence)
{
    // The shown models are members: QML may read them but never deletes them.
    QQmlEngine::setObjectOwnership(&m_displayedPanels, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_displayedMedia, QQmlEngine::CppOwnership);
}

DMediaData::~DMediaData()
{
    // Items can outlive this object (an editor's model shares them): they
    // must not keep the address of the panel list that dies with it.
    const auto detach = [this](const QSharedPointer<DGuiMedia> &media) {
        // Shared items may have moved to another owner, as updateAllMedia() does when it points
        // them at its own list. The comparison leaves those alone.
        if (media && media->panelsModel() == &m_panels)
            media->setPanelsModel(nullptr);
    };
    std::for_each(m_stepMedia.cbegin(), m_stepMedia.cend(), detach);
    std::for_each(m_actionsMedia.cbegin(), m_actionsMedia.cend(), detach);
    std::for_each(m_actionsInstructions.cbegin(), m_actionsInstructions.cend(), detach);
    // The displayed list can still hold an action item that removeAction() has taken out of its
    // map, so it needs its own pass.
    std::for_each(m_displayedMedia.m_items.cbegin(), m_displayedMedia.m_items.cend(), detach);
}

// Writes the displayed panels, not all filled slots, so the result depends on the last
// updateMediaModel(). Action items are not part of it.
QJsonObject DMediaData::toJson() const
{
    QJsonObject mediaData;
    mediaData.insert(c_keyTemplate, DMediaConstants::getTagFromTemplate(m_displayTemplate, QString()));
    // A separator the template does not use is left out. loadFromMap() reads a missing one as
    // C_sepUnavailable.
    if (m_sepH != DMediaConstants::C_sepUnavailable)
        mediaData.insert(c_keySepH, m_sepH);
    if (m_sepV != DMediaConstants::C_sepUnavailable)
        mediaData.insert(c_keySepV, m_sepV);
    if (m_displayedPanels.length() > 0) {
        QJsonArray panels;
        for (const QSharedPointer<DMediaPanel> &panel : m_displayedPanels.m_items)
            panels.append(panel->toJson());
        mediaData.insert(c_keyPanels, panels);
    }
    if (!m_stepMedia.isEmpty()) {
        QJsonArray stepMedia;
        for (const QSharedPointer<DGuiMedia> &media : m_stepMedia) {
            // Items that are not valid are skipped here, and loadFromMap() applies the same test
            // when reading.
            if (media->isValidMedia())
                stepMedia.append(media->toJson());
        }
        mediaData.insert(c_keyStepMedia, stepMedia);
    }
    return mediaData;
}

void DMediaData::setToSequenceStepObject(QJsonObject &stepObject) const
{
    stepObject.insert(c_keyMediaData, toJson());
}

// Reads the panels first, then the step media and the actions, and applies the template last.
// Faulty entries are logged or skipped one by one, so the rest still loads. Without the panels
// entry nothing is read and the template becomes CeMdtNone.
void DMediaData::loadFromMap(const QVariantMap &mediaData)
{
    DMediaConstants::EnMediaDisplayTemplate displayTemplate =
        DMediaConstants::getTemplateFromTag(mediaData.value(c_keyTemplate).toString(), DMediaConstants::CeMdtNone);
    const int sepH = mediaData.value(c_keySepH, DMediaConstants::C_sepUnavailable).toInt();
    const int sepV = mediaData.value(c_keySepV, DMediaConstants::C_sepUnavailable).toInt();

    // The selected action belongs to the state before loading; itemForSlot() would otherwise keep
    // preferring its items.
    m_currentAction.clear();
    updateMediaModel();

    if (!mediaData.contains(c_keyPanels)) {
        D_LOG(critical) << "ERROR: Invalid media data format :" << convToString(QVariant(mediaData));
        updateTemplate(DMediaConstants::CeMdtNone, sepH, sepV);
        return;
    }

    const QVariant panels = mediaData.value(c_keyPanels);
    if (panels.canConvert<QVariantList>()) {
        m_displayedPanels.clear();
        const QVariantList list = panels.toList();
        for (int i = 0; i < list.size(); ++i) {
            // The name serves log messages only and counts from 1: the second of three panels is
            // "2 / 3".
            if (list.at(i).canConvert<QVariantMap>())
                createPanel(list.at(i).toMap(), QStringLiteral("%1 / %2").arg(i + 1).arg(list.size()));
        }
    }

    const QVariant stepMedia = mediaData.value(c_keyStepMedia);
    if (stepMedia.canConvert<QVariantList>()) {
        m_stepMedia.clear();
        const QVariantList list = stepMedia.toList();
        for (int i = 0; i < list.size(); ++i) {
            if (!list.at(i).canConvert<QVariantMap>())
                continue;
            const QSharedPointer<DGuiMedia> media = DGuiMedia::fromMap(list.at(i).toMap(), &m_panels, m_sequence);
            if (!media)
                D_LOG(critical) << "ERROR: Failure to create media" << i + 1 << "/" << list.size();
            else if (!media->isValidMedia())
                D_LOG(critical) << "WARNING: Media" << i + 1 << "/" << list.size() << "is not valid to load it";
            else
                linkMedia(media);
        }
    }

    const QVariant actions = mediaData.value(c_keyActions);
    if (actions.canConvert<QVariantMap>()) {
        const QVariantMap actionsMap = actions.toMap();
        for (auto it = actionsMap.cbegin(); it != actionsMap.cend(); ++it) {
            if (!it.value().canConvert<QVariantMap>())
                continue;
            const QVariantMap action = it.value().toMap();
            if (action.contains(c_keyInstructions)) {
                // Instructions and media of an action are read independently, so a failure in one
                // does not keep out the other. An item already stored under the same id is
                // replaced, whereas addAction() keeps it.
                if (const auto item = actionItem(action.value(c_keyInstructions),
                                                 "ERROR: Failure to create instruction for action", it.key()))
                    m_actionsInstructions.insert(it.key(), item);
            }
            if (action.contains(c_keyMedia)) {
                if (const auto item =
                        actionItem(action.value(c_keyMedia), "ERROR: Failure to create media for action", it.key()))
                    m_actionsMedia.insert(it.key(), item);
            }
        }
    }

    // Has to come last: frames are set only on panels that exist by now, and the rebuild of the
    // displayed models needs the media in place.
    updateTemplate(displayTemplate, sepH, sepV);
}

// Logs a failed creation and returns null, which the caller tests, so no null item enters the
// action maps.
QSharedPointer<DGuiMedia> DMediaData::actionItem(const QVariant &value, const char *failure, const QString &actionId)
{
    const QSharedPointer<DGuiMedia> item = DGuiMedia::fromMap(value.toMap(), &m_panels, m_sequence);
    if (!item)
        D_LOG(critical) << failure << actionId;
    return item;
}

// Puts a panel into the slot that its first role asks for; further roles have no say. Step roles
// have a fixed slot, while the others look for a panel that already has the role.
void DMediaData::createPanel(const QVariantMap &panelMap, const QString &panelName)
{
    const QSharedPointer<DMediaPanel> panel = DMediaPanel::createFromMap(panelMap);
    if (!panel) {
        D_LOG(critical) << "ERROR: Failure to create panel" << panelName;
        return;
    }
    if (!panel->isDefined()) {
        D_LOG(critical) << "ERROR: Panel" << panelName << "is not valid to load it";
        return;
    }

    // An option role lives in one panel only: a panel that carries it already takes the slot.
    const auto slotOfOption = [this](DMediaConstants::EnPanelRole role, int fallback) {
        const int slot = getAvailablePanelWithRole(role);
        return slot == DMediaConstants::_CePdNbr ? fallback : slot;
    };
    int slot = DMediaConstants::_CePdNbr;
    // constFirst() needs a list with at least one role.
    switch (panel->getPanelRoles().constFirst()) {
    case DMediaConstants::CePrStep1:
        slot = DMediaConstants::CePdFirstPanel;
        break;
    case DMediaConstants::CePrStep2:
        slot = DMediaConstants::CePdSecondPanel;
        break;
    case DMediaConstants::CePrStep3:
        slot = DMediaConstants::CePdThirdPanel;
        break;
    case DMediaConstants::CePrAction:
        slot = slotOfOption(DMediaConstants::CePrAction, DMediaConstants::CePdActionPanel);
        break;
    case DMediaConstants::CePrInstructions:
        slot = slotOfOption(DMediaConstants::CePrInstructions, DMediaConstants::CePdInstructionsPanel);
        break;
    case DMediaConstants::CePrTarget:
        slot = slotOfOption(DMediaConstants::CePrTarget, DMediaConstants::CePdFirstPanel);
        break;
    default:
        return;
    }
    // The first panel in a slot keeps it. A second panel led by CePrTarget, for example, is sent
    // to the slot that already has that role and is dropped there.
    if (!m_panels.at(slot))
        m_panels[slot] = panel;
}

// Searches from the last slot down, so the option slots, which lie behind the template slots, are
// found first. Returns _CePdNbr when no panel has the role; that is one past the end and must not
// be used as an index.
int DMediaData::getAvailablePanelWithRole(DMediaConstants::EnPanelRole role) const
{
    for (int slot = m_panels.size() - 1; slot >= 0; --slot) {
        if (m_panels.at(slot) && m_panels.at(slot)->hasRole(role))
            return slot;
    }
    return DMediaConstants::_CePdNbr;
}

// Computes the frames of the three template slots in percent, stores the template and rebuilds the
// displayed models. With CeMdtTwoColumns and a horizontal value of 30, the first panel gets x 0
// and width 30, the second x 30 and width 70.
void DMediaData::updateTemplate(DMediaConstants::EnMediaDisplayTemplate displayTemplate, QVariant sepHPrm,
                                QVariant sepVPrm)
{
    const int h = separatorOf(sepHPrm);
    const int v = separatorOf(sepVPrm);
    const int none = DMediaConstants::C_sepUnavailable;

    struct Layout
    {
        QList<QRect> frames; // one per template slot; an empty list keeps the frames
        int sepH;
        int sepV;
    };
    const QRect cleared;
    // An unlisted template keeps this value: frames stay as they are and both separators become
    // unavailable.
    Layout layout { {}, none, none };
    switch (displayTemplate) {
    case DMediaConstants::CeMdtFull:
        layout = { { QRect(0, 0, 100, 100), cleared, cleared }, none, none };
        break;
    case DMediaConstants::CeMdtTwoColumns:
        // Only the separators a template uses are stored, so here the vertical one becomes
        // unavailable even if a value was passed in.
        layout = { { QRect(0, 0, h, 100), QRect(h, 0, 100 - h, 100), cleared }, h, none };
        break;
    case DMediaConstants::CeMdtTwoRows:
        layout = { { QRect(0, 0, 100, v), QRect(0, v, 100, 100 - v), cleared }, none, v };
        break;
    case DMediaConstants::CeMdtOneColumnLeft:
        layout = { { QRect(0, 0, h, 100), QRect(h, 0, 100 - h, v), QRect(h, v, 100 - h, 100 - v) }, h, v };
        break;
    case DMediaConstants::CeMdtOneColumnRight:
        // The second panel is the full-height column, so the third lies under the first. With h 40
        // and v 60 the frames are (0, 0, 40, 60), (40, 0, 60, 100) and (0, 60, 40, 40).
        layout = { { QRect(0, 0, h, v), QRect(h, 0, 100 - h, 100), QRect(0, v, h, 100 - v) }, h, v };
        break;
    case DMediaConstants::CeMdtOneRowOnTop:
        layout = { { QRect(0, 0, 100, v), QRect(0, v, h, 100 - v), QRect(h, v, 100 - h, 100 - v) }, h, v };
        break;
    case DMediaConstants::CeMdtOneRowOnBottom:
        layout = { { QRect(0, 0, h, v), QRect(h, 0, 100 - h, v), QRect(0, v, 100, 100 - v) }, h, v };
        break;
    case DMediaConstants::CeMdtNone:
    case DMediaConstants::_CeMdtNbr:
        layout = { { cleared, cleared, cleared }, none, none };
        break;
    default:
        break;
    }

    // Runs over the template slots only; panels in the option slots keep their own frames.
    for (int slot = 0; slot < layout.frames.size(); ++slot) {
        const QSharedPointer<DMediaPanel> &panel = m_panels.at(slot);
        if (!panel)
            continue;
        const QRect &frame = layout.frames.at(slot);
        // A default-constructed QRect is null and marks a slot that the template does not use.
        if (frame.isNull())
            panel->clearFrame();
        else
            panel->setFrame(frame.x(), frame.y(), frame.width(), frame.height());
    }
    m_displayTemplate = displayTemplate;
    m_sepH = layout.sepH;
    m_sepV = layout.sepV;
    updateMediaModel();
}

// Picks the item a panel shows. Items of the selected action come first, its media before its
// instructions, and only in a panel with the matching role. Otherwise the step media decide, so a
// panel without a fitting action item still shows its step content.
QSharedPointer<DGuiMedia> DMediaData::itemForSlot(const QSharedPointer<DMediaPanel> &panel) const
{
    if (!m_currentAction.isEmpty()) {
        const QSharedPointer<DGuiMedia> media = m_actionsMedia.value(m_currentAction);
        if (media && panel->hasRole(DMediaConstants::CePrAction))
            return media;
        const QSharedPointer<DGuiMedia> instructions = m_actionsInstructions.value(m_currentAction);
        if (instructions && panel->hasRole(DMediaConstants::CePrInstructions))
            return instructions;
    }
    for (const DMediaConstants::EnPanelRole role : panel->getPanelRoles()) {
        // Goes backwards, so of two step items with the same role the one added last is shown. The
        // role order of the panel ranks higher than the age of the items. linkMedia() keeps null
        // out of this list, so the items can be dereferenced.
        for (auto it = m_stepMedia.crbegin(); it != m_stepMedia.crend(); ++it) {
            if ((*it)->role() == role)
                return *it;
        }
    }
    return QSharedPointer<DGuiMedia>();
}

// Rebuilds both displayed models from the stored state, going through the slots in ascending
// order. A panel without an item is not shown. Must run after each change that should become
// visible, and it emits sigMediaChanged even when the outcome is the same.
void DMediaData::updateMediaModel()
{
    m_displayedPanels.clear();
    m_displayedMedia.clear();
    const int panelCount = DMediaConstants::getNbrOfPanelsOfTemplate(m_displayTemplate);
    QList<DMediaConstants::EnPanelRole> coveredRoles;

    for (int slot = DMediaConstants::CePdFirstPanel; slot <= DMediaConstants::CePdInstructionsPanel; ++slot) {
        const QSharedPointer<DMediaPanel> &panel = m_panels.at(slot);
        if (!panel)
            continue;
        const QSharedPointer<DGuiMedia> media = itemForSlot(panel);
        // Template slots depend on the current template, while option slots are shown whenever
        // they have an item, even with CeMdtNone.
        if (!media || !(isTemplateSlot(slot, panelCount) || slot > DMediaConstants::_CePdLastTemplatePanel))
            continue;
        // A panel is listed only if no earlier one covers the role of its item, but the item is
        // listed in either case. The two models can therefore differ in length and must not be
        // matched by index.
        if (!coveredRoles.contains(media->role())) {
            m_displayedPanels.append(panel);
            coveredRoles.append(panel->getPanelRoles());
        }
        media->setPanel(panel);
        // This runs again at each rebuild; without the unique connection, one change would be
        // reported once per rebuild.
        connect(media.data(), &DGuiMedia::sigMediaChanged, this, &DMediaData::sigMediaChanged, Qt::UniqueConnection);
        connect(panel.data(), &DMediaPanel::sigPanelChanged, this, &DMediaData::sigMediaChanged,
                Qt::UniqueConnection);
        m_displayedMedia.append(media);
    }
    emit sigMediaChanged();
}

void DMediaData::linkMedia(QSharedPointer<DGuiMedia> media)
{
    if (!media)
        return;
    // Both steps are needed: the call hands over the parameters known now, the connection brings
    // later changes.
    media->setStepParameters(m_stepParameters);
    connect(this, &DMediaData::sigStepParametersChanged, media.data(), &DGuiMedia::setStepParameters,
            Qt::UniqueConnection);
    m_stepMedia.append(media);
}

// Adds the items of an action unless the id already has them, so an existing item is not
// overwritten. The displayed models are not rebuilt here.
void DMediaData::addAction(const QString &actionId, const QVariantMap &actionMap)
{
    const auto store = [&](QMap<QString, QSharedPointer<DGuiMedia>> &items, QVariantMap map,
                           DMediaConstants::EnPanelRole role) {
        // A role given in the map wins; a missing one is filled in. An empty map stays empty, so
        // it does not turn into an item description that has nothing but a role.
        if (!map.isEmpty() && !map.contains(c_keyRole))
            map.insert(c_keyRole, DMediaConstants::roleToString(role));
        if (const QSharedPointer<DGuiMedia> item = DGuiMedia::fromMap(map, &m_panels, m_sequence))
            items.insert(actionId, item);
    };

    if (actionMap.contains(c_keyInstructions) && !m_actionsInstructions.contains(actionId)) {
        const QVariant value = actionMap.value(c_keyInstructions);
        QVariantMap map;
        // Instructions may also be a bare string: "Press start" becomes a text item with that
        // text, and the instructions role is added in store(). Media are accepted as a map only.
        if (value.type() == QVariant::Map)
            map = value.toMap();
        else if (value.type() == QVariant::String)
            map = QVariantMap { { c_keyType, DMediaConstants::C_MediaTypeText }, { c_keyText, value.toString() } };
        store(m_actionsInstructions, map, DMediaConstants::CePrInstructions);
    }
    if (actionMap.contains(c_keyMedia) && !m_actionsMedia.contains(actionId)) {
        const QVariant value = actionMap.value(c_keyMedia);
        if (value.type() == QVariant::Map)
            store(m_actionsMedia, value.toMap(), DMediaConstants::CePrAction);
    }
}

// An unknown id is ignored. An item on display stays in the displayed model until the next
// updateMediaModel().
void DMediaData::removeAction(const QString &actionId)
{
    m_actionsInstructions.remove(actionId);
    m_actionsMedia.remove(actionId);
}

void DMediaData::duplicateAction(const QString &actionId, const QString &newActionId)
{
    for (QMap<QString, QSharedPointer<DGuiMedia>> *items : { &m_actionsInstructions, &m_actionsMedia }) {
        // Stores a clone under the new id instead of sharing the pointer. An item already there is
        // replaced, and a missing source adds nothing.
        if (const QSharedPointer<DGuiMedia> item = items->value(actionId))
            items->insert(newActionId, item->clone());
    }
}

QSharedPointer<DGuiMedia> DMediaData::getActionInstructions(const QString &actionId) const
{
    return m_actionsInstructions.value(actionId);
}

QSharedPointer<DGuiMedia> DMediaData::getActionMedia(const QString &actionId) const
{
    return m_actionsMedia.value(actionId);
}

DGuiMedia *DMediaData::addDirectInstructions()
{
    return addDirectMedia(DMediaConstants::CePrInstructions, DMediaConstants::CeMtText);
}

DGuiMedia *DMediaData::addDirectTargetMedia()
{
    return addDirectMedia(DMediaConstants::CePrTarget, DMediaConstants::CeMtEmpty);
}

// Returns the item found for this role, or creates one. With nothing on display it takes the first
// slot and the full template; otherwise it takes the second slot and two rows, whatever the
// template was before. The returned pointer is owned by the step media list, so the caller must
// not delete it. It is null if creation fails.
DGuiMedia *DMediaData::addDirectMedia(DMediaConstants::EnPanelRole role, DMediaConstants::EnMediaType type)
{
    if (const QSharedPointer<DGuiMedia> shown = getMediaWithRole(role))
        return shown.data();

    const bool nothingShown = m_displayedMedia.length() == 0;
    const int slot = nothingShown ? DMediaConstants::CePdFirstPanel : DMediaConstants::CePdSecondPanel;
    const DMediaConstants::PanelRoles roles =
        DMediaConstants::PanelRoles(nothingShown ? DMediaConstants::CePrStep1 : DMediaConstants::CePrStep2) | role;
    const DMediaConstants::EnMediaDisplayTemplate displayTemplate =
        nothingShown ? DMediaConstants::CeMdtFull : DMediaConstants::CeMdtTwoRows;

    // A panel already in the slot stays the same object, but its former roles are replaced, not
    // extended.
    if (m_panels.at(slot))
        m_panels.at(slot)->setRoles(roles);
    else
        m_panels[slot] = DMediaPanel::createForRoles(roles);

    const QSharedPointer<DGuiMedia> media = DGuiMedia::fromMap(
        QVariantMap { { c_keyType, DMediaConstants::getTagFromType(type, QString()) },
                      { c_keyRole, DMediaConstants::roleToString(role) } },
        &m_panels, m_sequence);
    linkMedia(media);
    // Unavailable separators turn into 50 in updateTemplate(), so two rows get half the height
    // each: (0, 0, 100, 50) and (0, 50, 100, 50).
    updateTemplate(displayTemplate, DMediaConstants::C_sepUnavailable, DMediaConstants::C_sepUnavailable);
    return media.data();
}

// Copies panels and step media as new objects, so the two steps do not share them. Items of
// actions are not copied, and those already here remain.
void DMediaData::copyFrom(DMediaData *other)
{
    // A copy of itself would empty the step media before reading them.
    if (!other || other == this)
        return;
    for (int slot = 0; slot < m_panels.size(); ++slot) {
        const QSharedPointer<DMediaPanel> &source = other->m_panels.at(slot);
        // Empty slots are copied as well, so a panel that the source does not have disappears
        // here.
        m_panels[slot] = source ? DMediaPanel::createFromOther(source) : QSharedPointer<DMediaPanel>();
    }
    m_stepMedia.clear();
    for (const QSharedPointer<DGuiMedia> &media : qAsConst(other->m_stepMedia)) {
        const QSharedPointer<DGuiMedia> copy = DGuiMedia::createFromOther(media);
        // The copy must refer to the panels of this object, since those of the source can be
        // destroyed earlier.
        copy->setPanelsModel(&m_panels);
        linkMedia(copy);
    }
    // Assigned directly, without updateTemplate(), so no frames are computed; the copied panels
    // are shown as createFromOther() made them.
    m_displayTemplate = other->m_displayTemplate;
    m_sepH = other->m_sepH;
    m_sepV = other->m_sepV;
    updateMediaModel();
}

// Takes over the editor's result. Unlike copyFrom(), it shares the given panels and items instead
// of copying them, then applies template and separators.
void DMediaData::updateAllMedia(PanelList panels, OLM_DGuiMedia *mediaList, int sepH, int sepV,
                                DMediaConstants::EnMediaDisplayTemplate displayTemplate)
{
    if (!mediaList) {
        D_LOG(critical) << "DMediaData::updateAllMedia: mediaList is null";
        return;
    }
    // The vector object stays where it is: the items keep its address.
    panels.resize(DMediaConstants::_CePdNbr);
    // After the swap the parameter holds the former panels and releases them on return.
    m_panels.swap(panels);
    m_stepMedia.clear();
    // The items come from the editor's working copy and still know its
    // panel list, which dies with that copy: from now on they are ours.
    for (const QSharedPointer<DGuiMedia> &media : qAsConst(mediaList->m_items)) {
        if (media)
            media->setPanelsModel(&m_panels);
        // Null entries are passed on as well; linkMedia() ignores them.
        linkMedia(media);
    }
    updateTemplate(displayTemplate, sepH, sepV);
}

const DMediaData::PanelList &DMediaData::panels() const
{
    return m_panels;
}

// Points to a member, so it stays valid as long as this object lives, while the content changes
// with each updateMediaModel().
OLM_DMediaPanel *DMediaData::displayedPanels()
{
    return &m_displayedPanels;
}

OLM_DGuiMedia *DMediaData::displayedMedia()
{
    return &m_displayedMedia;
}

const QList<QSharedPointer<DGuiMedia>> &DMediaData::stepMedia() const
{
    return m_stepMedia;
}

Sequence *DMediaData::sequence() const
{
    return m_sequence;
}

DMediaConstants::EnMediaDisplayTemplate DMediaData::displayTemplate() const
{
    return m_displayTemplate;
}

// C_sepUnavailable when the template last applied has no separator in this direction.
int DMediaData::sepH() const
{
    return m_sepH;
}

int DMediaData::sepV() const
{
    return m_sepV;
}
