#pragma once

#include "screen_check.h"
#include "screen_language.h"

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace StationTest {

class WindowDriver;

/*!
 * Looks at the views of the station's window as a person at the screen
 * does and keeps what it saw: each view, once it has settled, is surveyed
 * through the UI automation channel, checked (ScreenCheck), and saved as
 * a PNG in the walk's folder. The faults of every view are gathered, so
 * that one walk tells all of them; index.html in the folder shows every
 * view with its picture and its faults, index.tsv lists them as
 * "view<TAB>file<TAB>faults".
 */
class ScreenWalker
{
public:
    ScreenWalker(WindowDriver &window, const QString &folder);

    /*!
     * Waits until the window has settled, then looks at it as the view
     * \a view: saves its picture and checks it. \a contentItem names the
     * item that holds what the view is for (a page, a panel, a popup's
     * content); the view is empty when that area shows nothing. The faults
     * found, also kept for faults().
     */
    QStringList look(const QString &view, const QString &contentItem = QString(), const QString &under = QString());

    /*!
     * The station's English texts that read otherwise in the language of
     * the walk: each one seen on a view is a fault ("untranslated").
     */
    void setUntranslatedTexts(const QSet<QString> &english) { m_untranslated = english; }

    //! The language the views are in: each one is checked for the other language's words and decimal mark.
    void setLanguage(const ScreenLanguage &language) { m_language = language; }

    /*!
     * Tells the faults ("view: fault") that are texts shown as they are on
     * purpose: the index shows them apart.
     */
    void setAllowed(const std::function<bool(const QString &)> &allowed) { m_allowed = allowed; }

    //! A fault the walk met on \a view: a dead end, a control that is not there.
    void fault(const QString &view, const QString &text);

    //! Every fault of the walk so far, each "view: fault".
    QStringList faults() const { return m_faults; }
    //! The views looked at so far.
    QStringList views() const;
    QString folder() const { return m_folder.path(); }

    //! Writes index.html and index.tsv; false when one could not be written.
    bool writeIndex() const;

    //! What the window shows now, once settled.
    ScreenSurvey survey();
    /*!
     * Clicks (\a count times) the middle of the first seen text that begins
     * with \a text, within \a area when given; false when none is seen.
     */
    bool clickText(const QString &text, const QRect &area = QRect(), int count = 1);

    //! The object names in the paths of the seen texts that begin with \a prefix, in the order seen.
    QStringList namesSeen(const QString &prefix);

    //! The rectangle of the item \a name in the window; empty when it is not shown.
    QRect itemRect(const QString &name, const QString &under = QString());

private:
    //! Two surveys with frames drawn in between and nothing moved: the window settled.
    QJsonObject settledSurvey();

    struct View
    {
        QString name;
        QString file;
        QStringList faults;
    };

    WindowDriver &m_window;
    QDir m_folder;
    QList<View> m_views;
    QStringList m_faults;
    QSet<QString> m_untranslated;
    std::optional<ScreenLanguage> m_language;
    std::function<bool(const QString &)> m_allowed;
};

} // namespace StationTest
