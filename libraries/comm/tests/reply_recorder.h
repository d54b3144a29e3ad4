/*
 * Stores the latest reply's arguments and counts the replies, so that a test can send a request,
 * wait for the answer and compare the fields.
 */
#pragma once

#include <comm/d_http_client.h>

#include <test_support/wait_helpers.h>

namespace CommTest {

//! Records what an HttpReplyCallback receives, and how often.
struct ReplyRecorder
{
    int calls = 0;
    bool ok = false;
    int statusCode = -1;
    QVariantMap reply;

    HttpReplyCallback callback()
    {
        // The lambda keeps a bare this, so the recorder must stay where it is until the request
        // has answered.
        return [this](bool replyOk, int replyStatus, const QVariantMap &replyMap) {
            ++calls;
            ok = replyOk;
            statusCode = replyStatus;
            reply = replyMap;
        };
    }
    bool wait() const
    {
        return StationTest::waitUntil([this] { return calls > 0; });
    }
    QString error() const { return reply.value(QStringLiteral("error")).toString(); }
};

} // namespace CommTest
