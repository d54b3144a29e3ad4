#pragma once

#include <sequencer/media/d_media_constants.h>

#include <QList>
#include <QRect>
#include <QVariantMap>
#include <QVector>

/*!
 * The geometry of a step's media area, as pure functions: the frames that a
 * display template and its two separators give the three template panels,
 * the positions of the separator handles, the edits of a floating panel's
 * frame, and the two media of the default layout.
 *
 * Every value is a whole percentage of the media area (0 to 100, origin top
 * left); DMediaConstants::C_sepUnavailable (-1000) marks a separator that a
 * template does not have.
 */
namespace MediaLayout {

//! What one template with its separators gives the media area.
struct TemplateGeometry
{
    //! The frames of slots 0 to 2; a null rectangle for a slot that the template does not use.
    QVector<QRect> frames = QVector<QRect>(3);
    //! Abscissa of the separator between left and right panels, or -1000.
    int horizSepPos = DMediaConstants::C_sepUnavailable;
    //! Ordinate of that separator's handle, or -1000.
    int horizSepHandle = DMediaConstants::C_sepUnavailable;
    //! Ordinate of the separator between top and bottom panels, or -1000.
    int vertiSepPos = DMediaConstants::C_sepUnavailable;
    //! Abscissa of that separator's handle, or -1000.
    int vertiSepHandle = DMediaConstants::C_sepUnavailable;
};

/*!
 * The geometry of \a displayTemplate with the separators \a h (left-right)
 * and \a v (top-bottom). A separator of -1000 enters at 50; any other value
 * is clamped to 10…90. CeMdtNone and any value outside the templates give no
 * frame and no separator.
 */
TemplateGeometry templateGeometry(int displayTemplate, int h, int v);

//! The template slots (0 to 2) that \a displayTemplate fills.
QList<int> usedSlots(int displayTemplate);

//! Whether \a displayTemplate has a separator between left and right panels (any value above 8 counts).
bool hasHorizontalSeparator(int displayTemplate);
//! Whether \a displayTemplate has a separator between top and bottom panels.
bool hasVerticalSeparator(int displayTemplate);

//! The edge of a frame that a resize drags.
enum class Edge { Left, Right, Top, Bottom };

/*!
 * \a frame moved by (\a dx, \a dy) and kept whole inside the media area;
 * its size does not change.
 */
QRect movedFrame(const QRect &frame, int dx, int dy);

/*!
 * \a frame with its \a edge dragged by \a delta. The left and top edges stay
 * within 0…90 and the right and bottom edges within 10…99, and the frame
 * keeps a width and a height of at least 10: a left edge dragged past the
 * right one stops 9 short of it, and so on. The opposite edge never moves.
 */
QRect resizedFrame(const QRect &frame, Edge edge, int delta);

//! The opacity that a horizontal drag of \a dx percent gives: four times its length, within 10…100.
int dragOpacity(int dx);

//! The picture of the default layout: step panel 1 with the target role on the top 85 %.
QVariantMap defaultPictureMedia();
//! The instructions of the default layout: step panel 2, text of size 50 on the bottom 15 %.
QVariantMap defaultInstructionsMedia();

} // namespace MediaLayout
