#pragma once

#include <QObject>
#include <QSharedPointer>

/*!
 * Hands \a object, a child of its QObject parent, to shared owners.
 *
 * The object keeps its parent, so it is named after it, finds its thread
 * and moves with it; but only its last shared owner deletes it. A parent
 * destroyed while shared owners remain lets go of the object instead of
 * deleting it under them.
 */
template<typename T>
QSharedPointer<T> makeSharedChild(T *object)
{
    if (QObject *parent = object->parent()) {
        // destroyed() comes before the parent deletes its children.
        QObject::connect(parent, &QObject::destroyed, object, [object] { object->setParent(nullptr); },
                         Qt::DirectConnection);
    }
    return QSharedPointer<T>(object);
}
