#pragma once

#include <QByteArray>
#include <QJsonObject>

class QQuickWindow;

/*!
 * What a Qt Quick window shows a person, read for the UI automation
 * channel: every text that can be seen with where it is drawn, the opaque
 * areas that may hide what lies below them, and the window as a PNG.
 *
 * Texts: every visible item with the text, input or edit behaviour of
 * Qt Quick (labels, fields and areas included) whose text is not blank,
 * whose colour is not transparent and whose own opacity times its
 * ancestors' is not nearly 0. For each one, in window coordinates:
 *
 * | key          | value                                                          |
 * |--------------|----------------------------------------------------------------|
 * | "text"       | the text as set (rich text keeps its tags)                     |
 * | "kind"       | "text", "input" or "edit"                                      |
 * | "rect"       | [x, y, width, height] where the glyphs are drawn, after padding and alignment, from the top of an accented capital to the bottom of a descender |
 * | "box"        | the item's own rectangle                                       |
 * | "clip"       | the intersection of the window and of every clipping ancestor that does not scroll |
 * | "scrollClip" | the intersection of the clipping ancestors that scroll (flickables whose content is larger than they are); absent when none |
 * | "truncated"  | true when the item elided the text or dropped lines            |
 * | "naturalWidth" | the width the whole text would take on one line             |
 * | "order"      | the paint order: a text or cover of a higher order is drawn over lower ones |
 * | "path"       | the object names of the item and its named ancestors, outermost first, joined by "/"; a popup's item is named by its popup |
 * | "enabled"    | whether the item is enabled, its ancestors too                 |
 * | "glyph"      | for the face of an icon of the glyph font, the icon's name ("icon-cancel") |
 *
 * Covers: every visible rectangle whose colour and effective opacity are
 * both fully opaque, as {"rect": […], "order": n, "color": "#rrggbb"}; a text is hidden where a
 * cover of a higher order lies over it.
 *
 * Controls: every visible item a person clicks (it takes the left mouse
 * button; popups' items, the overlay and scrolling areas are layers, not
 * controls) with some part inside its clips, as "rect", "clip",
 * "scrollClip", "order", "path", "type" (its class) and "enabled". For an
 * enabled one, besides: when a press in the
 * middle of that part would reach another item (neither the control, nor
 * inside it, nor around it), "hitPath" and "hitRect" name that item and
 * "hitLayer" tells whether it is a layer (or in another popup than the
 * control's). "coveredBy" ({"path", "rect", "type"}) names the topmost
 * filled rectangle or picture drawn over a part of it at least 8 pixels
 * each way, that is not the control's own (its parent's); "overlaps" lists
 * the controls drawn after it ({"path", "rect"}) that share a part of it at
 * least 4 pixels each way without one holding the other.
 *
 * Lists: every visible list or grid view, as "rect", "clip", "scrollClip",
 * "order", "path", "count" (its rows) and "header" (the rectangle of its
 * header, when it shows one).
 *
 * Popups: every open popup, as "rect" (its item), "order", "name" (the
 * popup's object name), "modal", "dim" and "path".
 */
class UiScreenSurvey
{
public:
    explicit UiScreenSurvey(QQuickWindow *window)
        : m_window(window)
    {
    }

    //! {"size": [w, h], "texts": […], "covers": […]}.
    QJsonObject survey() const;

    //! The window as it is drawn now, as a PNG; empty when it cannot be grabbed.
    QByteArray png() const;

private:
    QQuickWindow *m_window;
};
