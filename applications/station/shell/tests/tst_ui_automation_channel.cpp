// The test-automation channel: a window driven over its local socket by
// object names, as a test program drives the station's, and the paths and
// requests it refuses.
#include <station/shell/ui_automation_channel.h>

#include <test_support/wait_helpers.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A button that counts its clicks, a text field that counts its Return
// keys, an item below another, a hidden button, and an open popup.
const QByteArray c_window = R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
Item {
    id: root
    width: 400; height: 300
    property int clicks: 0
    property int returns: 0
    Button { objectName: "pressMe"; x: 10; y: 10; width: 80; height: 40; onClicked: clicks++ }
    TextField { objectName: "field"; x: 10; y: 60; width: 200; height: 40; onAccepted: root.returns++ }
    Item { objectName: "box"; x: 10; y: 110; width: 50; height: 50
        Rectangle { objectName: "inner"; width: 20; height: 20; color: "red" } }
    Rectangle { objectName: "inner"; x: 300; width: 10; height: 10; color: "blue" }
    Button { objectName: "hidden"; visible: false }
    Popup { objectName: "thePopup"; x: 200; y: 150; width: 150; height: 100; visible: true; closePolicy: Popup.NoAutoClose
        Button { objectName: "popupButton"; width: 100; height: 40; onClicked: root.clicks += 10 } }
}
)";

} // namespace

// Window, channel and client are all made in the test's own thread, so waiting goes through
// waitUntil and lets events run; a blocking read on the client would keep the channel from
// answering. Each test function and each data row gets a new set from init.
class TestUiAutomationChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedPaths_data();
    void refusedPaths();
    void socketIsOwnerOnly();
    void drivesTheWindowByNames();
    void refusedRequests_data();
    void refusedRequests();
    void overlongRequestClosesTheConnection();
    void timesAChangeUntilItsFrameIsShown();
    void timesTheFramesItIsAskedFor();
    void timesTheStartPage();

private:
    // Turns the object into one line and hands it to the other overload, which takes any bytes and
    // so can also send what is no JSON.
    QJsonObject ask(const QJsonObject &request);
    QJsonObject ask(const QByteArray &line);
    QVariant property(const QString &name, const QString &property);

    // Members are destroyed in reverse order, so the client goes first and the folder last, the
    // same order as in cleanup.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<UiAutomationChannel> m_channel;
    std::unique_ptr<QLocalSocket> m_client;
    // Bytes received but not yet handed out as a reply. They outlive a single call of ask, as a
    // read may bring more than one line.
    QByteArray m_received;
};

// Qt Quick takes the backend for the whole process and wants it set before the first window is
// made, hence once here and not in init.
void TestUiAutomationChannel::initTestCase()
{
    // The offscreen platform has no OpenGL.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

// The order matters: the window is loaded and exposed before the channel listens, and the channel
// listens before the client connects.
void TestUiAutomationChannel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_view = std::make_unique<QQuickView>();
    // The root item follows the size of the view, so the positions in the QML text hold for a
    // window of 400 by 300.
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    const QString qml = m_folder->filePath(QStringLiteral("Window.qml"));
    QFile file(qml);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(c_window) == c_window.size());
    // Closing writes out the buffered text; the view reads the file by its path right after.
    file.close();
    m_view->setSource(QUrl::fromLocalFile(qml));
    // A local file is loaded within setSource, so the status is final here. value(0) yields an
    // empty error if the list has none.
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->resize(400, 300);
    m_view->show();
    // Clicks, focus and frames need a window that is really shown, and show only asks for it.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

    m_channel = std::make_unique<UiAutomationChannel>();
    // QTemporaryDir makes its folder accessible to the owner alone, so it passes the folder check
    // that refusedPaths tries with wider modes.
    QVERIFY2(m_channel->listen(m_folder->filePath(QStringLiteral("ui"))), qPrintable(m_channel->errorString()));
    m_client = std::make_unique<QLocalSocket>();
    m_client->connectToServer(m_folder->filePath(QStringLiteral("ui")));
    QVERIFY(StationTest::waitUntil([this] { return m_client->state() == QLocalSocket::ConnectedState; }));
    // Bytes left over from the previous test's connection must not be taken for the first reply of
    // this one.
    m_received.clear();
}

// The client goes before the channel it talks to, the channel before the window it drives, and the
// folder last, as it holds the socket and the QML file. Resetting a pointer that is still empty
// does nothing.
void TestUiAutomationChannel::cleanup()
{
    m_client.reset();
    m_channel.reset();
    m_view.reset();
    m_folder.reset();
}

// One request and one reply are one line each. The call sends the line, then gathers bytes until a
// newline has come, so requests are answered one at a time.
QJsonObject TestUiAutomationChannel::ask(const QByteArray &line)
{
    m_client->write(line + '\n');
    QByteArray reply;
    StationTest::waitUntil([&] {
        m_received += m_client->readAll();
        // Looked for before the connection state, so a reply sent just before the channel closes
        // the connection is still read.
        const int end = m_received.indexOf('\n');
        // No full line yet: goes on waiting while connected, and gives up with an empty reply once
        // the connection is gone.
        if (end < 0)
            return m_client->state() != QLocalSocket::ConnectedState;
        reply = m_received.left(end);
        // Takes off the reply and its newline, end + 1 bytes, and keeps the rest: from "{}\n{" the
        // reply is "{}" and "{" stays for the next call.
        m_received.remove(0, end + 1);
        return true;
    });
    // An empty or unreadable reply becomes an empty object, whose "ok" and "found" both read as
    // false.
    return QJsonDocument::fromJson(reply).object();
}

QJsonObject TestUiAutomationChannel::ask(const QJsonObject &request)
{
    // Compact puts no line breaks into the text. The indented form would be sent as several lines,
    // each taken for a request.
    return ask(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// Asks through the channel, not the object itself. A refused request has no "value" and gives an
// invalid QVariant, which reads as false or as an empty string.
QVariant TestUiAutomationChannel::property(const QString &name, const QString &property)
{
    return ask(QJsonObject { { "op", "property" }, { "name", name }, { "property", property } })
        .value(QStringLiteral("value"))
        .toVariant();
}

void TestUiAutomationChannel::refusedPaths_data()
{
    QTest::addColumn<QString>("relativePath");
    // The mode given to the socket's folder; -1 means that the folder is not made at all.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("error");

    // 0755 lets others read and enter but not write, and even that is refused.
    QTest::newRow("folder open to others") << "open/ui" << 0755 << false << "open to group or others";
    QTest::newRow("folder open to its group") << "group/ui" << 0770 << false << "open to group or others";
    QTest::newRow("missing folder") << "missing/ui" << -1 << false << "does not exist";
    // The folder is fit with 0700, so the file at the path is the sole reason for the refusal.
    QTest::newRow("something there already") << "own/ui" << 0700 << true << "exists at the socket path";
    // The empty path stands for the relative one set at the start of the test; the mode is not
    // used in this row.
    QTest::newRow("relative path") << QString() << 0700 << false << "not absolute";
}

void TestUiAutomationChannel::refusedPaths()
{
    QFETCH(QString, relativePath);
    QFETCH(int, folderMode);
    QFETCH(bool, existing);
    QFETCH(QString, error);

    QString path = QStringLiteral("relative/ui");
    if (!relativePath.isEmpty()) {
        path = m_folder->filePath(relativePath);
        const QString folder = QFileInfo(path).absolutePath();
        if (folderMode >= 0) {
            QVERIFY(QDir().mkpath(folder));
            // Set separately because mkpath is subject to the umask: with 022 a folder would never
            // come out as 0770.
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        }
        if (existing) {
            // An empty regular file, closed at the end of the block and so before the channel
            // tries the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // A channel of its own, as m_channel is already listening elsewhere.
    UiAutomationChannel channel;
    QVERIFY(!channel.listen(path));
    QVERIFY2(channel.errorString().contains(error), qPrintable(channel.errorString()));
    // Nothing was replaced or made.
    QCOMPARE(QFileInfo(path).isFile(), existing);
}

void TestUiAutomationChannel::socketIsOwnerOnly()
{
    // The word struct is needed because stat is also the name of the function.
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(m_folder->filePath(QStringLiteral("ui"))).constData(), &status), 0);
    // Makes sure that the path is the socket itself, so that the mode checked next is the
    // socket's.
    QVERIFY(S_ISSOCK(status.st_mode));
    // No bit for group or others may be set: 0600 and 0700 give 0 here, while 0755 leaves 055 and
    // fails.
    QCOMPARE(int(status.st_mode & (S_IRWXG | S_IRWXO)), 0);
}

void TestUiAutomationChannel::drivesTheWindowByNames()
{
    QJsonObject found = ask(QJsonObject { { "op", "find" }, { "name", "pressMe" } });
    QCOMPARE(found.value("ok").toBool(), true);
    QCOMPARE(found.value("found").toBool(), true);
    QCOMPARE(found.value("visible").toBool(), true);
    // An unknown name is a plain answer to "find", while the same name is an error for "click".
    QCOMPARE(ask(QJsonObject { { "op", "find" }, { "name", "nobody" } }).value("found").toBool(), false);

    // A click at the button's centre is a click.
    QCOMPARE(ask(QJsonObject { { "op", "click" }, { "name", "pressMe" } }).value("ok").toBool(), true);
    // Read from the object directly, so the effect is confirmed without relying on the channel's
    // own answer.
    QCOMPARE(m_view->rootObject()->property("clicks").toInt(), 1);
    // A button on an open popup.
    QCOMPARE(ask(QJsonObject { { "op", "click" }, { "name", "popupButton" } }).value("ok").toBool(), true);
    // The popup's button adds 10 and the first button 1, so 11 means that each was hit once; a
    // click landing on the wrong button would give 2.
    QCOMPARE(m_view->rootObject()->property("clicks").toInt(), 11);
    // The popup itself, an object that is no item.
    QCOMPARE(property(QStringLiteral("thePopup"), QStringLiteral("opened")).toBool(), true);

    // A click gives the field the focus; the text goes in as key strokes.
    QCOMPARE(property(QStringLiteral("field"), QStringLiteral("activeFocus")).toBool(), false);
    QCOMPARE(ask(QJsonObject { { "op", "click" }, { "name", "field" } }).value("ok").toBool(), true);
    // Needed for the next step, as "type" is refused for an item without active focus.
    QCOMPARE(ask(QJsonObject { { "op", "find" }, { "name", "field" } }).value("focus").toBool(), true);
    // Capital and small letters, a minus sign, digits and a space, so that keys with and without
    // Shift are covered.
    QCOMPARE(ask(QJsonObject { { "op", "type" }, { "name", "field" }, { "text", "Ab-12 x" } }).value("ok").toBool(),
        true);
    QCOMPARE(property(QStringLiteral("field"), QStringLiteral("text")).toString(), QStringLiteral("Ab-12 x"));
    // A key names no item: it goes to whatever has the focus, here still the field. It takes away
    // the "x" and leaves the space before it.
    QCOMPARE(ask(QJsonObject { { "op", "key" }, { "key", "Backspace" } }).value("ok").toBool(), true);
    QCOMPARE(ask(QJsonObject { { "op", "key" }, { "key", "Return" } }).value("ok").toBool(), true);
    QCOMPARE(property(QStringLiteral("field"), QStringLiteral("text")).toString(), QStringLiteral("Ab-12 "));
    // Return reached the field as a key of its own: accepted was emitted once and the text did not
    // change.
    QCOMPARE(m_view->rootObject()->property("returns").toInt(), 1);

    // A name under another: the first match below it, not elsewhere.
    QCOMPARE(ask(QJsonObject { { "op", "property" }, { "name", "inner" }, { "under", "box" }, { "property", "color" } })
                 .value("value")
                 .toString(),
        QStringLiteral("#ff0000"));
}

void TestUiAutomationChannel::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("error");

    QTest::newRow("no JSON") << QByteArray("click pressMe") << "not a JSON object";
    QTest::newRow("unknown op") << QByteArray(R"({"op": "eval", "name": "pressMe"})") << "unknown op";
    QTest::newRow("no name") << QByteArray(R"({"op": "click"})") << "no name";
    QTest::newRow("unknown name") << QByteArray(R"({"op": "click", "name": "nobody"})") << "no object named";
    // The item exists and is found, but a click on it could not be made by a user.
    QTest::newRow("hidden item") << QByteArray(R"({"op": "click", "name": "hidden"})") << "not visible and enabled";
    // The popup has a name and properties that can be read, but it is no item and so has no place
    // to click.
    QTest::newRow("a popup is no item") << QByteArray(R"({"op": "click", "name": "thePopup"})") << "is no item";
    // init has made a new window in which nothing was clicked, so the field does not have the
    // focus.
    QTest::newRow("typing without focus") << QByteArray(R"({"op": "type", "name": "field", "text": "x"})")
                                          << "has no active focus";
    QTest::newRow("unknown key") << QByteArray(R"({"op": "key", "key": "F13"})") << "unknown key";
    QTest::newRow("unknown property") << QByteArray(R"({"op": "property", "name": "field", "property": "nope"})")
                                      << "no property";
    // The button exists in the window but not below "box", so "under" has to narrow the search and
    // not merely prefer a match.
    QTest::newRow("not under that parent") << QByteArray(R"({"op": "click", "name": "pressMe", "under": "box"})")
                                           << "no object named";
    QTest::newRow("watch of no property") << QByteArray(R"({"op": "watch", "name": "box", "property": "nope"})")
                                          << "no property";
    // "opened" can be read with "property", as another test does, but a watch wants an item.
    QTest::newRow("watch of a popup") << QByteArray(R"({"op": "watch", "name": "thePopup", "property": "opened"})")
                                      << "is no item";
    // No watch has been made on this channel, so any number is unknown.
    QTest::newRow("changes of no watch") << QByteArray(R"({"op": "changes", "watch": 7})") << "no such watch";
    QTest::newRow("unwatch of no watch") << QByteArray(R"({"op": "unwatch", "watch": 7})") << "no such watch";
}

void TestUiAutomationChannel::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, error);

    // Sent as raw bytes, since the first row is no JSON.
    const QJsonObject reply = ask(request);
    QCOMPARE(reply.value("ok").toBool(), false);
    QVERIFY2(reply.value("error").toString().contains(error), qPrintable(reply.value("error").toString()));
    // A refusal must have no side effect: no button was clicked and, as checked next, no text was
    // typed.
    QCOMPARE(m_view->rootObject()->property("clicks").toInt(), 0);
    QCOMPARE(m_view->rootObject()->findChild<QObject *>(QStringLiteral("field"))->property("text").toString(), QString());
    // The connection serves the next request.
    QCOMPARE(ask(QJsonObject { { "op", "find" }, { "name", "pressMe" } }).value("found").toBool(), true);
}

void TestUiAutomationChannel::overlongRequestClosesTheConnection()
{
    // The name alone has the full permitted length; the JSON around it adds 24 bytes before and 2
    // after, so the line is too long by 26 bytes even without its newline.
    const QByteArray request = R"({"op": "find", "name": ")" + QByteArray(UiAutomationChannel::c_maxRequestSize, 'x') + "\"}";
    const QJsonObject reply = ask(request);
    QCOMPARE(reply.value("error").toString(), QStringLiteral("request too long"));
    // The error is sent first and the connection closed after it. Waiting is needed because the
    // client learns of the closing through its events.
    QVERIFY(StationTest::waitUntil([this] { return m_client->state() == QLocalSocket::UnconnectedState; }));
}

void TestUiAutomationChannel::timesAChangeUntilItsFrameIsShown()
{
    QObject *box = m_view->rootObject()->findChild<QObject *>(QStringLiteral("box"));
    QVERIFY(box);
    // The reply carries the number by which the later requests name this watch.
    const QJsonObject watch = ask(QJsonObject { { "op", "watch" }, { "name", "box" }, { "property", "x" } });
    QVERIFY2(watch.value("ok").toBool(), qPrintable(watch.value("error").toString()));
    const int id = watch.value("watch").toInt();
    const auto changes = [&] {
        return ask(QJsonObject { { "op", "changes" }, { "watch", id } }).value("changes").toArray();
    };
    // A new watch starts empty: the value present when it is made is not a change.
    QCOMPARE(changes(), QJsonArray());

    // Taken from the clock the reported times are compared with, before the change is made, so
    // that it is a lower limit for them.
    const qint64 before = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    box->setProperty("x", 30);
    QJsonObject change;
    // A change may be listed before its frame has been shown, with "drawn" still null, so the
    // question is repeated until the time is there.
    QVERIFY(StationTest::waitUntil([&] {
        const QJsonArray seen = changes();
        change = seen.isEmpty() ? QJsonObject() : seen.last().toObject();
        // The second condition is needed: in an empty object "drawn" is undefined, not null, so
        // the first one alone would end the wait before any change was seen.
        return !change.value("drawn").isNull() && !change.isEmpty();
    }));
    QCOMPARE(change.value("value").toInt(), 30);
    // On the test's own clock: the change, then the frame that shows it.
    const qint64 changed = qint64(change.value("changed").toDouble());
    const qint64 drawn = qint64(change.value("drawn").toDouble());
    QVERIFY(before <= changed);
    QVERIFY(changed <= drawn);
    QVERIFY(drawn <= QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs());
    // A change is told once its frame is shown.
    QCOMPARE(changes(), QJsonArray());

    // Gone with its watch: later changes are nobody's.
    QCOMPARE(ask(QJsonObject { { "op", "unwatch" }, { "watch", id } }).value("ok").toBool(), true);
    box->setProperty("x", 40);
    QCOMPARE(ask(QJsonObject { { "op", "changes" }, { "watch", id } }).value("ok").toBool(), false);
}

void TestUiAutomationChannel::timesTheFramesItIsAskedFor()
{
    QObject *box = m_view->rootObject()->findChild<QObject *>(QStringLiteral("box"));
    QVERIFY(box);
    const auto frames = [&](const QJsonObject &request) { return ask(request).value("frames").toArray(); };
    // Nothing is timed unless asked.
    box->setProperty("x", 20);
    // Frames have to have been drawn before the empty list below means anything. The counter runs
    // whether or not frames are being recorded.
    QVERIFY(StationTest::waitUntil([&] { return ask(QJsonObject { { "op", "frame" } }).value("frame").toInt() > 1; }));
    QCOMPARE(frames(QJsonObject { { "op", "frames" } }), QJsonArray());

    // Switching the recording on brings no earlier frames with it.
    QCOMPARE(frames(QJsonObject { { "op", "frames" }, { "record", true } }), QJsonArray());
    QJsonArray recorded;
    int x = 20;
    QVERIFY(StationTest::waitUntil([&] {
        // A new value in every pass, 21, 22 and so on: setting the same value again would change
        // nothing and cause no frame.
        box->setProperty("x", ++x);
        // Frames are gathered over several replies, as one reply need not hold the two that are
        // wanted.
        for (const QJsonValue &frame : frames(QJsonObject { { "op", "frames" } }))
            recorded.append(frame);
        return recorded.size() >= 2;
    }));
    for (const QJsonValue &frame : recorded) {
        const QJsonArray moments = frame.toArray();
        // Checked first, as the moments are then read by position.
        QCOMPARE(moments.size(), 6);
        // Requested, synchronising, rendering, rendered and swapped, in that order.
        QVERIFY(moments.at(0).toDouble() > 0 && moments.at(0).toDouble() <= moments.at(2).toDouble());
        // Compares the moments at 2 and 3, 3 and 4, and 4 and 5. The one at 1 is left out here and
        // in the check before, so nothing is demanded of it.
        for (int i = 2; i < 5; ++i)
            QVERIFY2(moments.at(i).toDouble() > 0 && moments.at(i).toDouble() <= moments.at(i + 1).toDouble(),
                qPrintable(QJsonDocument(moments).toJson(QJsonDocument::Compact)));
    }

    // Stopped: the frames drawn afterwards are not kept.
    frames(QJsonObject { { "op", "frames" }, { "record", false } });
    const int drawn = ask(QJsonObject { { "op", "frame" } }).value("frame").toInt();
    box->setProperty("x", 5);
    // Waits for two further frames, for example 14 after 12, so a single frame already under way
    // at the change does not satisfy it.
    QVERIFY(StationTest::waitUntil([&] { return ask(QJsonObject { { "op", "frame" } }).value("frame").toInt() > drawn + 1; }));
    QCOMPARE(frames(QJsonObject { { "op", "frames" } }), QJsonArray());
}

void TestUiAutomationChannel::timesTheStartPage()
{
    // A program's channel listens before its window comes; the window's
    // first frame shows no page yet, the login panel opens later.
    QTemporaryDir folder;
    // Separate from the channel of init, with a folder and a socket of its own.
    UiAutomationChannel channel;
    QVERIFY2(channel.listen(folder.filePath(QStringLiteral("ui"))), qPrintable(channel.errorString()));
    // Calls the channel directly, without a socket, and so gets the reply at once.
    const auto start = [&channel] { return channel.handle(R"({"op": "start"})"); };
    // Null, not missing: a key absent from the reply would read as undefined, which is not equal
    // to QJsonValue().
    QCOMPARE(start().value("firstFrame"), QJsonValue());
    QCOMPARE(start().value("firstPage"), QJsonValue());

    const QString qml = folder.filePath(QStringLiteral("Start.qml"));
    QFile file(qml);
    const QByteArray window = R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
Item {
    width: 300; height: 200
    Popup { objectName: "loginPopup"; width: 100; height: 50; closePolicy: Popup.NoAutoClose }
}
)";
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(window) == window.size());
    file.close();
    const qint64 before = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    // Declared after the channel, so the window is destroyed first at the end of the test.
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(qml));
    QVERIFY(view.status() == QQuickView::Ready);
    view.show();
    // The value changes from null to a number once the first frame has been shown.
    QVERIFY(StationTest::waitUntil([&] { return start().value("firstFrame").isDouble(); }));
    const qint64 firstFrame = qint64(start().value("firstFrame").toDouble());
    QVERIFY(before <= firstFrame);
    // A window without its page is not the start page drawn.
    view.update();
    // At least one frame has been drawn by now with the popup closed, so the null that follows
    // does not merely come from asking too early.
    QVERIFY(StationTest::waitUntil([&] { return channel.handle(R"({"op": "frame"})").value("frame").toInt() > 0; }));
    QCOMPARE(start().value("firstPage"), QJsonValue());

    // Found by its object name although it is closed: the object exists from the loading of the
    // QML on.
    QObject *login = view.rootObject()->findChild<QObject *>(QStringLiteral("loginPopup"));
    QVERIFY(login);
    // Taken just before the popup opens, so a page time carried over from an earlier frame would
    // be too small.
    const qint64 opened = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    login->setProperty("visible", true);
    QVERIFY(StationTest::waitUntil([&] { return start().value("firstPage").isDouble(); }));
    const qint64 firstPage = qint64(start().value("firstPage").toDouble());
    QVERIFY(opened <= firstPage);
    QVERIFY(firstPage <= QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs());
    // The first frame stays the first.
    QCOMPARE(qint64(start().value("firstFrame").toDouble()), firstFrame);
}

// Windows are made in this process, so it needs a GUI application object, which this macro
// provides.
QTEST_MAIN(TestUiAutomationChannel)
#include "tst_ui_automation_channel.moc"
