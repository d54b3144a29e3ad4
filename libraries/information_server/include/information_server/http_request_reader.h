#pragma once

#include <information_server/infoserver_global.h>
#include <information_server/information_server_settings.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

/*!
 * Cuts one HTTP request out of the bytes of a connection as they arrive:
 * the header block up to its blank line, the request line and the headers
 * in it, and the body that "Content-Length" announces.
 *
 * A plain parser: it touches no socket and waits for nothing, so the API
 * worker keeps one for each connection it serves (ResultsServer) and a
 * fuzz target feeds one bytes directly.
 *
 * - A header block longer than InformationServerSettings::c_maxHeaderBlockSize
 *   bytes, its blank line included, is HeaderTooLong as soon as that many
 *   bytes came without its end.
 * - A request line of fewer than two words is BadRequestLine.
 * - "Content-Length" values that say different things (several lines, or
 *   a list in one line) are ConflictingLengths: a peer or a proxy in
 *   between may take another one for the body's end (request smuggling).
 *   One value repeated is one length.
 * - A body above the route's bound (InformationServerSettings::maxBodySize()
 *   of the method and decoded path, and of whether its "Content-Type" is
 *   application/octet-stream) is BodyTooLarge, before a byte of it
 *   is awaited. A length that is no number, or a negative one, counts as
 *   0; a number too big to read is too large for any bound.
 * - A body may go to a device of the caller's as it arrives, rather than
 *   into memory (setBodyDeviceProvider()): a file upload then holds no more
 *   of the station's memory than the bytes of one read. A write to that
 *   device that fails is BodyNotStored.
 * - Otherwise the request is Complete once its body is there. Of several
 *   header lines of one name, in any letter case, the last one counts.
 *
 * Every outcome but Incomplete is final: bytes read after it are dropped.
 */
class INFOSERVER_EXPORT HttpRequestReader
{
public:
    enum class Outcome {
        Incomplete,         //!< more bytes are needed
        HeaderTooLong,      //!< the header block exceeds its bound
        BadRequestLine,     //!< the request line has fewer than two words
        ConflictingLengths, //!< the "Content-Length" values disagree
        BodyTooLarge,       //!< the announced body exceeds the route's bound
        Complete,           //!< the whole request is there
        BodyNotStored       //!< the body's device took not all of it (a full disk)
    };

    //! Header name, as sent, to its value.
    using Headers = QMap<QString, QString>;
    /*!
     * Asked once the head is read and accepted, before a byte of the body
     * is handled: the device it gives (open for writing, and alive until
     * the outcome is final) receives the body as it arrives, and body()
     * stays empty; null keeps the body in memory.
     */
    using BodyDeviceProvider = std::function<QIODevice *(const HttpRequestReader &reader)>;

    explicit HttpRequestReader(const InformationServerSettings &limits);

    //! Takes the bytes that came next, and says how far the request is.
    Outcome read(const QByteArray &bytes);
    void setBodyDeviceProvider(const BodyDeviceProvider &provider) { m_bodyDeviceProvider = provider; }
    //! The device the body went to; null when it is held in memory.
    QIODevice *bodyDevice() const { return m_bodyDevice; }
    //! Whether the request's "Content-Type" is application/octet-stream: a file, not a document.
    bool isFileBody() const;
    Outcome outcome() const { return m_outcome; }

    //! Whether the header block was read and accepted; the request's parts below are known from then on.
    bool hasHead() const { return m_hasHead; }
    QString method() const { return m_method; }
    //! The request target as sent.
    QString target() const { return m_target; }
    //! The target's path, percent-decoded (what the routes and the bounds are looked up by).
    QString path() const { return m_path; }
    Headers headers() const { return m_headers; }
    //! The last value of the header \a name, whatever the letter case it was sent in.
    QString header(const QString &name) const;
    //! Every "Content-Length" value, in the order of the lines.
    QStringList contentLengths() const { return m_contentLengths; }
    //! The body length announced; 0 until the head was read.
    qint64 bodyLength() const { return m_bodyLength; }
    //! The largest body the route allows (known once the header block was read).
    qint64 bodyBound() const { return m_bodyBound; }

    //! The request's body, once Complete; empty when it went to bodyDevice().
    QByteArray body() const;
    //! Whether bytes came after the Complete request (another request, or garbage).
    bool moreFollows() const { return m_moreFollows; }
    //! The bytes held: what came of the request so far (empty once an outcome is final).
    const QByteArray &buffered() const { return m_buffer; }

private:
    Outcome readHead(int headerEnd);
    //! Hands \a bytes, which follow what came of the body so far, to the body's device.
    Outcome writeBody(const char *bytes, qint64 size);
    Outcome finish(Outcome outcome);

    InformationServerSettings m_limits;
    QByteArray m_buffer;
    QByteArray m_body;
    Outcome m_outcome = Outcome::Incomplete;
    //! Where the search for the header block's end goes on.
    int m_searchFrom = 0;
    bool m_hasHead = false;
    int m_bodyStart = 0;
    QString m_method;
    QString m_target;
    QString m_path;
    Headers m_headers;
    QStringList m_contentLengths;
    qint64 m_bodyLength = 0;
    qint64 m_bodyBound = 0;
    bool m_moreFollows = false;
    BodyDeviceProvider m_bodyDeviceProvider;
    QIODevice *m_bodyDevice = nullptr;
    //! What the device has of the body.
    qint64 m_bodyWritten = 0;
};
