#pragma once

// The chief header of the utilities library: the log statement and the free
// helpers that every component of the station shares.

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_maps.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <tuple>
#include <type_traits>
#include <utility>

namespace DConnectSafePrivate {

template<typename T>
T *objectOf(T *object)
{
    return object;
}

template<typename T>
T *objectOf(const QPointer<T> &object)
{
    return object.data();
}

template<typename T>
T *objectOf(const QSharedPointer<T> &object)
{
    return object.data();
}

template<typename Slot>
struct SlotArguments;

template<typename Result, typename Class, typename... Args>
struct SlotArguments<Result (Class::*)(Args...)>
{
    using Types = std::tuple<Args...>;
};

template<typename Result, typename Class, typename... Args>
struct SlotArguments<Result (Class::*)(Args...) const>
{
    using Types = std::tuple<Args...>;
};

// The functor behind a safe connection. It holds only guarded pointers, so
// it keeps neither end alive, and it looks at both ends right before the
// call: with a queued connection that is on the receiver's thread, after the
// sender may have gone.
template<typename Sender, typename Receiver, typename Slot, typename ArgumentTypes>
class GuardedSlot;

template<typename Sender, typename Receiver, typename Slot, typename... Args>
class GuardedSlot<Sender, Receiver, Slot, std::tuple<Args...>>
{
public:
    GuardedSlot(Sender *sender, Receiver *receiver, Slot slot)
        : m_sender(sender)
        , m_receiver(receiver)
        , m_slot(slot)
    {
    }

    void operator()(Args... args) const
    {
        if (m_sender.isNull() || m_receiver.isNull()) {
            D_STATIC_LOG(critical) << "connectSafe: One of the objects was destroyed before the slot was executed.";
            return;
        }
        (m_receiver.data()->*m_slot)(std::forward<Args>(args)...);
    }

private:
    QPointer<Sender> m_sender;
    QPointer<Receiver> m_receiver;
    Slot m_slot;
};

} // namespace DConnectSafePrivate

/*!
 * Connects \a signal of \a sender to \a slot of \a receiver when either end is
 * held through a shared or guarded pointer.
 *
 * Both ends may be given as a plain pointer, a QPointer or a QSharedPointer.
 * The connection keeps neither end alive: the receiver is its context object,
 * so deleting the receiver ends it, and a signal that is delivered after
 * either end has gone (a queued emission whose sender lost its last shared
 * reference, for instance) calls nothing and logs the critical line
 * "connectSafe: One of the objects was destroyed before the slot was executed.".
 *
 * A null sender or receiver logs "connectSafe: Sender is null!" or
 * "connectSafe: Receiver is null!" and gives an invalid connection.
 *
 * \code
 * connectSafe(m_workspace, &DWorkspace::sigStateChanged, this, &Application::onWorkspaceState,
 *             Qt::QueuedConnection);
 * \endcode
 */
template<typename SenderPointer, typename Signal, typename ReceiverPointer, typename Slot>
QMetaObject::Connection connectSafe(const SenderPointer &sender, Signal signal, const ReceiverPointer &receiver,
    Slot slot, Qt::ConnectionType type = Qt::AutoConnection)
{
    auto *senderObject = DConnectSafePrivate::objectOf(sender);
    auto *receiverObject = DConnectSafePrivate::objectOf(receiver);
    if (!senderObject) {
        D_STATIC_LOG(critical) << "connectSafe: Sender is null!";
        return {};
    }
    if (!receiverObject) {
        D_STATIC_LOG(critical) << "connectSafe: Receiver is null!";
        return {};
    }

    using SenderClass = std::remove_pointer_t<decltype(senderObject)>;
    using ReceiverClass = std::remove_pointer_t<decltype(receiverObject)>;
    using Functor = DConnectSafePrivate::GuardedSlot<SenderClass, ReceiverClass, Slot,
        typename DConnectSafePrivate::SlotArguments<Slot>::Types>;
    return QObject::connect(senderObject, signal, receiverObject, Functor(senderObject, receiverObject, slot), type);
}
