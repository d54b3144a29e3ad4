#pragma once

#include <QString>
#include <QVariantList>

class QQuickItem;

namespace StationApplication {

/*!
 * The one-line picture of a QML item that the screens ask for while their
 * layout is studied:
 *
 *     [-- ITEM --] : <objectName> {<x>, <y> - <width> x <height> - <opacity> - visible[, color = <color>]} : <values…>
 *
 * Coordinates and sizes have one decimal, the opacity three; "hidden"
 * stands for an item that is not visible; the colour part appears for an
 * item with a "color" property; each value follows after a space. A null
 * item is reported and gives an empty text.
 */
QString formatItemTrace(const QQuickItem *item, const QVariantList &values);

} // namespace StationApplication
