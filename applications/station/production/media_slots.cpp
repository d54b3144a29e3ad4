/*
 * Places media panels into slots according to their roles, then picks one media for each panel
 * shown. assignSlots() fills the slot list that buildMediaList() walks, so it has to run first.
 * The roles on the shared panels connect the functions: buildMediaList() may add a role to a
 * panel, takeRolesFromOthers() removes the changed panel's roles from the others, and
 * disabledRoleIndexes() reports those held by panels other than the focused one.
 */
#include <station/production/media_slots.h>

#include <algorithm>

namespace MediaSlots {

namespace {

using C = DMediaConstants;

constexpr int c_noSlot = -1;

//! The last slot whose panel has \a role, else \a fallback.
int slotOfOption(const PanelSlots &slotList, C::EnPanelRole role, int fallback)
{
    // Searched from the end: if slots 1 and 4 both have the role, 4 is returned.
    for (int slot = slotList.size() - 1; slot >= 0; --slot) {
        if (slotList.at(slot) && slotList.at(slot)->hasRole(role))
            return slot;
    }
    return fallback;
}

// Compares the media's own role(), not the roles of its panel. The latest match wins, and a null
// pointer means none.
QSharedPointer<DGuiMedia> lastWithRole(const MediaList &media, C::EnPanelRole role)
{
    const auto found = std::find_if(media.crbegin(), media.crend(), [role](const QSharedPointer<DGuiMedia> &item) {
        return item && item->role() == role;
    });
    return found == media.crend() ? QSharedPointer<DGuiMedia>() : *found;
}

} // namespace

// The list must already be long enough for every slot constant used here, since it is indexed but
// not grown. Panels are handled in order and the first to claim a slot keeps it. The result holds
// indexes into panels, not slots.
QList<int> assignSlots(PanelSlots &slotList, const QList<QSharedPointer<DMediaPanel>> &panels)
{
    QList<int> invalidRows;
    for (int row = 0; row < panels.size(); ++row) {
        const QSharedPointer<DMediaPanel> &panel = panels.at(row);
        if (!panel)
            continue;
        QList<C::EnPanelRole> roles = panel->getPanelRoles();
        // A panel without roles is treated as undefined, so its row is reported instead of being
        // passed over silently.
        if (roles.isEmpty())
            roles.append(C::CePrUndefined);

        int slot = c_noSlot;
        for (const C::EnPanelRole role : qAsConst(roles)) {
            switch (role) {
            case C::CePrStep1:
                slot = C::CePdFirstPanel;
                break;
            case C::CePrStep2:
                slot = C::CePdSecondPanel;
                break;
            case C::CePrStep3:
                slot = C::CePdThirdPanel;
                break;
            case C::CePrAction:
                // An option role goes to the slot of a panel that already has it, and to its usual
                // slot otherwise. Panels placed by earlier rows therefore influence later ones.
                slot = slotOfOption(slotList, role, C::CePdActionPanel);
                break;
            case C::CePrInstructions:
                slot = slotOfOption(slotList, role, C::CePdInstructionsPanel);
                break;
            case C::CePrTarget:
                slot = slotOfOption(slotList, role, C::CePdFirstPanel);
                break;
            case C::CePrUndefined:
            case C::CePrStepMask:
            case C::CePrOptionMask:
                // This break leaves only the switch: the next role is still tried, so a row
                // reported here can get a slot all the same.
                invalidRows.append(row);
                break;
            default:
                break;
            }
            if (slot != c_noSlot)
                break;
        }
        // An occupied slot is not overwritten. A second panel with an option role that a placed
        // panel already has is thus left out.
        if (slot != c_noSlot && !slotList.at(slot))
            slotList[slot] = panel;
    }
    return invalidRows;
}

bool hasRole(const PanelSlots &slotList, C::EnPanelRole role)
{
    return std::any_of(slotList.cbegin(), slotList.cend(), [role](const QSharedPointer<DMediaPanel> &panel) {
        return panel && panel->hasRole(role);
    });
}

// Each panel contributes at most one media, even when it sits in several slots. A media comes from
// the current list, then the stored one, then the default of the panel's first role.
MediaListBuild buildMediaList(PanelSlots &slotList, int displayTemplate, const MediaList &current,
                              const MediaList &stored, Sequence *sequence)
{
    MediaListBuild build;
    const int templatePanels = C::getNbrOfPanelsOfTemplate(C::EnMediaDisplayTemplate(displayTemplate));
    QList<const DMediaPanel *> usedPanels;
    bool targetSeen = false;
    bool instructionsSeen = false;
    QSharedPointer<DGuiMedia> textCandidate;

    for (int slot = 0; slot < slotList.size(); ++slot) {
        const QSharedPointer<DMediaPanel> panel = slotList.at(slot);
        if (!panel || usedPanels.contains(panel.data()))
            continue;

        const QList<C::EnPanelRole> roles = panel->getPanelRoles();
        QSharedPointer<DGuiMedia> media;
        // The role order outranks the list order: a stored media for the first role is taken
        // before a current one for the second.
        for (const C::EnPanelRole role : roles) {
            media = lastWithRole(current, role);
            if (!media)
                media = lastWithRole(stored, role);
            if (media)
                break;
        }
        if (!media) {
            const C::EnPanelRole firstRole = roles.isEmpty() ? C::CePrUndefined : roles.constFirst();
            media = DGuiMedia::fromMap(C::getDefaultPanelOfRole(firstRole), &slotList, sequence);
            if (!media) {
                build.failedSlots.append(slot);
                continue;
            }
        }

        // With a template of two panels, slots 0 and 1 pass the first test, and slots beyond the
        // template panels pass the second under any template. As this comes after the lookup,
        // failedSlots can also name a slot that is not shown.
        const bool shown = slot < templatePanels || slot > C::_CePdLastTemplatePanel;
        if (!shown)
            continue;
        // A media is drawn in the frame of its panel: it follows the panel that shows it.
        media->setPanel(panel);
        build.media.append(media);
        // Noted only once shown, so a panel skipped in a hidden slot can still appear through a
        // later one.
        usedPanels.append(panel.data());
        // A panel with both roles counts as the target only.
        if (panel->hasRole(C::CePrTarget))
            targetSeen = true;
        else if (panel->hasRole(C::CePrInstructions))
            instructionsSeen = true;
        if (!textCandidate && media->hasText())
            textCandidate = media;
    }

    if (!build.media.isEmpty()) {
        // At most one role is added per call. A text without an instructions panel comes first;
        // the target role is considered only when that case does not apply, and goes to the panel
        // of the first media.
        if (textCandidate && !instructionsSeen) {
            if (const QSharedPointer<DMediaPanel> panel = textCandidate->panel())
                panel->setRole(C::CePrInstructions, true);
        } else if (!targetSeen) {
            if (const QSharedPointer<DMediaPanel> panel = build.media.constFirst()->panel())
                panel->setRole(C::CePrTarget, true);
        }
    }
    return build;
}

void takeRolesFromOthers(const PanelSlots &slotList, const DMediaPanel *changed)
{
    const bool inSlots = std::any_of(slotList.cbegin(), slotList.cend(), [changed](const QSharedPointer<DMediaPanel> &panel) {
        return panel.data() == changed;
    });
    // The null test is needed besides the search: a null argument would match an empty slot.
    if (!changed || !inSlots)
        return;
    // Taken before any change, so handlers that run during the loop cannot alter which roles are
    // removed.
    const QList<C::EnPanelRole> roles = changed->getPanelRoles();
    // Copies: taking a role away signals the other panel, whose own handler may run meanwhile.
    const PanelSlots panels = slotList;
    for (const QSharedPointer<DMediaPanel> &panel : panels) {
        if (!panel || panel.data() == changed)
            continue;
        for (const C::EnPanelRole role : roles) {
            // setRole() is called only where the role is present, so panels without it are not
            // touched.
            if (panel->hasRole(role))
                panel->setRole(role, false);
        }
    }
}

// Without a focused media, or when it has no panel, no role is exempt and all roles in use are
// returned. An index appears more than once when several media share a panel or a role.
QList<int> disabledRoleIndexes(const MediaList &media, const DGuiMedia *focused)
{
    const QSharedPointer<DMediaPanel> focusedPanel = focused ? focused->panel() : QSharedPointer<DMediaPanel>();
    const QList<C::EnPanelRole> ownRoles = focusedPanel ? focusedPanel->getPanelRoles() : QList<C::EnPanelRole>();
    QList<int> indexes;
    for (const QSharedPointer<DGuiMedia> &item : media) {
        const QSharedPointer<DMediaPanel> panel = item ? item->panel() : QSharedPointer<DMediaPanel>();
        if (!panel)
            continue;
        for (const C::EnPanelRole role : panel->getPanelRoles()) {
            if (!ownRoles.contains(role))
                indexes.append(C::getIndexOfModelRole(role));
        }
    }
    return indexes;
}

} // namespace MediaSlots
