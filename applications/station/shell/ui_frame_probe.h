#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QMetaProperty>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>
#include <vector>

class QQuickWindow;

/*!
 * Times what a window draws, for the UI automation channel: when a
 * property of an item changed and when the first frame that holds the
 * change reached the screen, and how long each frame of a window took.
 *
 * Times are nanoseconds of the machine's monotonic clock
 * (QDeadlineTimer::current(Qt::PreciseTimer)), which every process of the
 * machine reads alike: a program outside can set them against its own
 * moments (a controller's write, for one).
 *
 * A probe connects to nothing until it is asked: a window is followed
 * from the first watch on one of its items, or once its frames are
 * recorded, and stays followed for the probe's life. The scene graph's
 * signals may come from a render thread: what they touch is guarded. A
 * frame's moments are whole for a render loop that draws on the GUI
 * thread (the software back-end's); a threaded loop's frames overlap.
 */
class UiFrameProbe : public QObject
{
    Q_OBJECT

public:
    //! At most this many changes are kept per watch (older ones go) and frames until taken (later ones go).
    static constexpr int c_maxRecords = 20000;

    explicit UiFrameProbe(QObject *parent = nullptr);
    ~UiFrameProbe() override;

    /*!
     * Watches \a property of \a item from now on; the watch's number, or -1
     * when the property tells no change (no notify signal).
     */
    int watch(QObject *item, QQuickWindow *window, const QMetaProperty &property);
    //! Forgets the watch \a id; false when there is none.
    bool unwatch(int id);
    bool hasWatch(int id) const;
    /*!
     * The changes seen by the watch \a id, oldest first: [{"value",
     * "changed", "drawn"}]. A change whose frame reached the screen is
     * given once; one not drawn yet has "drawn" null and comes again at the
     * next call.
     */
    QJsonArray takeChanges(int id);

    /*!
     * Records every frame of \a window from now on, or stops when \a record
     * is false (the frames recorded so far are kept for takeFrames()).
     */
    void recordFrames(QQuickWindow *window, bool record);
    /*!
     * The frames recorded since the last call, each [requested, animated,
     * synchronising, rendering, rendered, swapped]: the moment the window
     * took the update request that starts a frame (before its items are
     * polished), then those of its afterAnimating, beforeSynchronizing,
     * beforeRendering, afterRendering and frameSwapped signals; 0 for a
     * moment the render loop did not have.
     */
    QJsonArray takeFrames();

    //! Now on the probe's clock.
    static qint64 now();

protected:
    //! The update request of a followed window: a frame begins.
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    //! A watched property's notify signal: the watches on it take the new value.
    void propertyChanged();

private:
    struct Change
    {
        QJsonValue value;
        qint64 changed = 0;
        qint64 drawn = 0;
        //! The frame that holds the change has begun (its synchronisation came after the change).
        bool inFrame = false;
    };
    struct Watch
    {
        int id = 0;
        QPointer<QObject> item;
        QQuickWindow *window = nullptr;
        QMetaProperty property;
        QVector<Change> changes;
    };
    struct Frame
    {
        qint64 requested = 0;
        qint64 animated = 0;
        qint64 synchronising = 0;
        qint64 rendering = 0;
        qint64 rendered = 0;
        qint64 swapped = 0;
    };
    struct Followed
    {
        QPointer<QQuickWindow> window;
        bool recording = false;
        //! The frame under way, stamped signal by signal.
        Frame frame;
    };

    Followed *follow(QQuickWindow *window);
    Followed *followed(const QQuickWindow *window);
    Watch *watchOf(int id);
    void stamp(const QQuickWindow *window, qint64 Frame::*moment);
    void swapped(const QQuickWindow *window);

    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<Followed>> m_windows;
    std::vector<Watch> m_watches;
    QVector<Frame> m_frames;
    int m_nextId = 1;
};
