#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace StationTest {

//! A user of the station: the name the header shows, the badge number, the rights the user's group holds.
struct StationUser
{
    QString name;
    QString number;
    QString rights;
};

//! \a users as the access control stores them, each with the rights of its group, none removed by inactivity.
QJsonObject accessUsers(const QList<StationUser> &users);

class WindowDriver;

/*!
 * A person at the station's window: what they see of it (an item shown, a
 * popup open, the menu back) and the steps they take through it (logging
 * in, choosing a sequence on the production tile, typing the product's
 * serial number), each over the window's UI automation channel and each
 * wait bounded. The screen walk and the user journeys go through the
 * window with it.
 */
class StationOperator
{
public:
    explicit StationOperator(WindowDriver &window);

    WindowDriver &window() { return m_window; }

    //! Whether the item is shown now (no wait).
    bool shown(const QString &name, const QString &under = QString());
    //! Whether the item is shown and takes clicks now (no wait).
    bool shownAndEnabled(const QString &name, const QString &under = QString());
    //! Whether the popup is open, and whether it is visible (also while it still closes).
    bool opened(const QString &popup);
    bool popupShown(const QString &popup);
    //! Waits until the popup is open (or closed, with \a open false).
    bool waitOpened(const QString &popup, bool open = true);
    //! Whether the page stack is moving: a moving stack takes no touch.
    bool stackBusy();
    //! The menu, with no popup over it (not even one still closing).
    bool onMenu();
    //! Waits until the production page is shown and settled in its place.
    bool waitForProductionPage();

    /*!
     * Logs the user of badge \a number in, through the login panel shown at
     * start or the header's user button, and waits until the header names
     * \a name.
     */
    bool logIn(const QString &number, const QString &name);
    /*!
     * Opens the production tile (unless the station reopened its panel by
     * itself after a run), types \a sequenceId and waits until the product
     * field has the focus.
     */
    bool chooseSequence(const QString &sequenceId);
    //! Types \a serial into the product field and Return: waits until the run shows.
    bool startRun(const QString &serial);
    //! chooseSequence() and startRun(): the run of \a serial starts.
    bool launch(const QString &sequenceId, const QString &serial);

    //! What went wrong in the last step that failed, for messages.
    QString lastError() const { return m_lastError; }

private:
    bool failed(const QString &why);

    WindowDriver &m_window;
    QString m_lastError;
};

} // namespace StationTest
