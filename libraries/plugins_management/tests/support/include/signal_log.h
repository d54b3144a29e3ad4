#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

#include <test_support/wait_helpers.h>

namespace StationTest {

/*!
 * Records signals of objects that may live on other threads.
 *
 * Unlike QSignalSpy, which records in the emitting thread, the log lives on
 * the test's thread and takes each emission there, so reading it while the
 * other threads run is safe. The argument types must be known to Qt's
 * meta-type system when the sender lives on another thread.
 *
 * \code
 * log.watch(messenger, &DMessenger::sigReceiveAnError, "error");
 * QVERIFY(log.waitFor("error"));
 * QCOMPARE(log.last("error").at(2).toInt(), 2);
 * \endcode
 */
class SignalLog : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString signal;
        QVariantList arguments;
    };

    explicit SignalLog(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    //! Records every emission of \a signal of \a sender under \a name.
    template<typename Sender, typename Emitter, typename... Args>
    void watch(const Sender *sender, void (Emitter::*signal)(Args...), const QString &name)
    {
        connect(sender, signal, this, [this, name](Args... args) {
            m_entries.append({ name, QVariantList { QVariant::fromValue(std::decay_t<Args>(args))... } });
        });
    }

    QList<Entry> entries() const { return m_entries; }
    //! The arguments of each emission recorded under \a name.
    QList<QVariantList> emissions(const QString &name) const;
    //! The arguments of the latest emission recorded under \a name, empty when none.
    QVariantList last(const QString &name) const;
    int count(const QString &name) const;
    //! The names of the recorded emissions, in their order.
    QStringList names() const;
    //! Runs the event loop until \a count emissions are recorded under \a name.
    bool waitFor(const QString &name, int count = 1, int timeoutMs = c_eventuallyMs) const;
    void clear() { m_entries.clear(); }
    /*!
     * Keeps the emissions recorded under \a names whose first argument is
     * \a first, so that they still count, but drops their other arguments:
     * what they held of an object that is gone (its shared record, its
     * description) is released, and a long run does not grow with it.
     */
    void releaseArguments(const QStringList &names, const QVariant &first);

private:
    QList<Entry> m_entries;
};

} // namespace StationTest
