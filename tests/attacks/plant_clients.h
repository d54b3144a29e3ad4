#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace StationTest {

/*!
 * \file
 * Clients of the plant network nobody here wrote, run as processes and each
 * bounded in time. Requests no client sends (two lengths, pipelined
 * requests) go through HttpApiTest::exchange() (http_api_bench.h).
 */

/*!
 * Runs \a program with \a arguments, \a input on its standard input, to its
 * end or for \a timeoutMs at most (then it is killed); returns its
 * standard output, and its exit code in \a exitCode (-1 when it crashed or
 * was killed).
 */
QByteArray runClient(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
    const QByteArray &input = QByteArray(), int timeoutMs = 30000);

/*!
 * curl's HTTP status ("200", "413" …) for GET \a url with \a arguments
 * before the URL, or "exit <n>" when curl failed (no answer within
 * \a timeoutMs among them).
 */
QString curlGet(const QString &url, const QStringList &arguments = {}, int timeoutMs = 10000);

/*!
 * curl's HTTP status for POST \a url of \a body with the Content-Type
 * \a contentType, or "exit <n>" when curl failed. A body of "@<path>" is
 * the file at \a path, sent as it stands.
 */
QString curlPost(const QString &url, const QByteArray &body,
    const QString &contentType = QStringLiteral("application/json"), int timeoutMs = 30000);

//! What a raw TCP peer was answered.
struct RawAnswer
{
    bool connected = false;
    QByteArray bytes; //!< what the station sent back
    bool closed = false; //!< the station closed the connection (or reset it)
};

/*!
 * Sends \a bytes on a new connection to 127.0.0.1:\a port and reads what
 * comes back until \a wantedBytes have come, the station closes, or
 * \a boundMs have passed: a peer speaking bytes no client library sends.
 */
RawAnswer rawExchange(quint16 port, const QByteArray &bytes, int wantedBytes, int boundMs);

//! A remote command document starting a run, from \a sender, of correlation id \a correlationId.
QByteArray startCommandDocument(const QString &correlationId, const QString &sender);

//! The number of lines of \a text that hold \a needle.
int linesWith(const QString &text, const QString &needle);

} // namespace StationTest
