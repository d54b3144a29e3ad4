#pragma once

#include <station/production/tests/panel_station.h>
#include <test_support/quick_item_search.h>

#include <QMetaObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace PanelTest {

/*!
 * What the selection panels' tests read and press on their screens: the
 * rows of their lists, the buttons of their button row and the error line
 * of their frame.
 */
class SelectionScreen
{
public:
    explicit SelectionScreen(PanelStation &station) : m_station(station) {}

    QQuickItem *item(const QString &name) const { return m_station.item(name); }

    //! The row \a index of the file list named \a listName, once its view made it; null otherwise.
    QQuickItem *listRow(const QString &listName, int index) const
    {
        QQuickItem *list = item(listName);
        auto *view = list ? list->findChild<QQuickItem *>(QStringLiteral("listView")) : nullptr;
        QQuickItem *row = nullptr;
        if (view)
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }

    //! The row of the list \a listName that shows the file \a fileName (without extension); null when none.
    QQuickItem *fileRow(const QString &listName, const QString &fileName) const
    {
        const int count = item(listName)->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = listRow(listName, index);
            if (row && row->property("rowFileName").toString() == fileName)
                return row;
        }
        return nullptr;
    }

    /*!
     * The texts the cells "<prefix>0" to "<prefix><count - 1>" below \a row
     * show, as an operator reads them: "<not shown>" for a cell that is
     * missing, hidden or of no width.
     */
    static QStringList cellTexts(QQuickItem *row, const QString &prefix, int count)
    {
        QStringList texts;
        for (int column = 0; column < count; ++column) {
            QQuickItem *cell = StationTest::findVisualItem(row, prefix + QString::number(column));
            texts << (cell && cell->isVisible() && cell->width() > 0 ? cell->property("text").toString()
                                                                   : QStringLiteral("<not shown>"));
        }
        return texts;
    }

    //! Clicks the button \a name of the panel's button row, laid out as it is now.
    bool clickButton(const QString &name)
    {
        // A button just shown takes its place in the row at the next layout.
        if (QQuickItem *row = item(QStringLiteral("buttonsRow")))
            QMetaObject::invokeMethod(row, "forceLayout");
        return m_station.click(item(name));
    }

    //! The error the panel's frame shows, empty when none.
    QString errorText() const
    {
        QQuickItem *line = item(QStringLiteral("errorLine"));
        return line && line->isVisible() ? line->property("text").toString() : QString();
    }

private:
    PanelStation &m_station;
};

} // namespace PanelTest
