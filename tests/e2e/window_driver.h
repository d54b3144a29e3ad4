#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPoint>
#include <QString>
#include <QVariant>

namespace StationTest {

/*!
 * The test's end of the station program's UI automation channel
 * ("--uiAutomationSocket=<path>"): finds the window's items by object
 * name, clicks them, types into them and reads their properties, as an
 * operator at the screen would. Every call waits for its answer, and
 * every wait for an item is bounded (c_eventuallyMs by default).
 *
 * An item is named by its object name, optionally below the item named
 * \a under.
 */
class WindowDriver
{
public:
    //! Connects to the channel at \a socketPath once the program opened it; false when it did not in time.
    bool connectTo(const QString &socketPath, int timeoutMs = -1);
    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    void disconnect() { m_socket.abort(); }

    //! The channel's answer to \a request; {"ok": false, "error": …} when none came.
    QJsonObject ask(const QJsonObject &request);

    //! Waits until the item is visible and enabled.
    bool waitForItem(const QString &name, const QString &under = QString(), int timeoutMs = -1);
    //! Waits until the item or object's \a property equals \a value.
    bool waitForProperty(const QString &name, const QString &under, const QString &property, const QVariant &value,
        int timeoutMs = -1);
    //! The item or object's \a property; invalid when it has none or is not there.
    QVariant property(const QString &name, const QString &under, const QString &property);

    //! Waits for the item, then clicks at its centre.
    bool click(const QString &name, const QString &under = QString());
    //! Clicks at \a point of the main window, \a count times in a row (2: a double click).
    bool clickAt(const QPoint &point, int count = 1);
    //! Waits for the item, gives it the focus with a click unless it has it, and types \a text into it.
    bool type(const QString &name, const QString &under, const QString &text);
    //! One key ("Return", "Escape" …) into the item that has the focus.
    bool key(const QString &key);

    //! The last refusal or failure, for messages.
    QString lastError() const { return m_lastError; }

private:
    QLocalSocket m_socket;
    QByteArray m_received;
    QString m_lastError;
};

} // namespace StationTest
