#pragma once

#include <utilities/utilslib_global.h>

#include <functional>
#include <memory>

class QObject;

/*!
 * Carries one answer from a thread of its own to the thread of the object
 * that asked, and only while that object lives.
 *
 * Made on the asking object's thread with that object as \a context; then
 * any thread, the worker's most often, calls send() with what is to run
 * with the answer. That runs later on the context's thread, once: the
 * first send() is the answer, further ones are dropped. Nothing runs once
 * the context is gone, however long the worker took, so the worker may
 * outlive the whole Qt side of the program.
 *
 * Copies share one reply; a worker's lambda holds one by value.
 */
class UTILSLIB_EXPORT DThreadReply
{
public:
    explicit DThreadReply(QObject *context);

    //! Runs \a deliver on the context's thread, unless the context is gone or an answer was sent already.
    void send(std::function<void()> deliver) const;

private:
    struct Channel;
    std::shared_ptr<Channel> m_channel;
};
