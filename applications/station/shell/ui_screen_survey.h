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
 * | "path"       | the object names of the item and its named ancestors, outermost first, joined by "/" |
 *
 * Covers: every visible rectangle whose colour and effective opacity are
 * both fully opaque, as {"rect": […], "order": n, "color": "#rrggbb"}; a text is hidden where a
 * cover of a higher order lies over it.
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
