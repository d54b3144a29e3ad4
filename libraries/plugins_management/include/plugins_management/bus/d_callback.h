#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

template<typename Signature>
class DCallback;

/*!
 * A function of one object, kept as a value: the reply callbacks, error
 * callbacks, special-command handlers, keep-alive callbacks and worker
 * functions of the bus.
 *
 * A callback is bound to an object and one of its member functions, or to
 * an owner object and a callable. When the object is a QObject the callback
 * is tied to its lifetime: once the object is destroyed the callback is
 * empty, so a table of callbacks never calls into a deleted object.
 *
 * An empty callback is never called; calling one anyway returns a
 * value-initialised result.
 *
 * \code
 * DMessenger::CommandHandler handler(this, &DOrder::runSpecialCommand);
 * messenger->declareCommand(QStringLiteral("skipStep"), handler);
 * \endcode
 */
template<typename R, typename... Args>
class DCallback<R(Args...)>
{
public:
    DCallback() = default;

    //! Calls \a method on \a object; a virtual method is called as overridden.
    template<typename T, typename Method,
             typename = std::enable_if_t<std::is_member_function_pointer<Method>::value>>
    DCallback(T *object, Method method)
        : m_owner(ownerOf(object))
        , m_guarded(std::is_base_of<QObject, T>::value)
    {
        if (object && method)
            m_function = [object, method](Args... args) -> R {
                return (object->*method)(std::forward<Args>(args)...);
            };
    }

    //! Calls \a function, for as long as \a owner lives.
    template<typename Function,
             typename = std::enable_if_t<!std::is_member_function_pointer<std::decay_t<Function>>::value>>
    DCallback(const QObject *owner, Function &&function)
        : m_owner(const_cast<QObject *>(owner))
        , m_guarded(owner != nullptr)
        , m_function(std::forward<Function>(function))
    {
    }

    //! True when there is no function, or when the object it is bound to has gone.
    bool isEmpty() const { return !m_function || (m_guarded && m_owner.isNull()); }
    explicit operator bool() const { return !isEmpty(); }

    //! The object the callback is tied to; null for an unbound callback or once it has gone.
    QObject *owner() const { return m_owner.data(); }

    R operator()(Args... args) const
    {
        if (isEmpty())
            return R();
        return m_function(std::forward<Args>(args)...);
    }

private:
    template<typename T>
    static QObject *ownerOf(T *object)
    {
        if constexpr (std::is_base_of<QObject, T>::value)
            return const_cast<std::remove_const_t<T> *>(object);
        else
            return nullptr;
    }

    QPointer<QObject> m_owner;
    bool m_guarded = false;
    std::function<R(Args...)> m_function;
};
