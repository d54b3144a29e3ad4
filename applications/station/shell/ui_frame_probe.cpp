/*
 * Pairs property changes with the window frames that show them, and collects the timings of
 * recorded frames. A notify signal appends a change to its watches, the window's next
 * synchronisation marks that change as part of a frame, and the following swap gives it its drawn
 * time. The same window signals fill in one frame record per window, which the swap closes.
 * Watches, followed windows and finished frames are shared between the caller's thread and the
 * drawing thread, so one mutex guards them; the private lookup helpers expect their caller to hold
 * it.
 */
#include <station/shell/ui_frame_probe.h>

#include <QDeadlineTimer>
#include <QEvent>
#include <QJsonObject>
#include <QMutexLocker>
#include <QQuickWindow>

#include <algorithm>

UiFrameProbe::UiFrameProbe(QObject *parent)
    : QObject(parent)
{
}

UiFrameProbe::~UiFrameProbe()
{
    // A render thread may still be inside a slot of ours: cut every
    // connection to the windows before the members go.
    for (const auto &window : m_windows) {
        if (window->window) {
            window->window->removeEventFilter(this);
            window->window->disconnect(this);
        }
    }
}

qint64 UiFrameProbe::now()
{
    // A deadline set to the present moment: its nanosecond value is the clock's reading.
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

int UiFrameProbe::watch(QObject *item, QQuickWindow *window, const QMetaProperty &property)
{
    // Ids start at 1, so -1 cannot be mistaken for a watch.
    if (!item || !window || !property.isValid() || !property.hasNotifySignal())
        return -1;
    // The slot takes no arguments, so it fits a notify signal of whatever signature. It is looked
    // up as a QMetaMethod because the notify signal is known only at run time.
    static const QMetaMethod slot
        = staticMetaObject.method(staticMetaObject.indexOfSlot("propertyChanged()"));
    // One connection per item and signal, whatever the number of watches on it.
    connect(item, property.notifySignal(), this, slot, Qt::UniqueConnection);
    QMutexLocker lock(&m_mutex);
    follow(window);
    Watch watch;
    watch.id = m_nextId++;
    watch.item = item;
    watch.window = window;
    watch.property = property;
    m_watches.push_back(watch);
    return watch.id;
}

bool UiFrameProbe::unwatch(int id)
{
    QMutexLocker lock(&m_mutex);
    const auto found = std::find_if(m_watches.begin(), m_watches.end(), [id](const Watch &w) { return w.id == id; });
    if (found == m_watches.end())
        return false;
    // Copied before the erase, which invalidates the iterator; the item and signal are still
    // needed below.
    const Watch gone = *found;
    m_watches.erase(found);
    // Watches on one item can share a connection, even for different properties with the same
    // notify signal. Cutting it while another remains would silence that one.
    const bool stillWatched = std::any_of(m_watches.cbegin(), m_watches.cend(), [&gone](const Watch &w) {
        return w.item == gone.item && w.property.notifySignalIndex() == gone.property.notifySignalIndex();
    });
    if (!stillWatched && gone.item) {
        static const QMetaMethod slot
            = staticMetaObject.method(staticMetaObject.indexOfSlot("propertyChanged()"));
        disconnect(gone.item, gone.property.notifySignal(), this, slot);
    }
    return true;
}

bool UiFrameProbe::hasWatch(int id) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_watches.cbegin(), m_watches.cend(), [id](const Watch &w) { return w.id == id; });
}

// The pointer leads into the vector, so it holds only while the mutex is held and no watch is
// added or removed.
UiFrameProbe::Watch *UiFrameProbe::watchOf(int id)
{
    const auto found = std::find_if(m_watches.begin(), m_watches.end(), [id](const Watch &w) { return w.id == id; });
    return found == m_watches.end() ? nullptr : &*found;
}

QJsonArray UiFrameProbe::takeChanges(int id)
{
    QMutexLocker lock(&m_mutex);
    QJsonArray taken;
    Watch *watch = watchOf(id);
    if (!watch)
        return taken;
    QVector<Change> kept;
    for (const Change &change : qAsConst(watch->changes)) {
        // JSON numbers are doubles: nanosecond values stay exact up to 2^53, about 104 days on the
        // clock, and are rounded slightly beyond that.
        taken.append(QJsonObject { { QStringLiteral("value"), change.value },
            { QStringLiteral("changed"), double(change.changed) },
            { QStringLiteral("drawn"), change.drawn ? QJsonValue(double(change.drawn)) : QJsonValue() } });
        if (!change.drawn)
            kept.append(change);
    }
    watch->changes = kept;
    return taken;
}

void UiFrameProbe::propertyChanged()
{
    QObject *item = sender();
    const int signal = senderSignalIndex();
    // Read before waiting for the mutex, so that a busy drawing thread does not make the change
    // look later than it was.
    const qint64 moment = now();
    QMutexLocker lock(&m_mutex);
    for (Watch &watch : m_watches) {
        if (watch.item != item || watch.property.notifySignalIndex() != signal)
            continue;
        // At 20000 changes the oldest goes before the new one is added, so the size stays at the
        // limit.
        if (watch.changes.size() >= c_maxRecords)
            watch.changes.removeFirst();
        watch.changes.append({ QJsonValue::fromVariant(watch.property.read(item)), moment, 0, false });
    }
}

void UiFrameProbe::recordFrames(QQuickWindow *window, bool record)
{
    if (!window)
        return;
    QMutexLocker lock(&m_mutex);
    // Stopping only looks the window up, so a window never followed does not gain connections just
    // to be told to stop.
    Followed *entry = record ? follow(window) : followed(window);
    if (entry)
        entry->recording = record;
}

QJsonArray UiFrameProbe::takeFrames()
{
    QVector<Frame> frames;
    {
        QMutexLocker lock(&m_mutex);
        // The swap keeps the lock short: the JSON is built afterwards without holding up the
        // drawing thread.
        frames.swap(m_frames);
    }
    QJsonArray taken;
    for (const Frame &frame : qAsConst(frames)) {
        taken.append(QJsonArray { double(frame.requested), double(frame.animated), double(frame.synchronising),
            double(frame.rendering), double(frame.rendered), double(frame.swapped) });
    }
    return taken;
}

UiFrameProbe::Followed *UiFrameProbe::followed(const QQuickWindow *window)
{
    for (const auto &entry : m_windows) {
        // The entry of a destroyed window holds null, so a new window at the same address does not
        // match it and gets its own entry.
        if (entry->window == window)
            return entry.get();
    }
    return nullptr;
}

UiFrameProbe::Followed *UiFrameProbe::follow(QQuickWindow *window)
{
    if (Followed *entry = followed(window))
        return entry;
    // Each entry is allocated on its own, so pointers to it survive the vector's growth.
    m_windows.push_back(std::make_unique<Followed>());
    Followed *entry = m_windows.back().get();
    entry->window = window;
    window->installEventFilter(this);
    // Direct: the moments are those of the thread that draws, which may not be ours.
    connect(window, &QQuickWindow::afterAnimating, this, [this, window] { stamp(window, &Frame::animated); },
        Qt::DirectConnection);
    connect(window, &QQuickWindow::beforeSynchronizing, this, [this, window] {
        // This takes and releases the mutex itself, so it must come before the lock below: the
        // mutex is not recursive.
        stamp(window, &Frame::synchronising);
        // The synchronisation takes what changed until now into the frame.
        QMutexLocker lock(&m_mutex);
        // With a synchronisation at 120 and a swap at 130, a change at 100 is marked here and
        // drawn at 130; one at 125 stays unmarked and waits for the next frame's swap.
        for (Watch &watch : m_watches) {
            if (watch.window != window)
                continue;
            for (Change &change : watch.changes)
                change.inFrame = true;
        }
    }, Qt::DirectConnection);
    connect(window, &QQuickWindow::beforeRendering, this, [this, window] { stamp(window, &Frame::rendering); },
        Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, [this, window] { stamp(window, &Frame::rendered); },
        Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, [this, window] { swapped(window); }, Qt::DirectConnection);
    return entry;
}

bool UiFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Qt holds one update request at a time: each one taken starts a frame,
    // and one that drew nothing to the screen leaves no frame behind.
    if (event->type() == QEvent::UpdateRequest) {
        const qint64 at = now();
        QMutexLocker lock(&m_mutex);
        // The cast holds because this filter is installed on followed windows only.
        if (Followed *entry = followed(static_cast<QQuickWindow *>(watched))) {
            entry->frame = Frame();
            entry->frame.requested = at;
        }
    }
    return QObject::eventFilter(watched, event);
}

void UiFrameProbe::stamp(const QQuickWindow *window, qint64 Frame::*moment)
{
    const qint64 at = now();
    QMutexLocker lock(&m_mutex);
    if (Followed *entry = followed(window))
        entry->frame.*moment = at;
}

void UiFrameProbe::swapped(const QQuickWindow *window)
{
    const qint64 at = now();
    QMutexLocker lock(&m_mutex);
    Followed *entry = followed(window);
    if (!entry)
        return;
    for (Watch &watch : m_watches) {
        if (watch.window != window)
            continue;
        for (Change &change : watch.changes) {
            // A change keeps the time of the first swap that showed it; later swaps leave it
            // alone.
            if (change.inFrame && !change.drawn)
                change.drawn = at;
        }
    }
    entry->frame.swapped = at;
    // Recorded windows share this one list and its limit. Once it is full, new frames are dropped
    // until takeFrames() empties it.
    if (entry->recording && m_frames.size() < c_maxRecords)
        m_frames.append(entry->frame);
    // Cleared so that a frame drawn without an update request shows 0 for it rather than the
    // previous frame's moment.
    entry->frame = Frame();
}
