#pragma once

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>

namespace StationTest {

/*!
 * Makes the page item of \a component, with \a properties set at
 * creation, fills \a window with it and shows the window. The caller owns
 * the page (C++ ownership), which goes before the window. Null, with a
 * warning, when the component does not make an item.
 */
inline QQuickItem *showPageInWindow(QQmlComponent &component, QQuickWindow &window, const QVariantMap &properties = {})
{
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *page = qobject_cast<QQuickItem *>(object);
    if (!page) {
        qWarning("%s", qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The page's window was not shown");
    return page;
}

} // namespace StationTest
