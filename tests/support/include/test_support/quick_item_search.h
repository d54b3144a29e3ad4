#pragma once

#include <QQuickItem>
#include <QString>

namespace StationTest {

/*!
 * The first item named \a name among \a item and its visual descendants,
 * depth first; null when there is none. It walks the visual tree, so it
 * also finds the items of loaders and stack views, which have no QObject
 * parent there.
 */
inline QQuickItem *findVisualItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisualItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace StationTest
