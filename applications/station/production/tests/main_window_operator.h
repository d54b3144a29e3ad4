#pragma once

#include <station/production/tests/panel_station.h>

#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace PanelTest {

/*!
 * The operator at the program's own main window ("qrc:/main.qml" in the
 * station's engine): finds the items by their object names, clicks their
 * middles and types keys into the window, as a person does.
 */
class MainWindowOperator
{
public:
    explicit MainWindowOperator(PanelStation &station)
        : m_station(station)
    {
    }

    //! Loads the main window; true once it is shown.
    bool showMainWindow()
    {
        m_station.engine().load(QUrl(QStringLiteral("qrc:/main.qml")));
        return window() && QTest::qWaitForWindowExposed(window());
    }

    QQuickWindow *window() const
    {
        const QList<QObject *> roots = m_station.engine().rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
    }

    //! The item named \a name anywhere in the main window, popups included.
    QQuickItem *item(const QString &name) const
    {
        QQuickWindow *shown = window();
        return shown ? StationTest::findVisualItem(shown->contentItem(), name) : nullptr;
    }

    //! The item named \a name below the item named \a within.
    QQuickItem *itemIn(const QString &within, const QString &name) const
    {
        return StationTest::findVisualItem(item(within), name);
    }

    //! Whether the item named \a name is shown.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }

    //! Whether the page stack moves a page in or out.
    bool pagesMoving() const
    {
        QQuickItem *stack = item(QStringLiteral("pageStack"));
        return stack && stack->property("busy").toBool();
    }

    //! Waits until the production page is shown and in its place.
    bool waitForRunPage()
    {
        return StationTest::waitUntil([this] { return shown(QStringLiteral("ProductionPage")) && !pagesMoving(); });
    }

    //! A left click in the middle of \a target, once it is shown and enabled.
    bool click(QQuickItem *target)
    {
        if (!target || !StationTest::waitUntil([target] { return target->isVisible() && target->isEnabled(); }))
            return false;
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre);
        return true;
    }

    //! Types \a text into \a field, touching it first unless it has the focus already.
    bool type(QQuickItem *field, const QString &text)
    {
        if (!field || !StationTest::waitUntil([field] { return field->isVisible() && field->isEnabled(); }))
            return false;
        if (!field->hasActiveFocus() && !click(field))
            return false;
        if (!StationTest::waitUntil([field] { return field->hasActiveFocus(); }))
            return false;
        for (const QChar character : text)
            QTest::keyClick(window(), char(character.unicode()));
        return true;
    }

    void key(Qt::Key key) { QTest::keyClick(window(), key); }

    //! Logs in with the badge number \a number on the login panel, which shows while nobody is logged in.
    bool logIn(const QString &number)
    {
        QObject *loginPopup = window() ? window()->findChild<QObject *>(QStringLiteral("loginPopup")) : nullptr;
        if (!loginPopup || !StationTest::waitUntil([loginPopup] { return loginPopup->property("opened").toBool(); }))
            return false;
        if (!type(itemIn(QStringLiteral("SelectUser"), QStringLiteral("userField")), number))
            return false;
        key(Qt::Key_Return);
        return StationTest::waitUntil([loginPopup] { return !loginPopup->property("opened").toBool(); });
    }

    /*!
     * Opens the production tile, chooses the sequence \a sequenceId and
     * types the serial number \a serial with Enter; true once the serial
     * number is typed.
     */
    bool launch(const QString &sequenceId, const QString &serial)
    {
        const QString panel = QStringLiteral("SelectSequencePanel");
        if (!shown(panel) && !click(itemIn(QStringLiteral("MainPage"), QStringLiteral("tile_production"))))
            return false;
        if (!StationTest::waitUntil([this, panel] {
                QQuickItem *field = itemIn(panel, QStringLiteral("sequenceField"));
                return field && field->hasActiveFocus();
            }))
            return false;
        if (!type(itemIn(panel, QStringLiteral("sequenceField")), sequenceId))
            return false;
        key(Qt::Key_Return);
        QQuickItem *serialField = itemIn(panel, QStringLiteral("serialField"));
        if (!serialField
            || !StationTest::waitUntil([serialField] { return serialField->isVisible() && serialField->hasActiveFocus(); })
            || !type(serialField, serial))
            return false;
        key(Qt::Key_Return);
        return true;
    }

private:
    PanelStation &m_station;
};

} // namespace PanelTest
