/*
 * Lets a local process drive and observe the application's Qt Quick windows over a Unix socket,
 * with one JSON object per line in each direction. listen() opens the socket and installs an event
 * filter that times the first frames; acceptConnections hands connections of the same user to
 * readRequests, which cuts the stream into lines, and handle picks the operation by "op".
 * Operations on a named target look it up by objectName across the top-level windows. The counter
 * m_frames, shared by survey, grab and frame, lets a client tell whether anything was drawn since
 * an earlier reply.
 */
#include <station/shell/ui_automation_channel.h>
#include <utilities/json/json_tools.h>

#include <station/shell/ui_frame_probe.h>
#include <station/shell/ui_screen_survey.h>

#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPair>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <algorithm>
#include <chrono>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The declaration has to stand in Qt's own namespace, or it would name a different function when
// Qt is built with one.
QT_BEGIN_NAMESPACE
// Qt Gui's hook that hands a key to a window as the platform does, through
// the shortcut map first and synchronously; Qt Test drives windows with it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
    const QString &text = QString(), bool autorepeat = false, ushort count = 1);
QT_END_NAMESPACE

const QString UiAutomationChannel::c_option = QStringLiteral("uiAutomationSocket=");

namespace {

QJsonObject refusal(const QString &error)
{
    return QJsonObject { { QStringLiteral("ok"), false }, { QStringLiteral("error"), error } };
}

// "ok" goes in last, so it overrides an entry of that name in \a reply.
QJsonObject success(QJsonObject reply = QJsonObject())
{
    reply.insert(QStringLiteral("ok"), true);
    return reply;
}

// Hidden windows are included; callers that need a shown one test isVisible themselves.
QList<QQuickWindow *> quickWindows()
{
    QList<QQuickWindow *> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            windows.append(quick);
    }
    return windows;
}

//! Depth first through the visual tree, which also holds what loaders, stack views and popups show.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    // The root itself can match, and the first match in depth-first order wins when several items
    // share a name. Visibility plays no part, so a hidden item can be found before a shown one.
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

//! The user id at the other end of \a socket; -1 when it cannot be told.
long long peerUserId(const QLocalSocket &socket)
{
    // The kernel fills these in for the connected peer, so the client has no say in them. The
    // result is a signed long long so that -1 stays distinct from every unsigned user id.
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.uid;
}

//! Why the folder of \a path may not hold the channel's socket; empty when it may.
QString folderRefusal(const QString &path)
{
    if (!QFileInfo(path).isAbsolute())
        return QStringLiteral("the socket path is not absolute");
    QFileInfo existing(path);
    // exists() follows links and is false for a dangling one, hence the separate test for a link.
    if (existing.exists() || existing.isSymLink())
        return QStringLiteral("something exists at the socket path already");
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat status {};
    // lstat does not follow a link in the last component, so a folder that is itself a symbolic
    // link fails the directory test and is refused.
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QStringLiteral("the socket's folder does not exist");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("the socket's folder belongs to another user");
    // Any permission bit of group or others is enough to refuse: 0700 passes, while 0750 leaves
    // 0050 after the mask and does not.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("the socket's folder is open to group or others");
    return QString();
}

//! The key of a typed character, as a keyboard would give it.
int keyOfCharacter(QChar character)
{
    // 'a' becomes 'A', 0x41, which is Qt::Key_A. 'é' becomes 0xC9, outside the range, and gives
    // Key_unknown; the character still arrives, as sendKey passes it as the event's text.
    const ushort code = character.toUpper().unicode();
    // Qt's key codes of the printable ASCII characters are their upper-case codes.
    return code >= 0x20 && code < 0x7f ? int(code) : int(Qt::Key_unknown);
}

//! A key pressed and released as the keyboard's, shortcuts first (a popup's Escape is one).
void sendKey(QQuickWindow *window, int key, const QString &text)
{
    // Both calls are synchronous: what the press triggers has run before the release is sent, and
    // both have been handled when the caller replies.
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

/*!
 * Makes \a window the one that takes the keys, as a click on it does under
 * a window manager: shortcuts (a popup's Escape) only reach the active window.
 */
void activate(QQuickWindow *window)
{
    // The request is skipped for a window that has the focus already. The platform may grant it
    // later, so the window need not be active when this returns.
    if (window && QGuiApplication::focusWindow() != window)
        window->requestActivate();
}

//! The first window that has an item with the active focus.
QQuickWindow *focusedWindow()
{
    for (QQuickWindow *window : quickWindows()) {
        if (window->activeFocusItem())
            return window;
    }
    return nullptr;
}

} // namespace

UiAutomationChannel::UiAutomationChannel(QObject *parent)
    : QObject(parent)
{
}

UiAutomationChannel::~UiAutomationChannel()
{
    // Null when listen() was not called or did not succeed.
    if (m_server)
        m_server->close();
}

bool UiAutomationChannel::listen(const QString &socketPath)
{
    // Also clears the reason left by an earlier failed call; it stays empty when listening
    // succeeds.
    m_error = folderRefusal(socketPath);
    if (!m_error.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    // Must be set before listen(), which applies the access rights when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        // The text is taken before the server is deleted, and the pointer is then reset because
        // the destructor tests it.
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &UiAutomationChannel::acceptConnections);
    // The windows come later, with the QML engine: the first one exposed is followed.
    qApp->installEventFilter(this);
    return true;
}

bool UiAutomationChannel::eventFilter(QObject *watched, QEvent *event)
{
    // Expose is the first sign that a window is about to draw. Only the first Quick window counts,
    // and the filter is then removed so that the application's events no longer pass through here.
    if (event->type() == QEvent::Expose && !m_startWindow) {
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            m_startWindow = window;
            // The direct connection takes the time at the swap itself; a queued one would add the
            // delay of the event loop. The handle is kept so that noteStartFrame can end the
            // connection.
            m_startFrames = connect(window, &QQuickWindow::frameSwapped, this,
                [this, window] { noteStartFrame(window); }, Qt::DirectConnection);
            qApp->removeEventFilter(this);
        }
    }
    // The event is only observed: passing it on lets the window handle it as usual.
    return QObject::eventFilter(watched, event);
}

void UiAutomationChannel::noteStartFrame(QQuickWindow *window)
{
    // Signalled on the thread that renders, which is the GUI thread with
    // the software back-end; the login panel is read there.
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Zero means "not seen yet", so only the first frame sets this, while the search for the login
    // panel goes on with each later frame.
    if (m_firstFrameNs == 0)
        m_firstFrameNs = now;
    const QObject *login = window->findChild<QObject *>(QStringLiteral("loginPopup"));
    // A panel still in its enter transition does not count: the page is timed at the first swap
    // that finds it fully opened. Disconnecting then fixes both times.
    if (login && login->property("opened").toBool()) {
        m_firstPageNs = now;
        disconnect(m_startFrames);
    }
}

QJsonObject UiAutomationChannel::start() const
{
    // A moment not reached yet is sent as null instead of 0, so a client can ask again until both
    // are numbers. A double holds whole nanoseconds exactly up to 2^53, about 104 days.
    const auto moment = [](qint64 ns) { return ns == 0 ? QJsonValue() : QJsonValue(double(ns)); };
    return success({ { QStringLiteral("firstFrame"), moment(m_firstFrameNs) },
        { QStringLiteral("firstPage"), moment(m_firstPageNs) } });
}

void UiAutomationChannel::acceptConnections()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer whose id cannot be told gives -1, which equals no user id, so it is refused too.
        if (peerUserId(*socket) != (long long)::geteuid()) {
            D_LOG(warning) << "WARNING: UI automation connection of another user refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        readRequests(socket);
    }
}

void UiAutomationChannel::readRequests(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        // The extra byte is for the newline. With a bound of 10, a request of 10 characters is
        // read whole as 11 bytes; one of 11 characters comes back without its newline and is
        // refused below.
        const QByteArray line = socket->readLine(c_maxRequestSize + 1);
        QJsonObject reply;
        if (!line.endsWith('\n'))
            reply = refusal(QStringLiteral("request too long"));
        else
            reply = handle(line.trimmed());
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        if (!line.endsWith('\n')) {
            // The rest of the long line is still in the buffer and would be taken for a new
            // request, so the connection ends here. Pending output, the refusal included, is
            // written before the socket closes.
            socket->disconnectFromServer();
            return;
        }
    }
    // A line longer than the bound never ends in the buffer: refuse it.
    if (socket->bytesAvailable() > c_maxRequestSize) {
        socket->write(QJsonDocument(refusal(QStringLiteral("request too long"))).toJson(QJsonDocument::Compact) + '\n');
        socket->disconnectFromServer();
    }
}

QJsonObject UiAutomationChannel::handle(const QByteArray &request)
{
    if (request.size() > c_maxRequestSize)
        return refusal(QStringLiteral("request too long"));
    QJsonParseError parseError {};
    const QJsonDocument document = JsonTools::parseDocument(request, &parseError);
    // A failed parse gives a null document, which is no object either, so broken JSON and a bare
    // array get the same answer.
    if (!document.isObject())
        return refusal(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    // A missing or non-string "op" reads as an empty string and falls through to "unknown op".
    const QString op = object.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("find"))
        return find(object);
    if (op == QLatin1String("click"))
        return click(object);
    if (op == QLatin1String("type"))
        return type(object);
    if (op == QLatin1String("key"))
        return key(object);
    if (op == QLatin1String("property"))
        return property(object);
    if (op == QLatin1String("survey"))
        return survey();
    if (op == QLatin1String("grab"))
        return grab();
    if (op == QLatin1String("frame"))
        return frame();
    if (op == QLatin1String("watch"))
        return watch(object);
    if (op == QLatin1String("changes"))
        return changes(object);
    if (op == QLatin1String("unwatch"))
        return unwatch(object);
    if (op == QLatin1String("frames"))
        return frames(object);
    if (op == QLatin1String("start"))
        return start();
    return refusal(QStringLiteral("unknown op"));
}

// Returns the first match over the windows, or null with \a error set; \a error is left untouched
// on success. "under" limits the search to the subtree of the item of that name, which helps when
// a name occurs more than once.
QObject *UiAutomationChannel::findObject(const QJsonObject &request, QString *error) const
{
    const QString name = request.value(QStringLiteral("name")).toString();
    const QString under = request.value(QStringLiteral("under")).toString();
    if (name.isEmpty()) {
        *error = QStringLiteral("no name");
        return nullptr;
    }
    for (QQuickWindow *window : quickWindows()) {
        QQuickItem *root = window->contentItem();
        // Null when this window has no such item; itemNamed then finds nothing, and the search
        // moves to the next window.
        if (!under.isEmpty())
            root = itemNamed(root, under);
        if (QQuickItem *item = itemNamed(root, name))
            return item;
        // Popups are objects of the window, not items of its tree.
        if (under.isEmpty()) {
            if (QObject *object = window->findChild<QObject *>(name))
                return object;
        }
    }
    *error = QStringLiteral("no object named \"%1\"").arg(name);
    return nullptr;
}

QQuickItem *UiAutomationChannel::findItem(const QJsonObject &request, QString *error) const
{
    QObject *object = findObject(request, error);
    auto *item = qobject_cast<QQuickItem *>(object);
    // Without an object the reason from findObject stands. This one is for objects that are not
    // items, such as a popup: property() can read them, but click, type and watch cannot take
    // them.
    if (object && !item)
        *error = QStringLiteral("\"%1\" is no item").arg(object->objectName());
    return item;
}

QJsonObject UiAutomationChannel::find(const QJsonObject &request) const
{
    QString error;
    QObject *object = findObject(request, &error);
    // Absence is an answer here, not a refusal, so a client can poll until something appears. The
    // reason is dropped, and a request without a name also gets found = false.
    if (!object)
        return success({ { QStringLiteral("found"), false } });
    QJsonObject reply { { QStringLiteral("found"), true } };
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        reply.insert(QStringLiteral("visible"), item->isVisible());
        reply.insert(QStringLiteral("enabled"), item->isEnabled());
        reply.insert(QStringLiteral("focus"), item->hasActiveFocus());
        // In window coordinates, with the scale of the item and its parents applied: an item of
        // 100 by 40 drawn at half scale reports 50 by 20.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        reply.insert(QStringLiteral("rect"),
            QJsonArray { qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()) });
    }
    return success(reply);
}

QJsonObject UiAutomationChannel::click(const QJsonObject &request)
{
    QQuickWindow *window = nullptr;
    QPointF point;
    // "name" takes precedence: with both given, "at" is ignored.
    if (request.contains(QStringLiteral("at")) && !request.contains(QStringLiteral("name"))) {
        // A point of the main window, where a person sees what to touch.
        const QJsonArray at = request.value(QStringLiteral("at")).toArray();
        window = mainWindow();
        if (!window || at.size() != 2)
            return refusal(QStringLiteral("no point of a shown window"));
        point = QPointF(at.at(0).toDouble(), at.at(1).toDouble());
        if (!QRectF(0, 0, window->width(), window->height()).contains(point))
            return refusal(QStringLiteral("the point is outside the window"));
    } else {
        QString error;
        QQuickItem *item = findItem(request, &error);
        if (!item)
            return refusal(error);
        if (!item->window() || !item->isVisible() || !item->isEnabled())
            return refusal(QStringLiteral("\"%1\" is not visible and enabled").arg(item->objectName()));
        window = item->window();
        // The centre, in window coordinates: an unscaled item of 100 by 40 at (10, 20) is clicked
        // at (60, 40). The point is fixed before the press, so the release goes to the same place
        // even if the press moves the item.
        point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    activate(window);
    const QPointF global = window->mapToGlobal(point.toPoint());
    const bool twice = request.value(QStringLiteral("count")).toInt() == 2;
    // The last two button arguments are the button that changed and those held afterwards: a press
    // holds the left one, a release none.
    QMouseEvent press(QEvent::MouseButtonPress, point, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    if (twice) {
        // A second press, then the double click, in the order a platform gives them.
        QMouseEvent second(QEvent::MouseButtonPress, point, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &second);
        QMouseEvent again(QEvent::MouseButtonDblClick, point, point, global, Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(window, &again);
        QMouseEvent last(QEvent::MouseButtonRelease, point, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &last);
    }
    return success();
}

QJsonObject UiAutomationChannel::type(const QJsonObject &request)
{
    QString error;
    QQuickItem *item = findItem(request, &error);
    if (!item)
        return refusal(error);
    // Typing does not move the focus. The client has to give it to the item first, for example
    // with a click.
    if (!item->hasActiveFocus() || !item->window())
        return refusal(QStringLiteral("\"%1\" has no active focus").arg(item->objectName()));
    activate(item->window());
    const QString text = request.value(QStringLiteral("text")).toString();
    for (const QChar character : text)
        sendKey(item->window(), keyOfCharacter(character), QString(character));
    return success();
}

QJsonObject UiAutomationChannel::key(const QJsonObject &request)
{
    // Each name maps to the key code and the text a keyboard would send with it; keys that produce
    // no character have an empty text. Names are matched exactly, case included.
    static const QHash<QString, QPair<int, QString>> keys {
        { QStringLiteral("Return"), { Qt::Key_Return, QStringLiteral("\r") } },
        { QStringLiteral("Enter"), { Qt::Key_Enter, QStringLiteral("\r") } },
        { QStringLiteral("Escape"), { Qt::Key_Escape, QStringLiteral("\x1b") } },
        { QStringLiteral("Tab"), { Qt::Key_Tab, QStringLiteral("\t") } },
        { QStringLiteral("Backtab"), { Qt::Key_Backtab, QString() } },
        { QStringLiteral("Backspace"), { Qt::Key_Backspace, QStringLiteral("\b") } },
        { QStringLiteral("Up"), { Qt::Key_Up, QString() } },
        { QStringLiteral("Down"), { Qt::Key_Down, QString() } },
        { QStringLiteral("Home"), { Qt::Key_Home, QString() } },
        { QStringLiteral("End"), { Qt::Key_End, QString() } },
        { QStringLiteral("Space"), { Qt::Key_Space, QStringLiteral(" ") } },
    };
    const auto found = keys.constFind(request.value(QStringLiteral("key")).toString());
    if (found == keys.constEnd())
        return refusal(QStringLiteral("unknown key"));
    // The target is whichever window has an item with the active focus, which need not be the one
    // mainWindow() returns.
    QQuickWindow *window = focusedWindow();
    if (!window)
        return refusal(QStringLiteral("no item has the focus"));
    activate(window);
    sendKey(window, found->first, found->second);
    return success();
}

QJsonObject UiAutomationChannel::property(const QJsonObject &request) const
{
    QString error;
    QObject *object = findObject(request, &error);
    if (!object)
        return refusal(error);
    const QString name = request.value(QStringLiteral("property")).toString();
    // Also reads dynamic properties. An invalid variant means that the object has no such
    // property, while a property that exists but is empty still gets an answer.
    const QVariant value = name.isEmpty() ? QVariant() : object->property(name.toUtf8().constData());
    if (!value.isValid())
        return refusal(QStringLiteral("no property \"%1\"").arg(name));
    return success({ { QStringLiteral("value"), QJsonValue::fromVariant(value) } });
}

// The first visible one in Qt's list of top-level windows, or null. Coordinates given to click as
// "at" refer to this window.
QQuickWindow *UiAutomationChannel::mainWindow() const
{
    for (QQuickWindow *window : quickWindows()) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void UiAutomationChannel::followFrames()
{
    for (QQuickWindow *window : quickWindows()) {
        // The list keeps a window from being connected twice, which would count its frames double.
        // A destroyed window leaves a null pointer behind, so a new one at the same address is not
        // mistaken for it.
        if (std::any_of(m_followedWindows.cbegin(), m_followedWindows.cend(),
                [window](const QPointer<QQuickWindow> &followed) { return followed == window; }))
            continue;
        m_followedWindows.append(window);
        // With this object as context the count is raised on its own thread, even when a render
        // thread emits the signal.
        connect(window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; });
    }
}

QJsonObject UiAutomationChannel::survey()
{
    // Windows can appear at any time, so each operation that reports the counter first picks up
    // the new ones. Frames drawn before a window is followed are not counted.
    followFrames();
    QQuickWindow *window = mainWindow();
    if (!window)
        return refusal(QStringLiteral("no window is shown"));
    QJsonObject reply = UiScreenSurvey(window).survey();
    reply.insert(QStringLiteral("frame"), double(m_frames));
    return success(reply);
}

QJsonObject UiAutomationChannel::grab()
{
    followFrames();
    QQuickWindow *window = mainWindow();
    if (!window)
        return refusal(QStringLiteral("no window is shown"));
    const QByteArray png = UiScreenSurvey(window).png();
    if (png.isEmpty())
        return refusal(QStringLiteral("the window cannot be grabbed"));
    // JSON has no binary type, so the image travels as Base64 text.
    return success({ { QStringLiteral("png"), QString::fromLatin1(png.toBase64()) },
        { QStringLiteral("frame"), double(m_frames) } });
}

QJsonObject UiAutomationChannel::frame()
{
    followFrames();
    for (QQuickWindow *window : quickWindows()) {
        // Only schedules a repaint, so the number returned does not include it. After a reply of
        // 7, a later reply of 8 tells that a frame has been swapped since.
        if (window->isVisible())
            window->update();
    }
    return success({ { QStringLiteral("frame"), double(m_frames) } });
}

UiFrameProbe *UiAutomationChannel::probe()
{
    // Made at first use and owned by this channel. changes, unwatch and frames treat a null
    // m_probe as having nothing to give.
    if (!m_probe)
        m_probe = new UiFrameProbe(this);
    return m_probe;
}

QJsonObject UiAutomationChannel::watch(const QJsonObject &request)
{
    QString error;
    QQuickItem *item = findItem(request, &error);
    if (!item)
        return refusal(error);
    if (!item->window())
        return refusal(QStringLiteral("\"%1\" is not in a window").arg(item->objectName()));
    const QByteArray name = request.value(QStringLiteral("property")).toString().toUtf8();
    // Looks only at declared properties, since the probe needs the QMetaProperty; a dynamic
    // property that property() can read is refused here.
    const int index = name.isEmpty() ? -1 : item->metaObject()->indexOfProperty(name.constData());
    if (index < 0)
        return refusal(QStringLiteral("no property \"%1\"").arg(QString::fromUtf8(name)));
    const int id = probe()->watch(item, item->window(), item->metaObject()->property(index));
    if (id < 0)
        return refusal(QStringLiteral("the property \"%1\" tells no change").arg(QString::fromUtf8(name)));
    return success({ { QStringLiteral("watch"), id } });
}

QJsonObject UiAutomationChannel::changes(const QJsonObject &request)
{
    const int id = request.value(QStringLiteral("watch")).toInt();
    if (!m_probe || !m_probe->hasWatch(id))
        return refusal(QStringLiteral("no such watch"));
    return success({ { QStringLiteral("changes"), m_probe->takeChanges(id) } });
}

QJsonObject UiAutomationChannel::unwatch(const QJsonObject &request)
{
    if (!m_probe || !m_probe->unwatch(request.value(QStringLiteral("watch")).toInt()))
        return refusal(QStringLiteral("no such watch"));
    return success();
}

QJsonObject UiAutomationChannel::frames(const QJsonObject &request)
{
    // Without "record" the request only collects and leaves recording as it is. With it, recording
    // is switched first, and the same reply still carries the frames the probe hands over.
    if (request.contains(QStringLiteral("record"))) {
        QQuickWindow *window = mainWindow();
        if (!window)
            return refusal(QStringLiteral("no window is shown"));
        probe()->recordFrames(window, request.value(QStringLiteral("record")).toBool());
    }
    return success({ { QStringLiteral("frames"), m_probe ? m_probe->takeFrames() : QJsonArray() } });
}
