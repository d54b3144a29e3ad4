#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>

namespace StationTest {

/*!
 * Makes \a component, with \a properties set at creation, into an item
 * that fills \a window, and shows the window. The item belongs to the
 * caller (C++ ownership) and is parented to the window's content. Null,
 * with a warning, when the item cannot be made.
 */
inline QQuickItem *showInWindow(QQmlComponent &component, QQuickWindow &window, const QVariantMap &properties = {})
{
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The page's window was not shown");
    return item;
}

} // namespace StationTest
