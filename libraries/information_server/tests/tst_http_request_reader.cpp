// HttpRequestReader alone: what it makes of a connection's bytes, given at
// once and one byte at a time, with the station's bounds and smaller ones.

#include <information_server/http_request_reader.h>

#include <QBuffer>
#include <QtTest>

using Outcome = HttpRequestReader::Outcome;

// Needed to keep the enum in a test column. The alias Outcome names the same type, so it is
// covered too.
Q_DECLARE_METATYPE(HttpRequestReader::Outcome)

class TestHttpRequestReader : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void bytesAfterAFinalOutcomeAreDropped();
    void headersKeepTheirLastLine();
    void partialRequestIsHeld();
    void bodyGoesToItsDevice_data();
    void bodyGoesToItsDevice();
    void documentsHaveTheirOwnBound();

private:
    static InformationServerSettings limits();
};

// Bounds small enough to be passed with short literals: 11 bytes are too many for startSequence
// but fine for uploadSequence, which fails at 101.
InformationServerSettings TestHttpRequestReader::limits()
{
    InformationServerSettings settings;
    settings.setMaxCommandBodySize(10);
    settings.setMaxRequestBodySize(100);
    return settings;
}

// An empty path means that the path is not checked, as in the rows whose request line could not be
// read. moreFollows is what a reader given all bytes at once must say.
void TestHttpRequestReader::outcomes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("moreFollows");

    // A header block of exactly the bound, blank line included, and one of a byte more.
    const QByteArray line = "GET /getStatus HTTP/1.1\r\nX: ";
    // The line start has 28 characters and the end 4, so the filler is the bound less 32 and the
    // block comes to exactly the bound.
    const QByteArray fullHead
        = line + QByteArray(InformationServerSettings::c_maxHeaderBlockSize - line.size() - 4, 'a') + "\r\n\r\n";
    // path() leaves the query off; target(), checked further down, keeps it.
    QTest::newRow("get") << QByteArray("GET /getStatus?a=1 HTTP/1.1\r\nHost: s\r\n\r\n") << Outcome::Complete
                         << "/getStatus" << QByteArray() << false;
    QTest::newRow("post with body") << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde")
                                    << Outcome::Complete << "/startSequence" << QByteArray("abcde") << false;
    // One byte is still due. body() stays empty until the request is complete and does not show
    // the five that came.
    QTest::newRow("body awaited") << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 6\r\n\r\nabcde")
                                  << Outcome::Incomplete << "/startSequence" << QByteArray() << false;
    // Header names match in any case. Two bytes belong to the body; "GET /" is left over and only
    // noted.
    QTest::newRow("more follows") << QByteArray("POST /startSequence HTTP/1.1\r\ncontent-length: 2\r\n\r\nabGET /")
                                  << Outcome::Complete << "/startSequence" << QByteArray("ab") << true;
    QTest::newRow("decoded path") << QByteArray("GET /get%53tatus HTTP/1.1\r\n\r\n") << Outcome::Complete
                                  << "/getStatus" << QByteArray() << false;
    // With no length there is no body, so "abc" counts as bytes after a finished request.
    QTest::newRow("no length is none") << QByteArray("POST /startSequence HTTP/1.1\r\n\r\nabc") << Outcome::Complete
                                       << "/startSequence" << QByteArray() << true;
    QTest::newRow("negative length is none")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << Outcome::Complete
        << "/startSequence" << QByteArray() << false;
    QTest::newRow("word length is none")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: five\r\n\r\n") << Outcome::Complete
        << "/startSequence" << QByteArray() << false;
    // Three equal values, over two lines and a list, are one length. The next two rows show that
    // values which differ are an outcome of their own.
    QTest::newRow("repeated length is one")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1, 1\r\n\r\nx")
        << Outcome::Complete << "/startSequence" << QByteArray("x") << false;
    QTest::newRow("lengths that disagree")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy")
        << Outcome::ConflictingLengths << "/startSequence" << QByteArray() << false;
    QTest::newRow("list that disagrees")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 1,2\r\n\r\nxy") << Outcome::ConflictingLengths
        << "/startSequence" << QByteArray() << false;
    // Decided from the head alone: no byte of the body has come yet.
    QTest::newRow("command body above its bound")
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 11\r\n\r\n") << Outcome::BodyTooLarge
        << "/startSequence" << QByteArray() << false;
    QTest::newRow("upload within its bound")
        << QByteArray("POST /uploadSequence HTTP/1.1\r\nContent-Length: 11\r\n\r\n01234567890") << Outcome::Complete
        << "/uploadSequence" << QByteArray("01234567890") << false;
    QTest::newRow("upload above its bound")
        << QByteArray("POST /uploadSequence HTTP/1.1\r\nContent-Length: 101\r\n\r\n") << Outcome::BodyTooLarge
        << "/uploadSequence" << QByteArray() << false;
    // A number too large for the integer type must not be taken for an unreadable word, which the
    // row "word length is none" treats as no body; it counts as above the bound.
    QTest::newRow("length too big to read")
        << QByteArray("POST /uploadSequence HTTP/1.1\r\nContent-Length: +99999999999999999999999\r\n\r\n")
        << Outcome::BodyTooLarge << "/uploadSequence" << QByteArray() << false;
    QTest::newRow("one word") << QByteArray("GET\r\n\r\n") << Outcome::BadRequestLine << QString() << QByteArray()
                              << false;
    // The size is given because the NUL would otherwise end the array. Only "GET" stands before
    // it, which makes this the one-word case again.
    QTest::newRow("text ends at a NUL") << QByteArray("GET\0 /getStatus\r\n\r\n", 20) << Outcome::BadRequestLine
                                        << QString() << QByteArray() << false;
    QTest::newRow("header block at its bound") << fullHead << Outcome::Complete << "/getStatus" << QByteArray()
                                               << false;
    // One more 'a' in the header value makes the block a byte longer than the bound, though its
    // end is there.
    QTest::newRow("header block past its bound") << QByteArray(fullHead).insert(line.size(), 'a')
                                                 << Outcome::HeaderTooLong << QString() << QByteArray() << false;
    // Four bytes off and five on give the bound plus one, without a blank line. The reader must
    // give up at that point and not go on collecting.
    QTest::newRow("header block without its end") << fullHead.left(fullHead.size() - 4) + "aaaaa"
                                                  << Outcome::HeaderTooLong << QString() << QByteArray() << false;
}

void TestHttpRequestReader::outcomes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Outcome, outcome);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, moreFollows);

    // Where the bytes are cut changes nothing of what is read: whole, one
    // byte at a time (a byte more than the bound at most for the long
    // blocks, whose outcome comes from their length).
    HttpRequestReader whole(limits());
    QCOMPARE(whole.read(bytes), outcome);
    HttpRequestReader bytewise(limits());
    Outcome last = Outcome::Incomplete;
    // At most the first 4096 bytes are fed singly, which keeps the long rows quick; the rest
    // follows in one piece.
    const int cut = qMin(bytes.size(), 4096);
    for (int i = 0; i < cut; ++i)
        last = bytewise.read(bytes.mid(i, 1));
    // For a short row this piece is empty, and reading nothing must return the outcome already
    // reached.
    last = bytewise.read(bytes.mid(cut));
    QCOMPARE(last, outcome == Outcome::Complete && moreFollows ? Outcome::Complete : outcome);

    for (const HttpRequestReader *reader : {&whole, &bytewise}) {
        QCOMPARE(reader->outcome(), last);
        if (!path.isEmpty())
            QCOMPARE(reader->path(), path);
        QCOMPARE(reader->body(), body);
        // Once the outcome is final the reader has let go of its raw bytes.
        if (outcome != Outcome::Incomplete)
            QCOMPARE(reader->buffered(), QByteArray());
    }
    // In the row "more follows" this reader gets "ab" and "GET /" in one piece, whereas the other
    // is complete at the 'b' and drops what comes later.
    QCOMPARE(whole.moreFollows(), moreFollows);
    // A byte at a time, the request is whole before what follows it came.
    QCOMPARE(bytewise.moreFollows(), false);
}

void TestHttpRequestReader::bytesAfterAFinalOutcomeAreDropped()
{
    HttpRequestReader reader(limits());
    QCOMPARE(reader.read("GET /getStatus HTTP/1.1\r\n\r\n"), Outcome::Complete);
    // Returns the outcome of the first request again without parsing the new bytes, so a reader
    // serves one request only.
    QCOMPARE(reader.read("GET /other HTTP/1.1\r\n\r\n"), Outcome::Complete);
    QCOMPARE(reader.target(), QStringLiteral("/getStatus"));
    QCOMPARE(reader.buffered(), QByteArray());
}

void TestHttpRequestReader::headersKeepTheirLastLine()
{
    HttpRequestReader reader(limits());
    QCOMPARE(reader.read("POST /startSequence?x=1 HTTP/1.1\r\ncontent-type: text/plain\r\nno colon\r\n"
                         "Content-Type:  application/json \r\n\r\n"),
             Outcome::Complete);
    QCOMPARE(reader.method(), QStringLiteral("POST"));
    QCOMPARE(reader.target(), QStringLiteral("/startSequence?x=1"));
    // Two lines that differ in case make one entry, with the name and value of the last; the value
    // is trimmed and the line without a colon is skipped.
    QCOMPARE(reader.headers(), HttpRequestReader::Headers({{"Content-Type", "application/json"}}));
    QCOMPARE(reader.header(QStringLiteral("CONTENT-TYPE")), QStringLiteral("application/json"));
    // A header that was not sent reads as an empty string, not as an error.
    QCOMPARE(reader.header(QStringLiteral("Content-Length")), QString());
}

void TestHttpRequestReader::partialRequestIsHeld()
{
    HttpRequestReader reader(limits());
    // The cut falls inside a header name, so the reader has to join the pieces before it looks at
    // lines.
    QCOMPARE(reader.read("POST /startSequence HTTP/1.1\r\nContent-Len"), Outcome::Incomplete);
    QVERIFY(!reader.hasHead());
    QCOMPARE(reader.read("gth: 4\r\n\r\nab"), Outcome::Incomplete);
    QVERIFY(reader.hasHead());
    QCOMPARE(reader.bodyLength(), 4);
    // The bound of a command, from limits(). It is known as soon as the head is, before the body
    // is complete.
    QCOMPARE(reader.bodyBound(), 10);
    // Without a device the head and the body's first bytes are both held, in the order they came.
    QCOMPARE(reader.buffered(), QByteArray("POST /startSequence HTTP/1.1\r\nContent-Length: 4\r\n\r\nab"));
    QCOMPARE(reader.read("cd"), Outcome::Complete);
    QCOMPARE(reader.body(), QByteArray("abcd"));
}

void TestHttpRequestReader::bodyGoesToItsDevice_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Outcome>("outcome");

    // The whole request is far shorter than 1000 bytes, so this cut feeds it in one piece.
    QTest::newRow("whole") << 1000 << true << QByteArray() << Outcome::Complete;
    QTest::newRow("a byte at a time") << 1 << true << QByteArray() << Outcome::Complete;
    QTest::newRow("in pieces, more after it") << 7 << true << QByteArray("GET /x HTTP/1.1\r\n\r\n") << Outcome::Complete;
    QTest::newRow("whole, more after it") << 1000 << true << QByteArray("GET /x HTTP/1.1\r\n\r\n") << Outcome::Complete;
    // A buffer opened for reading refuses the write, which has to end the request instead of
    // losing the body unnoticed.
    QTest::newRow("a device that takes nothing") << 7 << false << QByteArray() << Outcome::BodyNotStored;
}

void TestHttpRequestReader::bodyGoesToItsDevice()
{
    QFETCH(int, cut);
    QFETCH(bool, writable);
    QFETCH(QByteArray, after);
    QFETCH(Outcome, outcome);

    const QByteArray body = "0123456789abcdefghij0123456789abcdefghij";
    const QByteArray bytes = "POST /uploadSequence HTTP/1.1\r\nContent-Type: application/octet-stream\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body + after;
    QByteArray stored;
    QBuffer device(&stored);
    QVERIFY(device.open(writable ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    HttpRequestReader reader(limits());
    int asked = 0;
    // Must be set before the first read, since the device is asked for when the head is complete.
    // A null answer for an unexpected head would show in the check of bodyDevice() below.
    reader.setBodyDeviceProvider([&](const HttpRequestReader &head) {
        ++asked;
        // Asked once the head is read, before a byte of the body.
        return head.isFileBody() && head.bodyLength() == body.size() && stored.isEmpty() ? &device : nullptr;
    });
    Outcome last = Outcome::Incomplete;
    // Stops at the first final outcome. The head is 93 bytes and the body 40; with a cut of 7 the
    // limit in the loop is 100, which a reader that also kept the body would pass before the end.
    for (int i = 0; i < bytes.size() && last == Outcome::Incomplete; i += cut) {
        last = reader.read(bytes.mid(i, cut));
        // Nothing of the body is held in the reader.
        QVERIFY(reader.buffered().size() < bytes.size() - body.size() + cut);
    }
    QCOMPARE(last, outcome);
    QCOMPARE(asked, 1);
    QCOMPARE(reader.bodyDevice(), &device);
    // The body is in the device and not held a second time.
    QCOMPARE(reader.body(), QByteArray());
    if (writable)
        QCOMPARE(stored, body);
    // What follows the body is seen when it came in the same piece as the body's end.
    const int bodyEnd = bytes.size() - after.size();
    // The body ends at byte 133. With a cut of 1000 the next request is in the same piece, so it
    // is seen. With a cut of 7 the 19th piece ends exactly at 133 and the loop stops, so nothing
    // after it is ever read.
    QCOMPARE(reader.moreFollows(), writable && !after.isEmpty() && bodyEnd % cut != 0);
}

void TestHttpRequestReader::documentsHaveTheirOwnBound()
{
    InformationServerSettings settings = limits();
    // Lower than the route's 100, so that the two bounds can be told apart.
    settings.setMaxJsonBodySize(20);
    // A file of 50 bytes passes the route's bound; a document of 50 bytes is above its own.
    HttpRequestReader file(settings);
    // The type is recognised in any case. The file's 50 bytes are allowed, so the reader waits for
    // them.
    QCOMPARE(file.read("POST /uploadSequence HTTP/1.1\r\nContent-Type: Application/Octet-Stream\r\nContent-Length: 50\r\n\r\n"),
        Outcome::Incomplete);
    QCOMPARE(file.bodyBound(), 100);
    HttpRequestReader document(settings);
    QCOMPARE(document.read("POST /uploadSequence HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 50\r\n\r\n"),
        Outcome::BodyTooLarge);
    QCOMPARE(document.bodyBound(), 20);
    // Without a type it is read as a document.
    HttpRequestReader untyped(settings);
    // 21 is one byte above the document bound and well within the one for files, so the outcome
    // shows which was used.
    QCOMPARE(untyped.read("POST /uploadSequence HTTP/1.1\r\nContent-Length: 21\r\n\r\n"), Outcome::BodyTooLarge);
}

// Runs without an application object: the reader is driven by plain calls and needs no event loop.
QTEST_APPLESS_MAIN(TestHttpRequestReader)
#include "tst_http_request_reader.moc"
