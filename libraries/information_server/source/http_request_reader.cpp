#include <information_server/http_request_reader.h>

#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

const QByteArray c_headerEnd = QByteArrayLiteral("\r\n\r\n");
const int c_headerEndSize = 4;

//! A header line; of several lines of one name, in any letter case, the last one counts.
void addHeader(HttpRequestReader::Headers &headers, const QString &name, const QString &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.insert(name, value);
}

bool hasConflictingLengths(const QStringList &lengths)
{
    for (const QString &value : lengths) {
        if (value.trimmed() != lengths.first().trimmed())
            return true;
    }
    return false;
}

} // namespace

HttpRequestReader::HttpRequestReader(const InformationServerSettings &limits)
    : m_limits(limits)
{
}

QString HttpRequestReader::header(const QString &name) const
{
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QString();
}

QByteArray HttpRequestReader::body() const
{
    return m_body;
}

bool HttpRequestReader::isFileBody() const
{
    // As the routes read it: the type alone, in any letter case.
    return header(QStringLiteral("Content-Type")).toLower() == QLatin1String("application/octet-stream");
}

HttpRequestReader::Outcome HttpRequestReader::read(const QByteArray &bytes)
{
    if (m_outcome != Outcome::Incomplete)
        return m_outcome;
    // A body that goes to its device never passes through the buffer.
    if (m_bodyDevice)
        return writeBody(bytes.constData(), bytes.size());
    m_buffer += bytes;

    if (!m_hasHead) {
        const int headerEnd = m_buffer.indexOf(c_headerEnd, m_searchFrom);
        const bool tooLong = headerEnd < 0
            ? m_buffer.size() > InformationServerSettings::c_maxHeaderBlockSize
            : headerEnd + c_headerEndSize > InformationServerSettings::c_maxHeaderBlockSize;
        if (tooLong)
            return finish(Outcome::HeaderTooLong);
        if (headerEnd < 0) {
            // The end may start in the last three bytes and finish in the next read.
            m_searchFrom = qMax(0, m_buffer.size() - (c_headerEndSize - 1));
            return Outcome::Incomplete;
        }
        const Outcome head = readHead(headerEnd);
        if (head != Outcome::Incomplete)
            return finish(head);
        if (m_bodyDeviceProvider)
            m_bodyDevice = m_bodyDeviceProvider(*this);
        if (m_bodyDevice) {
            // The body's first bytes came with the head: they go first.
            const QByteArray first = m_buffer.mid(m_bodyStart);
            m_buffer.clear();
            return writeBody(first.constData(), first.size());
        }
    }

    const qint64 requestEnd = m_bodyStart + m_bodyLength;
    if (m_buffer.size() < requestEnd)
        return Outcome::Incomplete;
    m_moreFollows = m_buffer.size() > requestEnd;
    m_body = m_buffer.mid(m_bodyStart, int(m_bodyLength));
    return finish(Outcome::Complete);
}

HttpRequestReader::Outcome HttpRequestReader::readHead(int headerEnd)
{
    // A NUL ends the text of the header block.
    const char *const block = m_buffer.constData();
    const int zero = int(std::find(block, block + headerEnd, '\0') - block);
    const QString text = QString::fromUtf8(block, zero);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList requestLine = lines.first().split(QLatin1Char(' '));
    if (requestLine.size() < 2)
        return Outcome::BadRequestLine;
    m_method = requestLine.at(0);
    m_target = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 1)
            continue;
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            m_contentLengths.append(value.split(QLatin1Char(',')));
        addHeader(m_headers, name, value);
    }
    m_path = QUrl(m_target, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    if (hasConflictingLengths(m_contentLengths))
        return Outcome::ConflictingLengths;

    // Each route has its own bound, and a request is held whole in one byte
    // array unless its body goes to a device; a document is parsed whole.
    m_bodyBound = qMin(m_limits.maxBodySize(m_method, m_path, isFileBody()),
                       qint64(std::numeric_limits<int>::max()) - InformationServerSettings::c_maxHeaderBlockSize);
    const QString length = m_contentLengths.isEmpty() ? QString() : m_contentLengths.first().trimmed();
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    if (!ok) {
        static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
        if (digits.match(length).hasMatch())
            return Outcome::BodyTooLarge;
    }
    m_bodyLength = ok ? qMax<qint64>(0, value) : 0;
    if (m_bodyLength > m_bodyBound)
        return Outcome::BodyTooLarge;
    m_hasHead = true;
    m_bodyStart = headerEnd + c_headerEndSize;
    return Outcome::Incomplete;
}

HttpRequestReader::Outcome HttpRequestReader::writeBody(const char *bytes, qint64 size)
{
    const qint64 wanted = qMin(size, m_bodyLength - m_bodyWritten);
    if (wanted > 0 && m_bodyDevice->write(bytes, wanted) != wanted)
        return finish(Outcome::BodyNotStored);
    m_bodyWritten += qMax<qint64>(wanted, 0);
    if (m_bodyWritten < m_bodyLength)
        return Outcome::Incomplete;
    m_moreFollows = size > wanted;
    return finish(Outcome::Complete);
}

HttpRequestReader::Outcome HttpRequestReader::finish(Outcome outcome)
{
    m_outcome = outcome;
    m_buffer.clear();
    return outcome;
}
