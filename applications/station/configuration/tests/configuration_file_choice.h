#pragma once

#include <test_support/quick_item_search.h>
#include <test_support/tree_paths.h>

#include <QFileInfo>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace ConfigurationTest {

/*!
 * Plays an operator choosing \a fullPath with the file selector \a selector
 * (a UiFileSelector of a page): the selector browses through the QML
 * tests' fake file browser, \a click presses its choose button, and the
 * browser reports the file as the station's browser does. True when the
 * choice reached the selector.
 *
 * The test program defines STATION_QML_TEST_FOLDER, the folder of that fake
 * in the checkout.
 */
inline bool chooseFile(
    QQuickItem *selector, const QString &fullPath, const std::function<bool(QQuickItem *)> &click)
{
    if (!selector)
        return false;
    selector->setProperty("fileBrowserSource",
        QUrl::fromLocalFile(
            StationTest::sourcePath(QStringLiteral(STATION_QML_TEST_FOLDER "/FakeFileBrowserPanel.qml"))));
    if (!click(StationTest::findVisualItem(selector, QStringLiteral("chooseButton"))))
        return false;
    auto *browser = selector->property("fileBrowser").value<QObject *>();
    if (!browser)
        return false;
    const QFileInfo file(fullPath);
    const QVariantMap chosen { { QStringLiteral("fFPth"), fullPath }, { QStringLiteral("name"), file.fileName() },
        { QStringLiteral("fPath"), file.path() } };
    return QMetaObject::invokeMethod(browser, "selectionDone", Q_ARG(QVariant, chosen));
}

} // namespace ConfigurationTest
