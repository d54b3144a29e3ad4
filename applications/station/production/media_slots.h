#pragma once

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_panel.h>

#include <QList>
#include <QSharedPointer>

class Sequence;

/*!
 * The five panel slots of a step's media layout and the media drawn in
 * them: which slot a panel takes, which media each slot shows, and how a
 * role stays with one panel.
 *
 * Slots 0 to 2 hold the template panels, slot 3 the floating action panel
 * and slot 4 the floating instructions panel (DMediaConstants::EnPanelDestination).
 * The functions change the panels and media they are given and log
 * nothing: they report what failed, and the back-end that calls them says
 * it.
 */
namespace MediaSlots {

using PanelSlots = DGuiMedia::PanelList;
using MediaList = QList<QSharedPointer<DGuiMedia>>;

/*!
 * Places each panel of \a panels, in order, into the slot its roles choose
 * (the first role that decides, in ascending flag order): a step role its
 * own slot; the action, instructions or target role the slot of the last
 * panel placed with that role, else slot 3, 4 or 0. A panel aiming at a
 * taken slot is dropped. Returns the rows of the panels that met an
 * invalid role (no role at all counts as one), once per meeting.
 */
QList<int> assignSlots(PanelSlots &slotList, const QList<QSharedPointer<DMediaPanel>> &panels);

//! Whether a panel of \a slotList has \a role.
bool hasRole(const PanelSlots &slotList, DMediaConstants::EnPanelRole role);

//! What building the media list gave.
struct MediaListBuild
{
    //! One media per panel shown, in slot order.
    MediaList media;
    //! The slots whose panel got no media (none found and none could be made).
    QList<int> failedSlots;
};

/*!
 * The media to draw for the panels of \a slotList under \a displayTemplate.
 *
 * For each slot's panel, its roles are tried in ascending order: the last
 * media of \a current with that role, else the last of \a stored; a panel
 * that finds none gets a new media made from the default panel of its first
 * role, with \a sequence. Each media is bound to the panel it is drawn in.
 * Template panels beyond the template's count are left out; the floating
 * slots always count.
 *
 * When no shown panel has the instructions role and a shown media has a
 * text, the panel of the first such media takes the role; otherwise, when
 * no shown panel has the target role, the first shown panel takes it.
 * \a slotList must stay where it is: the media made keep its address.
 */
MediaListBuild buildMediaList(PanelSlots &slotList, int displayTemplate, const MediaList &current,
                              const MediaList &stored, Sequence *sequence);

/*!
 * Takes the roles of \a changed away from every other panel of \a slotList
 * that has them. Nothing when \a changed is not in \a slotList.
 */
void takeRolesFromOthers(const PanelSlots &slotList, const DMediaPanel *changed);

/*!
 * The role indexes of the media constants' roles list that another panel
 * holds: the roles of the panels of \a media, in list order, without those of
 * \a focused's own panel (every role when there is no focused media).
 * An index repeats when two panels share a role.
 */
QList<int> disabledRoleIndexes(const MediaList &media, const DGuiMedia *focused);

} // namespace MediaSlots
