// station_screen_grab: waits until a window is mapped on the X server of
// DISPLAY, then grabs the whole screen into a PNG.
//
//   station_screen_grab <output.png> [<time-out in ms>]
//
// Prints the mapped window's geometry. Exit status: 0 once the PNG is
// written, 1 when the grab or the file failed, 2 when no window was mapped
// within the time-out, 3 on a wrong command line or no X server.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct ConnectionDeleter
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

//! A top-level window shown on the screen: the server has no window manager, so it is a child of the root.
bool findMappedWindow(xcb_connection_t *connection, xcb_window_t root, xcb_get_geometry_reply_t *geometry)
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->override_redirect)
            continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr), &std::free);
        // Qt's own helper windows are never mapped; a 1 × 1 window is no screen.
        if (reply && reply->width > 1 && reply->height > 1) {
            *geometry = *reply;
            return true;
        }
    }
    return false;
}

//! Waits for a mapped window, woken by the server's map notifications; false after \a timeoutMs.
bool waitForMappedWindow(int timeoutMs, xcb_get_geometry_reply_t *geometry)
{
    Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        std::exit(3);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.get());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Listening first, then looking: a window mapped in between still wakes us.
    while (!findMappedWindow(connection.get(), root, geometry)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor { xcb_get_file_descriptor(connection.get()), POLLIN, 0 };
        if (::poll(&descriptor, 1, static_cast<int>(left)) < 0 || xcb_connection_has_error(connection.get()))
            return false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection.get()))
            std::free(event);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || argc > 3)
        return 3;
    const int timeoutMs = argc == 3 ? std::atoi(argv[2]) : 20000;

    xcb_get_geometry_reply_t geometry {};
    if (!waitForMappedWindow(timeoutMs, &geometry))
        return 2;
    std::printf("mapped window: %d,%d %dx%d\n", geometry.x, geometry.y, geometry.width, geometry.height);
    std::fflush(stdout);

    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QPixmap grab = screen->grabWindow(0);
    return !grab.isNull() && grab.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
