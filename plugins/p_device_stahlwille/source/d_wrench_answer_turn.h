#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

namespace StahlwilleDevice {

/*!
 * Whose frame the wrench's next "OK" answers.
 *
 * The wrench acknowledges "CLR", "DEL", "LCK", "UCK", "DKS", "EKS" and
 * its program frames with one and the same line, its serial ID followed
 * by "OK" (or "ParseOK"), which names no command. With two of them
 * outstanding at once, the answer to one would confirm the other: a
 * "CLR" of the tightening listening would pass for the lock's
 * confirmation. So one frame that awaits an acknowledgement is out at a
 * time: a command asks for the turn, writes its frame once it holds it,
 * takes only the acknowledgement that comes while it holds it, and gives
 * the turn back once it has its answer or gave up waiting. Frames no
 * "OK" answers ("GDS", "BAT") need no turn.
 *
 * A turn held longer than the confirmation wait
 * (Timings::confirmation, 3000 ms, when it is granted) passes on by
 * itself, and a holder that goes away gives it back, so a command that
 * forgets to release never blocks the wrench.
 *
 * One per device instance, on its thread; not thread-safe.
 */
class DWrenchAnswerTurn : public QObject
{
    Q_OBJECT

public:
    explicit DWrenchAnswerTurn(QObject *parent = nullptr);
    ~DWrenchAnswerTurn() override;

    /*!
     * Asks the turn for \a holder: \a granted runs once it holds it, at
     * once when the turn is free, else when the holders asked before have
     * given it back. A holder that holds or waits already is not queued
     * twice.
     */
    void request(QObject *holder, const std::function<void()> &granted);
    //! Gives the turn back, or withdraws the request of \a holder; nothing when it has neither.
    void release(QObject *holder);
    //! Whether \a holder holds the turn now.
    bool isHeldBy(const QObject *holder) const;

private:
    struct Request
    {
        QPointer<QObject> holder;
        std::function<void()> granted;
    };

    void grantNext();
    void onHolderGone(QObject *holder);

    QPointer<QObject> m_holder;
    QList<Request> m_waiting;
    //! A child, so that it moves to the instance's thread with the turn.
    QTimer *m_expiry;
};

} // namespace StahlwilleDevice
