#pragma once

#include <station/configuration/tests/configuration_page_fixture.h>
#include <test_support/wait_helpers.h>

#include <QMetaObject>
#include <QRectF>

/*!
 * What an operator does on the settings pages beyond clicks and typing:
 * choosing a row of a drop-down list, and replacing the text of a field
 * until the field has committed it.
 */
class SettingsPageFixture : public ConfigurationPageFixture
{
    Q_OBJECT

protected:
    /*!
     * Opens the list of the combo box \a comboName and chooses the row
     * showing \a text: a click on the row when it is in sight, else the
     * arrow keys and Enter. True once the list is closed on that row.
     */
    bool choose(const QString &comboName, const QString &text) const
    {
        QQuickItem *combo = item(comboName);
        if (!combo)
            return false;
        const int row = rowOf(combo, text);
        if (row < 0) {
            qWarning("No row \"%s\" in %s", qPrintable(text), qPrintable(comboName));
            return false;
        }
        auto *popup = combo->property("popup").value<QObject *>();
        if (!popup || !click(combo) || !StationTest::waitUntil([popup] { return popup->property("opened").toBool(); }))
            return false;
        QQuickItem *list = item(QStringLiteral("comboBoxList"));
        QQuickItem *rowItem = item(QStringLiteral("comboBoxRow_%1").arg(row));
        if (list && rowItem && rowItem->isVisible() && sceneRect(list).contains(sceneRect(rowItem))) {
            click(rowItem);
        } else {
            const int highlighted = combo->property("highlightedIndex").toInt();
            const Qt::Key key = row > highlighted ? Qt::Key_Down : Qt::Key_Up;
            for (int step = 0; step < qAbs(row - highlighted); ++step)
                pressKey(key);
            if (!StationTest::waitUntil([combo, row] { return combo->property("highlightedIndex").toInt() == row; }))
                return false;
            pressKey(Qt::Key_Return);
        }
        return StationTest::waitUntil([combo, popup, row] {
            return !popup->property("visible").toBool() && combo->property("currentIndex").toInt() == row;
        });
    }

    /*!
     * Replaces the whole text of the field \a fieldName with \a text as an
     * operator does (select all, erase, type) and waits until the
     * field has committed it after its pause.
     */
    bool replaceText(const QString &fieldName, const QString &text) const
    {
        QQuickItem *field = item(fieldName);
        if (!click(field))
            return false;
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Backspace);
        if (!text.isEmpty())
            type(field, text);
        if (field->property("text").toString() != text) {
            qWarning("%s holds \"%s\"", qPrintable(fieldName), qPrintable(field->property("text").toString()));
            return false;
        }
        return StationTest::waitUntil([field] { return !field->property("isCommitPending").toBool(); });
    }

    //! The row of the combo box \a combo showing \a text, as its list shows it; -1 when there is none.
    static int rowOf(QQuickItem *combo, const QString &text)
    {
        const int rows = combo->property("count").toInt();
        for (int row = 0; row < rows; ++row) {
            QVariant shown;
            QMetaObject::invokeMethod(combo, "rowTextAt", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, row));
            if (shown.toString() == text)
                return row;
        }
        return -1;
    }

    QRectF sceneRect(QQuickItem *item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
};
