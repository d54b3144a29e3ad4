#pragma once

#include <QProcess>
#include <QString>

namespace StationTest {

/*!
 * An X server of the test's own: Xvfb on a display it chose free itself
 * (-displayfd), reachable only through its local socket (-nolisten tcp),
 * with one 24-bit screen. Stopped when the object goes.
 */
class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    /*!
     * Starts the server with a screen of \a width × \a height; true once it
     * named its display, within \a timeoutMs.
     */
    bool start(int width = 1920, int height = 1080, int timeoutMs = 20000);
    void stop();

    //! ":<n>", empty before start() succeeded.
    QString display() const { return m_display; }
    //! What the server wrote on its standard error, for a failure's message.
    QString errors();

private:
    QProcess m_server;
    QString m_display;
};

} // namespace StationTest
