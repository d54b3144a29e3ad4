#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QObject;
class QQuickItem;
class QQuickWindow;
class UiFrameProbe;

/*!
 * A test-automation seam: lets a test program drive the station's window
 * from outside the process, by the QML object names of its items, the way
 * an operator does (clicks at an item's centre, keys into the item that
 * has the focus) and read their properties back.
 *
 * It exists only when the program is started with
 * "--uiAutomationSocket=<path>" (never in a production configuration; the
 * start-up logs a warning when it is on). It listens on a local socket at
 * that path and refuses to start unless the path is absolute, nothing
 * exists there yet, and its folder belongs to the program's user with no
 * access for group or others (a test's temporary folder). The socket
 * itself is owner-only, and a connection from another user id (checked on
 * the socket's peer credentials) is closed at once. Nothing sent can run
 * code: the channel finds items, posts mouse and key events to the window
 * and reads properties, and a request is at most c_maxRequestSize bytes.
 *
 * The protocol: one JSON object per line each way, a reply for every
 * request, in order. Requests carry "op" and, for items, "name" (an
 * object name) and optionally "under" (the object name of an ancestor
 * searched first). Items are found depth first in the visual tree of
 * every Qt Quick window (popups included); an object that is no item
 * (a popup) is found by its object name among the window's children.
 *
 * | "op"       | further keys        | reply beside "ok"                                   |
 * |------------|---------------------|-----------------------------------------------------|
 * | "find"     | name, under         | "found", and for an item "visible", "enabled", "focus" and "rect" ([x, y, width, height] in the window) |
 * | "click"    | name, under, "count" | press and release at the item's centre; twice, as a double click, when "count" is 2 |
 * | "click"    | "at", "count"       | the same at the point "at" ([x, y]) of the main window |
 * | "type"     | name, under, "text" | the text as key strokes into the item, which must have the active focus |
 * | "key"      | "key"               | one key into the focused item: "Return", "Enter", "Escape", "Tab", "Backtab", "Backspace", "Up", "Down", "Home", "End", "Space" |
 * | "property" | name, under, "property" | "value": the property as JSON                   |
 * | "survey"   |                     | what the main window shows: its texts and opaque areas (UiScreenSurvey), and "frame" |
 * | "grab"     |                     | "png": the main window as a PNG, base64, and "frame" |
 * | "frame"    |                     | "frame": the number of frames the windows have drawn; asks each for one more |
 * | "watch"    | name, under, "property" | "watch": the number of a watch on the property's changes |
 * | "changes"  | "watch"             | "changes": [{"value", "changed", "drawn"}] since the last call (UiFrameProbe) |
 * | "unwatch"  | "watch"             | the watch is gone                                   |
 * | "frames"   | "record" (optional) | "frames": the main window's frames timed since the last call; "record" true or false starts or stops their recording |
 * | "start"    |                     | "firstFrame": when the first Qt Quick window first swapped a frame; "firstPage": the first frame swapped with the login panel open on it (the start page drawn); either null until then |
 *
 * The main window is the first visible Qt Quick window. The frame count
 * lets a test tell a screen that has settled: two surveys with frames drawn
 * between them and nothing moved. The channel writes no file: a grab comes
 * back in the reply.
 *
 * Watches and frame times tell how long the screen takes: from a change
 * (a result's verdict on an item) to the frame that shows it, and what
 * each frame costs. Their times are the machine's monotonic clock in
 * nanoseconds, which the test reads alike. Nothing is timed, and no
 * signal of a window is followed, until a watch or a recording is asked,
 * but for the program's first frames: from listen() on, the channel notes
 * when the first window drew its first frame and when a frame first showed
 * the login panel open, the time to the start page that "start" tells.
 *
 * A refusal is {"ok": false, "error": "<why>"}.
 */
class UiAutomationChannel : public QObject
{
    Q_OBJECT

public:
    //! The command-line option that turns the channel on, without its leading dashes.
    static const QString c_option;
    static constexpr int c_maxRequestSize = 4096;

    explicit UiAutomationChannel(QObject *parent = nullptr);
    ~UiAutomationChannel() override;

    /*!
     * Listens at \a socketPath; false, with errorString() telling why, when
     * the path is refused or the socket cannot be opened.
     */
    bool listen(const QString &socketPath);
    QString errorString() const { return m_error; }

    //! What one request line asks, answered; public for the channel's tests.
    QJsonObject handle(const QByteArray &request);

private:
    void acceptConnections();
    void readRequests(QLocalSocket *socket);

    QObject *findObject(const QJsonObject &request, QString *error) const;
    QQuickItem *findItem(const QJsonObject &request, QString *error) const;
    QJsonObject click(const QJsonObject &request);
    QJsonObject type(const QJsonObject &request);
    QJsonObject key(const QJsonObject &request);
    QJsonObject property(const QJsonObject &request) const;
    QJsonObject find(const QJsonObject &request) const;
    QJsonObject survey();
    QJsonObject grab();
    QJsonObject frame();
    QJsonObject watch(const QJsonObject &request);
    QJsonObject changes(const QJsonObject &request);
    QJsonObject unwatch(const QJsonObject &request);
    QJsonObject frames(const QJsonObject &request);
    QJsonObject start() const;
    //! Follows the first Qt Quick window shown until a frame of it showed the start page.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void noteStartFrame(QQuickWindow *window);
    //! The probe, made at the first request that needs it.
    UiFrameProbe *probe();
    //! Counts the frames of every Qt Quick window, those shown since the last call too.
    void followFrames();
    QQuickWindow *mainWindow() const;

    QLocalServer *m_server = nullptr;
    QString m_error;
    QList<QPointer<QQuickWindow>> m_followedWindows;
    quint64 m_frames = 0;
    UiFrameProbe *m_probe = nullptr;
    //! The monotonic moments of the first frame and of the first frame showing the start page; 0 before.
    qint64 m_firstFrameNs = 0;
    qint64 m_firstPageNs = 0;
    QPointer<QQuickWindow> m_startWindow;
    QMetaObject::Connection m_startFrames;
};
