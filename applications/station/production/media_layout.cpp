/*
 * Computes the frames of a media area in whole percent, from a display template and its separators
 * or from a drag, and builds the two default media maps. The functions keep no state and return
 * new values, so they can be called in any order. The template functions switch on or compare the
 * same enumeration and have to change together when a template is added. Edits rely on QRect's
 * inclusive edges: a full-width frame runs from 0 to 99.
 */
#include <station/production/media_layout.h>

#include <QtGlobal>

#include <algorithm>

namespace MediaLayout {

namespace {

using C = DMediaConstants;

constexpr int c_centre = 50;
// QRect::right() and bottom() name the last percent inside the frame, so the limit is one below
// the full size.
constexpr int c_lastPercent = C::C_posMaxValue - 1;
// The smallest frame keeps ten whole percent: edges 9 apart.
constexpr int c_minEdgeGap = C::C_sepMinValue - 1;

int separatorOrCentre(int value)
{
    // The marker is tested before clamping, which would otherwise turn -1000 into the lower limit
    // of 10 instead of the centre.
    return value == C::C_sepUnavailable ? c_centre : C::limitSeparatorValue(value);
}

QVariantMap mediaMap(const QString &type, const QRect &frame, const QString &roles, const QString &role)
{
    return QVariantMap { { QStringLiteral("type"), type },
                         { QStringLiteral("x"), frame.x() },
                         { QStringLiteral("y"), frame.y() },
                         { QStringLiteral("width"), frame.width() },
                         { QStringLiteral("height"), frame.height() },
                         { QStringLiteral("opacity"), 100 },
                         { QStringLiteral("roles"), roles },
                         { QStringLiteral("role"), role } };
}

} // namespace

// The frames of a template tile the area without gap or overlap, because each neighbour starts at
// d or e and takes the rest up to 100. For CeMdtOneRowOnTop with h 30 and v -1000, d is 30 and e
// is 50: the frames are (0, 0, 100, 50), (0, 50, 30, 50) and (30, 50, 70, 50), and the left-right
// handle sits at (50 + 100) / 2 = 75.
TemplateGeometry templateGeometry(int displayTemplate, int h, int v)
{
    const int d = separatorOrCentre(h);
    const int e = separatorOrCentre(v);
    TemplateGeometry geometry;
    QVector<QRect> &f = geometry.frames;

    switch (displayTemplate) {
    case C::CeMdtFull:
        f[0] = QRect(0, 0, 100, 100);
        break;
    case C::CeMdtTwoColumns:
        f[0] = QRect(0, 0, d, 100);
        f[1] = QRect(d, 0, 100 - d, 100);
        geometry.horizSepPos = d;
        geometry.horizSepHandle = c_centre;
        break;
    case C::CeMdtTwoRows:
        f[0] = QRect(0, 0, 100, e);
        f[1] = QRect(0, e, 100, 100 - e);
        geometry.vertiSepPos = e;
        geometry.vertiSepHandle = c_centre;
        break;
    case C::CeMdtOneColumnLeft:
        f[0] = QRect(0, 0, d, 100);
        f[1] = QRect(d, 0, 100 - d, e);
        f[2] = QRect(d, e, 100 - d, 100 - e);
        // f refers to geometry's own frames. The braces first build a complete temporary with a
        // copy of them, so the assignment does not lose them. The values follow the member order
        // of TemplateGeometry. The top-bottom separator spans only d to 100, so its handle sits
        // midway: 70 for d = 40.
        geometry = { f, d, c_centre, e, (d + 100) / 2 };
        break;
    case C::CeMdtOneColumnRight:
        // The full-height column is slot 1, on the right; slots 0 and 2 stack on the left.
        f[0] = QRect(0, 0, d, e);
        f[1] = QRect(d, 0, 100 - d, 100);
        f[2] = QRect(0, e, d, 100 - e);
        // Here the top-bottom separator spans 0 to d, so its handle is at half of d, rounded down.
        geometry = { f, d, c_centre, e, d / 2 };
        break;
    case C::CeMdtOneRowOnTop:
        f[0] = QRect(0, 0, 100, e);
        f[1] = QRect(0, e, d, 100 - e);
        f[2] = QRect(d, e, 100 - d, 100 - e);
        geometry = { f, d, (e + 100) / 2, e, c_centre };
        break;
    case C::CeMdtOneRowOnBottom:
        f[0] = QRect(0, 0, d, e);
        f[1] = QRect(d, 0, 100 - d, e);
        f[2] = QRect(0, e, 100, 100 - e);
        geometry = { f, d, e / 2, e, c_centre };
        break;
    default:
        break;
    }
    return geometry;
}

// Must list the same slots that templateGeometry() gives a frame.
QList<int> usedSlots(int displayTemplate)
{
    switch (displayTemplate) {
    case C::CeMdtFull:
        return { C::CePdFirstPanel };
    case C::CeMdtTwoColumns:
    case C::CeMdtTwoRows:
        return { C::CePdFirstPanel, C::CePdSecondPanel };
    case C::CeMdtOneColumnLeft:
    case C::CeMdtOneColumnRight:
    case C::CeMdtOneRowOnTop:
    case C::CeMdtOneRowOnBottom:
        return { C::CePdFirstPanel, C::CePdSecondPanel, C::CePdThirdPanel };
    default:
        return {};
    }
}

// Relies on the order of the enumerators: everything from CeMdtOneColumnLeft upwards counts,
// except _CeMdtNbr itself. A new template's place in the enumeration therefore decides the answer.
bool hasHorizontalSeparator(int displayTemplate)
{
    return displayTemplate == C::CeMdtTwoColumns
        || (displayTemplate >= C::CeMdtOneColumnLeft && displayTemplate != C::_CeMdtNbr);
}

bool hasVerticalSeparator(int displayTemplate)
{
    return displayTemplate > C::CeMdtTwoColumns && displayTemplate != C::_CeMdtNbr;
}

QRect movedFrame(const QRect &frame, int dx, int dy)
{
    // A frame 30 wide at 60, moved by 20, would start at 80 and is held at 100 - 30 = 70. The
    // lower bound is applied last, so a frame larger than the area starts at 0.
    const int left = std::max(0, std::min(frame.left() + dx, C::C_posMaxValue - frame.width()));
    const int top = std::max(0, std::min(frame.top() + dy, C::C_posMaxValue - frame.height()));
    return QRect(left, top, frame.width(), frame.height());
}

// A frame at 20 with width 30 has its right edge at 49. Dragging the left edge by 40 asks for 60,
// but 49 - 9 = 40 is the limit, which leaves the width at 10.
QRect resizedFrame(const QRect &frame, Edge edge, int delta)
{
    int left = frame.left();
    int top = frame.top();
    int right = frame.right();
    int bottom = frame.bottom();

    switch (edge) {
    case Edge::Left:
        left = std::max(0, std::min(C::limitPanelPosValue(left + delta), right - c_minEdgeGap));
        // Staying inside the area is applied after the minimum size and wins over it: with the
        // right edge at 5 the gap would ask for -4, and the edge stops at 0.
        break;
    case Edge::Top:
        top = std::max(0, std::min(C::limitPanelPosValue(top + delta), bottom - c_minEdgeGap));
        break;
    case Edge::Right:
        right = std::min(c_lastPercent, std::max(C::limitPanelDimValue(right + delta), left + c_minEdgeGap));
        break;
    case Edge::Bottom:
        bottom = std::min(c_lastPercent, std::max(C::limitPanelDimValue(bottom + delta), top + c_minEdgeGap));
        break;
    }
    // Built from the two inclusive corners, so the edges that were not dragged come back
    // unchanged.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The direction does not matter: 5 and -5 both give 20. A drag of 1 gives 10 rather than 4, and
// one of 30 gives 100 rather than 120.
int dragOpacity(int dx)
{
    return qBound(C::C_sepMinValue, 4 * std::abs(dx), C::C_posMaxValue);
}

QVariantMap defaultPictureMedia()
{
    return mediaMap(C::C_MediaTypeImage, QRect(0, 0, 100, C::C_defInstrSepVPos),
                    C::C_PanelRoleFirst + C::C_PanelRoleTarget, C::C_PanelRoleFirst);
}

// Starts at the ordinate where defaultPictureMedia() ends, so the two fill the area together
// whatever the shared constant is.
QVariantMap defaultInstructionsMedia()
{
    QVariantMap media = mediaMap(C::C_MediaTypeText,
                                 QRect(0, C::C_defInstrSepVPos, 100, C::C_posMaxValue - C::C_defInstrSepVPos),
                                 C::C_PanelRoleSecond + C::C_PanelRoleInstru, C::C_PanelRoleSecond);
    media.insert(QStringLiteral("size"), 50);
    media.insert(QStringLiteral("dark"), false);
    return media;
}

} // namespace MediaLayout
