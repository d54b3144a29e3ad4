#pragma once

#include <QSharedPointer>

class QObject;

namespace StationTest {

/*!
 * Holds the thread of an object busy, so that what it is sent meanwhile
 * (a deletion, a reply) certainly waits: the state a test needs while that
 * thread would otherwise be quicker than the test.
 *
 * The constructor returns once the thread is held; release() or the
 * destruction frees it, so that a failed check never leaves it held.
 *
 * \code
 * StationTest::ThreadHold hold(instance);
 * manager.remove(id);          // its deletion waits on its thread
 * ...
 * hold.release();
 * \endcode
 */
class ThreadHold
{
public:
    explicit ThreadHold(QObject *onThread);
    ~ThreadHold();
    ThreadHold(const ThreadHold &) = delete;
    ThreadHold &operator=(const ThreadHold &) = delete;

    //! Whether the thread was reached and is held now.
    bool isHeld() const { return m_held; }
    //! Lets the thread go on; once only.
    void release();

private:
    struct Gates;
    //! Shared with the call that holds the thread, which may still be leaving it after release().
    QSharedPointer<Gates> m_gates;
    bool m_held = false;
};

} // namespace StationTest
