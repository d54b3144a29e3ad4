// The information server's HTTP requests as they come off a connection:
// the bytes a plant system sends, cut into the segments they arrive in
// (StationFuzz::peerSegments), read by the request reader the API worker
// keeps for each connection (HttpRequestReader): the request line, the
// headers, the announced body length and its bounds, the header block's
// bound, the bytes that follow a request. No socket and no event loop: the
// segments go to the reader directly.
//
// Whatever the cuts, the reader must make of the segments what it makes of
// the same bytes read at once (the same outcome, request and body); it
// holds no more than the header block's bound before the head and no more
// than the announced request after it; a request is whole only once its
// last byte came; nothing is read after a final outcome. The routes that
// answer a whole request are api_server_http_request's.

#include "fuzz_target.h"
#include "peer_segments.h"

#include <information_server/http_request_reader.h>

using StationFuzz::check;
using Outcome = HttpRequestReader::Outcome;

namespace {

//! Bounds small enough for the fuzzer's inputs to cross them (the station's are megabytes).
InformationServerSettings smallLimits()
{
    InformationServerSettings limits;
    limits.setMaxCommandBodySize(64);
    limits.setMaxElementsBodySize(512);
    limits.setMaxRequestBodySize(4096);
    return limits;
}

bool sameRequest(const HttpRequestReader &a, const HttpRequestReader &b)
{
    return a.outcome() == b.outcome() && a.method() == b.method() && a.target() == b.target()
        && a.path() == b.path() && a.headers() == b.headers() && a.contentLengths() == b.contentLengths()
        && a.bodyLength() == b.bodyLength() && a.body() == b.body();
}

/*!
 * Reads \a segments one after the other as a connection's reads, checking
 * what the reader holds after each; the number of bytes that were read
 * before the outcome was final goes to \a consumed.
 */
void readSegments(HttpRequestReader &reader, const QList<QByteArray> &segments, int *consumed)
{
    *consumed = 0;
    for (const QByteArray &segment : segments) {
        const bool wasFinal = reader.outcome() != Outcome::Incomplete;
        const Outcome outcome = reader.read(segment);
        check(!wasFinal || outcome == reader.outcome(), "a final outcome changed");
        if (!wasFinal)
            *consumed += segment.size();
        check(outcome == reader.outcome(), "read() and outcome() disagree");
        if (outcome != Outcome::Incomplete) {
            check(reader.buffered().isEmpty(), "bytes held after a final outcome");
            continue;
        }
        if (!reader.hasHead()) {
            check(reader.buffered().size() <= InformationServerSettings::c_maxHeaderBlockSize,
                  "more than a header block held before the head was read");
        } else {
            check(reader.bodyLength() <= reader.bodyBound(), "a body above its bound awaited");
            check(reader.buffered().size() < reader.buffered().indexOf("\r\n\r\n") + 4 + reader.bodyLength(),
                  "a whole request held as incomplete");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const InformationServerSettings limits = smallLimits();
    const QList<QByteArray> segments = StationFuzz::peerSegments(data, size);
    const QByteArray stream = StationFuzz::bytes(data + 1, size - 1);

    HttpRequestReader cut(limits);
    int consumed = 0;
    readSegments(cut, segments, &consumed);
    HttpRequestReader whole(limits);
    whole.read(stream);
    check(sameRequest(cut, whole), "the cuts of the segments changed the request read");
    if (whole.outcome() != Outcome::Complete)
        return 0;

    // The request is the start of the stream, its body the announced bytes after the head.
    const int headEnd = stream.indexOf("\r\n\r\n") + 4;
    check(headEnd >= 4, "a request without the end of its header block");
    check(whole.body().size() == whole.bodyLength() && whole.bodyLength() <= whole.bodyBound(),
          "a body of another length than announced");
    check(stream.mid(headEnd, whole.body().size()) == whole.body(), "a body that is not the bytes after the head");
    check(whole.moreFollows() == (stream.size() > headEnd + whole.body().size()),
          "the bytes after the request miscounted");
    // Cut, the request is whole with the segment that brings its last byte.
    check(consumed >= headEnd + whole.body().size(), "a request whole before its last byte");
    check(cut.moreFollows() == (consumed > headEnd + whole.body().size()),
          "the bytes after the request miscounted in a segment");
    return 0;
}
